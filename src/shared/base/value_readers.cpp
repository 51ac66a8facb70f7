/*
 * Reads loosely typed QVariant values as text, numbers, flags, maps and lists, looking at the
 * stored type before any conversion is made. textForm is the common ground for text: it calls
 * itself for the contents of lists and maps, and isYes falls back on it for values that are
 * neither flag nor number. The parse functions go the other way, from text to number, and report a
 * text they refuse as an empty optional.
 */
#include "shared/base/value_readers.h"

#include "platform/docs/model/value.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QVariantHash>

#include <charconv>
#include <cmath>
#include <limits>

namespace base {

namespace {

QString doubleText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // 12 gives "12.0"; 2.5, and whole numbers from 1e21 on, take the shortest form below.
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString textForm(const QVariant &v) {
    if (isNone(v)) return {};
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (docs::isInteger(v)) return QString::number(v.toLongLong());
    if (docs::isDouble(v)) return doubleText(v.toDouble());
    if (docs::isTimestamp(v)) {
        const auto ts = *docs::asTimestamp(v);
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)").arg(ts.seconds).arg(ts.nanoseconds);
    }
    if (docs::isDateTime(v)) return v.toDateTime().toString(Qt::ISODateWithMs);
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        // A null element leaves its place empty, so [1, null, 2] reads "[1, , 2]".
        for (const QVariant &e : v.toList()) parts << textForm(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap m = v.toMap();
        // QVariantMap runs in key order, so the text does not depend on the order of insertion.
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + textForm(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // Types not named above take Qt's own conversion, which gives an empty text where Qt has none.
    return v.toString();
}

bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }

bool isBool(const QVariant &v) { return v.typeId() == QMetaType::Bool; }

bool isNumber(const QVariant &v) { return docs::isInteger(v) || docs::isDouble(v); }

bool isNone(const QVariant &v) { return docs::isAbsent(v) || docs::isNull(v); }

// The type test is needed because QVariant::toBool alone would also take the number 1 as true.
bool isTrue(const QVariant &v) { return isBool(v) && v.toBool(); }

bool isFalse(const QVariant &v) { return isBool(v) && !v.toBool(); }

// Keys are tried in the caller's order, not the map's: with the keys a, b the map {a: null, b: 5}
// gives 5.
QVariant firstNonNull(const QVariantMap &m, std::initializer_list<const char *> keys) {
    for (const char *k : keys) {
        const auto it = m.constFind(QString::fromLatin1(k));
        if (it != m.cend() && !isNone(*it)) return *it;
    }
    return {};
}

QVariant firstNonNull(const QVariantMap &m, std::initializer_list<QString> keys) {
    for (const QString &k : keys) {
        const auto it = m.constFind(k);
        if (it != m.cend() && !isNone(*it)) return *it;
    }
    return {};
}

std::optional<QVariantMap> asMap(const QVariant &v) {
    if (v.typeId() == QMetaType::QVariantMap) return v.toMap();
    if (v.typeId() == QMetaType::QVariantHash) {
        const QVariantHash hash = v.toHash();
        QVariantMap out;
        // Only the outer level is converted; a hash nested inside stays one until asMap is called
        // on it.
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) out.insert(it.key(), it.value());
        return out;
    }
    return std::nullopt;
}

std::optional<QVariantList> asList(const QVariant &v) {
    if (v.typeId() == QMetaType::QVariantList) return v.toList();
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const QString &s : v.toStringList()) out << s;
        return out;
    }
    return std::nullopt;
}

std::optional<qint64> parseIntegerText(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) i = 1;
    // A sign alone, "+" or "-", is not a number.
    if (i >= t.size()) return std::nullopt;
    for (int j = i; j < t.size(); ++j) {
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    // The characters are checked by now, so this fails on size alone: "9223372036854775807" is
    // read, one more gives none.
    const qint64 n = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<double> parseDecimalText(const QString &text) {
    if (text == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity") || text == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity")) return -std::numeric_limits<double>::infinity();
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    QByteArray bytes = text.toLatin1();
    // std::from_chars accepts a leading minus but no plus, so "+2.5" has to lose its sign first.
    if (bytes.startsWith('+')) bytes.remove(0, 1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (ec == std::errc() && ptr == bytes.constData() + bytes.size()) return value;
    // Out of range for a double: the text still spells a number, which is infinitely large or
    // rounds to zero.
    const bool negative = bytes.startsWith('-');
    const qsizetype e = bytes.toLower().indexOf('e');
    // "1e-999" ends here as 0 and "-1e-999" as -0.0, while "1e999" goes on to infinity.
    if (e >= 0 && e + 1 < bytes.size() && bytes.at(e + 1) == '-') return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

bool isYes(const QVariant &v) {
    // Flags and numbers are settled by value before any text is looked at: the number 2 is yes,
    // the text "2" is not.
    if (isBool(v)) return v.toBool();
    if (docs::isInteger(v)) return v.toLongLong() != 0;
    if (docs::isDouble(v)) return v.toDouble() != 0;
    const QString text = textForm(v).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes") ||
           text == QLatin1String("da");
}

std::optional<qint64> truncateToInteger(double d) {
    // Casting a double beyond the range of qint64 is undefined, so the limit sits slightly below
    // 2^63, about 9.223e18. Within it, -2.7 becomes -2.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

std::optional<qint64> truncatedNumber(const QVariant &v) {
    if (docs::isInteger(v)) return v.toLongLong();
    if (docs::isDouble(v)) return truncateToInteger(v.toDouble());
    return std::nullopt;
}

}  // namespace base
