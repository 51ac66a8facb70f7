/*
 * Turns loosely typed response values into numbers, texts, maps and lists without failing. The
 * number readers try the value's own kind first and its text form after that, and the options
 * change single steps on the way. The plain double reader is the optional one with 0 put in for
 * none, so a caller that must tell a real 0 from a missing value needs tryReadReportDouble.
 */
#include "features/reports/report_values.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <cmath>

namespace reports {

namespace {

QString numberText(const QString &text, const ReadOptions &options) {
    QString t = text.trimmed();
    // With decimalComma on, "12,5" is parsed as "12.5".
    if (options.decimalComma) t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

std::optional<double> parseFinite(const QString &text, const ReadOptions &options) {
    const std::optional<double> d = base::parseDecimalText(numberText(text, options));
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

}  // namespace

QString reportTextForm(const QVariant &value) { return base::textForm(value); }

qint64 readReportInt(const QVariant &value, const ReadOptions &options) {
    if (base::isNone(value)) return 0;
    if (docs::isInteger(value)) return value.toLongLong();
    // 12.7 gives 12 here. With truncateDecimals off it goes on to the line below, where "12.7" is
    // no whole number and gives 0.
    if (docs::isDouble(value) && options.truncateDecimals) return base::truncateToInteger(value.toDouble()).value_or(0);
    return base::parseIntegerText(base::textForm(value).trimmed()).value_or(0);
}

std::optional<double> tryReadReportDouble(const QVariant &value, const ReadOptions &options) {
    if (base::isNone(value)) return std::nullopt;
    if (docs::isInteger(value)) return double(value.toLongLong());
    if (docs::isDouble(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return parseFinite(base::textForm(value), options);
}

double readReportDouble(const QVariant &value, const ReadOptions &options) {
    return tryReadReportDouble(value, options).value_or(0.0);
}

QVariant readReportNumber(const QVariant &value, const ReadOptions &options) {
    if (docs::isInteger(value)) return QVariant::fromValue<qint64>(value.toLongLong());
    if (docs::isDouble(value) && std::isfinite(value.toDouble())) return value.toDouble();
    // A double that gets this far is infinite or not a number, so its text is not tried and it
    // ends as 0.
    if (!base::isNone(value) && !docs::isDouble(value)) {
        const QString text = base::textForm(value);
        // Whole numbers come first, so "12" stays an integer while "12.5" becomes a double.
        if (const auto i = base::parseIntegerText(text.trimmed())) return QVariant::fromValue<qint64>(*i);
        if (const auto d = parseFinite(text, options)) return *d;
    }
    return QVariant::fromValue<qint64>(0);
}

QString readReportText(const QVariant &value, const ReadOptions &options) {
    if (options.textOnly && !base::isText(value)) return {};
    const QString text = base::textForm(value);
    return options.trimText ? text.trimmed() : text;
}

QString readReportText(const QVariant &value, const QString &whenMissing, const ReadOptions &options) {
    // Must come before the other overload, which turns a missing value into "" and would lose the
    // default.
    if (base::isNone(value)) return whenMissing;
    return readReportText(value, options);
}

bool readReportTrue(const QVariant &value) { return base::isTrue(value); }

QVariantMap readReportMap(const QVariant &value) { return base::asMap(value).value_or(QVariantMap()); }

QVariantList readReportList(const QVariant &value) { return base::asList(value).value_or(QVariantList()); }

QList<QVariantMap> readReportMaps(const QVariant &value) {
    QList<QVariantMap> out;
    for (const QVariant &e : readReportList(value))
        if (const auto m = base::asMap(e)) out << *m;
    return out;
}

}  // namespace reports
