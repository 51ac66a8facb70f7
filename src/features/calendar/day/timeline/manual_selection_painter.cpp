/*
 * Draws the selected time span as a filled, outlined rectangle on its lane, cut to the visible
 * hours.
 */
#include "features/calendar/day/timeline/manual_selection_painter.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>

namespace calendar::detail {

void ManualSelectionPainter::paint(QPainter &painter, const QSizeF &) const {
    const int lo = startHour * 60;
    const int hi = endHour * 60;
    const int a = std::clamp(selectionStartMin, lo, hi);
    const int b = std::clamp(selectionEndMin, lo, hi);
    if (a >= b || laneIndex < 0) return;
    // With startHour 7 and hourHeight 72, 9:00 to 10:30 gives top 144 and height 108; the inset
    // makes that 146 and 104.
    const QRectF r = QRectF(laneIndex * laneWidth, (a - lo) * hourHeight / 60.0, laneWidth, (b - a) * hourHeight / 60.0)
                         .adjusted(2, 2, -2, -2);
    painter.save();
    painter.fillRect(r, fillColor);
    painter.setPen(QPen(borderColor, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

}  // namespace calendar::detail
