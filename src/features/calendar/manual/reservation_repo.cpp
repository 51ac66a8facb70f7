/*
 * Settles which id a new reservation gets, then has the server create it, and offers reads of used
 * slots and of single documents beside that. createReservation() unpacks its payload for
 * createReservationWithLock(), which resolves the target first and sends the result, so a refusal
 * there ends the booking before the server is called. Calls share nothing but the borrowed
 * Firestore pointer; business, data and ids travel by value.
 */
#include "features/calendar/manual/reservation_repo.h"

#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/used_slots_repo.h"
#include "features/settings/services/catalog_ids.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

namespace calendar {

namespace {

QString reservationsPath(const base::BusinessPath &business) {
    return base::BusinessDocs::reservationsCollection(business);
}

// The map arrives as a copy, so the caller's stays unchanged, and insert() replaces an id it
// already holds. Id and field therefore agree whenever a fresh id is made.
detail::ReservationCreateTarget withId(const QString &id, QVariantMap data) {
    data.insert(QStringLiteral("reservationId"), id);
    return {id, data};
}

// Free coroutines taking their arguments by value: a repository dropped right after the call
// is no matter.
QCoro::Task<detail::ReservationCreateTarget> resolveTarget(docs::DocumentReference existingRef,
                                                           docs::CollectionReference collection, QString reservationId,
                                                           QVariantMap data) {
    const docs::DocumentSnapshot existing = co_await existingRef.get();
    if (!existing.exists()) co_return detail::ReservationCreateTarget{reservationId, data};

    const QVariantMap stored = existing.data();
    // Blanks and case are levelled before the comparison, so " Cancelled" frees the id just as
    // "cancelled" does.
    const QString status = base::textForm(stored.value(QStringLiteral("status"))).trimmed().toLower();
    if (status == QLatin1String("cancelled") || status == QLatin1String("denied")) {
        // The slot is free again; the old document stays as it is.
        co_return withId(reservationId + QLatin1Char('_') + QString::number(settings::deviceMicrosNow()), data);
    }
    // Without two readable starts there is no proof that the stored booking moved away, so the
    // code falls through to the refusal.
    const auto storedStart = docs::asTimestamp(stored.value(QStringLiteral("startAt")));
    const auto newStart = docs::asTimestamp(data.value(QStringLiteral("startAt")));
    if (storedStart && newStart) {
        // Stored at 10:00 for employee a and asked again at 10:00 for a, nothing moved and the
        // slot is refused. Had the stored one since gone to 11:00, or to employee b, the new
        // booking would get a suffixed id.
        const bool moved = *storedStart != *newStart || !docs::valuesEqual(stored.value(QStringLiteral("employeeId")),
                                                                           data.value(QStringLiteral("employeeId")));
        // The stored document no longer describes this slot: it was moved after it was made.
        if (moved) co_return withId(reservationId + QLatin1Char('_') + collection.doc().id(), data);
    }
    throw base::AppError::stateError(QStringLiteral("Slot already taken"));
}

// Holds its own copy of the repository across both waits, so the caller's may be gone by then; the
// Firestore behind it must still exist. An exception from the id check leaves here before the
// mutation starts.
QCoro::Task<void> createWithLock(ReservationRepo repo, base::BusinessPath business, QString usedSlotsDocId,
                                 QVariantMap data, QString reservationId) {
    const detail::ReservationCreateTarget target = co_await repo.resolveCreateTarget(reservationId, business, data);
    const OwnerReservationServerMutations mutations;
    co_await mutations.create(business, target.data, target.reservationId, usedSlotsDocId);
}

}  // namespace

// The store is borrowed: it has to outlive the repository, its copies and their running calls.
ReservationRepo::ReservationRepo(docs::Firestore &firestore) : m_firestore(&firestore) {}

// Not a coroutine itself: the member pointer is read before returning, and the task works on
// copies from then on.
QCoro::Task<detail::ReservationCreateTarget> ReservationRepo::resolveCreateTarget(QString reservationId,
                                                                                  base::BusinessPath business,
                                                                                  QVariantMap data) const {
    const docs::CollectionReference collection = m_firestore->collection(reservationsPath(business));
    return resolveTarget(collection.doc(reservationId), collection, reservationId, data);
}

QCoro::Task<void> ReservationRepo::createReservationWithLock(base::BusinessPath business, QString usedSlotsDocId,
                                                             QVariantMap data, QString reservationId) const {
    return createWithLock(*this, business, usedSlotsDocId, data, reservationId);
}

// The payload's day doubles as the id of the used slots document, which ties the locks to the same
// day as the reservation.
QCoro::Task<void> ReservationRepo::createReservation(booking::ReservationPayload payload) const {
    const base::BusinessPath business = base::BusinessPath::fromParts(payload.citySlug, payload.businessId);
    return createReservationWithLock(business, payload.dateYmd(), payload.toFirestore(), payload.reservationId());
}

QCoro::Task<booking::UsedSlotMonthData> ReservationRepo::fetchUsedMonthData(base::BusinessPath business,
                                                                            QString usedSlotsDocId) const {
    return UsedSlotsRepo(*m_firestore).fetchMonthData(business, usedSlotsDocId);
}

// The member is used before the first wait and the reference is kept locally, so nothing is read
// from the repository after resuming.
QCoro::Task<QVariantMap> ReservationRepo::fetchDocumentData(QString path) const {
    const docs::DocumentReference ref = m_firestore->doc(path);
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    co_return snapshot.exists() ? snapshot.data() : QVariantMap();
}

}  // namespace calendar
