#pragma once

// The floor plan editor's camera inside its canvas: the scale and offset that show the world,
// the smallest scale that still shows all of it, and keeping the world on screen while the user
// pans and zooms. Each change says whether it moved the picture; whoever owns the viewport
// tells the screen.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QSizeF>

#include <optional>

namespace settings::tables {

class EditorViewport {
public:
    static constexpr double kMaxScale = 6.0;
    static constexpr double kZoomStep = 1.2;

    const EditorCamera &camera() const { return m_camera; }
    const std::optional<QSizeF> &viewportSize() const { return m_viewportSize; }
    double minScale() const { return m_minScale; }
    int zoomPercent() const;
    QPointF screenToWorld(const QPointF &p) const { return m_camera.screenToWorld(p); }

    // Shows the whole `world` centred in a canvas of `size`; false (and nothing changed) when
    // the size is empty.
    bool fit(const QSizeF &size, const QSizeF &world);
    // The canvas' size after a layout. A real change of size fits the world again; a change
    // below half a pixel keeps the zoom. True when the picture moved.
    bool setViewport(const QSizeF &size, const QSizeF &world);
    // Zooms by `factor` keeping the world point under `screenPoint` in place; false without a
    // known canvas size or for a factor that is no positive number.
    bool zoomAt(const QPointF &screenPoint, double factor, const QSizeF &world);
    // Zooms about the canvas' centre towards the scale `target`.
    bool zoomTo(double target, const QSizeF &world);
    bool zoomIn(const QSizeF &world) { return zoomTo(m_camera.scale * kZoomStep, world); }
    bool zoomOut(const QSizeF &world) { return zoomTo(m_camera.scale / kZoomStep, world); }
    void panBy(const QPointF &delta, const QSizeF &world);
    // Sets the scale with `anchorWorld` drawn at `screenPoint` (a pinch keeps the point that was
    // under the fingers there).
    void placeAt(double scale, const QPointF &screenPoint, const QPointF &anchorWorld, const QSizeF &world);
    // Keeps the world filling the canvas where it is larger than it, centred where smaller.
    void clampToWorld(const QSizeF &world);

private:
    void recomputeMinScale(const QSizeF &world);

    EditorCamera m_camera;
    std::optional<QSizeF> m_viewportSize;
    double m_minScale = 0.35;
};

}  // namespace settings::tables
