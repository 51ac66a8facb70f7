// The reservation changes the server carries out for the owner: cancel or deny, the approval
// decisions and the work allocations. Each reads the reservation (and its used-slots document)
// as the caller, so the access rules of the business apply, and commits its writes in one
// commit guarded by the update times it read; a concurrent change makes it read again.

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/guarded_commit.h"
#include "cloud/functions/reservation_function_plans.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/write_builder.h"

#include <functional>

namespace cloud {

namespace {

using namespace reservation_functions;

using Planner = std::function<ReservationWrites(const ReservationTarget &, const std::optional<QVariantMap> &,
                                                const std::optional<QVariantMap> &)>;

// Turns a planner's result into one commit, with the steps every reservation change here shares.
// Arguments are parsed and business access is checked once, before the guarded part; the reads,
// the plan and the commit sit inside the lambda, so a repeated attempt plans from fresh documents
// and not from the ones that were overtaken.
QVariant runPlanned(const FunctionCall &call, const Planner &plan) {
    const ReservationTarget target = parseTarget(call.args());
    DocumentStore &store = functionStore(call);
    // Checked here as well as by the store's rules: the function acts for this business only.
    requireBusinessAccess(call, target.businessPath());
    return runGuarded(call, [&](int, const GuardedCommit &commit) -> QVariant {
        const std::optional<docs::Document> reservation = store.get(call.caller, target.reservationPath());
        std::optional<docs::Document> usedSlots;
        QString usedSlotsPath;
        // The used-slots document is found through the reservation's own fields, so without a
        // reservation, or with an empty id, it is not read and the planner gets nullopt for it.
        if (reservation) {
            const QString docId = usedSlotsDocIdOf(reservation->fields);
            if (!docId.isEmpty()) {
                usedSlotsPath = target.usedSlotsPath(docId);
                usedSlots = store.get(call.caller, usedSlotsPath);
            }
        }
        // A planner handed no reservation must throw: the lines below take the reservation's
        // update time without testing for it.
        const ReservationWrites w = plan(target, reservation ? std::optional(reservation->fields) : std::nullopt,
                                         usedSlots ? std::optional(usedSlots->fields) : std::nullopt);

        QList<docs::Write> writes;
        docs::Write update = docs::WriteBuilder::update(target.reservationPath(), w.reservationUpdate);
        update.precondition = docs::Precondition::updatedAt(reservation->updateTime);
        writes << update;
        // The planner decides whether slots are touched, and an empty path leaves the commit with
        // the reservation alone. The guard comes from the same read the plan used, so slots
        // changed in between are not overwritten from an old picture.
        if (!w.usedSlotsPath.isEmpty()) {
            docs::Write release = docs::WriteBuilder::merge(w.usedSlotsPath, w.usedSlotsMerge);
            release.precondition = unchangedSince(usedSlots);
            writes << release;
        }
        commit(writes);
        return QVariantMap{{QStringLiteral("ok"), true}};
    });
}

// Gives the text argument, or an empty string when it is absent or of another type: a number 5
// yields "", not "5".
QString textArg(const FunctionCall &call, const char *key) {
    const QVariant v = call.args().value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QVariant setTerminal(const FunctionCall &call) {
    const QString status = textArg(call, "status");
    const QString reason = textArg(call, "reason");
    return runPlanned(call, [&](const ReservationTarget &t, const auto &reservation, const auto &usedSlots) {
        return planTerminal(t, reservation, usedSlots, status, reason);
    });
}

// Builds one handler for both decisions and both requirements. The requirement and the flag are
// captured by value because the registered handler is called after this function has returned. The
// caller's uid and email go to the planner along with the reason.
void addApproval(FunctionRegistry &registry, const QString &name, const QString &requirement, bool approve) {
    registry.add(name, [requirement, approve](const FunctionCall &call) -> QVariant {
        const QString reason = textArg(call, "reason");
        return runPlanned(call, [&](const ReservationTarget &t, const auto &reservation, const auto &usedSlots) {
            return planApprovalDecision(t, reservation, usedSlots, requirement, approve, reason, call.caller.uid,
                                        call.caller.email);
        });
    });
}

// Hands the argument to the planner as it arrived, an absent one as an invalid QVariant. The used
// slots play no part in this plan, although runPlanned still reads them when the reservation names
// a document.
QVariant setWorkAllocations(const FunctionCall &call) {
    const QVariant allocations = call.args().value(QStringLiteral("workAllocations"));
    return runPlanned(call, [&](const ReservationTarget &, const auto &reservation, const auto &) {
        return planWorkAllocations(reservation, allocations);
    });
}

}  // namespace

void registerReservationFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("ownerSetReservationTerminal"), setTerminal);
    addApproval(registry, QStringLiteral("ownerApproveConsultationReservation"), QStringLiteral("consultation"), true);
    addApproval(registry, QStringLiteral("ownerRejectConsultationReservation"), QStringLiteral("consultation"), false);
    addApproval(registry, QStringLiteral("ownerApproveHealthCardReservation"), QStringLiteral("health_card"), true);
    addApproval(registry, QStringLiteral("ownerRejectHealthCardReservation"), QStringLiteral("health_card"), false);
    registry.add(QStringLiteral("ownerSetReservationWorkAllocations"), setWorkAllocations);
}

}  // namespace cloud
