#pragma once

// The owner's edits of the segments of an existing segmented reservation: handing one segment
// or the whole reservation to another employee, and changing one segment's length. Each runs
// on the desk, in one transaction: it reads the reservation and the documents it depends on,
// checks the change, and writes the reservation and its used-slots document (both or neither).
// When another writer changed one of them meanwhile, the edit runs again on what is stored now,
// so its checks refuse a time that was taken meanwhile with their usual message.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/segment_address.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
}
namespace platform {
class AuthClient;
}

namespace calendar {

class OwnerSegmentEditsRepo {
public:
    // `auth`: whose user is named as the editor of each change.
    OwnerSegmentEditsRepo(docs::Firestore &firestore, const platform::AuthClient &auth);

    // Every failure a user can meet is an base::AppError state error with the shown message;
    // read and commit failures of the store pass through unchanged.
    QCoro::Task<void> moveReservationSegmentToEmployee(ReservationBlock block, base::BusinessPath business,
                                                       QString reservationId, QString targetEmployeeId,
                                                       QString targetEmployeeName) const;
    // `targetEmployeeColor`: 0xAARRGGBB.
    QCoro::Task<void> moveWholeSegmentedReservationToEmployee(ReservationBlock block, base::BusinessPath business,
                                                              QString reservationId, qint64 targetEmployeeColor,
                                                              QString targetEmployeeId,
                                                              QString targetEmployeeName) const;
    // `segment`: the plan entry as the editor showed it; refused when the stored entry differs.
    QCoro::Task<void> editSegmentedReservationSegmentDuration(base::BusinessPath business, int newDurationMin,
                                                              int slotPeriodMin, QString reservationId,
                                                              SegmentAddress segment) const;

private:
    static QCoro::Task<void> moveReservationSegmentToEmployeeWindowsSafe(
        docs::Firestore *firestore, ReservationBlock block, base::BusinessPath business, QString reservationId,
        QString targetEmployeeId, QString targetEmployeeName, QString ownerEmail, QString ownerUid);
    static QCoro::Task<void> moveWholeSegmentedReservationToEmployeeWindowsSafe(
        docs::Firestore *firestore, ReservationBlock block, base::BusinessPath business, QString reservationId,
        qint64 targetEmployeeColor, QString targetEmployeeId, QString targetEmployeeName, QString ownerEmail,
        QString ownerUid);
    static QCoro::Task<void> editSegmentedReservationSegmentDurationWindowsSafe(
        docs::Firestore *firestore, base::BusinessPath business, int newDurationMin, int slotPeriodMin,
        QString reservationId, SegmentAddress segment, QString ownerEmail, QString ownerUid);

    docs::Firestore *m_firestore;
    const platform::AuthClient *m_auth;
};

}  // namespace calendar
