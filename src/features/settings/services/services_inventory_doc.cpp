/*
 * Reads the inventory document from its raw map into typed fields and templates. Both maps go
 * through one helper, which fills in a missing id from the map key and adds the entry's place to
 * type errors. Entries without the needed texts are left out, while a value of the wrong kind ends
 * the whole read with an exception.
 */
#include "features/settings/services/services_inventory_doc.h"

#include "features/settings/services/catalog_readers.h"

namespace settings {

using namespace detail;

namespace {

// Calls `take(key, entry)` for every map entry of `value`, with `idKey` completed from the key
// when the entry has none.
template <typename F>
void forEachEntry(const QVariant &value, const QString &mapName, const QString &idKey, F &&take) {
    const QVariantMap map = base::asMap(value).value_or(QVariantMap());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto entry = base::asMap(it.value());
        // A value that is not a map is passed over without an error.
        if (!entry) continue;
        if (isEmptyAsText(entry->value(idKey))) entry->insert(idKey, it.key());
        try {
            take(it.key(), *entry);
        } catch (const CatalogTypeError &e) {
            // Adds the place to the error, for example "items.i1" for the entry under key "i1".
            throw e.within(mapName + QLatin1Char('.') + it.key());
        }
    }
}

}  // namespace

ServiceTemplate ServiceTemplate::fromMap(const QVariantMap &entry) {
    ServiceTemplate t;
    t.serviceId = strictText(entry, QStringLiteral("serviceId")).value_or(QString()).trimmed();
    t.serviceName = strictText(entry, QStringLiteral("serviceName")).value_or(QString()).trimmed();
    // readWithin surrounds the whole field list, so that an error inside it can name "fields".
    t.fields =
        readWithin(QStringLiteral("fields"), [&] { return resourceFieldList(entry.value(QStringLiteral("fields"))); });
    return t;
}

ServicesInventoryDoc ServicesInventoryDoc::fromMap(const std::optional<QVariantMap> &data) {
    ServicesInventoryDoc doc;
    if (!data) return doc;
    forEachEntry(data->value(QStringLiteral("items")), QStringLiteral("items"), QStringLiteral("id"),
                 [&](const QString &key, const QVariantMap &e) {
                     ServiceResourceField f = ServiceResourceField::fromMap(e);
                     // Both texts are needed; an entry without a label is dropped, even though its
                     // id could come from the key.
                     if (!f.id.isEmpty() && !f.label.isEmpty()) doc.items.insert(key, std::move(f));
                 });
    forEachEntry(data->value(QStringLiteral("templates")), QStringLiteral("templates"), QStringLiteral("serviceId"),
                 [&](const QString &key, const QVariantMap &e) {
                     ServiceTemplate t = ServiceTemplate::fromMap(e);
                     if (!t.serviceId.isEmpty()) doc.templates.insert(key, std::move(t));
                 });
    // The version is only checked for its kind; the result does not carry it.
    requireNumberIfPresent(*data, QStringLiteral("version"));
    doc.updatedAt = tsToDate(data->value(QStringLiteral("updatedAt")));
    return doc;
}

}  // namespace settings
