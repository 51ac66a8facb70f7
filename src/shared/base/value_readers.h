#pragma once

// Small readers over loosely typed document values (QVariant as the documents client and the
// backend's store give them). Every reader that coerces stored values, in the desk and in the
// backend, builds on these, so that "absent", "a number" or "the text form of a value" mean the
// same thing everywhere.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <initializer_list>
#include <optional>

namespace base {

// The value's text representation: a text is itself; absent and null give ""; integers in
// decimal; doubles in their shortest round-trip form with ".0" for whole numbers ("12.0",
// "NaN", "Infinity"); booleans "true"/"false"; time stamps "Timestamp(seconds=…, nanoseconds=…)";
// in-memory date-times in ISO form; lists "[a, b]"; maps "{k: v}".
QString textForm(const QVariant &v);

bool isText(const QVariant &v);
bool isBool(const QVariant &v);
// An integer or a floating-point number (never a boolean).
bool isNumber(const QVariant &v);
// Absent or the document null.
bool isNone(const QVariant &v);
// Exactly the flag true (or false): no number or text stands for a flag here.
bool isTrue(const QVariant &v);
bool isFalse(const QVariant &v);

// The value of the first key whose value is present and not null; absent when none is.
QVariant firstNonNull(const QVariantMap &m, std::initializer_list<const char *> keys);
QVariant firstNonNull(const QVariantMap &m, std::initializer_list<QString> keys);

// A map value (QVariantMap, or a QVariantHash built in memory) as a QVariantMap.
std::optional<QVariantMap> asMap(const QVariant &v);
// A list value (QVariantList, or a QStringList built in memory) as a QVariantList.
std::optional<QVariantList> asList(const QVariant &v);

// A text that spells an integer: optional sign and decimal digits (blanks around them allowed).
// None when it does not, or when the number does not fit in 64 bits.
std::optional<qint64> parseIntegerText(const QString &text);
// A text that spells a decimal number: optional sign, digits with an optional fraction (".5" and
// "5." included), an optional exponent; also "NaN", "Infinity" and "-Infinity". No blanks.
std::optional<double> parseDecimalText(const QString &text);

// The loose yes of flags and switches: a boolean is itself, a number is yes unless 0, anything
// else by its text form, trimmed and lower-cased: "true", "1", "yes" or "da".
bool isYes(const QVariant &v);

// A double truncated toward zero; none when it is not finite or does not fit in 64 bits.
std::optional<qint64> truncateToInteger(double d);
// An integer unchanged, a double as truncateToInteger; none for anything else.
std::optional<qint64> truncatedNumber(const QVariant &v);

}  // namespace base
