/*
 * Carries out the owner's changes to a reservation by several routes. Cancelling, denying and
 * changing services go to server functions, while status changes and reopening run in document
 * transactions that check the stored state before writing. Inventory is a plain update, and
 * deleting a block is a batch that also frees its slots. Segment edits are handed to a separate
 * repository built from the same two objects. Refusals made here are thrown as state errors with a
 * text for the user.
 */
#include "features/calendar/common/owner_reservations_repo.h"

#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/owner_segment_edits_repo.h"
#include "platform/desktop/clock.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/booking/edited_services_plan.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"

namespace calendar {

namespace {

// Marked as not returning, so code after a failed check can rely on the condition it tested.
[[noreturn]] void fail(const QString &message) { throw base::AppError::stateError(message); }

}  // namespace

// Only the addresses are kept, so both objects must outlive this repository and the tasks it has
// started.
OwnerReservationsRepo::OwnerReservationsRepo(docs::Firestore &firestore, const platform::AuthClient &auth)
    : m_firestore(&firestore), m_auth(&auth) {}

// Shares its server function with denyReservation; the status and the source of the reason are
// what differ. `mutations` is a local of the coroutine, so it stays alive while its member task is
// awaited.
QCoro::Task<void> OwnerReservationsRepo::cancelReservation(base::BusinessPath business, QString reason,
                                                           QString reservationId) {
    const OwnerReservationServerMutations mutations;
    const QString status = QStringLiteral("cancelled");
    co_await mutations.setTerminal(business, reason, reservationId, status);
}

// The owner gives no reason for a denial, so a fixed one is sent.
QCoro::Task<void> OwnerReservationsRepo::denyReservation(base::BusinessPath business, QString reservationId) {
    const OwnerReservationServerMutations mutations;
    const QString reason = QStringLiteral("owner_denied");
    const QString status = QStringLiteral("denied");
    co_await mutations.setTerminal(business, reason, reservationId, status);
}

namespace {

// A missing status reads as "pending", as the calendar shows it.
QString storedStatusKey(const QVariantMap &data) {
    // Text is trimmed and lower-cased, so " Confirmed " and "confirmed" compare as equal.
    const QVariant status = data.value(QStringLiteral("status"));
    return base::isNone(status) ? QStringLiteral("pending") : base::textForm(status).trimmed().toLower();
}

// Writes only if the stored status is still the one the owner was looking at. If the screen showed
// "pending" and the client has cancelled since, the stored "cancelled" does not match and the
// change is refused with the current status in the message. The comparison must stay inside the
// transaction: a check made before it could be out of date by the time of the write.
QCoro::Task<void> setStatusInTransaction(docs::Transaction &transaction, docs::DocumentReference ref,
                                         QString shownStatus, QString status) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    if (!snapshot.exists()) fail(QStringLiteral("Rezervacija ne postoji."));
    const QString stored = storedStatusKey(snapshot.data());
    if (stored != shownStatus.trimmed().toLower()) {
        fail(QStringLiteral("Status rezervacije je u međuvremenu promijenjen (sada: ") + stored +
             QStringLiteral("). Osvježi prikaz i pokušaj ponovo."));
    }
    // The new status is stored as passed, without the trimming used for comparing. Other fields of
    // the document are left alone.
    transaction.update(ref, QVariantMap{{QStringLiteral("status"), status},
                                        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}});
}

}  // namespace

QCoro::Task<void> OwnerReservationsRepo::setReservationStatus(base::BusinessPath business, QString reservationId,
                                                              QString shownStatus, QString status) {
    docs::Firestore *firestore = m_firestore;
    const docs::DocumentReference ref = firestore->doc(base::BusinessDocs::reservation(business, reservationId));
    // The lambda is not a coroutine itself. It copies its captures into the parameters of one, so
    // the running transaction does not depend on the lambda's lifetime, and the body can be run
    // again if the transaction is retried.
    auto body = [ref, shownStatus, status](docs::Transaction &t) {
        return setStatusInTransaction(t, ref, shownStatus, status);
    };
    co_await firestore->runTransaction(std::move(body));
}

