#pragma once

// Readers of the time values of reservations and used slots, shared by the desk and the
// backend. The readers of any stored value (text form, numbers, maps) are shared/base's.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace booking {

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
