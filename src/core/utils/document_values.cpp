#include "core/utils/document_values.h"

#include "platform/docs/model/value.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <charconv>
#include <cmath>
#include <limits>

namespace app {

namespace {

QString listText(const QVariantList &list) {
    QStringList parts;
    parts.reserve(list.size());
    for (const QVariant &e : list) parts << (docs::isNull(e) ? QStringLiteral("null") : textForm(e));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString mapText(const QVariantMap &map) {
    QStringList parts;
    parts.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString value = docs::isNull(it.value()) ? QStringLiteral("null") : textForm(it.value());
        parts << it.key() + QStringLiteral(": ") + value;
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace

QString doubleText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0) return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    const double magnitude = std::fabs(d);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        QString out = QString::number(d, 'f', QLocale::FloatingPointShortest);
        if (!out.contains(QLatin1Char('.'))) out += QStringLiteral(".0");
        return out;
    }
    // Exponential form: "1e+21", "1.5e-7".
    QString out = QString::number(d, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = out.indexOf(QLatin1Char('e'));
    QString mantissa = out.left(e);
    QString exponent = out.mid(e + 1);
    const QChar sign = exponent.at(0);
    exponent = exponent.mid(1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
    return mantissa + QLatin1Char('e') + (sign == QLatin1Char('-') ? QStringLiteral("-") : QStringLiteral("+"))
           + exponent;
}

QString textForm(const QVariant &v) {
    if (!v.isValid() || docs::isNull(v)) return QString();
    if (isText(v)) return v.toString();
    if (isBool(v)) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (docs::isInteger(v)) return QString::number(v.toLongLong());
    if (docs::isDouble(v)) return doubleText(v.toDouble());
    if (const auto list = asList(v)) return listText(*list);
    if (const auto map = asMap(v)) return mapText(*map);
    if (const auto ts = docs::asTimestamp(v)) {
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)").arg(ts->seconds).arg(ts->nanoseconds);
    }
    if (docs::isDateTime(v)) {
        const QDateTime dt = v.toDateTime();
        QString out = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (dt.timeSpec() == Qt::UTC) out += QLatin1Char('Z');
        return out;
    }
    if (v.metaType() == QMetaType::fromType<docs::GeoPoint>()) {
        const auto g = v.value<docs::GeoPoint>();
        return QStringLiteral("GeoPoint(%1, %2)").arg(doubleText(g.latitude), doubleText(g.longitude));
    }
    return v.toString();
}

bool isText(const QVariant &v) { return v.metaType() == QMetaType::fromType<QString>(); }

bool isBool(const QVariant &v) { return v.metaType() == QMetaType::fromType<bool>(); }

bool isNumber(const QVariant &v) { return docs::isInteger(v) || docs::isDouble(v); }

bool isNone(const QVariant &v) { return !v.isValid() || docs::isNull(v); }

std::optional<QVariantMap> asMap(const QVariant &v) {
    if (v.metaType() == QMetaType::fromType<QVariantMap>()) return v.toMap();
    if (v.metaType() == QMetaType::fromType<QVariantHash>()) {
        const QVariantHash hash = v.toHash();
        QVariantMap out;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) out.insert(it.key(), it.value());
        return out;
    }
    return std::nullopt;
}

std::optional<QVariantList> asList(const QVariant &v) {
    if (v.metaType() == QMetaType::fromType<QVariantList>()) return v.toList();
    if (v.metaType() == QMetaType::fromType<QStringList>()) {
        QVariantList out;
        for (const QString &s : v.toStringList()) out << s;
        return out;
    }
    return std::nullopt;
}

std::optional<qint64> parseIntegerText(const QString &text) {
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> parseDecimalText(const QString &text) {
    if (text == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity") || text == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity")) return -std::numeric_limits<double>::infinity();
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    QByteArray bytes = text.toLatin1();
    if (bytes.startsWith('+')) bytes.remove(0, 1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (ec == std::errc() && ptr == bytes.constData() + bytes.size()) return value;
    // Out of range for a double: the text still spells a number, which is infinitely large or
    // rounds to zero.
    const bool negative = bytes.startsWith('-');
    const qsizetype e = bytes.toLower().indexOf('e');
    if (e >= 0 && e + 1 < bytes.size() && bytes.at(e + 1) == '-') return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

std::optional<qint64> truncateToInteger(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    const double t = std::trunc(d);
    // 2^63 is exactly representable; every double below it in magnitude fits.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return std::nullopt;
    return static_cast<qint64>(t);
}

}  // namespace app
