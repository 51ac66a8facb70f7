#pragma once

// Where the editor puts a point or a length: inside the world, on the grid's snap step, walls
// turned to the nearest 45 degrees, openings moved along their wall in whole steps. Snapping
// applies whether or not the grid is shown.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

namespace settings::tables {

struct EditorSnapping {
    QSizeF world;
    double snapPx = 12;

    QPointF clampToWorld(const QPointF &p) const;
    QPointF snap(const QPointF &p) const;
    // `b` turned about `a` to the nearest multiple of 45 degrees, the length kept.
    static QPointF snapAngle(const QPointF &a, const QPointF &b);
    // The place `t` (0 at a, 1 at b) moved along the wall to a whole number of snap steps from a.
    double snapTByGrid(const QPointF &a, const QPointF &b, double t) const;
    // A resized side on the snap step, the step kept between 2 and 200.
    double snapLength(double length) const;
};

}  // namespace settings::tables
