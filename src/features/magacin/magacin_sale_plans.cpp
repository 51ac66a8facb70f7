/*
 * Works out the writes of a sale or a rollback from document maps that were already read, and
 * touches no store itself. A sale first passes through prepareLines, which leaves one line per
 * item, and then through a plan builder, which prices the lines against the items document and
 * derives the stock, monthly, day and, for a reservation, reservation writes from the same priced
 * lines. A rollback plan takes a stored history entry and moves the same figures the other way.
 * Figures go out as final values (read value plus or minus the change), not as increments, so a
 * plan holds only for the exact documents it was built from.
 */
#include "features/magacin/magacin_sale_plans.h"

#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace magacin::detail {

namespace {

// Refusals are thrown while the plan is still being built, so the caller gets either a whole plan
// or none.
[[noreturn]] void fail(const QString &message) { throw base::AppError::stateError(message); }

// These two fix the type inside the variant: a count goes out as a 64-bit integer, and a whole
// amount such as 5.0 still goes out as a double. nestedNumber and nestedDouble look at that type
// when the figure is read again.
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }
QVariant real(double v) { return QVariant::fromValue<double>(v); }
QVariant serverTime() { return docs::FieldValue::serverTimestamp(); }
QVariant timeOf(const QDateTime &t) { return QVariant::fromValue(docs::Timestamp::fromDateTime(t)); }

// Steps down one key at a time and checks before each step that it stands on a map. A missing key
// or a plain value on the way gives an invalid variant instead of an error, while the value at the
// end may be of any type. An empty path returns the whole map.
QVariant walk(const QVariantMap &data, const QStringList &path) {
    QVariant current = QVariant(data);
    for (const QString &segment : path) {
        if (current.typeId() != QMetaType::QVariantMap) return {};
        current = current.toMap().value(segment);
    }
    return current;
}

// Places one leaf by recursion, creating the maps on the way. The paths d/x/tq = 3 and d/x/tp = 4
// end up in one map under d/x, because the second call starts from the child that the first one
// left. `path` must hold at least one segment.
void put(QVariantMap &map, const QStringList &path, qsizetype at, const QVariant &value) {
    const QString &segment = path.at(at);
    if (at == path.size() - 1) {
        map.insert(segment, value);
        return;
    }
    QVariantMap child =
        map.value(segment).typeId() == QMetaType::QVariantMap ? map.value(segment).toMap() : QVariantMap();
    put(child, path, at + 1, value);
    // The child was taken out as a copy, so without putting it back everything written below this
    // level would be lost.
    map.insert(segment, child);
}

QStringList path(std::initializer_list<QString> parts) { return QStringList(parts); }

// One merged line priced against the items document as read.
struct PricedLine {
    QString key;
    // The item as it was read: item.quantity is the stock before this sale, and the name is the
    // one copied into the history and the totals.
    WarehouseItem item;
    qint64 quantity = 0;
    // The price of the whole line, not of one piece.
    double amount = 0;
};

// The lines in the order of the request together with their sums, so that all documents of one
// sale are raised by identical figures.
struct PricedSale {
    QList<PricedLine> lines;
    MagacinSaleResult result;
};

// Prices every line or throws at the first one that fails. The stock check looks at each line
// alone, so the lines must already be merged by key: with a stock of 5, two separate lines of 3
// would both pass, while the merged line of 6 is refused.
PricedSale priceLines(const QList<PreparedLine> &lines, const QVariantMap &itemsData) {
    const QVariantMap items = readNestedMap(itemsData, path({QStringLiteral("i")}));
    PricedSale sale;
    for (const PreparedLine &line : lines) {
        const QVariant stored = items.value(line.key);
        if (stored.typeId() != QMetaType::QVariantMap)
            fail(QStringLiteral("Artikal ") + line.key + QStringLiteral(" nije pronadjen."));
        const WarehouseItem item = WarehouseItem::fromCompactMap(line.key, stored.toMap());
        if (item.quantity < line.quantity)
            fail(QStringLiteral("Nema dovoljno stanja za ") + item.name + QStringLiteral("."));
        // A given override wins even when it is 0; the item's own price is used only when there is
        // none. Three pieces at 2.5 make an amount of 7.5.
        const double unit = line.unitPriceBamOverride.value_or(item.priceBam);
        PricedLine priced{line.key, item, line.quantity, double(line.quantity) * unit};
        sale.result.totalQuantity += priced.quantity;
        sale.result.totalPriceBam += priced.amount;
        sale.lines.push_back(priced);
    }
    return sale;
}

