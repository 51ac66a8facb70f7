#pragma once

// Day arithmetic for the calendar screens. Everything counts calendar days (QDate), so a day
// with a daylight-saving change is still one day.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>

namespace core {

// Whole calendar days from `a` to `b` (negative when `b` is earlier).
int calendarDayDifference(const QDate &a, const QDate &b);
// The same for date-times: only the year, month and day of each (in its own time zone) count.
int calendarDayDifference(const QDateTime &a, const QDateTime &b);

// The days of the calendar's day strip for the month that contains `month`:
// - a month before today's month: no days;
// - today's month: from today to its last day, or to the last day of the next month from the
//   20th of the month on;
// - a later month: its first to its last day.
QList<QDate> calendarVisibleDayStrip(const QDate &month, const QDateTime &now);

}  // namespace core
