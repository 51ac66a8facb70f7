#pragma once

// Readers of loosely typed stored values that the used-slot library and the reservation
// model share (desk and backend alike).

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace booking {

// The text form of a stored value: a text unchanged, a whole number in decimal, a double as
// the shortest form that reads back ("5.0" for a whole double), a bool as "true"/"false";
// null and absent give the empty text. Lists and maps give a bracketed rendering.
QString textForm(const QVariant &v);

// True for an integer or a double (not a bool).
bool isNumber(const QVariant &v);

// An integer unchanged, a finite double truncated toward zero; none otherwise.
std::optional<qint64> truncatedNumber(const QVariant &v);

// A decimal integer with an optional sign and surrounding blanks; none otherwise.
std::optional<qint64> parseDecimalInt(const QString &text);

// The local date-time of an instant: the wall-clock time at the system zone's offset of that
// instant. A LocalTime conversion consults the time-zone data on every call (on Linux it
// re-reads the zone file); readers of thousands of documents use this instead.
QDateTime localDateTimeFromMs(qint64 msSinceEpoch);
// Minute of the day (hour * 60 + minute) of a date-time in local time.
int localMinuteOfDay(const QDateTime &dt);
// The local calendar day of a date-time.
QDate localDate(const QDateTime &dt);

// A stored time stamp as a local date-time (Qt::LocalTime), an in-memory date-time unchanged,
// anything else none.
std::optional<QDateTime> timestampOrDateTime(const QVariant &v);
// The same, with a time stamp read by localDateTimeFromMs: for readers of many documents.
std::optional<QDateTime> timestampOrWallClock(const QVariant &v);

}  // namespace booking
