/*
 * Reads numbers and maps from loosely typed stored values. firestoreNumber does the parsing, and
 * the integer and floating-point readers only convert its result, so they agree on what counts as
 * a number.
 */
#include "core/utils/value_coercion.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

namespace core {

QVariant firestoreNumber(const QVariant &v) {
    if (docs::isInteger(v)) return QVariant::fromValue<qint64>(v.toLongLong());
    if (docs::isDouble(v)) return QVariant(v.toDouble());
    if (!base::isText(v)) return {};
    QString text = v.toString().trimmed();
    // "1,5" is read as 1.5, but "1,234.5" turns into "1.234.5", which is no number.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // Integers are tried first, so "12" stays an exact qint64 instead of passing through a double.
    if (const auto i = base::parseIntegerText(text)) return QVariant::fromValue<qint64>(*i);
    if (const auto d = base::parseDecimalText(text)) return QVariant(*d);
    return {};
}

std::optional<qint64> firestoreInt(const QVariant &v) {
    const QVariant n = firestoreNumber(v);
    if (!n.isValid()) return std::nullopt;
    if (docs::isInteger(n)) return n.toLongLong();
    return base::truncateToInteger(n.toDouble());
}

std::optional<double> firestoreDouble(const QVariant &v) {
    const QVariant n = firestoreNumber(v);
    if (!n.isValid()) return std::nullopt;
    // Above 2^53 a double cannot hold each integer, so large values may be rounded here.
    if (docs::isInteger(n)) return static_cast<double>(n.toLongLong());
    return n.toDouble();
}

std::optional<QVariantMap> firestoreStringMap(const QVariant &v) {
    // Document maps always have text keys here, so the copy is the whole conversion.
    return base::asMap(v);
}

}  // namespace core
