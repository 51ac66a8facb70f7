#pragma once

// Handing a segmented reservation's work to another employee: one segment, or every active
// segment. The checks and the writes are computed here from the documents as read; the
// repository reads and commits them in one batch.

#include "features/calendar/common/field_path_update.h"
#include "features/calendar/common/reservation_block.h"
#include "shared/booking/used_slot_lock_rules.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar::detail {

struct UsedSlotKeyParts {
    QString day;
    QString time;  // as stored, trimmed
    int minute = 0;
};

// Three non-empty "|"-parts, else none; a malformed time fails (see hmToMin).
std::optional<UsedSlotKeyParts> parseUsedSlotKey(const QString &key);

// The reservation's "usedEquipmentKeys": trimmed, non-empty, distinct, sorted.
QStringList normalizedEquipmentKeys(const QVariantMap &reservation);

// The length a new lock gives a key that lies in no active segment of its employee (a segment's
// own keys lock the segment's start to end): the reservation's "snapMinutes", else 15.
int slotPeriodForNewLocks(const QVariantMap &reservation);

// Deletions of the old locks and of every stored lock of the reservation (by "r"), then the
// new locks, on top of `update`.
void addLockWrites(FieldPathUpdate &update, const QList<booking::UsedSlotEmployeeLock> &oldLocks,
                   const QString &lockReservationId, const QVariantMap &usedSlotsData,
                   const QList<booking::UsedSlotEmployeeLock> &newLocks);

// Who edits, and what the edit is about.
struct SegmentMoveInput {
    ReservationBlock block;
    QString reservationDocId;
    QString targetEmployeeId;
    QString targetEmployeeName;
    qint64 targetEmployeeColor = 0;  // whole-reservation move only
    QString ownerUid;
    QString ownerEmail;
};

// Checks of the reservation alone (before the used-slots document is read), in order.
struct SegmentMovePrepared {
    SegmentMoveInput input;
    QVariantMap reservation;
    QString usedSlotsDocId;
    QString day;
    booking::KeysByEmployee keysByEmployee;
    QStringList sourceKeys;
    QStringList movedKeys;
    QStringList newKeys;
};

struct SegmentEditWrites {
    UsedSlotsWrite usedSlots;
    QVariantMap reservationUpdate;
};

// One segment: the checks up to the target's own keys. Throws base::AppError.
SegmentMovePrepared prepareSegmentMove(const SegmentMoveInput &input, const QVariantMap &reservation);
// The rest, given the used-slots document's data (none when it does not exist).
SegmentEditWrites finishSegmentMove(const SegmentMovePrepared &prepared,
                                    const std::optional<QVariantMap> &usedSlotsData);

// Every active segment of the reservation.
SegmentMovePrepared prepareWholeSegmentedMove(const SegmentMoveInput &input, const QVariantMap &reservation);
SegmentEditWrites finishWholeSegmentedMove(const SegmentMovePrepared &prepared,
                                           const std::optional<QVariantMap> &usedSlotsData);

}  // namespace calendar::detail
