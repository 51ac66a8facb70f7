#pragma once

// What the calendar's header strip computes without a screen: weekday short names, the month
// picker's items and labels, the hub badges' texts and where the day strip scrolls to keep the
// selected day in view.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace calendar {

class CalendarSlotsDesktopController;

namespace detail {

// 1 = Monday .. 7 = Sunday; English for the English localisation, Bosnian for every other.
QString weekdayShort(int weekday, bool english);

inline double dayChipWidthEstimate(bool dense) { return dense ? 52.2 : 58; }
inline double dayChipGap(bool dense) { return dense ? 3.6 : 4; }

// The offset that brings the selected day's chip to the strip's left edge, or none when the day
// is not in the strip or (not jumping) its chip is already wholly visible.
std::optional<double> selectedDayStripTarget(const QList<QDate> &days, const QDate &selectedDay, bool dense,
                                             double offset, double viewport, double maxExtent, bool jump);
// Applies it to the controller's day strip scroll (jumping, or animated over 220 ms).
void ensureSelectedDayVisible(CalendarSlotsDesktopController &controller, bool dense, bool jump = false);

// The first days of `count` months from today's month on.
QList<QDate> monthYearItems(const QDate &today, int count);
QDate ym1(const QDate &date);
// The month shown: the given one when it is among the items, else the first item.
QDate monthYearValue(const QDate &month, const QList<QDate> &items);
QString monthYearLabel(const QDate &month, bool dense, const QLocale &locale);

// The red badge's text: the count up to 9, then "9+".
QString hubRedBadgeText(int count);

}  // namespace detail

}  // namespace calendar
