/*
 * Checks a requested change against the documents passed in and returns the field updates to
 * store, or throws docs::DocsError before any writes are returned. The functions do no reading or
 * storing themselves. Ending a reservation, by status or by a rejected review, goes through one
 * shared release step for its used slots, while work allocations touch only the reservation. Times
 * are written as server timestamp markers, so no local clock is read.
 */
#include "cloud/functions/reservation_function_plans.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/approval_reviews.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"

#include <cmath>

namespace cloud::reservation_functions {

namespace {

// Always throws, so the code after a failed check may rely on the condition, such as reading an
// optional that was just tested.
[[noreturn]] void fail(const char *code, const QString &message) {
    throw docs::DocsError(QString::fromLatin1(code), message);
}

QString statusOf(const QVariantMap &reservation) {
    return base::textForm(reservation.value(QStringLiteral("status"))).trimmed().toLower();
}

// Expects the trimmed lower-case text from statusOf. Both spellings of "cancelled" are recognised
// in stored data, although planTerminal accepts only the one with two l's as a new status.
bool isTerminal(const QString &status) {
    return status == QLatin1String("cancelled") || status == QLatin1String("canceled") ||
           status == QLatin1String("denied");
}

// The set-with-merge that releases the reservation's keys and locks (the same rules as the
// desk's own releases), or nothing when it holds none in an existing document.
void addRelease(ReservationWrites &w, const ReservationTarget &target, const QVariantMap &reservation,
                const std::optional<QVariantMap> &usedSlots) {
    const QString docId = usedSlotsDocIdOf(reservation);
    if (docId.isEmpty() || !usedSlots) return;
    // The same id is used to build the locks and to release them, so both sides refer to one
    // reservation.
    const QString lockReservationId = booking::resolveReservationIdForLocks(reservation, target.reservationId);
    const auto locks = booking::buildEmployeeLocksFromReservationData(reservation, lockReservationId);
    try {
        w.usedSlotsMerge = booking::releaseUsedSlotDeleteMergeData(locks, lockReservationId, *usedSlots,
                                                                   booking::allReservationUsedSlotKeys(reservation));
    } catch (const booking::UsedSlotsFormatError &e) {
        fail("failed-precondition", e.message());
    }
    // Set only after the merge data was computed, since a non-empty path is what announces a
    // used-slots write.
    w.usedSlotsPath = target.usedSlotsPath(docId);
}

// Returns a reference into the caller's optional, so that optional must outlive every use of the
// result; a temporary must not be passed.
const QVariantMap &existing(const std::optional<QVariantMap> &reservation) {
    if (!reservation) fail("not-found", QStringLiteral("Rezervacija ne postoji."));
    return *reservation;
}

}  // namespace

ReservationTarget parseTarget(const QVariantMap &args) {
    ReservationTarget t;
    // A value that is not a string is read as empty text, never converted: the number 5 does not
    // become "5". Fields are read in the order below, and the error names the first bad one.
    const auto read = [&args](const char *key) {
        const QVariant v = args.value(QString::fromLatin1(key));
        const QString text = v.typeId() == QMetaType::QString ? v.toString() : QString();
        if (!docs::ResourcePath::isSafePathSegment(text)) {
            fail("invalid-argument",
                 QStringLiteral("Neispravan zahtjev: polje \"%1\" nije ispravno.").arg(QLatin1String(key)));
        }
        return text;
    };
    t.citySlug = read("citySlug");
    t.businessId = read("businessId");
    t.reservationId = read("reservationId");
    return t;
}

// The id comes from stored data and ends up in a document path. One that is not a safe segment is
// treated as if there were none, and addRelease then plans no used-slots write.
QString usedSlotsDocIdOf(const QVariantMap &reservation) {
    const QString id = booking::resolveUsedSlotsDocId(reservation);
    return docs::ResourcePath::isSafePathSegment(id) ? id : QString();
}

ReservationWrites planTerminal(const ReservationTarget &target, const std::optional<QVariantMap> &reservation,
                               const std::optional<QVariantMap> &usedSlots, const QString &status,
                               const QString &reason) {
    if (status != QLatin1String("cancelled") && status != QLatin1String("denied")) {
        fail("invalid-argument", QStringLiteral("Status mora biti \"cancelled\" ili \"denied\"."));
    }
    const QVariantMap &data = existing(reservation);
    // A reservation that has already ended is refused, so a repeated call cannot replace the first
    // status and reason or release the slots again.
    if (isTerminal(statusOf(data))) {
        fail("failed-precondition", QStringLiteral("Rezervacija je već otkazana ili odbijena."));
    }
    ReservationWrites w;
    w.reservationUpdate = {{QStringLiteral("status"), status},
                           {QStringLiteral("cancelReason"), reason.trimmed()},
                           {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    // Uses the reservation as it was read, because its stored fields tell which slots and locks it
    // holds.
    addRelease(w, target, data, usedSlots);
    return w;
}

ReservationWrites planApprovalDecision(const ReservationTarget &target, const std::optional<QVariantMap> &reservation,
                                       const std::optional<QVariantMap> &usedSlots, const QString &requirement,
                                       bool approve, const QString &reason, const QString &reviewerUid,
                                       const QString &reviewerEmail) {
    const QVariantMap &data = existing(reservation);
    // Only outer blanks are ignored here; letter case must match, unlike in statusOf.
    if (base::textForm(data.value(QStringLiteral("status"))).trimmed() != QLatin1String("approval_pending")) {
        fail("failed-precondition", QStringLiteral("Rezervacija ne čeka odobrenje."));
    }
    const QStringList required = booking::requiredApprovals(data);
    if (!required.contains(requirement)) {
        fail("failed-precondition", QStringLiteral("Rezervacija ne traži ovo odobrenje."));
    }
    // The update replaces the whole "approvalReviews" field, so the full map is taken, one entry
    // is changed and all of it is written back. Without the other entries, their decisions would
    // be lost.
    QVariantMap reviews = booking::approvalReviews(data);
    // Starts from the stored review, so its other fields survive; a missing review starts as an
    // empty map.
    QVariantMap review = reviews.value(requirement).toMap();
    review.insert(QStringLiteral("status"), approve ? QStringLiteral("approved") : QStringLiteral("rejected"));
    review.insert(QStringLiteral("reviewedAt"), docs::FieldValue::serverTimestamp());
    // An empty uid or email adds no field and leaves one already stored as it is.
    if (!reviewerUid.isEmpty()) review.insert(QStringLiteral("reviewedByUid"), reviewerUid);
    if (!reviewerEmail.isEmpty()) review.insert(QStringLiteral("reviewedByEmail"), reviewerEmail);
    if (!approve) review.insert(QStringLiteral("reason"), reason.trimmed());
    reviews.insert(requirement, review);

    ReservationWrites w;
    w.reservationUpdate = {{QStringLiteral("approvalReviews"), reviews},
                           {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    // One rejection is enough: the reservation ends whatever the other reviews say, and the early
    // return keeps it from reaching the confirmation below.
    if (!approve) {
        w.reservationUpdate.insert(QStringLiteral("status"), QStringLiteral("denied"));
        w.reservationUpdate.insert(QStringLiteral("cancelReason"), reason.trimmed());
        addRelease(w, target, data, usedSlots);
        return w;
    }
    // A review stored as {"status": null} has not been decided: it keeps the reservation waiting.
    if (booking::pendingApprovals(required, reviews).isEmpty()) {
        // Judged on the updated map, so the decision just made counts. With "consultation" and
        // "health_card" required, approving the first leaves the status untouched, and approving
        // the second confirms the reservation.
        w.reservationUpdate.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    }
    return w;
}

namespace {

// A whole number stored as an integer or as a double without a fraction.
std::optional<qint64> wholeNumber(const QVariant &v) {
    if (docs::isInteger(v)) return v.toLongLong();
    if (docs::isDouble(v)) {
        const double d = v.toDouble();
        // The limit keeps the conversion exact, since doubles hold every whole number of that
        // size, and well inside the 64-bit range. 2.0 gives 2, while 2.5 gives nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return qint64(d);
    }
    return std::nullopt;
}

// One part of the price handed to another employee, checked against the reservation's services.
void checkAllocation(const QVariantMap &a, const QVariantList &services) {
    // Throws through fail, so each check below can build on the earlier ones without returning.
    const auto refuse = [](const QString &what) {
        fail("invalid-argument", QStringLiteral("Podjela rada nije ispravna: ") + what);
    };
    const QVariant employee = a.value(QStringLiteral("employeeId"));
    if (!base::isText(employee) || employee.toString().trimmed().isEmpty()) refuse(QStringLiteral("nedostaje radnik."));
    const QVariant amount = a.value(QStringLiteral("amount"));
    // Refuses zero, negative and non-finite amounts as well as values that are not numbers.
    if (!base::isNumber(amount) || !std::isfinite(amount.toDouble()) || !(amount.toDouble() > 0))
        refuse(QString::fromUtf8("iznos mora biti veći od 0."));
    const std::optional<qint64> index = wholeNumber(a.value(QStringLiteral("serviceIndex")));
    // The order matters: the index must exist before it is compared and be in range before at()
    // reads it. With two services only 0 and 1 pass. The entry must also be a map, which the
    // answer lookup below relies on.
    if (!index || *index < 0 || *index >= services.size() || !base::asMap(services.at(*index)))
        refuse(QStringLiteral("usluga ne postoji na rezervaciji."));
    const QVariant typeValue = a.value(QStringLiteral("componentType"));
    // A part without a type counts as "service".
    const QString type = base::isNone(typeValue) ? QStringLiteral("service") : base::textForm(typeValue).trimmed();
    if (type != QLatin1String("service") && type != QLatin1String("questionnaire_answer"))
        refuse(QStringLiteral("nepoznata vrsta dijela."));
    const QVariant answerValue = a.value(QStringLiteral("questionnaireAnswerIndex"));
    // The answer position is optional, and it is checked only for the questionnaire type.
    if (type == QLatin1String("questionnaire_answer") && !base::isNone(answerValue)) {
        const auto answers =
            base::asList(base::asMap(services.at(*index))->value(QStringLiteral("questionnaireAnswers")));
        const std::optional<qint64> answer = wholeNumber(answerValue);
        if (!answers || !answer || *answer < 0 || *answer >= answers->size())
            refuse(QStringLiteral("odgovor ne postoji na usluzi."));
    }
}

}  // namespace

ReservationWrites planWorkAllocations(const std::optional<QVariantMap> &reservation, const QVariant &allocations) {
    const QVariantMap &data = existing(reservation);
    if (allocations.typeId() != QMetaType::QVariantList) {
        fail("invalid-argument", QStringLiteral("Neispravan zahtjev: polje \"workAllocations\" nije lista."));
    }
    const QVariantList list = allocations.toList();
    // Exactly kMaxWorkAllocations parts are still accepted. An empty list passes too and replaces
    // the stored allocations with none.
    if (list.size() > kMaxWorkAllocations) {
        fail("invalid-argument",
             QStringLiteral("Podjela rada može imati najviše %1 dijelova.").arg(kMaxWorkAllocations));
    }
    // If the reservation has no list of services this is empty, so every part fails its index
    // check.
    const QVariantList services = base::asList(data.value(QStringLiteral("services"))).value_or(QVariantList());
    for (const QVariant &a : list) {
        if (a.typeId() != QMetaType::QVariantMap) {
            fail("invalid-argument", QStringLiteral("Neispravan zahtjev: podjela rada mora biti lista mapa."));
        }
        // Each part on its own; their sum may exceed a service's price (a price lowered later).
        checkAllocation(a.toMap(), services);
    }
    ReservationWrites w;
    // Stores the list as received, replacing the earlier one entirely; a single bad part has
    // already stopped the call, so no partial list is written.
    w.reservationUpdate = {{QStringLiteral("workAllocations"), allocations},
                           {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    return w;
}

}  // namespace cloud::reservation_functions