// Writes the remaining stock as a final figure, for example 5 - 2 = 3. It cannot fall below 0,
// because priceLines has refused larger quantities. Only the quantity leaf is named, so in a
// merging set the item's other fields stay as they are.
PlanWrites stockWrite(const PricedSale &sale) {
    PlanWrites w{{path({QStringLiteral("u")}), serverTime()}};
    for (const PricedLine &l : sale.lines)
        w.push_back({path({QStringLiteral("i"), l.key, QStringLiteral("q")}), integer(l.item.quantity - l.quantity)});
    return w;
}

// The month's and the day's totals raised by one sale operation of the given kind.
PlanWrites monthlySaleWrite(const PricedSale &sale, const SaleKeys &keys, const QVariantMap &monthly,
                            bool reservation) {
    const QString dk = keys.dayKey;
    const QString d = QStringLiteral("d");
    // The sale's own kind of counter goes up by one; the other kind is written back with its read
    // value, so that both exist (as 0 at first) after any sale.
    const QString ownItem = reservation ? QStringLiteral("rc") : QStringLiteral("mc");
    const QString otherItem = reservation ? QStringLiteral("mc") : QStringLiteral("rc");
    const QString ownTotal = reservation ? QStringLiteral("trc") : QStringLiteral("tmc");
    const QString otherTotal = reservation ? QStringLiteral("tmc") : QStringLiteral("trc");
    PlanWrites w;
    for (const PricedLine &l : sale.lines) {
        const QStringList base{d, dk, QStringLiteral("i"), l.key};
        auto at = [&](const QString &leaf) { return base + QStringList{leaf}; };
        w.push_back({at(QStringLiteral("n")), l.item.name});
        w.push_back({at(QStringLiteral("q")), integer(nestedNumber(monthly, at(QStringLiteral("q"))) + l.quantity)});
        w.push_back({at(QStringLiteral("p")), real(nestedDouble(monthly, at(QStringLiteral("p"))) + l.amount)});
        // Counts sale operations that included the item, not pieces: selling 4 pieces in one
        // operation adds 4 to "q" but 1 here. The rollback takes the same count back through
        // line.ops.
        w.push_back({at(ownItem), integer(nestedNumber(monthly, at(ownItem)) + 1)});
        w.push_back({at(otherItem), integer(nestedNumber(monthly, at(otherItem)))});
    }
    w.push_back({path({QStringLiteral("m")}), keys.monthKey});
    // The same four totals are kept twice, below the day and, with the empty prefix, at the root
    // for the whole month. With 10 pieces in the month and 4 on the day, a sale of 3 gives 13 and
    // 7. Both levels must be raised together, since the rollback lowers both.
    for (const QStringList &prefix : {QStringList{d, dk}, QStringList{}}) {
        auto at = [&](const QString &leaf) { return prefix + QStringList{leaf}; };
        w.push_back({at(QStringLiteral("tq")),
                     integer(nestedNumber(monthly, at(QStringLiteral("tq"))) + sale.result.totalQuantity)});
        w.push_back({at(QStringLiteral("tp")),
                     real(nestedDouble(monthly, at(QStringLiteral("tp"))) + sale.result.totalPriceBam)});
        w.push_back({at(ownTotal), integer(nestedNumber(monthly, at(ownTotal)) + 1)});
        w.push_back({at(otherTotal), integer(nestedNumber(monthly, at(otherTotal)))});
    }
    w.push_back({path({QStringLiteral("u")}), timeOf(keys.soldAt)});
    return w;
}

