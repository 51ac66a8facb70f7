/*
 * Holds one scale and offset for the canvas and works them out from the canvas size and the world
 * size the caller passes in. Fitting and resizing refresh the smallest scale first, because the
 * zoom limits depend on it, and then clamp the offset; zooming goes through placeAt, which ends in
 * the same clamp. Until a canvas size is stored, zooming is refused and clamping does nothing.
 */
#include "features/settings/tables/editor_viewport.h"

#include <algorithm>
#include <cmath>

namespace settings::tables {

int EditorViewport::zoomPercent() const { return int(std::round(m_camera.scale * 100)); }

void EditorViewport::recomputeMinScale(const QSizeF &world) {
    if (!m_viewportSize) return;
    const double fitScale =
        std::min(m_viewportSize->width() / world.width(), m_viewportSize->height() / world.height());
    // Leaves a small margin: a 1000 x 500 canvas and a 2000 x 1000 world fit at 0.5, so the limit
    // becomes 0.47.
    m_minScale = std::clamp(fitScale * 0.94, 0.05, kMaxScale);
    if (m_camera.scale < m_minScale) m_camera.scale = m_minScale;
    if (m_camera.scale > kMaxScale) m_camera.scale = kMaxScale;
}

void EditorViewport::clampToWorld(const QSizeF &world) {
    if (!m_viewportSize) return;
    // A shown length of 1200 in a view of 800 may sit at offsets from -400 to 0; one of 600 is
    // centred at 100.
    auto axis = [](double offset, double extent, double view, double scale) {
        const double shown = extent * scale;
        if (shown > view) return std::clamp(offset, view - shown, 0.0);
        return (view - shown) / 2;
    };
    m_camera.offset = QPointF(axis(m_camera.offset.x(), world.width(), m_viewportSize->width(), m_camera.scale),
                              axis(m_camera.offset.y(), world.height(), m_viewportSize->height(), m_camera.scale));
}

bool EditorViewport::fit(const QSizeF &size, const QSizeF &world) {
    if (!(size.width() > 0) || !(size.height() > 0)) return false;
    m_viewportSize = size;
    recomputeMinScale(world);
    m_camera.scale = m_minScale;
    m_camera.offset = QPointF(size.width() / 2 - world.width() / 2 * m_camera.scale,
                              size.height() / 2 - world.height() / 2 * m_camera.scale);
    clampToWorld(world);
    return true;
}

bool EditorViewport::setViewport(const QSizeF &size, const QSizeF &world) {
    if (!(size.width() > 0) || !(size.height() > 0)) return false;
    if (!m_viewportSize || std::abs(size.width() - m_viewportSize->width()) > 0.5 ||
        std::abs(size.height() - m_viewportSize->height()) > 0.5) {
        fit(size, world);
        return true;
    }
    const EditorCamera before = m_camera;
    m_viewportSize = size;
    recomputeMinScale(world);
    clampToWorld(world);
    const QPointF moved = m_camera.offset - before.offset;
    return std::abs(moved.x()) > 0.01 || std::abs(moved.y()) > 0.01 || std::abs(m_camera.scale - before.scale) > 0.0001;
}

bool EditorViewport::zoomTo(double target, const QSizeF &world) {
    if (!m_viewportSize) return false;
    return zoomAt(QPointF(m_viewportSize->width() / 2, m_viewportSize->height() / 2), target / m_camera.scale, world);
}

bool EditorViewport::zoomAt(const QPointF &screenPoint, double factor, const QSizeF &world) {
    if (!m_viewportSize || !std::isfinite(factor) || factor <= 0) return false;
    // Read before the scale changes, as the conversion uses the current camera.
    const QPointF anchor = screenToWorld(screenPoint);
    placeAt(std::clamp(m_camera.scale * factor, m_minScale, kMaxScale), screenPoint, anchor, world);
    return true;
}

void EditorViewport::panBy(const QPointF &delta, const QSizeF &world) {
    m_camera.offset += delta;
    clampToWorld(world);
}

void EditorViewport::placeAt(double scale, const QPointF &screenPoint, const QPointF &anchorWorld,
                             const QSizeF &world) {
    m_camera.scale = scale;
    // A world point is drawn at point * scale + offset, solved here for the offset. The clamp may
    // still shift the anchor near the world's edges.
    m_camera.offset = screenPoint - anchorWorld * scale;
    clampToWorld(world);
}

}  // namespace settings::tables
