/*
 * Keeps equipment units in a list searched linearly, so ids stay unique and in first-added order.
 */
#include "shared/booking/equipment_capacities.h"

namespace booking {

EquipmentCapacities::EquipmentCapacities(std::initializer_list<Entry> entries) {
    for (const auto &e : entries) insert(e.first, e.second);
}

void EquipmentCapacities::insert(const QString &id, int units) {
    for (auto &e : m_entries) {
        if (e.first == id) {
            e.second = units;
            return;
        }
    }
    m_entries.append({id, units});
}

void EquipmentCapacities::unite(const EquipmentCapacities &other) {
    // Uniting {a:1, b:2} with {b:5, c:1} gives a:1, b:5, c:1.
    for (const auto &e : other.m_entries) insert(e.first, e.second);
}

std::optional<int> EquipmentCapacities::value(const QString &id) const {
    for (const auto &e : m_entries) {
        if (e.first == id) return e.second;
    }
    // Lets callers tell an unknown id from one stored with 0 units.
    return std::nullopt;
}

QVariantMap EquipmentCapacities::toMap() const {
    QVariantMap out;
    // The map sorts by id, so the insertion order is lost here.
    for (const auto &e : m_entries) out.insert(e.first, QVariant::fromValue<qint64>(e.second));
    return out;
}

}  // namespace booking
