/*
 * Connects the access rules to the store, the server functions and the media worker. The
 * constructor finds each part in the context and hands it a callback; the documents part is
 * required, the other two may be absent. Later calls come back through those callbacks, which read
 * owner records from the store and leave the decision to AccessRules. The callbacks given to the
 * functions and the media worker capture this object, so they may run only while it lives.
 */
#include "cloud/rules/rules_part.h"

#include "cloud/functions/function_host.h"
#include "cloud/http/cloud_server.h"
#include "cloud/media/media_worker.h"
#include "cloud/store/documents_service.h"
#include "shared/base/business_path.h"

#include <stdexcept>

namespace cloud {

RulesPart::RulesPart(CloudContext &context) {
    auto *documents = context.part<DocumentsService>();
    if (!documents) throw std::runtime_error("The access rules need the documents part.");
    m_store = &documents->store();
    // The option switches only the store's policy; the callbacks below are set either way.
    if (context.options().accessRules) m_store->setAccessPolicy(AccessRules::policy());
    if (auto *functions = context.part<FunctionHost>())
        functions->setOwnerLookup([this](const Caller &caller) { return ownerRecord(caller); });
    if (auto *media = context.part<MediaWorker>()) {
        media->setBusinessAccess(
            [this](const Caller &caller, const base::BusinessPath &business) -> std::optional<QString> {
                // In the media callbacks nullopt means allowed and a text is the refusal, the
                // reverse of businessAccess(), where nullopt means no access.
                if (businessAccess(caller, business.path())) return std::nullopt;
                return QStringLiteral("Nemate pristup ovom biznisu.");
            });
        media->setManagingAccess(
            [this](const Caller &caller, const base::BusinessPath &business) -> std::optional<QString> {
                const auto access = businessAccess(caller, business.path());
                if (access && (access->role == QLatin1String("owner") || access->role == QLatin1String("manager")))
                    return std::nullopt;
                return QStringLiteral("Nemate pristup ovom biznisu.");
            });
        media->setLegacyAccess([this](const Caller &caller, const QString &businessId) -> std::optional<QString> {
            if (mayTouchEveryBusinessWithId(caller, businessId)) return std::nullopt;
            return QStringLiteral("Nemate pristup ovom biznisu.");
        });
    }
}

AccessRules::Reader RulesPart::reader() const {
    DocumentStore *store = m_store;
    // Reads as the system caller, which the rules do not apply to; as the user, looking up the
    // owner record would itself be put to the policy. The lambda holds the store pointer, not this
    // object.
    return [store](const QString &path) { return store->get(Caller::system(), path); };
}

std::optional<AccessRules::BusinessAccess> RulesPart::businessAccess(const Caller &caller,
                                                                     const QString &businessPath) const {
    return AccessRules::businessAccess(caller, businessPath, reader());
}

std::optional<AccessRules::BusinessAccess> RulesPart::businessAccessById(const Caller &caller,
                                                                         const QString &businessId) const {
    return AccessRules::businessAccessById(caller, businessId, reader());
}

bool RulesPart::mayTouchEveryBusinessWithId(const Caller &caller, const QString &businessId) const {
    // Files stored under the business id alone cannot tell which city's business they belong
    // to: only a caller with access to one such business and to every other that exists may
    // touch them. A business exists while anything of it is stored, its business document or
    // not (a business made by its employees' or reservations' documents has none).
    if (!businessAccessById(caller, businessId)) return false;
    for (const QString &path : m_store->topLevelDocumentsWithId(businessId)) {
        const base::BusinessPath business = base::BusinessPath::parse(path);
        if (!business.isValid()) continue;
        // With "b1" stored under two cities, a caller granted only one passes the check above but
        // is refused here at the other.
        if (!businessAccess(caller, business.path())) return false;
    }
    return true;
}

std::optional<QVariantMap> RulesPart::ownerRecord(const Caller &caller) const {
    const auto record = AccessRules::ownerRecord(caller, reader());
    if (!record) return std::nullopt;
    return record->fields;
}

}  // namespace cloud
