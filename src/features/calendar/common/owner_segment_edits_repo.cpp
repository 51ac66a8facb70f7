/*
 * Carries out the owner's segment edits as store transactions. A public method checks what it can
 * without a request, takes the client pointer and the signed-in owner, and passes them by value to
 * a static coroutine. That coroutine runs a transaction body which reads the reservation first,
 * because the id of its used-slots document comes out of it, then reads the remaining documents,
 * and only then computes and writes. The two employee moves share one body and differ in the
 * prepare and finish functions handed to it, while the duration edit has a body of its own. The
 * body can run more than once, so it has to take all its facts from the documents it has just
 * read.
 */
#include "features/calendar/common/owner_segment_edits_repo.h"

#include "features/calendar/common/field_path_update.h"
#include "features/calendar/common/segment_duration_edit.h"
#include "features/calendar/common/segment_reassignment.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"

#include <optional>
#include <utility>

namespace calendar {

namespace {

// Marked noreturn so that a function with a result, such as computed, may end in a call to it
// without a return of its own.
[[noreturn]] void fail(const QString &message) { throw base::AppError::stateError(message); }

// An id read from a document names one document of its collection, never a path below it.
bool isDocumentId(const QString &id) { return !id.isEmpty() && !id.contains(QLatin1Char('/')); }

// An empty id, or one like "a/b" that would lead to a deeper path, gets the same message as a
// reservation that is gone. The check runs before the path is built.
docs::DocumentReference reservationRef(docs::Firestore *firestore, const base::BusinessPath &business,
                                       const QString &reservationId) {
    if (!isDocumentId(reservationId)) fail(QStringLiteral("Rezervacija ne postoji."));
    return firestore->doc(base::BusinessDocs::reservation(business, reservationId));
}

// Does not check the id itself. Both callers test it with isDocumentId first, and a new caller has
// to do the same.
docs::DocumentReference usedSlotsRef(docs::Firestore *firestore, const base::BusinessPath &business,
                                     const QString &usedSlotsDocId) {
    return firestore->doc(base::BusinessDocs::usedSlots(business, usedSlotsDocId));
}

// E-mail and uid of whoever is signed in when the edit starts; each may be empty.
std::pair<QString, QString> signedInOwner(const platform::AuthClient &auth) {
    const auto user = auth.currentUser();
    // Signed out gives two empty strings. The edit is not refused here.
    if (!user) return {};
    return {user->email, user->uid};
}

// Keeps a missing document (nullopt) apart from one that exists but is empty, so the finish step
// can tell the two cases.
std::optional<QVariantMap> dataIfExists(const docs::DocumentSnapshot &snapshot) {
    if (!snapshot.exists()) return std::nullopt;
    return snapshot.data();
}

// Runs a computation over the documents as read; a used-slots document whose "keys", "k" or
// "l" is not a map stops the edit with a readable message before anything is written.
template <class F>
auto computed(F compute) -> decltype(compute()) {
    try {
        return compute();
    } catch (const booking::UsedSlotsFormatError &e) {
        // Only the format error is translated. Whatever else the computation throws, such as a
        // refusal raised by its own checks, passes through as it is.
        fail(e.message());
    }
}

// Turns each entry into a field path of its own, so the update touches just the named fields and
// leaves their neighbours in the same map alone.
void addUpdate(docs::Transaction &transaction, const docs::DocumentReference &ref, const FieldPathUpdate &update) {
    QList<QPair<docs::FieldPath, QVariant>> fields;
    for (const auto &[path, value] : update.entries()) fields.append({docs::FieldPath(path), value});
    transaction.update(ref, fields);
}

// The finish step decides which form is used. An update fails on a document that does not exist,
// so a first write has to be a set; the merge option keeps it from replacing fields it does not
// name.
void addUsedSlotsWrite(docs::Transaction &transaction, const docs::DocumentReference &ref,
                       const UsedSlotsWrite &write) {
    if (write.createWithMerge) transaction.set(ref, write.mergeData, docs::SetOptions{true});
    else addUpdate(transaction, ref, write.update);
}

using PrepareMove = detail::SegmentMovePrepared (*)(const detail::SegmentMoveInput &, const QVariantMap &);
using FinishMove = detail::SegmentEditWrites (*)(const detail::SegmentMovePrepared &,
                                                 const std::optional<QVariantMap> &);

// A struct given to a coroutine by value is always a named value here, never a braced
// temporary ({...}): g++ 12 destroys the members of such a temporary a second time.

// Every edit reads and writes inside one transaction: the commit holds only while the
// reservation and the used-slots document (and whatever else was read) are as they were read.
// A booking or an edit landing meanwhile makes the edit run again on the new documents, where
// its own checks refuse what is no longer free.

// Both reassignments: the reservation's checks, then its used-slots document, then the writes.
QCoro::Task<void> reassignInTransaction(docs::Transaction &transaction, docs::Firestore *firestore,
                                        base::BusinessPath business, detail::SegmentMoveInput input,
                                        PrepareMove prepare, FinishMove finish) {
    // Throws inside the coroutine, so a bad id reaches the caller through the awaited task, like
    // the later refusals.
    const docs::DocumentReference ref = reservationRef(firestore, business, input.reservationDocId);
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    if (!snapshot.exists()) fail(QStringLiteral("Rezervacija ne postoji."));
    // The checks run against the reservation as stored now. The block inside the input is only
    // what the calendar showed when the move began.
    const detail::SegmentMovePrepared prepared = prepare(input, snapshot.data());
    if (!isDocumentId(prepared.usedSlotsDocId)) fail(QStringLiteral("Rezervacija nema validne slot podatke."));

    const docs::DocumentReference usedRef = usedSlotsRef(firestore, business, prepared.usedSlotsDocId);
    // Has to stay above the writes: a transaction wants all its reads done before its first write.
    const docs::DocumentSnapshot usedSnapshot = co_await transaction.get(usedRef);
    const std::optional<QVariantMap> used = dataIfExists(usedSnapshot);
    const detail::SegmentEditWrites writes = computed([&] { return finish(prepared, used); });
    // Nothing is queued before this line, so a refusal in prepare or finish leaves both documents
    // as they were.
    addUsedSlotsWrite(transaction, usedRef, writes.usedSlots);
    transaction.update(ref, writes.reservationUpdate);
}

QCoro::Task<void> reassign(docs::Firestore *firestore, base::BusinessPath business, detail::SegmentMoveInput input,
                           PrepareMove prepare, FinishMove finish) {
    // A plain lambda that returns a coroutine, not a coroutine itself. Each call copies the
    // captures into the parameters of a new coroutine, so a repeated run starts from the same
    // input and does not lean on the lambda's own storage. Only the transaction goes in by
    // reference and must outlive the run.
    auto body = [firestore, business, input, prepare, finish](docs::Transaction &t) {
        return reassignInTransaction(t, firestore, business, input, prepare, finish);
    };
    co_await firestore->runTransaction(std::move(body));
}

// The body of the duration edit. It reads four documents one after another (reservation, used
// slots, employee list, business), then checks that the feature is on, computes the change and
// queues two writes. The period and duration arrive already checked by the public method.
QCoro::Task<void> editDurationInTransaction(docs::Transaction &transaction, docs::Firestore *firestore,
                                            base::BusinessPath business, int newDurationMin, int slotPeriodMin,
                                            QString reservationId, SegmentAddress segment, QString ownerEmail,
                                            QString ownerUid) {
    const docs::DocumentReference ref = reservationRef(firestore, business, reservationId);
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    if (!snapshot.exists()) fail(QStringLiteral("Rezervacija ne postoji."));
    const QVariantMap reservation = snapshot.data();
    // Worked out from the stored reservation, which is why the second read cannot start before the
    // first has finished.
    const QString usedSlotsDocId = booking::resolveUsedSlotsDocId(reservation);
    if (!isDocumentId(usedSlotsDocId)) fail(QStringLiteral("Rezervacija nema validan used slots dokument."));

    const docs::DocumentReference usedRef = usedSlotsRef(firestore, business, usedSlotsDocId);
    const docs::DocumentSnapshot used = co_await transaction.get(usedRef);
    const docs::DocumentReference employeesRef = firestore->doc(base::BusinessDocs::employeesList(business));
    const docs::DocumentSnapshot employees = co_await transaction.get(employeesRef);
    const docs::DocumentReference businessRef = firestore->doc(business.path());
    const docs::DocumentSnapshot businessDoc = co_await transaction.get(businessRef);
    // Asked of the business document read in this transaction, so a feature switched off since the
    // editor was opened still stops the edit. The flag is looked for under several spellings.
    if (!base::CanonicalBusinessDoc::featureEnabled(
            businessDoc.data(), QStringLiteral("sg"),
            {QStringLiteral("segmentedservices"), QStringLiteral("segmentedServices"),
             QStringLiteral("segmented_services")})) {
        fail(QStringLiteral("Uređivanje segmenata nije uključeno za ovaj salon."));
    }
    // Captures by reference, which holds because computed calls the lambda at once and does not
    // keep it.
    const detail::SegmentedDurationEditComputed edit = computed([&] {
        return detail::buildSegmentedDurationEdit(employees.data(), newDurationMin, ownerEmail, ownerUid, slotPeriodMin,
                                                  reservation, segment, used.data(), snapshot.id());
    });

    // The computation delivers both forms of the used-slots change, and the document's existence
    // picks one: field updates when it is there, a merging set that creates it when it is not.
    if (used.exists()) addUpdate(transaction, usedRef, edit.usedSlotsUpdate);
    else transaction.set(usedRef, edit.usedSlotsSetMerge, docs::SetOptions{true});
    transaction.update(ref, edit.reservationUpdate);
}

}  // namespace

// Keeps the addresses without owning the objects, so both must outlive the repository.
OwnerSegmentEditsRepo::OwnerSegmentEditsRepo(docs::Firestore &firestore, const platform::AuthClient &auth)
    : m_firestore(&firestore), m_auth(&auth) {}

QCoro::Task<void> OwnerSegmentEditsRepo::moveReservationSegmentToEmployee(ReservationBlock block,
                                                                          base::BusinessPath business,
                                                                          QString reservationId,
                                                                          QString targetEmployeeId,
                                                                          QString targetEmployeeName) const {
    // Comes before the same-employee test, so a block that is no segment is refused even when it
    // is dropped back on its own employee.
    if (!block.isSegment) fail(QStringLiteral("Drag & drop je trenutno podržan samo za segmente."));
    // Dropping a segment where it already belongs ends quietly, with no transaction.
    if (targetEmployeeId == block.employeeId) co_return;
    docs::Firestore *firestore = m_firestore;
    // Read once, before the transaction, so every rerun names the same editor even if the sign-in
    // changes meanwhile.
    const auto owner = signedInOwner(*m_auth);
    co_await moveReservationSegmentToEmployeeWindowsSafe(firestore, block, business, reservationId, targetEmployeeId,
                                                         targetEmployeeName, owner.first, owner.second);
}

QCoro::Task<void> OwnerSegmentEditsRepo::moveReservationSegmentToEmployeeWindowsSafe(
    docs::Firestore *firestore, ReservationBlock block, base::BusinessPath business, QString reservationId,
    QString targetEmployeeId, QString targetEmployeeName, QString ownerEmail, QString ownerUid) {
    // Filled by position: the 0 stands in the place of the colour, which this move does not have.
    // The uid comes before the e-mail, the reverse of the parameter order, and since both are
    // strings a swap would still compile.
    const detail::SegmentMoveInput input{block, reservationId, targetEmployeeId, targetEmployeeName,
                                         0,     ownerUid,      ownerEmail};
    // The two functions belong together: finish takes what the matching prepare returned. Their
    // types are the same for both moves, so the compiler does not notice a mixed pair.
    co_await reassign(firestore, business, input, detail::prepareSegmentMove, detail::finishSegmentMove);
}

// Has no early exit of its own: any block and any target go on to the transaction, and refusals
// come from the checks made there.
QCoro::Task<void> OwnerSegmentEditsRepo::moveWholeSegmentedReservationToEmployee(
    ReservationBlock block, base::BusinessPath business, QString reservationId, qint64 targetEmployeeColor,
    QString targetEmployeeId, QString targetEmployeeName) const {
    docs::Firestore *firestore = m_firestore;
    const auto owner = signedInOwner(*m_auth);
    co_await moveWholeSegmentedReservationToEmployeeWindowsSafe(firestore, block, business, reservationId,
                                                                targetEmployeeColor, targetEmployeeId,
                                                                targetEmployeeName, owner.first, owner.second);
}

QCoro::Task<void> OwnerSegmentEditsRepo::moveWholeSegmentedReservationToEmployeeWindowsSafe(
    docs::Firestore *firestore, ReservationBlock block, base::BusinessPath business, QString reservationId,
    qint64 targetEmployeeColor, QString targetEmployeeId, QString targetEmployeeName, QString ownerEmail,
    QString ownerUid) {
    // Same positional order as in the single move, here with the real colour; again the uid stands
    // before the e-mail.
    const detail::SegmentMoveInput input{
        block, reservationId, targetEmployeeId, targetEmployeeName, targetEmployeeColor, ownerUid, ownerEmail};
    co_await reassign(firestore, business, input, detail::prepareWholeSegmentedMove, detail::finishWholeSegmentedMove);
}

QCoro::Task<void> OwnerSegmentEditsRepo::editSegmentedReservationSegmentDuration(base::BusinessPath business,
                                                                                 int newDurationMin, int slotPeriodMin,
                                                                                 QString reservationId,
                                                                                 SegmentAddress segment) const {
    if (newDurationMin < 1) fail(QStringLiteral("Novo trajanje segmenta mora biti veće od 0."));
    // Must come before the next check, where a period of 0 would be a division by zero.
    if (slotPeriodMin < 1) fail(QStringLiteral("Neispravan period slota."));
    // With a period of 15, a duration of 45 leaves 0 and passes, while 50 leaves 5 and is refused.
    if (newDurationMin % slotPeriodMin != 0) fail(QStringLiteral("Trajanje segmenta mora pratiti period slota."));
    docs::Firestore *firestore = m_firestore;
    const auto owner = signedInOwner(*m_auth);
    co_await editSegmentedReservationSegmentDurationWindowsSafe(firestore, business, newDurationMin, slotPeriodMin,
                                                                reservationId, segment, owner.first, owner.second);
}

QCoro::Task<void> OwnerSegmentEditsRepo::editSegmentedReservationSegmentDurationWindowsSafe(
    docs::Firestore *firestore, base::BusinessPath business, int newDurationMin, int slotPeriodMin,
    QString reservationId, SegmentAddress segment, QString ownerEmail, QString ownerUid) {
    // Copies all the parameters. The method is static, so no pointer to the repository slips in
    // with them, and the body can be run again with the same values.
    auto body = [=](docs::Transaction &t) {
        return editDurationInTransaction(t, firestore, business, newDurationMin, slotPeriodMin, reservationId, segment,
                                         ownerEmail, ownerUid);
    };
    co_await firestore->runTransaction(std::move(body));
}

}  // namespace calendar
