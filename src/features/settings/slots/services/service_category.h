#pragma once

#include "features/settings/slots/services/catalog_readers.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

struct ServiceCategory {
    QString id;
    QString name;
    LocalizedStrings nameLocalized;
    std::optional<int> position;
    bool isActive = true;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // `m`: the entry with its "id" completed by the caller.
    static ServiceCategory fromMap(const QVariantMap &m);

    friend bool operator==(const ServiceCategory &, const ServiceCategory &) = default;
};

}  // namespace settings
