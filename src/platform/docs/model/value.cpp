#include "platform/docs/model/value.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <cmath>

namespace docs {

namespace {

constexpr qint64 kNanosPerSecond = 1'000'000'000;

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Orders UTF-16 text by code point, so that the order matches the store's (UTF-8 byte order).
int compareCodePoints(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y) continue;
        auto key = [](char16_t c) -> int {
            if (c >= 0xD800 && c <= 0xDFFF) return c + 0x2000;
            if (c >= 0xE000) return c - 0x800;
            return c;
        };
        return key(x) < key(y) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int typeOrder(ValueType t) {
    switch (t) {
    case ValueType::Null: return 0;
    case ValueType::Boolean: return 1;
    case ValueType::Number: return 2;
    case ValueType::Timestamp:
    case ValueType::DateTime: return 3;
    case ValueType::String: return 4;
    case ValueType::Bytes: return 5;
    case ValueType::Reference: return 6;
    case ValueType::GeoPoint: return 7;
    case ValueType::Array: return 8;
    case ValueType::Map: return 9;
    case ValueType::Sentinel: return 10;
    case ValueType::Invalid: return 11;
    }
    return 11;
}

Timestamp timeOf(const QVariant &v) {
    if (isTimestamp(v)) return v.value<Timestamp>();
    return Timestamp::fromDateTime(v.toDateTime());
}

int compareNumbers(const QVariant &a, const QVariant &b) {
    if (isInteger(a) && isInteger(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return nx == ny ? 0 : (nx ? -1 : 1);
    if (isInteger(a) && !isInteger(b)) {
        // Compare exactly where the double cannot hold the integer.
        const qint64 xi = a.toLongLong();
        if (y < -9.2e18) return 1;
        if (y > 9.2e18) return -1;
        const double fy = std::floor(y);
        const qint64 yi = static_cast<qint64>(fy);
        if (xi != yi) return xi < yi ? -1 : 1;
        return fy == y ? 0 : -1;
    }
    if (!isInteger(a) && isInteger(b)) return -compareNumbers(b, a);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

Timestamp::Timestamp(qint64 s, qint32 ns) {
    qint64 total = ns;
    seconds = s + floorDiv(total, kNanosPerSecond);
    nanoseconds = static_cast<qint32>(total - floorDiv(total, kNanosPerSecond) * kNanosPerSecond);
}

Timestamp Timestamp::fromMillis(qint64 ms) {
    const qint64 s = floorDiv(ms, 1000);
    return Timestamp(s, static_cast<qint32>((ms - s * 1000) * 1'000'000));
}

Timestamp Timestamp::fromMicros(qint64 us) {
    const qint64 s = floorDiv(us, 1'000'000);
    return Timestamp(s, static_cast<qint32>((us - s * 1'000'000) * 1000));
}

Timestamp Timestamp::fromDateTime(const QDateTime &dt) { return fromMillis(dt.toMSecsSinceEpoch()); }

Timestamp Timestamp::now() { return fromMillis(QDateTime::currentMSecsSinceEpoch()); }

qint64 Timestamp::toMillis() const { return seconds * 1000 + nanoseconds / 1'000'000; }

qint64 Timestamp::toMicros() const { return seconds * 1'000'000 + nanoseconds / 1000; }

QDateTime Timestamp::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(toMillis()); }

QString Timestamp::toRfc3339() const {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    QString out = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (nanoseconds != 0) {
        QString frac = QString::number(nanoseconds).rightJustified(9, QLatin1Char('0'));
        if (frac.endsWith(QLatin1String("000000"))) frac.chop(6);
        else if (frac.endsWith(QLatin1String("000"))) frac.chop(3);
        out += QLatin1Char('.') + frac;
    }
    out += QLatin1Char('Z');
    return out;
}

std::optional<Timestamp> Timestamp::parseRfc3339(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    qint64 secs = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    if (m.captured(8).isEmpty()) {
        const int offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        secs += m.captured(9) == QLatin1String("+") ? -offset : offset;
    }
    qint32 nanos = 0;
    if (!m.captured(7).isEmpty()) nanos = m.captured(7).leftJustified(9, QLatin1Char('0')).toInt();
    return Timestamp(secs, nanos);
}

QVariant FieldValue::serverTimestamp() { return QVariant::fromValue(FieldValue{Kind::ServerTimestamp, {}}); }
QVariant FieldValue::deleteField() { return QVariant::fromValue(FieldValue{Kind::Delete, {}}); }
QVariant FieldValue::increment(qint64 n) {
    return QVariant::fromValue(FieldValue{Kind::Increment, QVariant::fromValue<qint64>(n)});
}
QVariant FieldValue::increment(double n) { return QVariant::fromValue(FieldValue{Kind::Increment, QVariant(n)}); }
QVariant FieldValue::arrayUnion(const QVariantList &e) { return QVariant::fromValue(FieldValue{Kind::ArrayUnion, e}); }
QVariant FieldValue::arrayRemove(const QVariantList &e) { return QVariant::fromValue(FieldValue{Kind::ArrayRemove, e}); }

QVariant nullValue() { return QVariant::fromValue(nullptr); }

bool isNull(const QVariant &v) { return v.metaType().id() == QMetaType::Nullptr; }

bool isAbsent(const QVariant &v) { return !v.isValid(); }

bool isInteger(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isDouble(const QVariant &v) {
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isTimestamp(const QVariant &v) { return v.metaType() == QMetaType::fromType<Timestamp>(); }

bool isDateTime(const QVariant &v) { return v.metaType().id() == QMetaType::QDateTime; }

bool isSentinel(const QVariant &v) { return v.metaType() == QMetaType::fromType<FieldValue>(); }

ValueType valueType(const QVariant &v) {
    if (!v.isValid()) return ValueType::Invalid;
    const QMetaType t = v.metaType();
    if (t.id() == QMetaType::Nullptr) return ValueType::Null;
    if (t.id() == QMetaType::Bool) return ValueType::Boolean;
    if (isInteger(v) || isDouble(v)) return ValueType::Number;
    if (t.id() == QMetaType::QString) return ValueType::String;
    if (t.id() == QMetaType::QByteArray) return ValueType::Bytes;
    if (t.id() == QMetaType::QVariantList || t.id() == QMetaType::QStringList) return ValueType::Array;
    if (t.id() == QMetaType::QVariantMap || t.id() == QMetaType::QVariantHash) return ValueType::Map;
    if (t.id() == QMetaType::QDateTime) return ValueType::DateTime;
    if (t == QMetaType::fromType<Timestamp>()) return ValueType::Timestamp;
    if (t == QMetaType::fromType<GeoPoint>()) return ValueType::GeoPoint;
    if (t == QMetaType::fromType<FieldValue>()) return ValueType::Sentinel;
    return ValueType::Invalid;
}

std::optional<Timestamp> asTimestamp(const QVariant &v) {
    if (!isTimestamp(v)) return std::nullopt;
    return v.value<Timestamp>();
}

std::optional<FieldValue> asSentinel(const QVariant &v) {
    if (!isSentinel(v)) return std::nullopt;
    return v.value<FieldValue>();
}

int compareValues(const QVariant &a, const QVariant &b) {
    const ValueType ta = valueType(a), tb = valueType(b);
    const int oa = typeOrder(ta), ob = typeOrder(tb);
    if (oa != ob) return oa < ob ? -1 : 1;
    switch (ta) {
    case ValueType::Null:
    case ValueType::Invalid:
    case ValueType::Sentinel:
        return 0;
    case ValueType::Boolean: {
        const bool x = a.toBool(), y = b.toBool();
        return x == y ? 0 : (x ? 1 : -1);
    }
    case ValueType::Number:
        return compareNumbers(a, b);
    case ValueType::Timestamp:
    case ValueType::DateTime: {
        const Timestamp x = timeOf(a), y = timeOf(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case ValueType::String:
        return compareCodePoints(a.toString(), b.toString());
    case ValueType::Bytes: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case ValueType::Reference:
        return compareCodePoints(a.toString(), b.toString());
    case ValueType::GeoPoint: {
        const GeoPoint x = a.value<GeoPoint>(), y = b.value<GeoPoint>();
        if (x.latitude != y.latitude) return x.latitude < y.latitude ? -1 : 1;
        if (x.longitude != y.longitude) return x.longitude < y.longitude ? -1 : 1;
        return 0;
    }
    case ValueType::Array: {
        const QVariantList x = a.toList(), y = b.toList();
        const qsizetype n = std::min(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (const int c = compareValues(x.at(i), y.at(i))) return c;
        }
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case ValueType::Map: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        auto ix = x.constKeyValueBegin(), iy = y.constKeyValueBegin();
        for (; ix != x.constKeyValueEnd() && iy != y.constKeyValueEnd(); ++ix, ++iy) {
            if (const int c = compareCodePoints(ix->first, iy->first)) return c;
            if (const int c = compareValues(ix->second, iy->second)) return c;
        }
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    }
    return 0;
}

bool valuesEqual(const QVariant &a, const QVariant &b) {
    const ValueType ta = valueType(a), tb = valueType(b);
    if (typeOrder(ta) != typeOrder(tb)) return false;
    if (ta == ValueType::Sentinel) return a.value<FieldValue>() == b.value<FieldValue>();
    return compareValues(a, b) == 0;
}

int compareText(const QString &a, const QString &b) { return compareCodePoints(a, b); }

bool identicalValues(const QVariant &a, const QVariant &b) {
    const ValueType ta = valueType(a), tb = valueType(b);
    if (ta != tb) return false;
    switch (ta) {
    case ValueType::Number:
        if (isInteger(a) != isInteger(b)) return false;
        if (isInteger(a)) return a.toLongLong() == b.toLongLong();
        {
            const double x = a.toDouble(), y = b.toDouble();
            if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
            return x == y && std::signbit(x) == std::signbit(y);
        }
    case ValueType::Array: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.isSharedWith(y)) return true;
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!identicalValues(x.at(i), y.at(i))) return false;
        return true;
    }
    case ValueType::Map:
        return identicalMaps(a.toMap(), b.toMap());
    case ValueType::Sentinel:
        return a.value<FieldValue>() == b.value<FieldValue>();
    default:
        return compareValues(a, b) == 0;
    }
}

bool identicalMaps(const QVariantMap &a, const QVariantMap &b) {
    // Listeners compare every document of a view on each change; most are the very same copy.
    if (a.isSharedWith(b)) return true;
    if (a.size() != b.size()) return false;
    auto ia = a.constKeyValueBegin();
    auto ib = b.constKeyValueBegin();
    for (; ia != a.constKeyValueEnd(); ++ia, ++ib) {
        if (ia->first != ib->first) return false;
        if (!identicalValues(ia->second, ib->second)) return false;
    }
    return true;
}

}  // namespace docs
