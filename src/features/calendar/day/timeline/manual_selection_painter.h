#pragma once

#include "features/calendar/day/timeline/time_grid_painter.h"

namespace calendar::detail {

// The owner's selected free time on its lane; cheap, so drawn whenever the timeline paints.
struct ManualSelectionPainter {
    double hourHeight = 72;
    int startHour = 7;
    int endHour = 22;
    int selectionStartMin = 0;
    int selectionEndMin = 0;
    double laneWidth = 0;
    int laneIndex = -1;
    QColor fillColor;
    QColor borderColor;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const ManualSelectionPainter &) const { return true; }
};

}  // namespace calendar::detail
