#pragma once

// Lenient number and map readers for stored values that may have been saved loosely (numbers
// typed in as texts, decimal commas). Readers that must stay strict do not use these.

#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace core {

// A number stays as it is (an integer as qint64, a floating-point number as double). A text is
// trimmed, every "," becomes ".", and it is read as an integer when it spells one, else as a
// decimal number (an exponent allowed). Anything else, and a text that is neither, gives an
// invalid QVariant (none).
QVariant firestoreNumber(const QVariant &v);

// firestoreNumber truncated toward zero; none when there is no number, or when the number is
// not finite or too large for 64 bits.
std::optional<qint64> firestoreInt(const QVariant &v);

// firestoreNumber as a floating-point number.
std::optional<double> firestoreDouble(const QVariant &v);

// A map with text keys (a copy); none for anything that is not a map.
std::optional<QVariantMap> firestoreStringMap(const QVariant &v);

}  // namespace core
