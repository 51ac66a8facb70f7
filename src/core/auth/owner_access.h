#pragma once

#include "core/auth/feature_flags.h"
#include "core/auth/store_context.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace core {

// The signed-in person's owner access document as read at sign-in. Immutable.
struct OwnerAccess {
    // True only when the document's "active" is the boolean true.
    bool active = false;
    // The access entries in document order.
    QList<QVariantMap> accessLevels;
    FeatureFlags features;
    // "defaultLanguage" as text, trimmed; none when empty or missing.
    std::optional<QString> defaultLanguage;

    // Throws AppError when "accessLevels" is not a list of maps, "assignedBusinesses" not a
    // list, or "displayName" or "email" not a text (each of them may be missing).
    static OwnerAccess fromMap(const QVariantMap &data);

    // The stores the entries grant, in document order: entries with a business path and a flow,
    // not switched off. Throws AppError when an entry holds a non-text value under a text key.
    QList<StoreContext> stores() const;

    bool operator==(const OwnerAccess &) const = default;
};

}  // namespace core
