/*
 * Builds the day and amount texts of the reports by plain text handling. The day formatters that
 * take text split it at "-" and reorder the parts without checking that they form a real date;
 * they differ in how many parts they accept and how they shorten the year. The amount formatters
 * start from a fixed-point text and then group its digits, swap its separators or add the
 * currency, so rounding happens before any grouping.
 */
#include "features/reports/report_format.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Callers must have checked that there are at least three parts, since the indexes are not tested
// here; mid(2) turns "2025" into "25".
QString shortFromParts(const QStringList &parts) {
    return parts[2] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[0].mid(2);
}

// Groups the digits of `integerPart` (a sign may lead) in threes from the right.
QString grouped(const QString &integerPart, QChar separator) {
    const bool negative = integerPart.startsWith(QLatin1Char('-'));
    const QString digits = negative ? integerPart.mid(1) : integerPart;
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        out += digits[i];
        // The digits still to come after this one: for "1234567" it is 6 after the "1" and 3 after
        // the "4", which gives "1 234 567" with no separator at the end.
        const int after = int(digits.size()) - i - 1;
        if (after > 0 && after % 3 == 0) out += separator;
    }
    return negative ? QLatin1Char('-') + out : out;
}

}  // namespace

QString fmtYmdShort(const QString &ymd) {
    const QStringList parts = ymd.split(QLatin1Char('-'));
    if (parts.size() != 3 || parts[0].size() < 2) return ymd;
    return shortFromParts(parts);
}

QString fmtDtShort(const QDate &date) {
    // The zero padding matters because the parts are copied as they stand: without it 7 March
    // would read "7.3.25".
    return fmtYmdShort(QStringLiteral("%1-%2-%3")
                           .arg(date.year(), 4, 10, QLatin1Char('0'))
                           .arg(date.month(), 2, 10, QLatin1Char('0'))
                           .arg(date.day(), 2, 10, QLatin1Char('0')));
}

QString fmtYmdShortFromYearEnd(const QString &ymd) {
    const QStringList parts = ymd.split(QLatin1Char('-'));
    if (parts.size() != 3) return ymd;
    const QString year = parts[0].size() < 2 ? parts[0] : parts[0].right(2);
    return parts[2] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + year;
}

QString fmtYmdShortFirstThree(const QString &ymd) {
    const QStringList parts = ymd.split(QLatin1Char('-'));
    if (parts.size() < 3 || parts[0].size() < 2) return ymd;
    return shortFromParts(parts);
}

QString fmtYmdDotted(const QString &ymd) {
    const QStringList parts = ymd.split(QLatin1Char('-'));
    if (parts.size() != 3) return ymd;
    return parts[2] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[0] + QLatin1Char('.');
}

QString fmtYmdReversed(const QString &ymd) {
    // The number of parts is not checked, so "2025-03" gives "03.2025" and a text without "-"
    // comes back as it was.
    QStringList parts = ymd.split(QLatin1Char('-'));
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('.'));
}

QString fmtYm(const QString &ym) {
    const QStringList parts = ym.split(QLatin1Char('-'));
    if (parts.size() != 2 || parts[0].size() < 2) return ym;
    return parts[1] + QLatin1Char('.') + parts[0].mid(2);
}

QString fmtDateDotted(const QDate &date) {
    return QStringLiteral("%1.%2.%3.")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

// QString::number ignores the system locale, so the decimal point is "." everywhere; the functions
// below that search for it rely on that.
QString fmtFixed2(double value) { return QString::number(value, 'f', 2); }

QString fmtKm2(double value) { return fmtFixed2(value) + QStringLiteral(" KM"); }

QString fmtWholeOrFixed2(double value) {
    // The test looks at the value before rounding: 99.999 is not whole and gives "100.00", while
    // fmtFixed2DropZeros would give "100".
    if (std::isfinite(value) && value == std::round(value)) return QString::number(value, 'f', 0);
    return fmtFixed2(value);
}

QString fmtFixed2DropZeros(double value) {
    QString text = fmtFixed2(value);
    if (text.endsWith(QStringLiteral(".00"))) text.chop(3);
    return text;
}

QString fmtKmGrouped(double value) {
    const QString text = fmtWholeOrFixed2(value);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // A whole amount has no point and is grouped in full; otherwise the decimals stay out of the
    // grouping and are put back with their point.
    const QString integerPart = dot < 0 ? text : text.left(dot);
    QString out = grouped(integerPart, QLatin1Char(' '));
    if (dot >= 0) out += text.mid(dot);
    return out + QStringLiteral(" KM");
}

QString fmtAmountDe(double value) {
    const QString text = fmtFixed2(value);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return text;  // not finite
    return grouped(text.left(dot), QLatin1Char('.')) + QLatin1Char(',') + text.mid(dot + 1);
}

QString fmtKmComma(double value) {
    return fmtFixed2(value).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" KM");
}

}  // namespace reports
