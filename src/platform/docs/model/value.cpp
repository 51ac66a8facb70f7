/*
 * Classifies, orders and compares the document values held in a QVariant, and converts points in
 * time between epoch counts, QDateTime and RFC 3339 text. valueType turns a variant's metatype
 * into a kind; compareValues, valuesEqual and identicalValues start from that kind and descend
 * into lists and maps. valuesEqual follows the ordering, so 1 and 1.0 are equal, while
 * identicalValues also asks for the same stored form. Time conversions build their result through
 * the two-argument Timestamp constructor, which keeps the nanoseconds in range, and the text forms
 * rest on a pair of inverse day-count functions. No call depends on an earlier one; the only
 * statics are constants.
 */
#include "platform/docs/model/value.h"

#include <QtCore/QTimeZone>

#include <cmath>
#include <cstring>

namespace docs {

namespace {

constexpr qint64 kNanosPerSecond = 1'000'000'000;

// Rounds towards negative infinity, where plain division rounds towards zero. Times before 1970
// need this: floorDiv(-1, 1000) is -1, which leaves a remainder of 999 instead of -1. The divisor
// must not be zero.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Orders UTF-16 text by code point, so that the order matches the store's (UTF-8 byte order).
int compareCodePoints(QStringView a, QStringView b) {
    // Only the first differing code unit matters; if there is none, the shorter text comes first,
    // as a prefix does in UTF-8.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y) continue;
        // Surrogates stand for code points above U+FFFF but have lower unit values than
        // U+E000..U+FFFF, so the two ranges trade places: surrogates move to 0xF800..0xFFFF and
        // the others down to 0xD800..0xF7FF. For example, U+1F600 starts with 0xD83D and gets
        // 0xF83D, which rightly sorts after U+FF5E with 0xF75E.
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

// The rank is spelled out because the enum's own values would not do: DateTime is declared after
// Map, yet must share rank 3 with Timestamp so that the two compare as times.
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

// Brings both time kinds to one form. The caller must have checked that the variant is a Timestamp
// or a QDateTime.
Timestamp timeOf(const QVariant &v) {
    if (isTimestamp(v)) return v.value<Timestamp>();
    return Timestamp::fromDateTime(v.toDateTime());
}

int compareNumbers(const QVariant &a, const QVariant &b) {
    // Two integers never pass through double, which would merge neighbours above 2^53.
    if (isInteger(a) && isInteger(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    const bool nx = std::isnan(x), ny = std::isnan(y);
    // NaN equals NaN and comes before every other number. Settling it here gives a consistent
    // order and keeps NaN away from the cast to an integer below.
    if (nx || ny) return nx == ny ? 0 : (nx ? -1 : 1);
    if (isInteger(a) && !isInteger(b)) {
        // Compare exactly where the double cannot hold the integer.
        const qint64 xi = a.toLongLong();
        if (y < -9.2e18) return 1;
        if (y > 9.2e18) return -1;
        // Compares with the whole part first, then lets a leftover fraction decide. For 5 and 5.5
        // the floors tie at 5 and the fraction makes the integer smaller; for -5 and -5.5 the
        // floor is -6, so the integer is larger. 9007199254740993 against 9007199254740992.0 gives
        // 1, though as doubles they would tie.
        const double fy = std::floor(y);
        const qint64 yi = static_cast<qint64>(fy);
        if (xi != yi) return xi < yi ? -1 : 1;
        return fy == y ? 0 : -1;
    }
    // Swaps the operands so that the integer comes first, and negates the answer. This recurses
    // only once, as the swapped call takes the branch above.
    if (!isInteger(a) && isInteger(b)) return -compareNumbers(b, a);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Accepts any nanosecond count, negative ones included, and carries whole seconds over: (5, -1)
// becomes 4 s and 999'999'999 ns. The defaulted comparisons look at seconds and then nanoseconds,
// so they are right only while each instant has this single form.
Timestamp::Timestamp(qint64 s, qint32 ns) {
    qint64 total = ns;
    seconds = s + floorDiv(total, kNanosPerSecond);
    nanoseconds = static_cast<qint32>(total - floorDiv(total, kNanosPerSecond) * kNanosPerSecond);
}

// Flooring keeps the remainder within 0..999, so the product fits in qint32. For -1 ms this gives
// second -1 with 999'000'000 ns.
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

// Since nanoseconds are not negative, dropping the finer digits always moves to the earlier
// millisecond, also before 1970: second -1 with 999'999'999 ns gives -1.
qint64 Timestamp::toMillis() const { return seconds * 1000 + nanoseconds / 1'000'000; }

qint64 Timestamp::toMicros() const { return seconds * 1'000'000 + nanoseconds / 1000; }

QDateTime Timestamp::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(toMillis()); }

namespace {

// Proleptic Gregorian calendar, as QDate counts it; days since 1970-01-01.
qint64 daysFromCivil(qint64 y, int m, int d) {
    // Counts the year from March, so that a leap day falls at its end and does not shift the other
    // months. January and February therefore belong to the year before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day of the March-based year, from 0. The 153 / 5 step reproduces the 31 and 30 day month
    // lengths: 1 January is month 10 and gives (1530 + 2) / 5 = 306.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, using the same March-based years and 400-year eras.
void civilFromDays(qint64 z, qint64 *y, int *m, int *d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era only: for doe 146096 it gives 145999 / 365 = 399, where 146000 would give a year 400
    // that the era does not have.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// The month must be 1..12, as it indexes the table. February has 29 days in 2000 but 28 in 1900.
int daysInMonth(qint64 y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z: the years written with four digits.
constexpr qint64 kFirstFourDigitSecond = -62135596800;
constexpr qint64 kLastFourDigitSecond = 253402300799;

// ".123", ".123456" or ".123456789", as few groups of three as the nanoseconds need; none for 0.
char *writeRfc3339Fraction(char *p, qint32 nanoseconds) {
    if (nanoseconds == 0) return p;
    int digits = 9;
    if (nanoseconds % 1'000'000 == 0) digits = 3;
    else if (nanoseconds % 1000 == 0) digits = 6;
    qint32 n = nanoseconds;
    // Drops the zeros that will not be written: 120'000'000 ns with three digits becomes 120.
    for (int i = 9; i > digits; --i) n /= 10;
    p[0] = '.';
    // Fills from the right, so leading zeros appear by themselves: 1000 ns gives ".000001".
    for (int i = digits; i >= 1; --i, n /= 10) p[i] = static_cast<char>('0' + n % 10);
    return p + 1 + digits;
}

}  // namespace

// Returns the position after the last byte and adds no terminating zero. The longest text takes 30
// bytes: 19 for date and time, 10 for the fraction and 1 for the "Z". The year check comes before
// the first write, so on nullptr the buffer is untouched.
char *Timestamp::writeRfc3339(char *p) const {
    if (seconds < kFirstFourDigitSecond || seconds > kLastFourDigitSecond) return nullptr;
    // Flooring keeps the second of the day within 0..86399: second -1 is day -1 with 86399, hence
    // 1969-12-31T23:59:59.
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 secOfDay = seconds - days * 86400;
    qint64 y = 0;
    int m = 0, d = 0;
    civilFromDays(days, &y, &m, &d);
    auto two = [](char *at, int v) {
        at[0] = static_cast<char>('0' + v / 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    two(p, static_cast<int>(y / 100));
    two(p + 2, static_cast<int>(y % 100));
    p[4] = '-';
    two(p + 5, m);
    p[7] = '-';
    two(p + 8, d);
    p[10] = 'T';
    two(p + 11, static_cast<int>(secOfDay / 3600));
    p[13] = ':';
    two(p + 14, static_cast<int>(secOfDay / 60 % 60));
    p[16] = ':';
    two(p + 17, static_cast<int>(secOfDay % 60));
    p = writeRfc3339Fraction(p + 19, nanoseconds);
    *p++ = 'Z';
    return p;
}

void Timestamp::appendRfc3339(QByteArray &out) const {
    char buf[kMaxRfc3339Size];
    if (const char *end = writeRfc3339(buf)) {
        out.append(buf, end - buf);
        return;
    }
    // Outside four-digit years: rare enough to leave to QDateTime's own formatting.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    out += utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    // Room for the point and nine digits. With zero nanoseconds nothing is written and the append
    // below adds no bytes.
    char frac[10];
    out.append(frac, writeRfc3339Fraction(frac, nanoseconds) - frac);
    out += 'Z';
}

QString Timestamp::toRfc3339() const {
    QByteArray out;
    out.reserve(32);
    appendRfc3339(out);
    return QString::fromLatin1(out);
}

std::optional<Timestamp> Timestamp::parseRfc3339(QByteArrayView t) {
    // yyyy-MM-ddTHH:mm:ss[.f{1,9}](Z|+HH:mm|-HH:mm)
    auto digitsAt = [&](qsizetype at, int count, int *value) {
        // The bounds check lets callers ask for digits past the end and simply get false; the
        // value is set only on success.
        if (at + count > t.size()) return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = t[at + i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        *value = v;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Twenty is the 19 characters of date and time plus at least one for the zone. The size test
    // must come first, because the fixed positions after it, and t[19] further down, are read
    // without another check.
    if (t.size() < 20 || !digitsAt(0, 4, &year) || t[4] != '-' || !digitsAt(5, 2, &month) || t[7] != '-' ||
        !digitsAt(8, 2, &day) || (t[10] != 'T' && t[10] != 't') || !digitsAt(11, 2, &hour) || t[13] != ':' ||
        !digitsAt(14, 2, &minute) || t[16] != ':' || !digitsAt(17, 2, &second))
        return std::nullopt;
    // The month is tested before daysInMonth uses it as an index. A leap second written as 60 is
    // refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    qsizetype at = 19;
    qint32 nanos = 0;
    if (t[at] == '.') {
        ++at;
        int count = 0;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9' && count < 10) {
            nanos = nanos * 10 + (t[at] - '0');
            ++at;
            ++count;
        }
        // A point needs one to nine digits after it.
        if (count < 1 || count > 9) return std::nullopt;
        // Scales the digits read to nanoseconds: ".5" gives 5, then eight more factors of ten make
        // 500'000'000.
        for (int i = count; i < 9; ++i) nanos *= 10;
    }
    qint64 secs = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
        ++at;
    } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
        const bool plus = t[at] == '+';
        int oh = 0, om = 0;
        if (!digitsAt(at + 1, 2, &oh) || at + 3 >= t.size() || t[at + 3] != ':' || !digitsAt(at + 4, 2, &om))
            return std::nullopt;
        if (oh > 23 || om > 59) return std::nullopt;  // RFC 3339 offsets lie within a day
        const int offset = oh * 3600 + om * 60;
        // A positive offset means local time is ahead of UTC, so it is taken off: 12:00+02:00 is
        // 10:00Z.
        secs += plus ? -offset : offset;
        at += 6;
    } else {
        return std::nullopt;
    }
    // The zone must end the text; anything after it makes the whole text invalid.
    if (at != t.size()) return std::nullopt;
    // The store's time values run from 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z;
    // an offset must not carry a time past either end.
    static const qint64 kFirst = daysFromCivil(1, 1, 1) * 86400;
    static const qint64 kLast = daysFromCivil(9999, 12, 31) * 86400 + 86399;
    // Tested after the offset is applied, so 0001-01-01T00:00:00+01:00 is refused although its
    // date alone is valid. Whole seconds are enough, since a fraction never reaches the next
    // second.
    if (secs < kFirst || secs > kLast) return std::nullopt;
    return Timestamp(secs, nanos);
}

std::optional<Timestamp> Timestamp::parseRfc3339(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7f) return std::nullopt;
    // The temporary byte array lives until the parse has returned, and the result keeps no view of
    // it.
    return parseRfc3339(QByteArrayView(text.toLatin1()));
}

// The marker travels as an ordinary variant, which valueType reports as Sentinel. This kind and
// Delete leave the operand invalid.
QVariant FieldValue::serverTimestamp() { return QVariant::fromValue(FieldValue{Kind::ServerTimestamp, {}}); }
QVariant FieldValue::deleteField() { return QVariant::fromValue(FieldValue{Kind::Delete, {}}); }
QVariant FieldValue::increment(qint64 n) {
    // The operand keeps its number type, so an integer increment stays distinct from a double one.
    return QVariant::fromValue(FieldValue{Kind::Increment, QVariant::fromValue<qint64>(n)});
}
QVariant FieldValue::increment(double n) { return QVariant::fromValue(FieldValue{Kind::Increment, QVariant(n)}); }
QVariant FieldValue::arrayUnion(const QVariantList &e) { return QVariant::fromValue(FieldValue{Kind::ArrayUnion, e}); }
QVariant FieldValue::arrayRemove(const QVariantList &e) {
    return QVariant::fromValue(FieldValue{Kind::ArrayRemove, e});
}

QVariant nullValue() { return QVariant::fromValue(nullptr); }

// Looks at the metatype because QVariant::isNull() is also true for a variant with no value, which
// here means absent.
bool isNull(const QVariant &v) { return v.metaType().id() == QMetaType::Nullptr; }

bool isAbsent(const QVariant &v) { return !v.isValid(); }

// Bool is left out on purpose: valueType gives it a kind and rank of its own.
bool isInteger(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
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
    // Both list types count as one kind, so code handling an Array must read it through toList().
    if (t.id() == QMetaType::QVariantList || t.id() == QMetaType::QStringList) return ValueType::Array;
    if (t.id() == QMetaType::QVariantMap || t.id() == QMetaType::QVariantHash) return ValueType::Map;
    if (t.id() == QMetaType::QDateTime) return ValueType::DateTime;
    if (t == QMetaType::fromType<Timestamp>()) return ValueType::Timestamp;
    if (t == QMetaType::fromType<GeoPoint>()) return ValueType::GeoPoint;
    if (t == QMetaType::fromType<DocumentRef>()) return ValueType::Reference;
    if (t == QMetaType::fromType<FieldValue>()) return ValueType::Sentinel;
    // A type not listed above ends up with the same kind as an absent value.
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
    // Values of different rank are settled without looking at their contents: any number comes
    // before any string.
    if (oa != ob) return oa < ob ? -1 : 1;
    switch (ta) {
    case ValueType::Null:
    case ValueType::Invalid:
    // These kinds have no order among themselves. Two sentinels tie even when they differ, so a
    // result of 0 does not prove them equal.
    case ValueType::Sentinel: return 0;
    case ValueType::Boolean: {
        const bool x = a.toBool(), y = b.toBool();
        return x == y ? 0 : (x ? 1 : -1);
    }
    case ValueType::Number: return compareNumbers(a, b);
    case ValueType::Timestamp:
    case ValueType::DateTime: {
        // The ranks match but the kinds may not: one side can be a Timestamp and the other a
        // QDateTime.
        const Timestamp x = timeOf(a), y = timeOf(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case ValueType::String: return compareCodePoints(a.toString(), b.toString());
    case ValueType::Bytes: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case ValueType::Reference: {
        // Segment by segment, so that "c/a/x" orders before "c/a-b" as the paths do.
        const QList<QStringView> x = QStringView(a.value<DocumentRef>().name).split(u'/');
        const QList<QStringView> y = QStringView(b.value<DocumentRef>().name).split(u'/');
        // In the example, "a" against "a-b" decides, the shorter being a prefix. As whole texts
        // "-" (0x2D) would come before "/" (0x2F) and reverse the result.
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
            if (const int c = compareCodePoints(x.at(i), y.at(i))) return c;
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case ValueType::GeoPoint: {
        const GeoPoint x = a.value<GeoPoint>(), y = b.value<GeoPoint>();
        if (x.latitude != y.latitude) return x.latitude < y.latitude ? -1 : 1;
        if (x.longitude != y.longitude) return x.longitude < y.longitude ? -1 : 1;
        return 0;
    }
    case ValueType::Array: {
        const QVariantList x = a.toList(), y = b.toList();
        const qsizetype n = std::min(x.size(), y.size());
        // The first differing element decides, and length counts only when one list is a prefix of
        // the other: [1, 2] comes before [1, 2, 0], but [2] after [1, 9].
        for (qsizetype i = 0; i < n; ++i) {
            if (const int c = compareValues(x.at(i), y.at(i))) return c;
        }
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case ValueType::Map: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        auto ix = x.constKeyValueBegin(), iy = y.constKeyValueBegin();
        for (; ix != x.constKeyValueEnd() && iy != y.constKeyValueEnd(); ++ix, ++iy) {
            // At each step the key is compared before its value, so {b: 1} comes after {a: 9}. If
            // one map runs out with no difference found, the smaller one comes first.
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
    // compareValues would call any two sentinels equal, so kind and operand are compared here
    // instead.
    if (ta == ValueType::Sentinel) return a.value<FieldValue>() == b.value<FieldValue>();
    return compareValues(a, b) == 0;
}

int compareText(const QString &a, const QString &b) { return compareCodePoints(a, b); }
int compareText(QStringView a, QStringView b) { return compareCodePoints(a, b); }

bool identicalValues(const QVariant &a, const QVariant &b) {
    const ValueType ta = valueType(a), tb = valueType(b);
    if (ta != tb) return false;
    switch (ta) {
    case ValueType::Number:
        if (isInteger(a) != isInteger(b)) return false;
        if (isInteger(a)) return a.toLongLong() == b.toLongLong();
        {
            const double x = a.toDouble(), y = b.toDouble();
            // NaN is not == to itself; without this test a document holding one would never be
            // identical to its own copy.
            if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
            // Tells 0.0 from -0.0, which == treats as the same.
            return x == y && std::signbit(x) == std::signbit(y);
        }
    case ValueType::Array: {
        const QVariantList x = a.toList(), y = b.toList();
        // Lists sharing their data need no walk through the elements.
        if (x.isSharedWith(y)) return true;
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!identicalValues(x.at(i), y.at(i))) return false;
        return true;
    }
    case ValueType::Map: return identicalMaps(a.toMap(), b.toMap());
    case ValueType::Sentinel: return a.value<FieldValue>() == b.value<FieldValue>();
    // The kinds already match, so a tie in the order is enough here; a Timestamp and a QDateTime
    // were told apart at the top.
    default: return compareValues(a, b) == 0;
    }
}

bool identicalMaps(const QVariantMap &a, const QVariantMap &b) {
    // Listeners compare every document of a view on each change; most are the very same copy.
    if (a.isSharedWith(b)) return true;
    // Equal sizes let the loop below watch only one iterator. Both maps iterate in key order, so
    // identical maps meet the same key at each step.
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
