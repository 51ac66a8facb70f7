/*
 * Reads the raw catalog map into categories, services and equipment. The map it gets may already
 * have translations merged in, as the repository does before calling it. One helper walks each of
 * the three maps, and a type error in an entry is thrown on with the entry's place added, so no
 * partly read catalog is returned.
 */
#include "features/settings/services/services_list_doc.h"

#include "features/settings/services/catalog_readers.h"

namespace settings {

using namespace detail;

namespace {

// Calls `take(key, entry)` for every non-empty map entry of `value`, with "id" completed from
// the key when the entry has none.
template <typename F>
void forEachEntry(const QVariant &value, const QString &mapName, F &&take) {
    const QVariantMap map = base::asMap(value).value_or(QVariantMap());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariantMap entry = base::asMap(it.value()).value_or(QVariantMap());
        // Values that are not maps have become empty maps above, so this one test skips them too.
        if (entry.isEmpty()) continue;
        if (isEmptyAsText(entry.value(QStringLiteral("id")))) entry.insert(QStringLiteral("id"), it.key());
        try {
            take(it.key(), entry);
        } catch (const CatalogTypeError &e) {
            throw e.within(mapName + QLatin1Char('.') + it.key());
        }
    }
}

}  // namespace

ServicesListDoc ServicesListDoc::fromMap(const QVariantMap &data) {
    ServicesListDoc doc;
    forEachEntry(
        data.value(QStringLiteral("categories")), QStringLiteral("categories"),
        [&](const QString &key, const QVariantMap &e) { doc.categories.insert(key, ServiceCategory::fromMap(e)); });
    forEachEntry(data.value(QStringLiteral("services")), QStringLiteral("services"),
                 [&](const QString &key, const QVariantMap &e) { doc.services.insert(key, ServiceItem::fromMap(e)); });

    // Older catalogs kept the equipment as "pribor", older still as "resources".
    QString equipmentKey = QStringLiteral("equipment");
    // The first key with a value wins and the maps are not merged: with "pribor" and "resources"
    // both present and no "equipment", only "pribor" is read. With none present the key stays
    // "equipment" and the result is empty.
    for (const char *k : {"equipment", "pribor", "resources"}) {
        if (!base::isNone(data.value(QString::fromLatin1(k)))) {
            equipmentKey = QString::fromLatin1(k);
            break;
        }
    }
    forEachEntry(data.value(equipmentKey), equipmentKey, [&](const QString &key, const QVariantMap &e) {
        ServiceEquipmentItem item = ServiceEquipmentItem::fromMap(e);
        // Unlike categories and services, equipment without a name is left out.
        if (!item.id.isEmpty() && !item.name.isEmpty()) doc.equipment.insert(key, std::move(item));
    });

    requireNumberIfPresent(data, QStringLiteral("version"));
    doc.updatedAt = tsToDate(data.value(QStringLiteral("updatedAt")));
    return doc;
}

}  // namespace settings
