/*
 * Tests what a document value held in a QVariant is, unpacks maps and lists, and turns text into
 * numbers. The tests for text, booleans, maps and lists compare the stored type exactly, because
 * QVariant's own conversions would also accept, say, the text "5" as a number. Readers that can
 * fail return an empty optional, so a caller can tell an unreadable value from zero or an empty
 * container.
 */
#include "core/utils/document_values.h"

#include "shared/booking/stored_value.h"
#include "platform/docs/model/value.h"

#include <QtCore/QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace app {

QString textForm(const QVariant &v) { return booking::textForm(v); }

bool isText(const QVariant &v) { return v.metaType() == QMetaType::fromType<QString>(); }

bool isBool(const QVariant &v) { return v.metaType() == QMetaType::fromType<bool>(); }

bool isNumber(const QVariant &v) { return booking::isNumber(v); }

bool isNone(const QVariant &v) { return !v.isValid() || docs::isNull(v); }

std::optional<QVariantMap> asMap(const QVariant &v) {
    if (v.metaType() == QMetaType::fromType<QVariantMap>()) return v.toMap();
    // A hash has no fixed order; copied into a QVariantMap, its entries come out sorted by key.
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
    // QStringList is a type of its own, so its texts are wrapped one by one into variants.
    if (v.metaType() == QMetaType::fromType<QStringList>()) {
        QVariantList out;
        for (const QString &s : v.toStringList()) out << s;
        return out;
    }
    return std::nullopt;
}

std::optional<qint64> parseIntegerText(const QString &text) { return booking::parseDecimalInt(text); }

std::optional<double> parseDecimalText(const QString &text) {
    if (text == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity") || text == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity")) return -std::numeric_limits<double>::infinity();
    // The pattern runs before from_chars, which by itself would also take "inf" or stop after the
    // "12" of "12abc".
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    if (!re.match(text).hasMatch()) return std::nullopt;
    QByteArray bytes = text.toLatin1();
    // from_chars accepts a leading minus but not a plus.
    if (bytes.startsWith('+')) bytes.remove(0, 1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (ec == std::errc() && ptr == bytes.constData() + bytes.size()) return value;
    // Out of range for a double: the text still spells a number, which is infinitely large or
    // rounds to zero.
    const bool negative = bytes.startsWith('-');
    // The exponent's sign tells the two cases apart: "1e400" gives infinity, "-1e-400" gives -0.0.
    const qsizetype e = bytes.toLower().indexOf('e');
    if (e >= 0 && e + 1 < bytes.size() && bytes.at(e + 1) == '-') return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// The number 2 counts as yes, like any nonzero number, but a value read through its text form must
// equal one of four words after trimming and lower-casing.
bool isYes(const QVariant &v) {
    if (isBool(v)) return v.toBool();
    if (docs::isInteger(v)) return v.toLongLong() != 0;
    if (docs::isDouble(v)) return v.toDouble() != 0;
    const QString text = textForm(v).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
           || text == QLatin1String("da");
}

std::optional<qint64> truncateToInteger(double d) { return booking::truncatedNumber(QVariant(d)); }

}  // namespace app
