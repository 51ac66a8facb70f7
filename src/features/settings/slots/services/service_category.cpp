/*
 * Turns one stored map into a ServiceCategory, with an empty id or name where the reader finds
 * none; position and dates may stay unset.
 */
#include "features/settings/slots/services/service_category.h"

namespace settings {

using namespace detail;

ServiceCategory ServiceCategory::fromMap(const QVariantMap &m) {
    ServiceCategory c;
    c.id = strictText(m, QStringLiteral("id")).value_or(QString());
    c.name = strictText(m, QStringLiteral("name")).value_or(QString());
    c.nameLocalized = localizedStringsMap(m.value(QStringLiteral("nameLocalized")));
    c.position = strictInt(m, QStringLiteral("position"));
    // When the reader yields no value, the category counts as active.
    c.isActive = strictBool(m, QStringLiteral("isActive")).value_or(true);
    c.createdAt = tsToDate(m.value(QStringLiteral("createdAt")));
    c.updatedAt = tsToDate(m.value(QStringLiteral("updatedAt")));
    return c;
}

}  // namespace settings
