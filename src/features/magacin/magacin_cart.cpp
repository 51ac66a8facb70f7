/*
 * Holds the check's entries and the rules for changing and pricing them. The editing functions
 * look an entry up by key, work out a new copy and store it through `put`, so an existing entry
 * keeps its place in the list. `checkLines` derives the lines from the entries without changing
 * the cart, and `saleLines` turns such lines into the request's form.
 */
#include "features/magacin/magacin_cart.h"

#include <QtCore/QHash>

#include <algorithm>

namespace magacin::detail {

CartEntry CartEntry::copyWith(std::optional<WarehouseItem> newItem, std::optional<qint64> newQuantity,
                              std::optional<double> newOverride) const {
    CartEntry e = *this;
    if (newItem) e.item = *newItem;
    if (newQuantity) e.quantity = *newQuantity;
    if (newOverride) e.unitPriceBamOverride = newOverride;
    return e;
}

const CartEntry *Cart::find(const QString &key) const {
    for (const CartEntry &e : m_entries)
        if (e.item.key == key) return &e;
    return nullptr;
}

void Cart::put(const CartEntry &entry) {
    for (CartEntry &e : m_entries) {
        if (e.item.key == entry.item.key) {
            e = entry;
            return;
        }
    }
    m_entries.push_back(entry);
}

void Cart::remove(const QString &key) {
    m_entries.removeIf([&](const CartEntry &e) { return e.item.key == key; });
}

void addToCart(Cart &cart, const WarehouseItem &item) {
    const CartEntry *existing = cart.find(item.key);
    const qint64 current = existing ? existing->quantity : 0;
    // The stock of the item passed in is the limit, so a fallen stock also lowers an existing
    // entry: 5 in the check and 3 in stock give min(6, 3) = 3. With no stock the function returns
    // and leaves the cart as it was.
    const qint64 next = std::min(current + 1, item.quantity);
    if (next <= 0) return;
    // `copyWith` takes over the newer item but keeps the price override already set.
    if (existing) cart.put(existing->copyWith(item, next));
    else cart.put(CartEntry{item, next, std::nullopt});
}

void changeCartQty(Cart &cart, const WarehouseItem &item, int delta) {
    const CartEntry *existing = cart.find(item.key);
    if (existing) {
        // Steps down and shrunken stock meet here: 2 pieces with delta -2, or any entry whose item
        // now has stock 0, give 0 or less and the entry is removed.
        const qint64 next = std::min(existing->quantity + delta, item.quantity);
        if (next > 0) cart.put(existing->copyWith(item, next));
        else cart.remove(item.key);
        return;
    }
    // A first step up adds one piece whatever the size of `delta`; a step down for an unknown key
    // does nothing.
    if (delta > 0 && item.quantity > 0) cart.put(CartEntry{item, 1, std::nullopt});
}

void setCartUnitPrice(Cart &cart, const QString &key, double price) {
    if (const CartEntry *existing = cart.find(key)) cart.put(existing->copyWith(std::nullopt, std::nullopt, price));
}

QList<CartEntry> checkLines(const Cart &cart, const QList<WarehouseItem> &latest) {
    QHash<QString, const WarehouseItem *> byKey;
    // The hash points into `latest`, so that list must stay unchanged while the lines are built.
    // If a key occurs twice, the later item wins.
    for (const WarehouseItem &i : latest) byKey.insert(i.key, &i);
    QList<CartEntry> lines;
    for (const CartEntry &e : cart.entries()) {
        if (e.quantity <= 0) continue;
        // Works on a copy: only the item is replaced by the latest one, while the quantity and the
        // override stay the entry's own.
        CartEntry bound = e;
        if (const WarehouseItem *fresh = byKey.value(e.item.key)) bound.item = *fresh;
        lines.push_back(bound);
    }
    // The sort is stable, so lines with equal ids keep the order in which they were added.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CartEntry &a, const CartEntry &b) { return a.item.id < b.item.id; });
    return lines;
}

qint64 cartTotalQuantity(const Cart &cart) { return linesQuantity(cart.entries()); }

double cartTotalBam(const Cart &cart) { return linesTotalBam(cart.entries()); }

qint64 linesQuantity(const QList<CartEntry> &lines) {
    qint64 sum = 0;
    for (const CartEntry &e : lines) sum += e.quantity;
    return sum;
}

double linesTotalBam(const QList<CartEntry> &lines) {
    double sum = 0;
    for (const CartEntry &e : lines) sum += e.totalPriceBam();
    return sum;
}

QList<WarehouseItem> filterItems(const QList<WarehouseItem> &items, const QString &query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return items;
    QList<WarehouseItem> out;
    for (const WarehouseItem &i : items)
        if (i.name.toLower().contains(q)) out.push_back(i);
    return out;
}

QList<MagacinSaleLine> saleLines(const QList<CartEntry> &lines) {
    QList<MagacinSaleLine> out;
    // An unset override is passed on as unset; the item's own price is not filled in.
    for (const CartEntry &e : lines) out.push_back({e.item.key, e.quantity, e.unitPriceBamOverride});
    return out;
}

}  // namespace magacin::detail
