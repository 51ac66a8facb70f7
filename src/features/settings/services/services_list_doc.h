#pragma once

#include "features/settings/services/service_category.h"
#include "features/settings/services/service_equipment_item.h"
#include "features/settings/services/service_item.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

// The catalog of one business: the document "services"/"list" under the business document.
// Entries are keyed by the key under which they are stored (their id). The maps are ordered by
// key; screens order by `position`.
struct ServicesListDoc {
    std::optional<QDateTime> updatedAt;
    QMap<QString, ServiceCategory> categories;
    QMap<QString, ServiceItem> services;
    QMap<QString, ServiceEquipmentItem> equipment;

    // Throws CatalogTypeError when a value has the wrong kind (the whole document is refused).
    static ServicesListDoc fromMap(const QVariantMap &data);

    friend bool operator==(const ServicesListDoc &, const ServicesListDoc &) = default;
};

}  // namespace settings
