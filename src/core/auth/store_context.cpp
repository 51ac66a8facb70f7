/*
 * Builds a store from one access entry and answers questions about its location, names and role.
 * fromAccessLevel reads the entry through two helpers, a strict one that throws on a non-text
 * value and a lenient one that converts it. The location answers are parsed from businessPath at
 * each call, so they follow that text and nothing has to be kept in step.
 */
#include "core/auth/store_context.h"

#include "core/auth/owner_doc.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"

namespace core {

namespace {

// A text key of an access entry: a text, or `fallback` when absent or null; any other value
// fails the conversion.
QString entryText(const QVariantMap &entry, const QString &key, const QString &fallback) {
    const QVariant v = entry.value(key);
    if (base::isNone(v)) return fallback;
    if (!base::isText(v)) {
        throw base::AppError::formatError(
            QStringLiteral("Neispravan pristup u zapisu vlasnika: \"%1\" nije tekst.").arg(key));
    }
    return v.toString();
}

// Lenient counterpart of entryText: a value of another type is turned into text, so an odd
// regional slug does not fail the whole entry.
QString entryTextForm(const QVariantMap &entry, const QString &key, const QString &fallback) {
    const QVariant v = entry.value(key);
    return base::isNone(v) ? fallback : base::textForm(v);
}

}  // namespace

StoreContext StoreContext::fromAccessLevel(const QVariantMap &entry) {
    using E = AccessLevelEntry;
    StoreContext store;
    store.businessPath = entryText(entry, E::businessPathKey(), QString());
    store.countrySlug = entryTextForm(entry, E::countrySlugKey(), QStringLiteral("ba"));
    store.entitySlug = entryTextForm(entry, E::entitySlugKey(), QStringLiteral("republika_srpska"));
    store.dataShardId = entryTextForm(entry, E::dataShardIdKey(), QStringLiteral("ba_rs"));
    store.flow = entryText(entry, E::flowKey(), QString());
    store.role = entryText(entry, E::roleKey(), QString());
    // "businessName" is looked at only when "displayName" is missing; an empty display name stays.
    if (!base::isNone(entry.value(E::displayNameKey()))) {
        store.displayName = entryText(entry, E::displayNameKey(), QString());
    } else if (!base::isNone(entry.value(E::businessNameKey()))) {
        store.displayName = entryText(entry, E::businessNameKey(), QString());
    } else {
        // Needs businessPath, which is set above: for "business_x/old-town" the name becomes
        // "old-town".
        store.displayName = store.businessId();
    }
    // Both names start out equal, whichever key supplied the text.
    store.businessName = store.displayName;
    store.categorySlug = entryText(entry, E::categorySlugKey(), QStringLiteral("unknown"));
    store.categoryName = entryText(entry, E::categoryNameKey(), QStringLiteral("Unknown"));
    return store;
}

base::BusinessPath StoreContext::parsedBusinessPath() const { return base::BusinessPath::parse(businessPath); }

// Rebuilt from the first and last parts, so a path with more than two parts loses those in
// between.
base::BusinessPath StoreContext::business() const {
    return base::BusinessPath::fromCityCollection(citySlugCollection(), businessId());
}

QString StoreContext::businessId() const { return parsedBusinessPath().businessId(); }

QString StoreContext::citySlugCollection() const { return parsedBusinessPath().cityCollection(); }

QString StoreContext::citySlug() const { return parsedBusinessPath().citySlug(); }

QString StoreContext::effectiveDisplayName() const {
    const QString name = businessName.trimmed();
    if (!name.isEmpty()) return name;
    const QString display = displayName.trimmed();
    if (!display.isEmpty()) return display;
    // With both names blank, the id "old-town" is shown as "old town".
    return QString(businessId()).replace(u'-', u' ');
}

// An employee_plus passes here and is marked by hasRestrictedReports instead, so a caller needs
// both answers to tell full from limited reports.
bool StoreContext::canAccessReports() const { return role != OwnerRole::employee(); }

bool StoreContext::hasRestrictedReports() const { return role == OwnerRole::employeePlus(); }

bool StoreContext::isEmployee() const { return role == OwnerRole::employee() || role == OwnerRole::employeePlus(); }

// Starts from `values` and puts this store's own fields back, so a field newly added to the struct
// comes from `values` unless it is restored here too.
StoreContext StoreContext::copyWith(const StoreContext &values) const {
    StoreContext out = values;
    out.businessPath = businessPath;
    out.countrySlug = countrySlug;
    out.entitySlug = entitySlug;
    out.dataShardId = dataShardId;
    out.role = role;
    return out;
}

}  // namespace core
