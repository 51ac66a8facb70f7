#pragma once

// How the owner's edits find, derive and release the used-slot entries a reservation holds:
// the lock reservation id, the used-slots document and day, the employee locks derived from
// the reservation data, and the merge that releases them. Shared by the desk's repository and
// the backend's reservation functions, so both release exactly the same entries.

#include "shared/base/business_path.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <utility>

namespace booking {

// Employee id -> slot keys, in the order the entries were read (an employee that is added
// later comes last).
using KeysByEmployee = QList<std::pair<QString, QStringList>>;

QString resolveReservationIdForLocks(const QVariantMap &data, const QString &documentId);
QString resolveUsedSlotsDocId(const QVariantMap &data);
QString resolveReservationDateYmd(const QVariantMap &data);
QVariantMap withReservationPathFallbacks(const QVariantMap &data, const base::BusinessPath &business);
// A bool; a number is true when not zero; a text is true when, trimmed and lower-cased, it
// is "true", "1" or "yes".
bool parseBool(const QVariant &value);
QString ymdFromDate(const QDateTime &date);
KeysByEmployee parseUsedSlotKeysByEmployee(const QVariant &value);

// `singleKeyStep` is the length given to a run when the keys show no step of their own (a
// single key, or only repeats of one time). Building new locks passes the slot period; the
// release of old locks keeps 1, because a release also matches every lock by its "r".
QList<booking::UsedSlotEmployeeLock> buildEmployeeLocksFromReservationData(const QVariantMap &data,
                                                                           const QString &lockReservationId,
                                                                           int singleKeyStep = 1);

// The set-with-merge map that releases the reservation in one used-slots document: deletions
// of its keys in "keys" (and "res_" keys in "k"), of the given locks and of every lock whose
// "r" is the reservation; "updatedAt" is always set. Throws booking::UsedSlotsFormatError for
// a present non-map "keys", "k" or "l".
// One active segment of a reservation's plan: who works, on which day, from when to when.
struct ActiveSegmentSpan {
    QString employeeId;
    QString day;
    int startMinute = 0;
    int endMinute = 0;
};

// The active segments of a "segmentPlan" whose "startAt" is before its "endAt", in plan order;
// entries that are not maps, not active, without an employee or without readable times are left
// out.
QList<ActiveSegmentSpan> activeSegmentSpans(const QVariant &segmentPlan);

// The locks of slot keys whose lengths are known: a key inside an active segment of its employee
// (a span) locks that segment from its start to its end; any other key locks one slot period
// from its time. Ranges of one employee and day that touch or overlap become one lock. Unlike
// the runs of rangesFromUsedSlotKeys, no step is guessed from the gaps between keys, so a lock
// never bridges a passive segment or reaches past the work it stands for.
QList<booking::UsedSlotEmployeeLock> buildEmployeeLocksOfKnownLengths(const QString &lockReservationId,
                                                                      const KeysByEmployee &keysByEmployee,
                                                                      const QList<ActiveSegmentSpan> &spans,
                                                                      int slotPeriodMin);

QVariantMap releaseUsedSlotDeleteMergeData(const QList<booking::UsedSlotEmployeeLock> &locks,
                                           const QString &lockReservationId, const QVariantMap &usedSlotsData,
                                           const QStringList &keys);

// Minute of the day of a local date-time.
int minuteOfDay(const QDateTime &dt);

namespace detail {

// One run of consecutive slot keys of one employee on one day.
struct EmployeeRange {
    QString day;
    int startMinute = 0;
    int endMinute = 0;
    friend bool operator==(const EmployeeRange &, const EmployeeRange &) = default;
};
QList<booking::UsedSlotEmployeeLock> buildEmployeeLocksFromUsedSlotKeysByEmployee(const QString &lockReservationId,
                                                                                  const KeysByEmployee &keysByEmployee,
                                                                                  int singleKeyStep = 1);
QList<EmployeeRange> rangesFromUsedSlotKeys(const QStringList &keys, int singleKeyStep = 1);
std::optional<int> parseKeyMinute(const QString &text);
int inferRangeStep(const QList<int> &sortedMinutes, int singleKeyStep = 1);

}  // namespace detail

}  // namespace booking
