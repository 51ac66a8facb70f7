#pragma once

// The one repository of the owner's changes to existing reservations: status changes through
// the server, and the client-side edits (time-block deletion, reopening, segment edits) that
// read first and commit once.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/segment_address.h"
#include "features/settings/services/reservation_inventory_entry.h"
#include "shared/base/business_path.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
class WriteBatch;
}  // namespace docs
namespace platform {
class AuthClient;
}

namespace calendar {

// One per run, in the app context (the bootstrap makes it); it holds nothing but its clients.
class OwnerReservationsRepo {
public:
    // `auth`: whose user is named as the editor of the segment edits.
    OwnerReservationsRepo(docs::Firestore &firestore, const platform::AuthClient &auth);

    QCoro::Task<void> cancelReservation(base::BusinessPath business, QString reason, QString reservationId);
    QCoro::Task<void> denyReservation(base::BusinessPath business, QString reservationId);
    // Any other status the owner picks ("confirmed", "done", ...): the reservation's own
    // "status" and "updatedAt", in a transaction that refuses when the reservation is gone or its
    // stored status is no longer `shownStatus` (another desk changed it since it was shown: a
    // denied reservation's locks are released, so confirming it blindly would double-book).
    QCoro::Task<void> setReservationStatus(base::BusinessPath business, QString reservationId, QString shownStatus,
                                           QString status);
    // Stores the edited details entries on the reservation, in one update.
    QCoro::Task<void> saveReservationInventory(base::BusinessPath business, QString reservationId,
                                               QList<settings::ReservationInventoryEntry> entries);
    // Asks the server to replace the reservation's services by `services`, in order.
    QCoro::Task<void> updateReservationServices(base::BusinessPath business, QString reservationId,
                                                QList<booking::ServicePick> services);
    // Deletes a time block and releases its used slots, in one batch.
    QCoro::Task<void> deleteBlockedReservation(base::BusinessPath business, QString reservationId);
    // Sets a reservation finished today back to "confirmed", in a transaction.
    QCoro::Task<void> reopenTodayFinishedReservation(base::BusinessPath business, QString reservationId);
    QCoro::Task<void> moveReservationSegmentToEmployee(ReservationBlock block, base::BusinessPath business,
                                                       QString reservationId, QString targetEmployeeId,
                                                       QString targetEmployeeName);
    QCoro::Task<void> moveWholeSegmentedReservationToEmployee(ReservationBlock block, base::BusinessPath business,
                                                              QString reservationId, qint64 targetEmployeeColor,
                                                              QString targetEmployeeId, QString targetEmployeeName);
    QCoro::Task<void> editSegmentedReservationSegmentDuration(base::BusinessPath business, int newDurationMin,
                                                              int slotPeriodMin, QString reservationId,
                                                              SegmentAddress segment);

    // The checks of updateReservationServices, before any request.
    static void checkServicesForUpdate(const QList<booking::ServicePick> &services);

private:
    docs::Firestore *m_firestore;
    const platform::AuthClient *m_auth;

    static QCoro::Task<void> cancelSlotsBatch(docs::Firestore *firestore, docs::WriteBatch &batch, QVariantMap data,
                                              QString documentId);
    static QString todayYmdLocal();
};

}  // namespace calendar
