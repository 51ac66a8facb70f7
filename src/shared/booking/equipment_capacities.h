#pragma once

// Equipment id -> number of units, in the order the ids were first added. The order matters:
// the slot engine's fallback allocation takes the equipment in this order and writes its keys
// grouped so, and a booking's capacities are the union of its services' maps in list order.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <initializer_list>
#include <optional>
#include <utility>

namespace booking {

class EquipmentCapacities {
public:
    using Entry = std::pair<QString, int>;

    EquipmentCapacities() = default;
    EquipmentCapacities(std::initializer_list<Entry> entries);

    // Sets the units of `id`; an id already present keeps its place.
    void insert(const QString &id, int units);
    // Every entry of `other` inserted in its order (the later value stands).
    void unite(const EquipmentCapacities &other);

    std::optional<int> value(const QString &id) const;
    bool contains(const QString &id) const { return value(id).has_value(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    // The document form: id -> units as an integer.
    QVariantMap toMap() const;

    friend bool operator==(const EquipmentCapacities &, const EquipmentCapacities &) = default;

private:
    QList<Entry> m_entries;
};

}  // namespace booking
