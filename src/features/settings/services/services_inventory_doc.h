#pragma once

#include "features/settings/services/service_resource_field.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

// The details template of one service: the fields filled in on each of its reservations, in
// the order they are shown there.
struct ServiceTemplate {
    QString serviceId;
    QString serviceName;
    QList<ServiceResourceField> fields;

    // `entry`: a template entry whose "serviceId" the caller completed.
    static ServiceTemplate fromMap(const QVariantMap &entry);

    friend bool operator==(const ServiceTemplate &, const ServiceTemplate &) = default;
};

// The document "services"/"inventory": the business's library of inventory fields and the
// details template of each service.
struct ServicesInventoryDoc {
    std::optional<QDateTime> updatedAt;
    QMap<QString, ServiceResourceField> items;  // item id -> field
    QMap<QString, ServiceTemplate> templates;   // service id -> template

    // A missing document (nullopt) is the empty one. Throws CatalogTypeError when a value has
    // the wrong kind.
    static ServicesInventoryDoc fromMap(const std::optional<QVariantMap> &data);

    friend bool operator==(const ServicesInventoryDoc &, const ServicesInventoryDoc &) = default;
};

}  // namespace settings
