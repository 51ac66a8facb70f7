#pragma once

// The dashboard viewport's zoom and pan: a scale and a translation that map world points to the
// viewport's pixels, the fit that centres a floor plan once, and the limits the user moves in.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QTransform>

#include <optional>

namespace calendar::detail {

struct FloorplanViewportState {
    static constexpr double kMaxScale = 6.0;
    static constexpr double kBoundaryMargin = 120;

    double scale = 1;
    QPointF translation;
    double minScale = 0.3;
    bool fitted = false;
    std::optional<QString> fittedFloorplanId;

    QTransform transformation() const;
    QPointF toWorld(const QPointF &viewportPoint) const;
    // The part of the world that `viewport` shows.
    QRectF visibleWorld(const QSizeF &viewport) const;

    // Centres the world in the viewport at the scale that fits it with a small border; the user
    // cannot zoom out beyond it. Nothing when the viewport has no area.
    void fit1to1(const QSizeF &viewport, const QSizeF &world);
    // Multiplies the scale by `factor` (held in minScale..6) keeping `anchor` (a viewport point)
    // over the same world point.
    void zoomAbout(const QPointF &anchor, double factor, const QSizeF &viewport, const QSizeF &world);
    void panBy(const QPointF &delta, const QSizeF &viewport, const QSizeF &world);

private:
    // The world, grown by the boundary margin, keeps covering the viewport where it is large
    // enough, and stays inside it where it is smaller.
    void clamp(const QSizeF &viewport, const QSizeF &world);
};

}  // namespace calendar::detail