// Unlike the status changes, this does not read the document first, so of two saves the later one
// decides the fields they share.
QCoro::Task<void> OwnerReservationsRepo::saveReservationInventory(base::BusinessPath business, QString reservationId,
                                                                  QList<settings::ReservationInventoryEntry> entries) {
    const QVariantMap change = settings::reservationInventoryUpdate(entries);
    const docs::DocumentReference ref = m_firestore->doc(base::BusinessDocs::reservation(business, reservationId));
    QCoro::Task<> update = ref.update(change);
    co_await std::move(update);
}

// Returns nothing, so a list that breaks a rule can only be reported by an exception from
// checkEditedServices.
void OwnerReservationsRepo::checkServicesForUpdate(const QList<booking::ServicePick> &services) {
    // The server checks the same maps with the same rule.
    QList<QVariantMap> maps;
    for (const booking::ServicePick &s : services) maps << s.toReservationMap();
    booking::checkEditedServices(maps);
}

QCoro::Task<void> OwnerReservationsRepo::updateReservationServices(base::BusinessPath business, QString reservationId,
                                                                   QList<booking::ServicePick> services) {
    // Checked before the request is built, so a rejected list costs no server call.
    checkServicesForUpdate(services);
    const OwnerReservationServerMutations mutations;
    co_await mutations.updateServices(business, reservationId, services);
}

// Adds the release of a reservation's slots to `batch` without committing; the caller commits, and
// must keep the batch alive until this task ends. When the ids are incomplete or no used-slots
// document exists, nothing is added and the caller's other writes still go ahead.
QCoro::Task<void> OwnerReservationsRepo::cancelSlotsBatch(docs::Firestore *firestore, docs::WriteBatch &batch,
                                                          QVariantMap data, QString documentId) {
    const QString docId = booking::resolveUsedSlotsDocId(data);
    const QString businessId = base::textForm(data.value(QStringLiteral("businessId")));
    const QString citySlug = base::textForm(data.value(QStringLiteral("citySlug")));
    const QStringList keys = booking::allReservationUsedSlotKeys(data);
    // Without keys the locks are still released (by id and by "r").
    if (docId.isEmpty() || businessId.isEmpty() || citySlug.isEmpty()) co_return;

    const docs::DocumentReference ref =
        firestore->doc(base::BusinessDocs::usedSlots(base::BusinessPath::fromParts(citySlug, businessId), docId));
    // The same resolved id is used to build the locks and to release them, so the two steps refer
    // to one reservation.
    const QString lockReservationId = booking::resolveReservationIdForLocks(data, documentId);
    const auto locks = booking::buildEmployeeLocksFromReservationData(data, lockReservationId);
    const docs::DocumentSnapshot used = co_await ref.get();
    if (!used.exists()) co_return;
    QVariantMap merge;
    try {
        // The release is worked out against the slots document as just read. A document in an
        // unexpected format becomes a state error, which leaves deleteBlockedReservation before
        // its commit, so the block is not deleted with its slots still taken.
        merge = booking::releaseUsedSlotDeleteMergeData(locks, lockReservationId, used.data(), keys);
    } catch (const booking::UsedSlotsFormatError &e) {
        fail(e.message());
    }
    // Written as a merge because the document also holds the slots of other reservations, which a
    // full set would erase.
    batch.set(ref, merge, docs::SetOptions{true});
}

// Reads the document first because its contents say which slots to free, and because the status
// check keeps this from deleting an ordinary reservation.
QCoro::Task<void> OwnerReservationsRepo::deleteBlockedReservation(base::BusinessPath business, QString reservationId) {
    docs::Firestore *firestore = m_firestore;
    const docs::DocumentReference ref = firestore->doc(base::BusinessDocs::reservation(business, reservationId));
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    if (!snapshot.exists()) fail(QStringLiteral("Blok ne postoji."));
    // cancelSlotsBatch takes "businessId" and "citySlug" from this map and does nothing when
    // either is empty, so the fallbacks from `business` must go in before it is called.
    const QVariantMap data = booking::withReservationPathFallbacks(snapshot.data(), business);
    const QString status = base::textForm(data.value(QStringLiteral("status"))).trimmed().toLower();
    // Both spellings count as a block, in any case and with outer blanks. A missing status is not
    // treated as "pending" here; it is simply not a block.
    if (status != QLatin1String("blocked") && status != QLatin1String("block")) {
        fail(QStringLiteral("Dokument nije blok (status: ") + status + QStringLiteral(")."));
    }
    // The slot release and the removal share one batch, so they take effect together or not at
    // all.
    docs::WriteBatch batch = firestore->batch();
    co_await cancelSlotsBatch(firestore, batch, data, snapshot.id());
    batch.remove(ref);
    co_await batch.commit();
}

