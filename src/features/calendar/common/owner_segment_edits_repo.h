#pragma once

// The owner's edits of the segments of an existing segmented reservation: handing one segment
// or the whole reservation to another employee, and changing one segment's length. Each runs
// on the desk: it reads the reservation and the documents it depends on, checks the change,
// and writes the reservation and its used-slots document in one batch (both or neither). A
// change made by another writer between the reads and the commit is not detected.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/reservation_block.h"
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
    QCoro::Task<void> moveReservationSegmentToEmployee(ReservationBlock block, base::BusinessPath business, QString reservationId,
                                                       QString targetEmployeeId, QString targetEmployeeName) const;
    // `targetEmployeeColor`: 0xAARRGGBB.
    QCoro::Task<void> moveWholeSegmentedReservationToEmployee(ReservationBlock block, base::BusinessPath business, QString reservationId,
                                                              qint64 targetEmployeeColor, QString targetEmployeeId,
                                                              QString targetEmployeeName) const;
    // `segmentIndex`: position among the segment-plan entries with a readable start before a
    // readable end, in stored order.
    QCoro::Task<void> editSegmentedReservationSegmentDuration(base::BusinessPath business,
                                                              int newDurationMin, int slotPeriodMin,
                                                              QString reservationId, int segmentIndex) const;

private:
    static QCoro::Task<void> moveReservationSegmentToEmployeeWindowsSafe(
        docs::Firestore *firestore, ReservationBlock block, base::BusinessPath business,
        QString reservationId, QString targetEmployeeId, QString targetEmployeeName, QString ownerEmail,
        QString ownerUid);
    static QCoro::Task<void> moveWholeSegmentedReservationToEmployeeWindowsSafe(
        docs::Firestore *firestore, ReservationBlock block, base::BusinessPath business,
        QString reservationId, qint64 targetEmployeeColor, QString targetEmployeeId, QString targetEmployeeName,
        QString ownerEmail, QString ownerUid);
    static QCoro::Task<void> editSegmentedReservationSegmentDurationWindowsSafe(
        docs::Firestore *firestore, base::BusinessPath business, int newDurationMin,
        int slotPeriodMin, QString reservationId, int segmentIndex, QString ownerEmail, QString ownerUid);

    docs::Firestore *m_firestore;
    const platform::AuthClient *m_auth;
};

}  // namespace calendar
