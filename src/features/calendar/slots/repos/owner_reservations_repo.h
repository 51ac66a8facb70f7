#pragma once

// The one repository of the owner's changes to existing reservations: status changes through
// the server, and the client-side edits (time-block deletion, reopening, segment edits) that
// read first and commit once.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace reservations {

class OwnerReservationsRepo {
public:
    static OwnerReservationsRepo &instance();

    QCoro::Task<void> cancelReservation(QString businessId, QString cityCollection, QString reason,
                                        QString reservationId);
    QCoro::Task<void> denyReservation(QString businessId, QString cityCollection, QString reservationId);
    // `services`: the reservation service maps of the chosen services, in order.
    QCoro::Task<void> updateReservationServices(QString businessId, QString cityCollection, QString reservationId,
                                                QList<QVariantMap> services);

    // The checks of updateReservationServices, before any request.
    static void checkServicesForUpdate(const QList<QVariantMap> &services);

private:
    OwnerReservationsRepo() = default;
};

}  // namespace reservations
