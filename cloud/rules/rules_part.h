#pragma once

#include "cloud/http/cloud_part.h"
#include "cloud/rules/access_rules.h"

namespace cloud {

class DocumentStore;

// Puts AccessRules in front of every document read, query, listen and write of the store, and
// gives the server functions (the caller's owner record) and the media worker (access to a
// business) the same check. Made after the parts it serves.
class RulesPart : public CloudPart {
public:
    explicit RulesPart(CloudContext &context);

    // The caller's access to a business (a path below it is accepted too).
    std::optional<AccessRules::BusinessAccess> businessAccess(const Caller &caller, const QString &businessPath) const;
    std::optional<AccessRules::BusinessAccess> businessAccessById(const Caller &caller,
                                                                  const QString &businessId) const;
    std::optional<QVariantMap> ownerRecord(const Caller &caller) const;
    // Access to a business named by its id alone, granted and unambiguous: the caller may reach
    // every existing business of that id.
    bool mayTouchEveryBusinessWithId(const Caller &caller, const QString &businessId) const;

private:
    AccessRules::Reader reader() const;

    DocumentStore *m_store = nullptr;
};

}  // namespace cloud
