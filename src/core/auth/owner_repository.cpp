#include "core/auth/owner_repository.h"

#include "core/auth/owner_doc.h"
#include "core/business/canonical_business_doc.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

namespace core {

namespace {

// The fourteen switches: the store field, the short key and its older names.
struct Switch {
    bool StoreContext::*field;
    const char *shortKey;
    const QStringList &(*aliases)();
};

const Switch kSwitches[] = {
    {&StoreContext::segmentedServicesEnabled, "sg", &business_features::segmentedServicesAliases},
    {&StoreContext::selectiveServicesEnabled, "ss", &business_features::selectiveServicesAliases},
    {&StoreContext::payEnabled, "py", &business_features::payAliases},
    {&StoreContext::includeOthersEnabled, "io", &business_features::includeOthersAliases},
    {&StoreContext::inventoryEnabled, "iv", &business_features::inventoryAliases},
    {&StoreContext::equipmentEnabled, "eq", &business_features::equipmentAliases},
    {&StoreContext::dualEmployeeEnabled, "dE", &business_features::dualEmployeeAliases},
    {&StoreContext::manualServicesEnabled, "mS", &business_features::manualServicesAliases},
    {&StoreContext::magacinEnabled, "mg", &business_features::magacinAliases},
    {&StoreContext::consultationsEnabled, "cn", &business_features::consultationsAliases},
    {&StoreContext::serviceOnDemandEnabled, "sD", &business_features::serviceOnDemandAliases},
    {&StoreContext::healthCardEnabled, "zc", &business_features::healthCardAliases},
    {&StoreContext::workAllocationEnabled, "wa", &business_features::workAllocationAliases},
    {&StoreContext::noGuestEnabled, "nG", &business_features::noGuestAliases},
};

}  // namespace

QCoro::Task<std::optional<OwnerAccess>> OwnerRepository::fetchOwnerByEmailDoc(QString email) const {
    const docs::DocumentReference ref = m_db->doc(OwnerDoc::pathForEmail(email));
    const docs::DocumentSnapshot snap = co_await ref.get();
    if (!snap.exists() || snap.data().isEmpty()) co_return std::nullopt;
    co_return OwnerAccess::fromMap(snap.data());
}

QCoro::Task<StoreContext> OwnerRepository::hydrateStore(StoreContext store) const {
    try {
        const docs::DocumentReference ref = m_db->doc(store.businessPath);
        const docs::DocumentSnapshot snap = co_await ref.get();
        if (!snap.exists() || snap.data().isEmpty()) co_return store;
        co_return hydratedFrom(store, snap.data());
    } catch (...) {
        // The store still opens with what its access entry says; its switches stay off.
    }
    co_return store;
}

StoreContext OwnerRepository::hydratedFrom(const StoreContext &store, const QVariantMap &doc) {
    StoreContext values = store;
    const QString name = CanonicalBusinessDoc::readName(doc);
    if (!name.isEmpty()) {
        values.displayName = name;
        values.businessName = name;
    }
    const QString flow = CanonicalBusinessDoc::readFlow(doc);
    if (!flow.isEmpty()) values.flow = flow;
    const QString categorySlug = CanonicalBusinessDoc::readCategorySlug(doc);
    if (!categorySlug.isEmpty()) values.categorySlug = categorySlug;
    const QString categoryName = CanonicalBusinessDoc::readCategoryDisplayName(doc);
    if (!categoryName.isEmpty()) values.categoryName = categoryName;

    for (const Switch &sw : kSwitches) {
        values.*sw.field = CanonicalBusinessDoc::featureEnabled(doc, QString::fromLatin1(sw.shortKey), sw.aliases());
    }

    const QVariant mode = doc.value(QStringLiteral("calendarLayoutMode"));
    values.calendarLayoutMode =
        base::isNone(mode) ? CalendarLayoutMode::standard() : base::textForm(mode).trimmed().toLower();
    return store.copyWith(values);
}

}  // namespace core