// The "sales" map holds just this one sale; a merging set leaves the day's other sales in place.
QVariantMap dayDocumentWrite(const SaleKeys &keys, bool dayExists, const QString &saleId, const QVariantMap &entry) {
    QVariantMap day{{QStringLiteral("day"), keys.dayId},
                    {QStringLiteral("updatedAt"), serverTime()},
                    {QStringLiteral("sales"), QVariantMap{{saleId, entry}}}};
    // Set only with a new day document, since a later sale would otherwise overwrite the day's
    // creation time.
    if (!dayExists) day.insert(QStringLiteral("createdAt"), serverTime());
    return day;
}

// Keep corrected totals from going below 0. Amounts need it even when the bookings match: as
// doubles, 0.3 - 0.1 - 0.2 leaves a tiny negative number, which becomes 0 here.
qint64 clampInt(qint64 v) { return std::max<qint64>(0, v); }
double clampReal(double v) { return v < 0 ? 0.0 : v; }

// The month and day of a day id "yyyy-MM-dd", when it is one.
std::optional<QDate> dateOfDayId(const QString &dayId) {
    const QDate d = QDate::fromString(dayId, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

// Writes are applied in list order, so for two writes of the same path the later value stays.
QVariantMap expandDotted(const PlanWrites &writes) {
    QVariantMap out;
    for (const auto &[segments, value] : writes) {
        // put reads the segment at index 0, which an empty path does not have.
        if (segments.isEmpty()) continue;
        put(out, segments, 0, value);
    }
    return out;
}

QVariantMap readNestedMap(const QVariantMap &data, const QStringList &path) { return textKeyed(walk(data, path)); }

// Accepts either stored number type, since a count may come back as a double. The cut is towards
// zero: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN count as 0, because converting them to an
// integer is undefined.
qint64 nestedNumber(const QVariantMap &data, const QStringList &path) {
    const QVariant v = walk(data, path);
    if (docs::isInteger(v)) return v.toLongLong();
    if (docs::isDouble(v)) {
        const double d = v.toDouble();
        return std::isfinite(d) ? static_cast<qint64>(std::trunc(d)) : 0;
    }
    return 0;
}

double nestedDouble(const QVariantMap &data, const QStringList &path) {
    const QVariant v = walk(data, path);
    if (docs::isInteger(v) || docs::isDouble(v)) return v.toDouble();
    return 0;
}

// `data` is taken by value, so the caller's map stays unchanged. Only maps are merged; any other
// value, a list included, replaces the old one whole, so a write of a list has to carry all its
// elements.
QVariantMap mergedInto(QVariantMap data, const QVariantMap &write) {
    for (auto it = write.constBegin(); it != write.constEnd(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap) {
            const QVariant existing = data.value(it.key());
            // Where the old value is not a map, the written map starts from an empty one and takes
            // its place.
            const QVariantMap base = existing.typeId() == QMetaType::QVariantMap ? existing.toMap() : QVariantMap();
            data.insert(it.key(), mergedInto(base, it.value().toMap()));
        } else {
            data.insert(it.key(), it.value());
        }
    }
    return data;
}

// Derives all keys from one moment, so that a sale close to midnight cannot land in one day's
// history and another day's totals. The functions are called by their full names because the
// fields monthKey and dayKey hide them inside this struct.
SaleKeys SaleKeys::of(const QDateTime &soldAt) {
    return {soldAt, salesHistoryDayDocId(soldAt), magacin::detail::monthKey(soldAt), magacin::detail::dayKey(soldAt)};
}

// The lines (A, 2), (B, 1), (A, 3 at 4.0) become A with 5 pieces at 4.0 and B with 1. Sale plans
// rely on each key occurring once, both for the stock check and because their writes are final
// figures.
QList<PreparedLine> prepareLines(const QList<MagacinSaleLine> &lines) {
    QList<PreparedLine> merged;
    // Maps an item key to its index in `merged`. An index stays valid when the list grows, which a
    // pointer to an element would not.
    QHash<QString, qsizetype> at;
    for (const MagacinSaleLine &line : lines) {
        if (line.quantity <= 0) continue;
        auto found = at.constFind(line.itemId);
        if (found == at.constEnd()) {
            at.insert(line.itemId, merged.size());
            merged.push_back({line.itemId, line.quantity, line.unitPriceBamOverride});
            continue;
        }
        PreparedLine &m = merged[*found];
        m.quantity += line.quantity;
        // The override then applies to all merged pieces, including those from earlier lines
        // without one. A later line without an override leaves it alone.
        if (line.unitPriceBamOverride) m.unitPriceBamOverride = line.unitPriceBamOverride;
    }
    if (merged.isEmpty()) fail(QStringLiteral("Prodaja ne sadrzi nijedan artikal."));
    return merged;
}

// Each manual sale gets an entry of its own with operationCount 1, so nothing from an earlier
// entry is added up. `dayExists` only decides whether the day document gets a creation time.
MagacinSaleWritePlan buildManualSalePlan(const QList<PreparedLine> &lines, const SaleKeys &keys, const QString &saleId,
                                         const QVariantMap &itemsData, const QVariantMap &monthlyData, bool dayExists) {
    const PricedSale sale = priceLines(lines, itemsData);
    MagacinSaleWritePlan plan;
    plan.result = sale.result;
    plan.warehouseWrite = stockWrite(sale);
    plan.monthlyWrite = monthlySaleWrite(sale, keys, monthlyData, false);
    QVariantMap items;
    for (const PricedLine &l : sale.lines) {
        // "p" holds the line's amount, not the unit price; quantity, amount and "ops" are the
        // shares that a rollback later takes out of the monthly totals.
        items.insert(l.key, QVariantMap{{QStringLiteral("n"), l.item.name},
                                        {QStringLiteral("q"), integer(l.quantity)},
                                        {QStringLiteral("p"), real(l.amount)},
                                        {QStringLiteral("ops"), integer(1)}});
    }
    const QVariantMap entry{{QStringLiteral("saleType"), QStringLiteral("manual")},
                            {QStringLiteral("active"), true},
                            {QStringLiteral("monthKey"), keys.monthKey},
                            {QStringLiteral("dayKey"), keys.dayKey},
                            {QStringLiteral("soldAt"), timeOf(keys.soldAt)},
                            {QStringLiteral("totalQuantity"), integer(sale.result.totalQuantity)},
                            {QStringLiteral("totalPriceBam"), real(sale.result.totalPriceBam)},
                            {QStringLiteral("operationCount"), integer(1)},
                            {QStringLiteral("items"), items},
                            {QStringLiteral("createdAt"), serverTime()},
                            {QStringLiteral("updatedAt"), serverTime()}};
    plan.dayWrite = dayDocumentWrite(keys, dayExists, saleId, entry);
    return plan;
}

// Several sales on one reservation and day share the entry `saleId` and add up in it. A first sale
// of 2 pieces for 10 and a second of 1 piece for 5 leave 3 pieces, 15 and operationCount 2. Stock
// and monthly totals still move only by the current sale.
MagacinReservationSaleWritePlan buildReservationSalePlan(
    const QList<PreparedLine> &lines, const SaleKeys &keys, const QString &saleId, const QString &reservationId,
    const QString &reservationDocPath, const std::optional<QString> &employeeId, const QVariantMap &itemsData,
    const QVariantMap &monthlyData, const QVariantMap &reservationData, const QVariantMap &dayData, bool dayExists) {
    // A missing or null status becomes an empty text and is refused below. Case and outer spaces
    // do not matter, so " Confirmed " passes.
    const QVariant statusValue = reservationData.value(QStringLiteral("status"));
    const QString status =
        (docs::isAbsent(statusValue) || docs::isNull(statusValue) ? QString() : statusValue.toString())
            .trimmed()
            .toLower();
    if (status != QLatin1String("pending") && status != QLatin1String("confirmed"))
        fail(QStringLiteral("Prodaja je dozvoljena samo za aktivnu rezervaciju."));

    // Empty when the day has no entry for this sale yet; the sums below then start from 0.
    QVariantMap existing = readNestedMap(dayData, {QStringLiteral("sales"), saleId});
    MagacinReservationSaleWritePlan plan;
    if (!existing.isEmpty()) {
        // Only a stored boolean false marks the entry as rolled back. A missing flag, or one of
        // another type, leaves it live, and the new sale is added to it.
        const QVariant active = existing.value(QStringLiteral("active"));
        if (active.typeId() == QMetaType::Bool && !active.toBool()) {
            // What was rolled back was given back already: start the entry afresh.
            existing.clear();
            // Tells the caller that merging is not enough: it would keep items of the old entry
            // that this sale does not contain, as well as the "deletedAt" set by rollbackDayWrite.
            plan.replaceEntry = true;
        }
    }

    const PricedSale sale = priceLines(lines, itemsData);
    plan.result = sale.result;
    plan.warehouseWrite = stockWrite(sale);
    plan.monthlyWrite = monthlySaleWrite(sale, keys, monthlyData, true);

    const QString s = QStringLiteral("sale");
    // These sums start from the reservation document, not from the day's entry, so they run on
    // across days while the entry covers one day only.
    for (const PricedLine &l : sale.lines) {
        const QStringList base{s, QStringLiteral("i"), l.key};
        auto at = [&](const QString &leaf) { return base + QStringList{leaf}; };
        plan.reservationWrite.push_back({at(QStringLiteral("n")), l.item.name});
        plan.reservationWrite.push_back(
            {at(QStringLiteral("q")), integer(nestedNumber(reservationData, at(QStringLiteral("q"))) + l.quantity)});
        plan.reservationWrite.push_back(
            {at(QStringLiteral("p")), real(nestedDouble(reservationData, at(QStringLiteral("p"))) + l.amount)});
    }
    plan.reservationWrite.push_back(
        {path({s, QStringLiteral("tq")}),
         integer(nestedNumber(reservationData, {s, QStringLiteral("tq")}) + sale.result.totalQuantity)});
    plan.reservationWrite.push_back(
        {path({s, QStringLiteral("tp")}),
         real(nestedDouble(reservationData, {s, QStringLiteral("tp")}) + sale.result.totalPriceBam)});
    plan.reservationWrite.push_back({path({s, QStringLiteral("u")}), timeOf(keys.soldAt)});
    plan.reservationWrite.push_back({path({s, QStringLiteral("saleId")}), saleId});
    plan.reservationWrite.push_back({path({s, QStringLiteral("saleHistoryDayId")}), keys.dayId});
    // Every day that holds a part of this reservation's sales, so that a rollback finds them all.
    QStringList days;
    // The full list is rebuilt here because a merging set replaces a list as a whole. Blank values
    // and duplicates are dropped on the way.
    const QVariant storedDays = walk(reservationData, {s, QStringLiteral("saleHistoryDayIds")});
    if (storedDays.typeId() == QMetaType::QVariantList) {
        for (const QVariant &d : storedDays.toList())
            if (d.typeId() == QMetaType::QString && !d.toString().trimmed().isEmpty() &&
                !days.contains(d.toString().trimmed()))
                days << d.toString().trimmed();
    } else {
        // Without a list, the single day id is the only trace of earlier sales, and this plan
        // overwrites that field with the current day. With "2024-03-01" stored and a sale on the
        // next day, the list becomes both days.
        const QVariant older = walk(reservationData, {s, QStringLiteral("saleHistoryDayId")});
        if (older.typeId() == QMetaType::QString && !older.toString().trimmed().isEmpty())
            days << older.toString().trimmed();
    }
    if (!days.contains(keys.dayId)) days << keys.dayId;
    plan.reservationWrite.push_back(
        {path({s, QStringLiteral("saleHistoryDayIds")}), QVariant(QVariantList(days.begin(), days.end()))});
    plan.reservationWrite.push_back({path({QStringLiteral("updatedAt")}), serverTime()});

    // Taken after the check for a rolled back entry, so these figures are empty when the entry
    // starts afresh.
    const QVariantMap existingItems = readNestedMap(existing, {QStringLiteral("items")});
    QVariantMap items;
    // Lists only the items of the current sale, each with its new sum. Items sold earlier on the
    // day and absent now are not repeated; they stay in the entry through the merge.
    for (const PricedLine &l : sale.lines) {
        const QStringList base{l.key};
        items.insert(
            l.key,
            QVariantMap{{QStringLiteral("n"), l.item.name},
                        {QStringLiteral("q"),
                         integer(nestedNumber(existingItems, base + QStringList{QStringLiteral("q")}) + l.quantity)},
                        {QStringLiteral("p"),
                         real(nestedDouble(existingItems, base + QStringList{QStringLiteral("p")}) + l.amount)},
                        {QStringLiteral("ops"),
                         integer(nestedNumber(existingItems, base + QStringList{QStringLiteral("ops")}) + 1)}});
    }
    QVariantMap entry{
        {QStringLiteral("saleType"), QStringLiteral("reservation")},
        {QStringLiteral("active"), true},
        {QStringLiteral("reservationId"), reservationId},
        {QStringLiteral("reservationDocPath"), reservationDocPath},
        {QStringLiteral("employeeId"), employeeId ? QVariant(*employeeId) : docs::nullValue()},
        {QStringLiteral("monthKey"), keys.monthKey},
        {QStringLiteral("dayKey"), keys.dayKey},
        {QStringLiteral("soldAt"), timeOf(keys.soldAt)},
        {QStringLiteral("totalQuantity"),
         integer(nestedNumber(existing, {QStringLiteral("totalQuantity")}) + sale.result.totalQuantity)},
        {QStringLiteral("totalPriceBam"),
         real(nestedDouble(existing, {QStringLiteral("totalPriceBam")}) + sale.result.totalPriceBam)},
        {QStringLiteral("operationCount"), integer(nestedNumber(existing, {QStringLiteral("operationCount")}) + 1)},
        {QStringLiteral("items"), items},
        {QStringLiteral("updatedAt"), serverTime()}};
    // True for a first sale as well as for an entry that starts afresh; a live entry keeps its
    // creation time, since the field is left out of the write.
    if (existing.isEmpty()) entry.insert(QStringLiteral("createdAt"), serverTime());
    plan.dayWrite = dayDocumentWrite(keys, dayExists, saleId, entry);
    return plan;
}

// A rollback has to correct the month in which the sale was booked, not the current one, so the
// key comes from the entry.
QString rollbackMonthKey(const MagacinSaleHistoryEntry &entry) {
    if (!entry.monthKey.isEmpty()) return entry.monthKey;
    if (entry.soldAtStored) return monthKey(entry.soldAt);
    // Noon keeps the moment well inside the day, so that a clock change around midnight cannot
    // move it to a neighbouring date. A day id that is not a date falls through to entry.soldAt as
    // it stands.
    if (const auto d = dateOfDayId(entry.dayId)) return monthKey(QDateTime(*d, QTime(12, 0)));
    return monthKey(entry.soldAt);
}

// Uses the same order of sources as rollbackMonthKey. The two have to agree, because the day's
// totals lie inside the month's document.
QString rollbackDayKey(const MagacinSaleHistoryEntry &entry) {
    if (!entry.dayKey.isEmpty()) return entry.dayKey;
    if (entry.soldAtStored) return dayKey(entry.soldAt);
    if (const auto d = dateOfDayId(entry.dayId)) return dayKey(QDateTime(*d, QTime(12, 0)));
    return dayKey(entry.soldAt);
}

// Gives the pieces back to the stock and takes the entry's figures out of the day's and the
// month's totals. Each line's result is computed from the maps as read, so the entry must hold an
// item only once: of two lines with the same id, just the later figure would remain.
MagacinRollbackPlan buildRollbackPlan(const QVariantMap &monthlyData, const MagacinSaleHistoryEntry &entry,
                                      const QVariantMap &itemsData) {
    const bool reservation = entry.type == MagacinSaleType::reservation;
    const QString itemKind = reservation ? QStringLiteral("rc") : QStringLiteral("mc");
    const QString totalKind = reservation ? QStringLiteral("trc") : QStringLiteral("tmc");
    const QString dk = rollbackDayKey(entry);
    const QVariantMap items = readNestedMap(itemsData, {QStringLiteral("i")});
    MagacinRollbackPlan plan;
    plan.warehouseWrite.push_back({path({QStringLiteral("u")}), serverTime()});
    qint64 highestRestored = 0;
    for (const MagacinSaleHistoryLine &line : entry.lines) {
        const QStringList base{QStringLiteral("i"), line.itemId};
        // An item no longer in the items document reads as stock 0, so its new stock is exactly
        // the returned quantity. The block below then adds the fields needed to make it a whole
        // item again.
        const bool present = items.value(line.itemId).typeId() == QMetaType::QVariantMap;
        plan.warehouseWrite.push_back(
            {base + QStringList{QStringLiteral("q")},
             integer(nestedNumber(itemsData, base + QStringList{QStringLiteral("q")}) + line.quantity)});
        if (!present) {
            bool ok = false;
            // The numeric id is recovered from the key. A key that is not a decimal number gets id
            // 0 and has no influence on the counter.
            const qint64 id = line.itemId.toLongLong(&ok, 10);
            plan.warehouseWrite.push_back({base + QStringList{QStringLiteral("id")}, integer(ok ? id : 0)});
            plan.warehouseWrite.push_back({base + QStringList{QStringLiteral("n")}, line.name});
            // The entry stores the line's amount, so the piece price is worked out again: 7.5 for
            // 3 pieces gives 2.5. A quantity below 1 gives 0 and avoids a division by zero.
            plan.warehouseWrite.push_back({base + QStringList{QStringLiteral("p")},
                                           real(line.quantity < 1 ? 0.0 : line.priceBam / double(line.quantity))});
            if (ok) highestRestored = std::max(highestRestored, id);
        }
    }
    // A restored item keeps its key: the counter must not issue that id again.
    if (highestRestored > nestedNumber(itemsData, {QStringLiteral("ni")}))
        plan.warehouseWrite.push_back({path({QStringLiteral("ni")}), integer(highestRestored)});

    plan.monthlyWrite.push_back({path({QStringLiteral("u")}), serverTime()});
    for (const MagacinSaleHistoryLine &line : entry.lines) {
        const QStringList base{QStringLiteral("d"), dk, QStringLiteral("i"), line.itemId};
        auto at = [&](const QString &leaf) { return base + QStringList{leaf}; };
        plan.monthlyWrite.push_back(
            {at(QStringLiteral("q")),
             integer(clampInt(nestedNumber(monthlyData, at(QStringLiteral("q"))) - line.quantity))});
        plan.monthlyWrite.push_back(
            {at(QStringLiteral("p")),
             real(clampReal(nestedDouble(monthlyData, at(QStringLiteral("p"))) - line.priceBam))});
        // Takes back as many operations as the line took part in, which can be more than one for a
        // reservation. The other kind's counter is not written and so keeps its value.
        plan.monthlyWrite.push_back(
            {at(itemKind), integer(clampInt(nestedNumber(monthlyData, at(itemKind)) - line.ops))});
    }
    // Corrects the day and then the month, as monthlySaleWrite raised them. Each figure is limited
    // to 0 on its own: a day total of 2 reduced by 3 becomes 0, while a month total of 10 still
    // becomes 7.
    for (const QStringList &prefix : {QStringList{QStringLiteral("d"), dk}, QStringList{}}) {
        auto at = [&](const QString &leaf) { return prefix + QStringList{leaf}; };
        plan.monthlyWrite.push_back(
            {at(QStringLiteral("tq")),
             integer(clampInt(nestedNumber(monthlyData, at(QStringLiteral("tq"))) - entry.totalQuantity))});
        plan.monthlyWrite.push_back(
            {at(QStringLiteral("tp")),
             real(clampReal(nestedDouble(monthlyData, at(QStringLiteral("tp"))) - entry.totalPriceBam))});
        plan.monthlyWrite.push_back(
            {at(totalKind), integer(clampInt(nestedNumber(monthlyData, at(totalKind)) - entry.operationCount))});
    }
    return plan;
}

// The entry stays in the day document with its figures and is only marked inactive. That false
// flag is what buildReservationSalePlan looks for when the reservation is sold on again the same
// day.
PlanWrites rollbackDayWrite(const QString &saleId) {
    const QString sales = QStringLiteral("sales");
    return {{{sales, saleId, QStringLiteral("active")}, false},
            {{sales, saleId, QStringLiteral("deletedAt")}, serverTime()},
            {{sales, saleId, QStringLiteral("updatedAt")}, serverTime()},
            {{QStringLiteral("updatedAt")}, serverTime()}};
}

}  // namespace magacin::detail
