#include "features/settings/tables/editor_snapping.h"

#include "features/settings/tables/editor_element.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace settings::tables {

QPointF EditorSnapping::clampToWorld(const QPointF &p) const {
    return QPointF(std::clamp(p.x(), 0.0, world.width()), std::clamp(p.y(), 0.0, world.height()));
}

// Clamped after rounding: a point on the far edge of a world that is no whole number of steps
// would otherwise round past the edge, be stored outside and move when read back.
QPointF EditorSnapping::snap(const QPointF &p) const {
    const double s = snapPx;
    return clampToWorld(QPointF(std::round(p.x() / s) * s, std::round(p.y() / s) * s));
}

QPointF EditorSnapping::snapAngle(const QPointF &a, const QPointF &b) {
    constexpr double kEighth = std::numbers::pi / 4;
    const QPointF d = b - a;
    const double len = vectorLength(d);
    if (len < 0.001) return b;
    const double theta = std::round(std::atan2(d.y(), d.x()) / kEighth) * kEighth;
    return a + QPointF(std::cos(theta), std::sin(theta)) * len;
}

double EditorSnapping::snapTByGrid(const QPointF &a, const QPointF &b, double t) const {
    const double len = vectorLength(b - a);
    if (len <= 0.001) return t;
    const double s = snapPx;
    return std::clamp(std::round(t * len / s) * s / len, 0.0, 1.0);
}

double EditorSnapping::snapLength(double length) const {
    const double g = std::clamp(snapPx, 2.0, 200.0);
    return std::round(length / g) * g;
}

}  // namespace settings::tables
