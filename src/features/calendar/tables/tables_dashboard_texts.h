#pragma once

// The table dashboard's fixed texts and the days its strip offers.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace calendar::tables_dashboard {

// "Januar" .. "Decembar"; a number outside 1..12 is held to the nearest month.
QString monthName(int month);
// "PON" .. "NED" for Monday .. Sunday; "???" for anything else.
QString dow(int isoWeekday);
// "dd.MM.yyyy", the year as a plain number.
QString fmtDate(const QDate &day);
// "HH:mm" of the local time.
QString fmtTime(const QDateTime &time);
int daysInMonth(int year, int month);

// What the day strip shows for `month` when today is `today`: nothing and `past` set for a
// month before the current one; the current month from today on; any later month whole.
struct DayStripDays {
    bool past = false;
    QList<QDate> days;
};
DayStripDays dayStripDays(const QDate &month, const QDate &today);

// The sheet's subtitle: the trimmed zone name (left out when empty), the date and "ID: <id>",
// joined by "  •  ".
QString sheetSubtitle(const QString &zoneName, const QDate &day, const QString &tableId);
// "Sto <label>", or "Sto" when no label is given.
QString sheetTitle(const std::optional<QString> &tableLabel);

}  // namespace calendar::tables_dashboard
