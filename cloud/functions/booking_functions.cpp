#include "cloud/functions/booking_functions.h"

#include "cloud/functions/function_families.h"
#include "cloud/functions/guarded_commit.h"
#include "cloud/functions/reservation_function_plans.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_create_rules.h"
#include "shared/booking/used_slot_keys.h"

namespace cloud::booking_functions {

namespace {

using reservation_functions::ReservationTarget;

[[noreturn]] void refuse(const char *code, const QString &message) {
    throw docs::DocsError(QString::fromLatin1(code), message);
}

QString textArg(const QVariantMap &args, const char *key) {
    const QVariant v = args.value(QString::fromLatin1(key));
    return base::isText(v) ? v.toString() : QString();
}

booking::UsedSlotMonthData monthDataOf(const std::optional<docs::Document> &usedSlots) {
    try {
        return booking::UsedSlotMonthData::fromStoredMap(usedSlots ? usedSlots->fields : QVariantMap());
    } catch (const booking::UsedSlotsFormatError &e) {
        refuse("failed-precondition", e.message());
    }
}

}  // namespace

QVariant createSlotReservation(const FunctionCall &call, const AfterRead &afterRead) {
    const QVariantMap args = call.args();
    const ReservationTarget target = reservation_functions::parseTarget(args);
    const auto data = base::asMap(args.value(QStringLiteral("reservationData")));
    if (!data) refuse("invalid-argument", booking::ReservationCreateRules::invalidDataMessage());
    requireBusinessAccess(call, target.businessPath());

    booking::ReservationSlotClaim claim;
    try {
        claim = booking::ReservationCreateRules::claimOf(
            {target.citySlug, target.businessId, target.reservationId, textArg(args, "usedSlotsDocId"), *data});
    } catch (const base::AppError &e) {
        refuse("invalid-argument", e.message());
    }
    // The day is a real "yyyy-MM-dd" now, so it names exactly one document.
    const QString usedSlotsPath = target.usedSlotsPath(claim.day);

    // The server keeps its own times.
    QVariantMap reservation = *data;
    reservation.insert(QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp());
    reservation.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
    QVariantMap usedSlotsMerge = claim.toMergeMap();
    usedSlotsMerge.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());

    DocumentStore &store = functionStore(call);
    return runGuarded(call, [&](int attempt, const GuardedCommit &commit) -> QVariant {
        const std::optional<docs::Document> existing = store.get(call.caller, target.reservationPath());
        const std::optional<docs::Document> usedSlots = store.get(call.caller, usedSlotsPath);
        if (afterRead) afterRead(attempt);

        try {
            booking::ReservationCreateRules::checkFree(claim, monthDataOf(usedSlots));
        } catch (const base::AppError &e) {
            refuse("failed-precondition", e.message());
        }
        if (existing) refuse("already-exists", QStringLiteral("Rezervacija pod ovim brojem već postoji."));

        docs::Write create = docs::WriteBuilder::set(target.reservationPath(), reservation);
        create.precondition = docs::Precondition::mustExist(false);
        docs::Write lock = docs::WriteBuilder::merge(usedSlotsPath, usedSlotsMerge);
        lock.precondition = unchangedSince(usedSlots);
        commit({create, lock});
        return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("reservationId"), target.reservationId}};
    });
}

QVariant moveSlotReservation(const FunctionCall &, const AfterRead &) {
    refuse("unimplemented", QStringLiteral("Premještanje još nije dostupno."));
}

}  // namespace cloud::booking_functions

namespace cloud {

void registerBookingFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("ownerCreateSlotReservation"),
                 [](const FunctionCall &call) { return booking_functions::createSlotReservation(call); });
    registry.add(QStringLiteral("ownerMoveSlotReservation"),
                 [](const FunctionCall &call) { return booking_functions::moveSlotReservation(call); });
}

}  // namespace cloud
