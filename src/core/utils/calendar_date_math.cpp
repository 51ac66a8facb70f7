/*
 * Counts days between dates and lists the days a month's strip shows, leaving out those before
 * today.
 */
#include "core/utils/calendar_date_math.h"

namespace core {

namespace {

QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }

QDate lastOfMonth(const QDate &d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

}  // namespace

int calendarDayDifference(const QDate &a, const QDate &b) { return static_cast<int>(a.daysTo(b)); }

int calendarDayDifference(const QDateTime &a, const QDateTime &b) { return calendarDayDifference(a.date(), b.date()); }

QList<QDate> calendarVisibleDayStrip(const QDate &month, const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    const QDate monthStart = firstOfMonth(month);
    // An invalid `month` gives an invalid first day, and so an empty list.
    if (!monthStart.isValid() || !today.isValid() || monthStart < firstOfMonth(today)) return {};

    QDate start = monthStart;
    bool reachesNextMonth = false;
    if (monthStart == firstOfMonth(today)) {
        start = today;
        // On 19 March the strip ends on 31 March, on 20 March it ends on 30 April.
        reachesNextMonth = today.day() >= 20;
    }
    const QDate end = reachesNextMonth ? lastOfMonth(monthStart.addMonths(1)) : lastOfMonth(monthStart);

    QList<QDate> days;
    // Both ends count: 20 March to 30 April is 41 + 1 = 42 days.
    const int count = calendarDayDifference(start, end) + 1;
    days.reserve(count);
    for (int i = 0; i < count; ++i) days.append(start.addDays(i));
    return days;
}

}  // namespace core
