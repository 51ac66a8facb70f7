/*
 * Fills the area with the off-hours colour, then paints each employee's working windows over it in
 * that employee's lane. The background has to come first, as it covers the whole size.
 */
#include "features/calendar/day/timeline/employee_working_hours_painter.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace calendar {

void EmployeeWorkingHoursPainter::paint(QPainter &painter, const QSizeF &size) const {
    painter.fillRect(QRectF(QPointF(0, 0), size), offHoursColor);
    const int lo = startHour * 60;
    const int hi = endHour * 60;
    for (int i = 0; i < employees.size(); ++i) {
        const double x = i * laneWidth;
        for (const EmployeeMinuteRange &w : employees[i].schedule.workingWindowsFor(day)) {
            // Clamped to the visible hours: with 7 to 22 at 72 pixels an hour, a window of 360 to
            // 540 minutes becomes 420 to 540 and is drawn from 0 to 144. One wholly outside
            // collapses to s == e and is skipped.
            const int s = std::clamp(w.startMinute, lo, hi);
            const int e = std::clamp(w.endMinute, lo, hi);
            if (s >= e) continue;
            const double y0 = (s - lo) * hourHeight / 60.0;
            const double y1 = (e - lo) * hourHeight / 60.0;
            painter.fillRect(QRectF(x, y0, laneWidth, y1 - y0), workingColor);
        }
    }
}

bool EmployeeWorkingHoursPainter::shouldRepaint(const EmployeeWorkingHoursPainter &old) const {
    // QDateTime compares instants, so the time spec is checked as well.
    return day != old.day || day.timeSpec() != old.day.timeSpec() ||
           employees.constData() != old.employees.constData() || employees.size() != old.employees.size() ||
           detail::realDiffers(laneWidth, old.laneWidth) || detail::realDiffers(hourHeight, old.hourHeight) ||
           startHour != old.startHour || endHour != old.endHour || workingColor != old.workingColor ||
           offHoursColor != old.offHoursColor;
}

}  // namespace calendar
