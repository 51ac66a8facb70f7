// The reservation changes the server carries out for the owner: cancel or deny, the approval
// decisions and the work allocations. Each reads the reservation (and its used-slots document)
// as the caller, so the access rules of the business apply, and commits its writes in one
// commit guarded by the update times it read; a concurrent change makes it read again.

#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/reservation_function_plans.h"
#include "cloud/rules/access_rules.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/write_builder.h"

#include <functional>

namespace cloud {

namespace {

using namespace reservation_functions;

using Planner = std::function<ReservationWrites(const ReservationTarget &, const std::optional<QVariantMap> &,
                                                const std::optional<QVariantMap> &)>;

constexpr int kAttempts = 5;

DocumentStore &storeOf(const FunctionCall &call) {
    if (!call.context || !call.context->store) {
        throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("Server nema pristup podacima."));
    }
    return *call.context->store;
}

bool isConflict(const docs::DocsError &e) {
    return e.code() == QLatin1String("failed-precondition") || e.code() == QLatin1String("not-found") ||
           e.code() == QLatin1String("aborted") || e.code() == QLatin1String("already-exists");
}

QVariant runPlanned(const FunctionCall &call, const Planner &plan) {
    const ReservationTarget target = parseTarget(call.args());
    DocumentStore &store = storeOf(call);
    // Checked here as well as by the store's rules: the function acts for this business only.
    const AccessRules::Reader read = [&store](const QString &path) { return store.get(Caller::system(), path); };
    if (!AccessRules::mayAccess(call.caller, target.businessPath(), read)) {
        throw docs::DocsError(QStringLiteral("permission-denied"), QStringLiteral("Nemate pristup ovom salonu."));
    }
    try {
        for (int attempt = 1;; ++attempt) {
            const std::optional<docs::Document> reservation = store.get(call.caller, target.reservationPath());
            std::optional<docs::Document> usedSlots;
            QString usedSlotsPath;
            if (reservation) {
                const QString docId = usedSlotsDocIdOf(reservation->fields);
                if (!docId.isEmpty()) {
                    usedSlotsPath = target.usedSlotsPath(docId);
                    usedSlots = store.get(call.caller, usedSlotsPath);
                }
            }
            const ReservationWrites w =
                plan(target, reservation ? std::optional(reservation->fields) : std::nullopt,
                     usedSlots ? std::optional(usedSlots->fields) : std::nullopt);

            QList<docs::Write> writes;
            docs::Write update = docs::WriteBuilder::update(target.reservationPath(), w.reservationUpdate);
            update.precondition = docs::Precondition::updatedAt(reservation->updateTime);
            writes << update;
            if (!w.usedSlotsPath.isEmpty()) {
                docs::Write release = docs::WriteBuilder::merge(w.usedSlotsPath, w.usedSlotsMerge);
                release.precondition = usedSlots ? docs::Precondition::updatedAt(usedSlots->updateTime)
                                                 : docs::Precondition::mustExist(false);
                writes << release;
            }
            try {
                store.commit(call.caller, writes);
                return QVariantMap{{QStringLiteral("ok"), true}};
            } catch (const docs::DocsError &e) {
                if (!isConflict(e)) throw;
                if (attempt >= kAttempts) {
                    throw docs::DocsError(QStringLiteral("aborted"),
                                          QStringLiteral("Rezervacija se upravo mijenja. Pokušajte ponovo."));
                }
            }
        }
    } catch (const docs::DocsError &e) {
        if (e.code() == QLatin1String("permission-denied")) {
            throw docs::DocsError(e.code(), QStringLiteral("Nemate pristup ovom salonu."));
        }
        throw;
    }
}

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

void addApproval(FunctionRegistry &registry, const QString &name, const QString &requirement, bool approve) {
    registry.add(name, [requirement, approve](const FunctionCall &call) -> QVariant {
        const QString reason = textArg(call, "reason");
        return runPlanned(call, [&](const ReservationTarget &t, const auto &reservation, const auto &usedSlots) {
            return planApprovalDecision(t, reservation, usedSlots, requirement, approve, reason, call.caller.uid,
                                        call.caller.email);
        });
    });
}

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
