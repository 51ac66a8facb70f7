#pragma once

// The manual booking's way to the documents: the reservation id is settled against the
// document that already carries it, then the server creates the reservation and takes its slot
// locks ("ownerCreateSlotReservation"); and one day's used slots are read for the slot engine.
// Writes nothing itself: the new reservation reaches the calendar through its live listener.

#include "shared/base/business_path.h"
#include "shared/booking/reservation_payload.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
}

namespace calendar {

namespace detail {

// The id under which a reservation is created, and the document to send (its "reservationId"
// is that id).
struct ReservationCreateTarget {
    QString reservationId;
    QVariantMap data;
};

}  // namespace detail

class ReservationRepo {
public:
    explicit ReservationRepo(docs::Firestore &firestore);

    // Creates the payload's reservation under its id (or a fresh one, see resolveCreateTarget)
    // with the locks of its day. Fails with base::AppError: "Slot already taken", or the server
    // mutation's error ("Serverska izmjena nije uspjela: ...").
    QCoro::Task<void> createReservation(booking::ReservationPayload payload) const;
    QCoro::Task<void> createReservationWithLock(base::BusinessPath business, QString usedSlotsDocId, QVariantMap data,
                                                QString reservationId) const;
    // The used slots of "business_<citySlug>/<businessId>/used_slots/<usedSlotsDocId>".
    QCoro::Task<booking::UsedSlotMonthData> fetchUsedMonthData(base::BusinessPath business,
                                                               QString usedSlotsDocId) const;
    // One document the booking reads (the business, its employees list), one read; empty when
    // the document does not exist.
    QCoro::Task<QVariantMap> fetchDocumentData(QString path) const;

    // The collision rule, from the document that carries `reservationId` (read once): none, or
    // one at the same start of the same employee that is not cancelled or denied, keeps the id
    // or refuses; an id freed by a cancellation or denial gets "_<microseconds now>"; a document
    // moved to another start or employee since gets "_<generated id>". Refuses with the state
    // error "Slot already taken"; read failures pass through.
    QCoro::Task<detail::ReservationCreateTarget> resolveCreateTarget(QString reservationId, base::BusinessPath business,
                                                                     QVariantMap data) const;

private:
    docs::Firestore *m_firestore;
};

}  // namespace calendar
