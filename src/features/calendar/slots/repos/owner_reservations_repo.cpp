/*
 * Passes the owner's status and service changes for a reservation on to
 * OwnerReservationServerMutations. Cancelling and denying share setTerminal and differ in the
 * status and in who gives the reason. A change of services goes through checkServicesForUpdate
 * first, so a list it refuses causes no request.
 */
#include "features/calendar/slots/repos/owner_reservations_repo.h"

#include "app/app_error.h"
#include "features/calendar/slots/utils/owner_reservation_server_mutations.h"

namespace reservations {

namespace {

// Strict: a number, or a text such as "true", does not count as true.
bool isTrue(const QVariant &v) { return v.typeId() == QMetaType::Bool && v.toBool(); }

}  // namespace

OwnerReservationsRepo &OwnerReservationsRepo::instance() {
    static OwnerReservationsRepo repo;
    return repo;
}

QCoro::Task<void> OwnerReservationsRepo::cancelReservation(QString businessId, QString cityCollection,
                                                           QString reason, QString reservationId) {
    // All five arguments are strings, so a swapped order would still compile: the reason comes
    // before the reservation id.
    co_await OwnerReservationServerMutations().setTerminal(businessId, cityCollection, reason, reservationId,
                                                           QStringLiteral("cancelled"));
}

QCoro::Task<void> OwnerReservationsRepo::denyReservation(QString businessId, QString cityCollection,
                                                         QString reservationId) {
    co_await OwnerReservationServerMutations().setTerminal(businessId, cityCollection, QStringLiteral("owner_denied"),
                                                           reservationId, QStringLiteral("denied"));
}

void OwnerReservationsRepo::checkServicesForUpdate(const QList<QVariantMap> &services) {
    if (services.isEmpty()) throw app::AppError::stateError(QStringLiteral("Moraš izabrati barem jednu uslugu."));
    for (const QVariantMap &s : services) {
        // A service marked as segmented still passes when its segments are missing or an empty
        // list.
        const QVariant segments = s.value(QStringLiteral("segments"));
        if (isTrue(s.value(QStringLiteral("segmentedEnabled"))) && segments.typeId() == QMetaType::QVariantList &&
            !segments.toList().isEmpty()) {
            throw app::AppError::stateError(
                QStringLiteral("Segmentirane usluge trenutno nisu podržane u uređivanju usluga."));
        }
    }
    // A separate loop, so a segmented service anywhere in the list is reported before a
    // dual-employee one.
    for (const QVariantMap &s : services) {
        if (isTrue(s.value(QStringLiteral("dualEmployee")))) {
            throw app::AppError::stateError(
                QStringLiteral("Usluge sa dva radnika trenutno nisu podržane u uređivanju usluga."));
        }
    }
}

QCoro::Task<void> OwnerReservationsRepo::updateReservationServices(QString businessId, QString cityCollection,
                                                                   QString reservationId,
                                                                   QList<QVariantMap> services) {
    // This throws inside the coroutine, so the caller gets the error on awaiting the task.
    checkServicesForUpdate(services);
    co_await OwnerReservationServerMutations().updateServices(businessId, cityCollection, reservationId, services);
}

}  // namespace reservations
