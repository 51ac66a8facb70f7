#pragma once

// The bookable start times of a manual booking that the owner cannot simply place on a lane:
// a segmented service (consecutive segments, the active ones each given to a permitted, free
// employee) and a service that needs two employees at once. Pure and synchronous: the caller
// reads the business document, the employees list and the day's used-slots document first;
// nothing given is changed. What a segmented call prepares of the staff and the day (the
// employees' working time, permissions and try orders, the used units, the candidate starts) is
// kept per thread for the next call on the same inputs, so every lane of a day and a look across
// days read it once; a changed input (a caller's containers are held, so any change to them
// makes a new copy) prepares it anew.
//
// Shared inputs of the builders:
//   workingHours  CanonicalBusinessDoc::readWorkingHours of the business document
//   day           a date-time whose local calendar day is meant, with its "yyyy-MM-dd" text
//                 and weekday key ("mon".."sun") as the caller computed them
//   locks         the day's employee locks (UsedSlotMonthData::employeeLocks)
//   employees     every employee of the employees list
//   capacities    equipment id -> units (ManualReserveDraft::equipmentCapacitiesById)
//   usedKeys      the day's used equipment keys with their 15-minute projections
//                 (UsedSlotMonthData::usedKeys)
//   step          the grid of starts and keys, in minutes

#include "shared/booking/equipment_capacities.h"
#include "shared/booking/manual_engine_employee.h"
#include "shared/booking/manual_reserve_draft.h"
#include "shared/booking/used_slot_lock_rules.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace booking {

// One entry of a segment plan.
struct SegmentAssignment {
    QString segmentId;
    QString segmentName;
    QString kind;
    std::optional<QString> employeeId;  // none for a segment that is not active
    std::optional<QString> employeeName;
    QDateTime startAt;
    QDateTime endAt;

    // {"segmentId", "segmentName", "kind", "employeeId", "employeeName", "startAt", "endAt"},
    // a null employee for a segment that is not active.
    QVariantMap toMap() const;
};

// One bookable start with the keys the reservation will hold.
struct ManualGeneratedSlotOption {
    QDateTime start;
    QDateTime end;
    // Segmented: every employee's keys, then the equipment keys. Two employees: the first's
    // keys, the second's, then the equipment keys.
    QStringList keys;
    KeysByEmployee usedSlotKeysByEmployee;  // employees in the order of their first keys
    // Segmented only: one entry per segment, in segment order.
    std::optional<QList<SegmentAssignment>> segmentAssignments;
    QStringList employeeIds;    // two employees only
    QStringList employeeNames;  // in the order of the ids
    QMap<QString, qint64> employeeColors;

    // The segment plan as the reservation stores it (SegmentAssignment::toMap per segment);
    // made on request, since of a day's many options only the chosen one is stored.
    std::optional<QVariantList> segmentPlan() const;
    bool isDualEmployee() const { return employeeIds.size() == 2; }
    bool isSegmented() const { return segmentAssignments && !segmentAssignments->isEmpty(); }
};

namespace detail {
struct GeneratedStartsContext;
struct GeneratedStartsWriter;
}  // namespace detail

// The starts one builder call found, held as minutes and employee and unit indices: the options
// with their keys and date-times are made only for the starts that are shown or stored.
class GeneratedSlotStarts {
public:
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // Minutes of the day (1440 and more run into the next days).
    int startMinute(qsizetype index) const { return m_entries[static_cast<size_t>(index)].start; }
    int endMinute(qsizetype index) const { return m_entries[static_cast<size_t>(index)].end; }
    ManualGeneratedSlotOption option(qsizetype index) const;
    QList<ManualGeneratedSlotOption> toOptions() const;

private:
    friend struct detail::GeneratedStartsWriter;
    struct Entry {
        int start = 0;
        int end = 0;
        int at = 0;        // first of the entry's indices in m_indices
        int planned = -1;  // its keys in m_plannedKeys, or -1 when its units are in m_indices
    };
    std::shared_ptr<const detail::GeneratedStartsContext> m_context;
    std::vector<Entry> m_entries;
    // Segmented: the employee of each segment (-1 for one that is not active), then the unit of
    // each equipment. Two employees: the first and the second, then the units.
    std::vector<int> m_indices;
    QList<QStringList> m_plannedKeys;
};

class ManualGeneratedSlotEngine {
public:
    ManualGeneratedSlotEngine() = delete;

