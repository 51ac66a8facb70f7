/*
 * Converts a service category between its stored map and ServiceCategory. Defaults are left out on
 * writing and restored on reading, so a missing "isActive" means active.
 */
#include "features/settings/services/service_category.h"

namespace settings {

using namespace detail;

ServiceCategory ServiceCategory::fromMap(const QVariantMap &m) {
    ServiceCategory c;
    c.id = strictText(m, QStringLiteral("id")).value_or(QString());
    c.name = strictText(m, QStringLiteral("name")).value_or(QString());
    // Read without strictText's fallback, since the localised names are a map of their own.
    c.nameLocalized = localizedStringsMap(m.value(QStringLiteral("nameLocalized")));
    c.position = strictInt(m, QStringLiteral("position"));
    c.isActive = strictBool(m, QStringLiteral("isActive")).value_or(true);
    c.createdAt = tsToDate(m.value(QStringLiteral("createdAt")));
    c.updatedAt = tsToDate(m.value(QStringLiteral("updatedAt")));
    return c;
}

ServiceCategory ServiceCategory::create(const QString &id, const QString &name) {
    ServiceCategory c;
    c.id = id;
    c.name = name;
    return c;
}

ServiceCategory ServiceCategory::copyWith(const LocalizedStrings &newNameLocalized,
                                          const std::optional<QString> &newName,
                                          const std::optional<int> &newPosition) const {
    ServiceCategory c = *this;
    // Replaced even by an empty map, which clears the names; toMap then omits the key.
    c.nameLocalized = newNameLocalized;
    if (newName) c.name = *newName;
    if (newPosition) c.position = newPosition;
    return c;
}

QVariantMap ServiceCategory::toMap() const {
    QVariantMap m{{QStringLiteral("name"), name}};
    if (!nameLocalized.isEmpty()) m.insert(QStringLiteral("nameLocalized"), localizedToVariant(nameLocalized));
    // Tests the optional, not the number, so position 0 is still written.
    if (position) m.insert(QStringLiteral("position"), qint64(*position));
    // Only the exception is stored: fromMap reads a missing key as true.
    if (!isActive) m.insert(QStringLiteral("isActive"), false);
    return m;
}

}  // namespace settings
