#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

// A shared device of the business; `capacity` appointments may use it at the same time.
struct ServiceEquipmentItem {
    static constexpr int kMinCapacity = 1;
    static constexpr int kMaxCapacity = 999;

    QString id;
    QString name;
    int capacity = 1;  // 1 .. 999
    bool isActive = true;
    std::optional<int> position;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // `m`: the entry with its "id" completed by the caller.
    static ServiceEquipmentItem fromMap(const QVariantMap &m);
    // A new name, capacity and active flag; id, position and times kept.
    ServiceEquipmentItem copyWith(const QString &newName, int newCapacity, bool newIsActive) const {
        ServiceEquipmentItem e = *this;
        e.name = newName;
        e.capacity = newCapacity;
        e.isActive = newIsActive;
        return e;
    }

    friend bool operator==(const ServiceEquipmentItem &, const ServiceEquipmentItem &) = default;
};

}  // namespace settings
