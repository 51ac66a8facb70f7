#pragma once

// The check that the counter-sale page and the reservation sale sheet fill: entries by item
// key in the order they were added, bounded by the stock, each with an optional unit price for
// this check only. The lines shown and sold are bound to the latest item list; the header's
// totals come from the entries as stored.

#include "features/magacin/magacin_models.h"

#include <QtCore/QList>

namespace magacin::detail {

struct CartEntry {
    WarehouseItem item;  // as it was when the entry was last written
    qint64 quantity = 0;
    std::optional<double> unitPriceBamOverride;

    double unitPriceBam() const { return unitPriceBamOverride.value_or(item.priceBam); }
    double totalPriceBam() const { return unitPriceBam() * double(quantity); }
    // Keeps every field it is not given; it cannot remove an override.
    CartEntry copyWith(std::optional<WarehouseItem> newItem, std::optional<qint64> newQuantity,
                       std::optional<double> newOverride = std::nullopt) const;
};

class Cart {
public:
    const QList<CartEntry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const CartEntry *find(const QString &key) const;
    void put(const CartEntry &entry);  // replaces the entry of its key in place, else appends
    void remove(const QString &key);
    void clear() { m_entries.clear(); }

private:
    QList<CartEntry> m_entries;
};

void addToCart(Cart &cart, const WarehouseItem &item);
void changeCartQty(Cart &cart, const WarehouseItem &item, int delta);
// What `editCartUnitPrice` does with the price the dialog returned: the entry then stored
// under the key, if any, takes it as its override.
void setCartUnitPrice(Cart &cart, const QString &key, double price);

// The entries bound to the latest item of their key (or their own when it is gone), those above
// 0 pieces, by item id.
QList<CartEntry> checkLines(const Cart &cart, const QList<WarehouseItem> &latest);
qint64 cartTotalQuantity(const Cart &cart);
double cartTotalBam(const Cart &cart);
qint64 linesQuantity(const QList<CartEntry> &lines);
double linesTotalBam(const QList<CartEntry> &lines);

// The items whose name holds the query (trimmed, case ignored); all for a blank query.
QList<WarehouseItem> filterItems(const QList<WarehouseItem> &items, const QString &query);

// The sale request's lines for the check lines, in their order.
QList<MagacinSaleLine> saleLines(const QList<CartEntry> &lines);

}  // namespace magacin::detail
