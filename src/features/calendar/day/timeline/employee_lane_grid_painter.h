#pragma once

#include "features/calendar/day/timeline/time_grid_painter.h"

namespace calendar {

// The separators between employee lanes.
struct EmployeeLaneGridPainter {
    double laneWidth = 0;
    int laneCount = 0;
    QColor color;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const EmployeeLaneGridPainter &old) const;
};

}  // namespace calendar
