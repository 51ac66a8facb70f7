#pragma once

// Changing the length of one segment of a segmented reservation: the segment gets its new end,
// every later segment moves by the difference, and the reservation's times, slot, service
// duration, keys, locks and equipment are rebuilt and checked. The plan is read as the editor
// shows it (every entry with readable times, ordered by start), so the saved plan is the one
// its preview showed. Pure computation over the documents as read; the repository reads them
// and commits the result in one transaction.

#include "features/calendar/common/field_path_update.h"
#include "features/calendar/common/segment_address.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <utility>

namespace booking {
struct UsedSlotMonthData;
}  // namespace booking

namespace calendar::detail {

struct EditableSegmentPlanItem {
    qsizetype position = 0;  // in the stored plan
    QVariantMap source;
    QDateTime start;
    QDateTime end;
    QString employeeId;
    QString employeeName;
    QString kind;
    QString segmentName;
};

struct SegmentedDurationEditComputed {
    QVariantMap reservationUpdate;
    FieldPathUpdate usedSlotsUpdate;  // for an existing used-slots document
    QVariantMap usedSlotsSetMerge;    // for a missing one
};

// `reservationDocId` gives the lock reservation id when the document has no "reservationId".
// Throws base::AppError with the Bosnian message of the first failing check.
SegmentedDurationEditComputed buildSegmentedDurationEdit(const QVariantMap &employeesListData, int newDurationMin,
                                                         const QString &ownerEmail, const QString &ownerUid,
                                                         int slotPeriodMin, const QVariantMap &reservation,
                                                         const SegmentAddress &segment,
                                                         const QVariantMap &usedSlotsData,
                                                         const QString &reservationDocId);
// The refusal when the stored entry is no longer the one the editor showed.
const QString &segmentPlanChangedMessage();

QDate parseYmd(const QString &text);
QSet<QString> occupiedEquipmentKeysExcludingReservation(const QVariantMap &reservation,
                                                        const booking::UsedSlotMonthData &parsed);
// Equipment id -> positive unit count, in key order.
QList<std::pair<QString, qint64>> parseEquipmentRequirements(const QVariant &value);
// One free unit of each equipment for [start, end); none when some equipment has no free unit.
std::optional<QStringList> allocateEquipmentKeys(const QString &day, int startMinute, int endMinute,
                                                 const QList<std::pair<QString, qint64>> &requirements, int periodMin,
                                                 const QSet<QString> &occupied);
QVariantMap slotMap(const QDate &date, int durationMin, int startMinute);
QVariantList updateServiceDurations(const QVariant &services, int durationMin);

}  // namespace calendar::detail
