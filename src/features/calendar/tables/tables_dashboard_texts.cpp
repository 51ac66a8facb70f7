/*
 * Builds the dashboard's Bosnian-style labels, dates and sheet headings, and works out which days
 * of a month can be chosen. The functions keep no state, and today's date is passed in by the
 * caller, so equal input gives equal output.
 */
#include "features/calendar/tables/tables_dashboard_texts.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <optional>

namespace calendar::tables_dashboard {

QString monthName(int month) {
    static const char *const names[] = {"Januar", "Februar", "Mart",      "April",   "Maj",      "Juni",
                                        "Juli",   "Avgust",  "Septembar", "Oktobar", "Novembar", "Decembar"};
    return QString::fromLatin1(names[std::clamp(month - 1, 0, 11)]);
}

// Read as UTF-8 because of the "Č" in "ČET"; the month names above are plain ASCII.
QString dow(int isoWeekday) {
    static const char *const names[] = {"PON", "UTO", "SRI", "ČET", "PET", "SUB", "NED"};
    if (isoWeekday < 1 || isoWeekday > 7) return QStringLiteral("???");
    return QString::fromUtf8(names[isoWeekday - 1]);
}

// Day and month are padded to two digits: 5 March 2024 becomes "05.03.2024".
QString fmtDate(const QDate &day) {
    return QStringLiteral("%1.%2.%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString fmtTime(const QDateTime &time) { return time.toLocalTime().toString(QStringLiteral("HH:mm")); }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        // The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[std::clamp(month - 1, 0, 11)];
}

DayStripDays dayStripDays(const QDate &month, const QDate &today) {
    DayStripDays out;
    const QDate first(month.year(), month.month(), 1);
    const QDate currentFirst(today.year(), today.month(), 1);
    if (first < currentFirst) {
        out.past = true;
        return out;
    }
    const int days = daysInMonth(first.year(), first.month());
    // If today is 20 March, the strip for March starts at 20 and has 31 - 20 + 1 = 12 cells, up to
    // the 31st; April starts at 1 and has all 30.
    const int from = first == currentFirst ? today.day() : 1;
    const int cells = std::clamp(days - from + 1, 0, days);
    for (int i = 0; i < cells; ++i) out.days.append(QDate(first.year(), first.month(), from + i));
    return out;
}

QString sheetSubtitle(const QString &zoneName, const QDate &day, const QString &tableId) {
    QStringList parts;
    // A blank zone name adds no part, so the text never starts with a separator.
    if (!zoneName.trimmed().isEmpty()) parts << zoneName.trimmed();
    parts << fmtDate(day) << QStringLiteral("ID: ") + tableId;
    return parts.join(QStringLiteral("  •  "));
}

QString sheetTitle(const std::optional<QString> &tableLabel) {
    // An empty label counts as none, which avoids a title ending in a blank.
    if (tableLabel && !tableLabel->isEmpty()) return QStringLiteral("Sto ") + *tableLabel;
    return QStringLiteral("Sto");
}

}  // namespace calendar::tables_dashboard
