/*
 * Reads an owner document into an OwnerAccess and lists the stores it opens. fromMap is strict
 * about the shape of access levels, assigned businesses, name and e-mail, and throws on a
 * mismatch, but lenient about language, active and features. stores() then works only from the
 * access levels kept there.
 */
#include "core/auth/owner_access.h"

#include "core/auth/owner_doc.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

namespace core {

namespace {

// Does not return, so callers can use the checked value right after the test.
[[noreturn]] void unreadable(const QString &key, const QString &expected) {
    throw base::AppError::formatError(QStringLiteral("Neispravan zapis vlasnika: \"%1\" nije %2.").arg(key, expected));
}

}  // namespace

OwnerAccess OwnerAccess::fromMap(const QVariantMap &data) {
    OwnerAccess access;

    const QVariant levels = data.value(OwnerDoc::accessLevelsKey());
    // A missing or null value is accepted and leaves the list empty. One element that is not a map
    // rejects the whole document, not just that entry.
    if (!base::isNone(levels)) {
        const auto list = base::asList(levels);
        if (!list) unreadable(OwnerDoc::accessLevelsKey(), QStringLiteral("lista"));
        for (const QVariant &element : *list) {
            const auto entry = base::asMap(element);
            if (!entry) unreadable(OwnerDoc::accessLevelsKey(), QStringLiteral("lista mapa"));
            access.accessLevels.append(*entry);
        }
    }

    const QVariant assigned = data.value(OwnerDoc::assignedBusinessesKey());
    // Only the shape is checked here, as with the two texts below; the values are not kept in the
    // result.
    if (!base::isNone(assigned) && !base::asList(assigned))
        unreadable(OwnerDoc::assignedBusinessesKey(), QStringLiteral("lista"));
    for (const QString &key : {OwnerDoc::displayNameKey(), OwnerDoc::emailKey()}) {
        const QVariant v = data.value(key);
        if (!base::isNone(v) && !base::isText(v)) unreadable(key, QStringLiteral("tekst"));
    }

    const QString language = base::textForm(data.value(OwnerDoc::defaultLanguageKey())).trimmed();
    if (!language.isEmpty()) access.defaultLanguage = language;

    const QVariant active = data.value(OwnerDoc::activeKey());
    // Only the boolean true makes the owner active; a missing value, the number 1 or the text
    // "true" does not.
    access.active = base::isBool(active) && active.toBool();
    access.features = FeatureFlags::fromDynamic(data.value(OwnerDoc::featuresKey()));
    return access;
}

QList<StoreContext> OwnerAccess::stores() const {
    QList<StoreContext> out;
    for (const QVariantMap &entry : accessLevels) {
        StoreContext store = StoreContext::fromAccessLevel(entry);
        // An entry without a business path or a flow is skipped silently, and the remaining stores
        // keep the document's order.
        if (store.businessPath.isEmpty() || store.flow.isEmpty()) continue;
        // The backend refuses a business whose entry is switched off; offering it would open a
        // store that nothing can be read from.
        if (!AccessLevelEntry::grantsAccess(entry)) continue;
        out.append(std::move(store));
    }
    return out;
}

}  // namespace core
