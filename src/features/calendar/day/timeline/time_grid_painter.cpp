/*
 * Draws horizontal lines for the visible hours, stronger on full hours than on the steps between.
 */
#include "features/calendar/day/timeline/time_grid_painter.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>

namespace calendar {

void TimeGridPainter::paint(QPainter &painter, const QSizeF &size) const {
    const int first = std::clamp(startHour, 0, 23);
    const int last = std::clamp(endHour, 1, 24);
    // At least one minute, so a reversed window such as 22 to 7 still draws its top line.
    const int total = std::max((last - first) * 60, 1);
    QColor stepColor = color;
    stepColor.setAlphaF(color.alphaF() * 0.2);
    QColor hourColor = color;
    hourColor.setAlphaF(color.alphaF() * 0.45);
    QPen stepPen(stepColor, 1.0, Qt::SolidLine, Qt::FlatCap);
    QPen hourPen(hourColor, 1.2, Qt::SolidLine, Qt::FlatCap);
    // A step of zero or less would keep the loop from ending, so 15 takes its place.
    const int step = snapMinutes > 0 ? snapMinutes : 15;
    painter.save();
    // The end is included: 7 to 22 in steps of 15 gives 61 lines.
    for (int m = 0; m <= total; m += step) {
        const double y = hourHeight / 60.0 * m;
        painter.setPen(m % 60 == 0 ? hourPen : stepPen);
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
    painter.restore();
}

bool TimeGridPainter::shouldRepaint(const TimeGridPainter &old) const {
    return detail::realDiffers(hourHeight, old.hourHeight) || startHour != old.startHour || endHour != old.endHour ||
           snapMinutes != old.snapMinutes || color != old.color;
}

}  // namespace calendar
