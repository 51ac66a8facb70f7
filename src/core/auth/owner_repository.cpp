/*
 * Turns database documents into access and store values. A lookup by e-mail gives the parsed
 * access document or none; a store is completed by hydrateStore, which reads its business document
 * and hands the map to hydratedFrom. The two reads treat failure differently: the first lets
 * exceptions reach the awaiting caller, the second swallows them and returns the store it was
 * given.
 */
#include "core/auth/owner_repository.h"

#include "core/auth/owner_doc.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"

namespace core {

namespace {

// The fourteen switches: the store field, the short key and its older names.
struct Switch {
    // A pointer to member lets one loop set fourteen separate fields; a switch missing from the
    // table keeps the value the store came with.
    bool StoreContext::*field;
    const char *shortKey;
    const QStringList &(*aliases)();
};

const Switch kSwitches[] = {
    {&StoreContext::segmentedServicesEnabled, "sg", &base::business_features::segmentedServicesAliases},
    {&StoreContext::selectiveServicesEnabled, "ss", &base::business_features::selectiveServicesAliases},
    {&StoreContext::payEnabled, "py", &base::business_features::payAliases},
    {&StoreContext::includeOthersEnabled, "io", &base::business_features::includeOthersAliases},
    {&StoreContext::inventoryEnabled, "iv", &base::business_features::inventoryAliases},
    {&StoreContext::equipmentEnabled, "eq", &base::business_features::equipmentAliases},
    {&StoreContext::dualEmployeeEnabled, "dE", &base::business_features::dualEmployeeAliases},
    {&StoreContext::manualServicesEnabled, "mS", &base::business_features::manualServicesAliases},
    {&StoreContext::magacinEnabled, "mg", &base::business_features::magacinAliases},
    {&StoreContext::consultationsEnabled, "cn", &base::business_features::consultationsAliases},
    {&StoreContext::serviceOnDemandEnabled, "sD", &base::business_features::serviceOnDemandAliases},
    {&StoreContext::healthCardEnabled, "zc", &base::business_features::healthCardAliases},
    {&StoreContext::workAllocationEnabled, "wa", &base::business_features::workAllocationAliases},
    {&StoreContext::noGuestEnabled, "nG", &base::business_features::noGuestAliases},
};

}  // namespace

QCoro::Task<std::optional<OwnerAccess>> OwnerRepository::fetchOwnerByEmailDoc(QString email) const {
    const docs::DocumentReference ref = m_db->doc(OwnerDoc::pathForEmail(email));
    const docs::DocumentSnapshot snap = co_await ref.get();
    // A document without fields counts as absent, so the caller gets none rather than an access
    // that is merely inactive.
    if (!snap.exists() || snap.data().isEmpty()) co_return std::nullopt;
    co_return OwnerAccess::fromMap(snap.data());
}

// The store is taken by value because it is used again after the await, when the caller's object
// may be gone.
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
    // A name found in the document replaces both names, so they stay equal; an empty one leaves
    // those of the access entry.
    const QString name = base::CanonicalBusinessDoc::readName(doc);
    if (!name.isEmpty()) {
        values.displayName = name;
        values.businessName = name;
    }
    const QString flow = base::CanonicalBusinessDoc::readFlow(doc);
    if (!flow.isEmpty()) values.flow = flow;
    const QString categorySlug = base::CanonicalBusinessDoc::readCategorySlug(doc);
    if (!categorySlug.isEmpty()) values.categorySlug = categorySlug;
    const QString categoryName = base::CanonicalBusinessDoc::readCategoryDisplayName(doc);
    if (!categoryName.isEmpty()) values.categoryName = categoryName;

    // Unlike the texts above, the switches are assigned unconditionally: a false answer also
    // overwrites what the store held.
    for (const Switch &sw : kSwitches) {
        values.*sw.field =
            base::CanonicalBusinessDoc::featureEnabled(doc, QString::fromLatin1(sw.shortKey), sw.aliases());
    }

    const QVariant mode = doc.value(QStringLiteral("calendarLayoutMode"));
    values.calendarLayoutMode =
        base::isNone(mode) ? CalendarLayoutMode::standard() : base::textForm(mode).trimmed().toLower();
    // Called on the original store, so the path, the regional slugs and the role stay those of the
    // access entry.
    return store.copyWith(values);
}

}  // namespace core
