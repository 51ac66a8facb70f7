#pragma once

#include "features/settings/services/catalog_readers.h"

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
    // A new category: active, no localised names, no position, no times.
    static ServiceCategory create(const QString &id, const QString &name);
    // `nameLocalized` always replaces; `name` and `position` when given.
    ServiceCategory copyWith(const LocalizedStrings &newNameLocalized, const std::optional<QString> &newName = {},
                             const std::optional<int> &newPosition = {}) const;
    // {"name"}, plus "nameLocalized" when not empty, "position" when set, "isActive" only as
    // false; no id and no times.
    QVariantMap toMap() const;

    friend bool operator==(const ServiceCategory &, const ServiceCategory &) = default;
};

}  // namespace settings