    // One start per candidate start of the day: the first plan that gives every active
    // segment to an available, permitted employee (by segment preference) and at least one
    // to `selectedEmployee`, the employee on whose lane the booking began. Ascending start.
    static GeneratedSlotStarts buildSegmentedStarts(
        const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
        const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
        const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, int step,
        const ManualEngineEmployee &selectedEmployee, const ServicePick &service);

    // One start per candidate start at which two employees who perform the service are both
    // free: the first free pair in name order. With `equipmentEnabled` the length and the
    // equipment keys come from the equipment planner over `serviceMaps`
    // (ServicePick::toReservationMap of the draft's services). Ascending start.
    static GeneratedSlotStarts buildDualEmployeeStarts(
        const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
        const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
        const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, const QList<QVariantMap> &serviceMaps,
        bool equipmentEnabled, int step, const ServicePick &service);
};

namespace detail {

// Break pairs of a day: (start, end) minutes, only those whose start is before their end.
using MinutePairs = QList<std::pair<int, int>>;

MinutePairs breakPairs(const ManualEngineAvailabilityDay &day);
// Some break overlaps [start, end).
bool overlapsAnyBreak(int start, int end, const MinutePairs &breaks);
// The manual slots cover [start, end) without a gap (a slot without a usable end covers one
// step); they may touch or overlap.
bool manualSlotsCoverRange(int end, int step, const QList<ManualDaySlot> &manualSlots, int start);
// The day's shift, or its manual slots, hold [start, end).
bool fitsEmployeeDay(const ManualEngineAvailabilityDay &day, int end, int step, int start);
// One of the employee's locks on that day overlaps [start, end).
bool hasEmployeeLockInRange(const QString &dayText, const QString &employeeId, const QList<UsedSlotEmployeeLock> &locks,
                            int end, int start);
// Not closed, the day enabled, no break in the way, within the shift or slots, no lock.
// Neither the active flag nor the service is looked at.
bool employeeAvailableForRange(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                               const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks, int end,
                               int step, int start);
// "<employee>|<day>|<HH:mm>" for start, start + step, ... before end.
QStringList slotKeysForRange(const QString &employeeId, const QString &dayText, int start, int end, int step);
// For each equipment in order, the keys of its first free unit over [start, end), one per quarter
// hour of each step;
// none when some equipment has no free unit. A step is taken when the unit's key at its time,
// or at any quarter hour the step overlaps, is used: booked equipment lies on the 15-minute
// grid, the steps need not.
std::optional<QStringList> allocateEquipmentKeys(const QString &dayText, int end, const EquipmentCapacities &capacities,
                                                 int step, int start, const QSet<QString> &usedKeys);
// The window's starts that leave room for one step, and every working employee's own starts
// (shift starts on the step, or manual slot starts), ascending and distinct.
QList<int> candidateStartsForDay(const std::optional<MinuteWindow> &window, const QDateTime &day,
                                 const QString &dayText, const QString &weekdayKey,
                                 const QList<ManualEngineEmployee> &employees, int step);
bool fitsBusinessWindow(const std::optional<MinuteWindow> &window, int end, int start);

// The day of one employee as the range tests read it, prepared once per builder call.
struct EmployeeDayView {
    const ManualEngineEmployee *employee = nullptr;
    bool works = false;  // not closed, not on vacation, the day enabled
    bool manual = false;
    int shiftStart = 0;
    int shiftEnd = 0;
    MinutePairs breaks;
    MinutePairs slotPairs;  // manual slots with their step-long fallback ends, sorted by start
    MinutePairs locks;      // the employee's locks on the day
    // The minutes the employee can work: the shift or the union of the manual slots, less the
    // breaks and the locks that have a length; sorted, disjoint and never touching.
    MinutePairs freeTime;
    MinutePairs pointLocks;  // locks that end where or before they start: they still block ranges around them

    static EmployeeDayView prepare(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                                   const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks,
                                   int step);
    // The same answer as employeeAvailableForRange.
    bool availableForRange(int start, int end) const;
};

// The order employees are tried in for one segment: higher preference, then the previous
// employee, then the selected one, then the lower-cased name. Negative puts `a` first.
int segmentPreferenceComparator(const ManualEngineEmployee &a, const ManualEngineEmployee &b,
                                const std::optional<QString> &previousEmployeeId, const QString &selectedEmployeeId,
                                const ServiceSegmentPick &segment, const ServicePick &service);

}  // namespace detail

}  // namespace booking
