/*
 * Turns stored maps into warehouse records and derives keys and texts from times, amounts and ids.
 * `readInt`, `readDouble` and `readText` share one policy: a missing or null field gives a
 * default, and a wrong type throws through `typeError`, which fails the whole record. The
 * `fromMap` readers and `fromCompactMap` are built on them, and the entry reader gets its lines
 * from the line reader. A few entry fields are read leniently instead, as noted there.
 */
#include "features/magacin/magacin_models.h"

#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"

#include <cmath>

namespace magacin {

namespace {

// A stored null counts the same as a field that is not there, so neither reaches the type checks.
bool isMissing(const QVariant &v) { return docs::isAbsent(v) || docs::isNull(v); }

// Because this never returns, the readers can end with a call to it instead of a return value.
[[noreturn]] void typeError(const QString &field, const QString &expected, const QVariant &value) {
    throw base::AppError::plain(QStringLiteral("Pogrešan tip polja \"%1\": očekivan %2, a sačuvano je %3.")
                                    .arg(field, expected, QString::fromLatin1(value.typeName())));
}

bool isNumber(const QVariant &v) { return docs::isInteger(v) || docs::isDouble(v); }

// A number truncated toward zero; absent gives the fallback; another type fails the read.
qint64 readInt(const QVariantMap &map, const QString &field, qint64 fallback) {
    const QVariant v = map.value(field);
    if (isMissing(v)) return fallback;
    if (docs::isInteger(v)) return v.toLongLong();
    if (docs::isDouble(v)) {
        const double d = v.toDouble();
        // 2.9 gives 2 and -2.9 gives -2. NaN and infinity give 0, not the fallback, even where the
        // fallback is 1.
        return std::isfinite(d) ? static_cast<qint64>(std::trunc(d)) : 0;
    }
    typeError(field, QStringLiteral("broj"), v);
}

// Integers are accepted as well, so a price stored as 12 reads as 12.0.
double readDouble(const QVariantMap &map, const QString &field) {
    const QVariant v = map.value(field);
    if (isMissing(v)) return 0;
    if (isNumber(v)) return v.toDouble();
    typeError(field, QStringLiteral("broj"), v);
}

// Only real text passes; a number is not converted but fails the read.
QString readText(const QVariantMap &map, const QString &field) {
    const QVariant v = map.value(field);
    if (isMissing(v)) return {};
    if (v.typeId() == QMetaType::QString) return v.toString();
    typeError(field, QStringLiteral("tekst"), v);
}

// Any value in the text form the entry reader compares ("saleType" only).
QString anyText(const QVariant &v) {
    // Unlike the readers above, this does not throw on an unexpected type; such a value simply
    // fails the comparison later.
    if (isMissing(v)) return {};
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

std::optional<double> parsePrice(const QString &text) {
    // "12,50" becomes "12.50" and reads as 12.5. A text with both signs, such as "1.234,50",
    // becomes "1.234.50", which is no number and gives none.
    const QString t = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

}  // namespace

WarehouseItem WarehouseItem::fromCompactMap(const QString &key, const QVariantMap &map) {
    WarehouseItem item;
    item.key = key;
    bool ok = false;
    const qint64 fromKey = key.toLongLong(&ok, 10);
    // A numeric key wins over the stored field: key "17" with "id" 99 gives 17. A key that is not
    // a decimal number falls back to "id", or to 0 without one.
    item.id = ok ? fromKey : readInt(map, QStringLiteral("id"), 0);
    if (ok) readInt(map, QStringLiteral("id"), 0);  // still checked for its type
    item.name = readText(map, QStringLiteral("n")).trimmed();
    item.quantity = readInt(map, QStringLiteral("q"), 0);
    item.priceBam = readDouble(map, QStringLiteral("p"));
    return item;
}

QVariantMap WarehouseItem::toMap() const {
    // The key is not part of the map, so the caller has to store the map under it. The explicit
    // types keep a whole price such as 5 a double.
    return {{QStringLiteral("id"), QVariant::fromValue<qint64>(id)},
            {QStringLiteral("n"), name.trimmed()},
            {QStringLiteral("q"), QVariant::fromValue<qint64>(quantity)},
            {QStringLiteral("p"), QVariant::fromValue<double>(priceBam)}};
}

MagacinSaleHistoryLine MagacinSaleHistoryLine::fromMap(const QString &itemId, const QVariantMap &map) {
    MagacinSaleHistoryLine line;
    line.itemId = itemId;
    line.name = readText(map, QStringLiteral("n")).trimmed();
    line.quantity = readInt(map, QStringLiteral("q"), 0);
    line.priceBam = readDouble(map, QStringLiteral("p"));
    // A line without a count stands for one operation.
    line.ops = readInt(map, QStringLiteral("ops"), 1);
    return line;
}

MagacinSaleHistoryEntry MagacinSaleHistoryEntry::fromMap(const QVariantMap &map, const QString &dayId,
                                                         const QString &saleId) {
    MagacinSaleHistoryEntry e;
    e.saleId = saleId;
    e.dayId = dayId;
    // Only the exact text "reservation", blanks around it aside, selects that type; a missing,
    // differently cased or other value gives manual.
    e.type = anyText(map.value(QStringLiteral("saleType"))).trimmed() == QLatin1String("reservation")
                 ? MagacinSaleType::reservation
                 : MagacinSaleType::manual;
    const QVariant items = map.value(QStringLiteral("items"));
    // Lenient about shape: "items" that is not a map gives no lines, and a line that is not a map
    // is skipped. A wrong type inside a line still throws. Lines come in the text order of their
    // keys, so "10" comes before "2".
    if (items.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = items.toMap();
        for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
            if (it.value().typeId() != QMetaType::QVariantMap) continue;
            e.lines.push_back(MagacinSaleHistoryLine::fromMap(it.key(), it.value().toMap()));
        }
    }
    const QVariant soldAt = map.value(QStringLiteral("soldAt"));
    // A value that is not a timestamp does not fail the read; the clock's time stands in and
    // `soldAtStored` stays false.
    if (const auto ts = docs::asTimestamp(soldAt)) {
        e.soldAt = ts->toDateTime().toLocalTime();
        e.soldAtStored = true;
    } else {
        e.soldAt = platform::Clock::now();
    }
    e.monthKey = readText(map, QStringLiteral("monthKey")).trimmed();
    e.dayKey = readText(map, QStringLiteral("dayKey")).trimmed();
    e.totalQuantity = readInt(map, QStringLiteral("totalQuantity"), 0);
    e.totalPriceBam = readDouble(map, QStringLiteral("totalPriceBam"));
    e.operationCount = readInt(map, QStringLiteral("operationCount"), 1);
    const QVariant active = map.value(QStringLiteral("active"));
    // Only a stored false makes an entry inactive; missing, null or a value of another type leaves
    // it active.
    e.active = !(active.typeId() == QMetaType::Bool && !active.toBool());
    // Written for other readers; only their types are checked here.
    readText(map, QStringLiteral("reservationId"));
    readText(map, QStringLiteral("reservationDocPath"));
    return e;
}

namespace detail {

QString salesHistoryDayDocId(const QDateTime &time) {
    // Converting to local time before taking the date decides the day: 23:30 UTC on 5 March in a
    // UTC+1 zone gives "2024-03-06".
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString monthKey(const QDateTime &time) {
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1-%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
}

// Holds the day of the month alone, so it is unique only together with the month key.
QString dayKey(const QDateTime &time) {
    return QStringLiteral("%1").arg(time.toLocalTime().date().day(), 2, 10, QLatin1Char('0'));
}

// The same reservation gives the same id each time, so its sale can be found again without a
// search.
QString reservationSaleDocId(const QString &reservationId) { return QStringLiteral("reservation_") + reservationId; }

// `QString::number` writes "." as the decimal sign whatever the system's locale, with two
// decimals: 3 gives "3.00 BAM".
QString money(double amount) { return QString::number(amount, 'f', 2) + QStringLiteral(" BAM"); }

std::optional<double> parsePriceBam(const QString &text) { return parsePrice(text); }

std::optional<double> parseCartPrice(const QString &text) { return parsePrice(text); }

// A value that is neither a map nor a hash gives an empty map rather than an error, so callers
// cannot tell it from a stored empty map.
QVariantMap textKeyed(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap out;
        const QVariantHash h = value.toHash();
        for (auto it = h.constBegin(); it != h.constEnd(); ++it) out.insert(it.key(), it.value());
        return out;
    }
    return {};
}

}  // namespace detail

}  // namespace magacin