// Uses the same clock and format as the check for reopening, so both agree on what today is.
QString OwnerReservationsRepo::todayYmdLocal() { return booking::ymdFromDate(platform::Clock::now()); }

namespace {

// Both conditions are tested on the snapshot read in the transaction, so a reservation changed by
// someone else meanwhile is judged by its current state.
QCoro::Task<void> reopenInTransaction(docs::Transaction &transaction, docs::DocumentReference ref) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    if (!snapshot.exists()) fail(QStringLiteral("Rezervacija ne postoji."));
    const QVariantMap data = snapshot.data();
    if (base::textForm(data.value(QStringLiteral("status"))).trimmed().toLower() != QLatin1String("done")) {
        fail(QStringLiteral("Možeš ponovo otvoriti samo završenu rezervaciju."));
    }
    // Compares calendar days, not elapsed hours: a reservation dated 2025-03-07 can no longer be
    // reopened once the clock gives 2025-03-08, even minutes after midnight.
    if (booking::resolveReservationDateYmd(data) != booking::ymdFromDate(platform::Clock::now())) {
        fail(QStringLiteral("Možeš ponovo otvoriti samo današnju završenu rezervaciju."));
    }
    // The result is "confirmed" whatever the status was before the reservation was finished.
    transaction.update(ref, QVariantMap{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}});
}

}  // namespace

QCoro::Task<void> OwnerReservationsRepo::reopenTodayFinishedReservation(base::BusinessPath business,
                                                                        QString reservationId) {
    docs::Firestore *firestore = m_firestore;
    const docs::DocumentReference ref = firestore->doc(base::BusinessDocs::reservation(business, reservationId));
    // Named: g++ 12 destroys a lambda temporary passed inside a co_await expression twice.
    auto body = [ref](docs::Transaction &t) { return reopenInTransaction(t, ref); };
    co_await firestore->runTransaction(std::move(body));
}

// The segment edits live in OwnerSegmentEditsRepo; these keep the one entry point callers use.
QCoro::Task<void> OwnerReservationsRepo::moveReservationSegmentToEmployee(ReservationBlock block,
                                                                          base::BusinessPath business,
                                                                          QString reservationId,
                                                                          QString targetEmployeeId,
                                                                          QString targetEmployeeName) {
    // Built for each call and held in the coroutine, so it lives until the edit ends. The auth
    // client is used only for these segment edits.
    const OwnerSegmentEditsRepo edits(*m_firestore, *m_auth);
    co_await edits.moveReservationSegmentToEmployee(block, business, reservationId, targetEmployeeId,
                                                    targetEmployeeName);
}

// Needs the target's colour as well as the id and name, unlike the move of a single segment.
QCoro::Task<void> OwnerReservationsRepo::moveWholeSegmentedReservationToEmployee(
    ReservationBlock block, base::BusinessPath business, QString reservationId, qint64 targetEmployeeColor,
    QString targetEmployeeId, QString targetEmployeeName) {
    const OwnerSegmentEditsRepo edits(*m_firestore, *m_auth);
    co_await edits.moveWholeSegmentedReservationToEmployee(block, business, reservationId, targetEmployeeColor,
                                                           targetEmployeeId, targetEmployeeName);
}

// Takes no calendar block: the segment is found by its address within the reservation. The new
// duration and the slot period are both in minutes.
QCoro::Task<void> OwnerReservationsRepo::editSegmentedReservationSegmentDuration(base::BusinessPath business,
                                                                                 int newDurationMin, int slotPeriodMin,
                                                                                 QString reservationId,
                                                                                 SegmentAddress segment) {
    const OwnerSegmentEditsRepo edits(*m_firestore, *m_auth);
    co_await edits.editSegmentedReservationSegmentDuration(business, newDurationMin, slotPeriodMin, reservationId,
                                                           segment);
}

}  // namespace calendar
