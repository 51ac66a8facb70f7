/*
 * Turns a loosely typed map into an equipment item, giving unusable text, numbers and flags a
 * default instead of rejecting the entry.
 */
#include "features/settings/services/service_equipment_item.h"

#include "features/settings/services/catalog_readers.h"

#include <algorithm>

namespace settings {

using namespace detail;

ServiceEquipmentItem ServiceEquipmentItem::fromMap(const QVariantMap &m) {
    ServiceEquipmentItem e;
    e.id = strictText(m, QStringLiteral("id")).value_or(QString()).trimmed();
    e.name = strictText(m, QStringLiteral("name")).value_or(QString()).trimmed();
    // An absent capacity becomes 1; others move to the nearest bound, so 0 gives 1 and 5000 gives
    // 999.
    e.capacity = std::clamp(strictInt(m, QStringLiteral("capacity")).value_or(1), kMinCapacity, kMaxCapacity);
    e.isActive = strictBool(m, QStringLiteral("isActive")).value_or(true);
    e.position = strictInt(m, QStringLiteral("position"));
    e.createdAt = tsToDate(m.value(QStringLiteral("createdAt")));
    e.updatedAt = tsToDate(m.value(QStringLiteral("updatedAt")));
    return e;
}

}  // namespace settings
