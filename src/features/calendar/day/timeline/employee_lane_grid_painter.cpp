/*
 * Draws the vertical lines between lanes at a quarter of the colour's own alpha, and tells when a
 * changed value calls for repainting.
 */
#include "features/calendar/day/timeline/employee_lane_grid_painter.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace calendar {

void EmployeeLaneGridPainter::paint(QPainter &painter, const QSizeF &size) const {
    QColor c = color;
    c.setAlphaF(color.alphaF() * 0.25);
    painter.save();
    painter.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::FlatCap));
    // Inner borders only: three lanes of 100 give lines at 100 and 200, one lane gives none.
    for (int i = 1; i < laneCount; ++i) {
        const double x = i * laneWidth;
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    painter.restore();
}

bool EmployeeLaneGridPainter::shouldRepaint(const EmployeeLaneGridPainter &old) const {
    return detail::realDiffers(laneWidth, old.laneWidth) || laneCount != old.laneCount || color != old.color;
}

}  // namespace calendar
