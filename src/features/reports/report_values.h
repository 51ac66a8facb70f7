#pragma once

// The lenient readers of the report function's answers. The report models never fail on content:
// a number is taken as it is (a whole-number field truncates a decimal), any other present value
// is read through its text form, what does not parse counts as 0, a missing text is "", a map
// that is not a map is empty. The few pages that read differently say so with ReadOptions.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct ReadOptions {
    // Numbers in text may use a decimal comma ("12,5"), as the services and clients pages accept.
    bool decimalComma = false;
    // A whole-number field given a decimal number: truncate it (the common rule), or read its
    // text form like any other value, so that 5.0 ("5.0") and 12.7 count as 0 (payroll).
    bool truncateDecimals = true;
    // Text fields: trim the text.
    bool trimText = false;
    // Text fields: only a text value is read; any other value gives "".
    bool textOnly = false;
};

// The text form of a value: a text itself, a whole number in digits, a decimal in its shortest
// form with ".0" when whole ("12.0"), true/false; "" when missing or null.
QString reportTextForm(const QVariant &value);

// A whole number by the rule above (text: optional sign and digits, blanks around allowed).
qint64 readReportInt(const QVariant &value, const ReadOptions &options = {});
// A decimal number by the rule above; not-a-number and infinities count as unparsed.
double readReportDouble(const QVariant &value, const ReadOptions &options = {});
// The same, none where the value is missing or does not parse.
std::optional<double> tryReadReportDouble(const QVariant &value, const ReadOptions &options = {});
// A number that keeps its kind: an integer stays an integer (qint64), a decimal stays a double;
// a text is parsed as an integer first, then as a decimal; 0 (integer) otherwise.
QVariant readReportNumber(const QVariant &value, const ReadOptions &options = {});
// A text field.
QString readReportText(const QVariant &value, const ReadOptions &options = {});
// A text field with a default for a missing or null value only (an empty text stays empty).
QString readReportText(const QVariant &value, const QString &whenMissing, const ReadOptions &options = {});
// Exactly the boolean true.
bool readReportTrue(const QVariant &value);
// A nested map (empty when the value is not a map), a list (empty when not a list).
QVariantMap readReportMap(const QVariant &value);
QVariantList readReportList(const QVariant &value);
// The list's elements that are maps, in order.
QList<QVariantMap> readReportMaps(const QVariant &value);

}  // namespace reports
