/*
 * Keeps one scale and one translation that carry a world point to viewport pixels as `point *
 * scale + translation`. The fit sets both and the lower zoom limit. Zooming and panning then
 * change them and finish in the same clamp, so neither can carry the plan out of reach.
 */
#include "features/calendar/tables/floorplan_viewport_state.h"

#include <algorithm>

namespace calendar::detail {

QTransform FloorplanViewportState::transformation() const {
    return QTransform::fromTranslate(translation.x(), translation.y()).scale(scale, scale);
}

QPointF FloorplanViewportState::toWorld(const QPointF &viewportPoint) const {
    return (viewportPoint - translation) / scale;
}

QRectF FloorplanViewportState::visibleWorld(const QSizeF &viewport) const {
    return QRectF(toWorld(QPointF(0, 0)), toWorld(QPointF(viewport.width(), viewport.height())));
}

void FloorplanViewportState::fit1to1(const QSizeF &viewport, const QSizeF &world) {
    const double W = viewport.width(), H = viewport.height();
    if (W <= 0 || H <= 0) return;
    // The tiny floor keeps an empty world from dividing by zero.
    const double w = std::max(world.width(), 1e-9), h = std::max(world.height(), 1e-9);
    // An 800 by 600 viewport and a 1200 by 2000 world give min(0.667, 0.3) * 0.94 = 0.282, and the
    // translation (230.8, 18).
    const double s = std::clamp(std::min(W / w, H / h) * 0.94, 0.05, kMaxScale);
    minScale = s;
    scale = s;
    translation = QPointF(W / 2 - w / 2 * s, H / 2 - h / 2 * s);
    fitted = true;
}

void FloorplanViewportState::zoomAbout(const QPointF &anchor, double factor, const QSizeF &viewport,
                                       const QSizeF &world) {
    // Must be read before the scale changes, as toWorld uses the current scale.
    const QPointF worldPoint = toWorld(anchor);
    scale = std::clamp(scale * factor, minScale, kMaxScale);
    translation = anchor - worldPoint * scale;
    clamp(viewport, world);
}

void FloorplanViewportState::panBy(const QPointF &delta, const QSizeF &viewport, const QSizeF &world) {
    translation += delta;
    clamp(viewport, world);
}

void FloorplanViewportState::clamp(const QSizeF &viewport, const QSizeF &world) {
    const auto axis = [this](double t, double view, double length) {
        const double lo = -kBoundaryMargin * scale;            // the boundary's near edge
        const double hi = (length + kBoundaryMargin) * scale;  // and its far edge
        const double span = hi - lo;
        // The span test also keeps the bounds in the order std::clamp requires. At scale 1, a view
        // of 800 and a length of 1200 hold t in -520..120.
        if (span >= view) return std::clamp(t, view - hi, -lo);  // the boundary covers the view
        return std::clamp(t, -lo, view - hi);                    // the boundary stays inside it
    };
    translation = QPointF(axis(translation.x(), viewport.width(), world.width()),
                          axis(translation.y(), viewport.height(), world.height()));
}

}  // namespace calendar::detail
