#pragma once

// Painting on Qt's raster engine without its per-primitive thread-pool hand-off.
//
// The engine hands every antialiased fill or stroke of more than about 96 spans to its thread
// pool and waits for it, which on a frame of hundreds of primitives costs far more than the
// drawing. Two ways around it, both giving the same pixels wherever they are used, frame after
// frame:
// - RasterSprites: a small picture (a table, a grab handle) drawn once into an image at the
//   device's pixels and put in place whole (an image blit is no span fill);
// - drawLinesInBands: long straight lines (a grid, hatches, walls) stroked in bands of a few
//   device rows, each band clipped to itself, so no single stroke reaches the hand-off.

#include <QtCore/QCache>
#include <QtCore/QLineF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

class QPainter;

namespace platform {

// Mixes a value into a cache key.
quint64 mixKey(quint64 seed, quint64 value);
quint64 mixKey(quint64 seed, double value);
quint64 mixKey(quint64 seed, const QString &value);
quint64 mixKey(quint64 seed, const QPointF &value);
quint64 mixKey(quint64 seed, const QSizeF &value);

class RasterSprites {
public:
    explicit RasterSprites(int maxKiB) : m_images(maxKiB) {}

    // Draws what `draw` paints within `reach` (both in the painter's coordinates), from an image
    // made the first time for `look`. `look` must name everything the picture depends on
    // relative to `reach`'s corner; the zoom, the device's pixel ratio and where the corner falls
    // between pixels are added here. A turned or sheared painter, or a picture larger than the
    // cache, is drawn directly.
    void draw(QPainter &p, const QRectF &reach, quint64 look, const std::function<void(QPainter &)> &draw);
    void clear() { m_images.clear(); }

private:
    QCache<quint64, QImage> m_images;  // cost in KiB
};

// QPainter::drawRects of many small rectangles (specks of a pattern) in one solid colour,
// antialiased, without a pen. On a painter of Qt's raster engine onto an ARGB32 premultiplied
// image that only scales and moves, and one rectangle of clipping at most, each rectangle is
// blended straight into the image with its area's share of every pixel (what the engine's own
// fill gives, to a level); the engine fills each small rectangle with a whole round of set-up.
// The rectangles near the clip's edge, and all of them elsewhere, are drawn by the painter.
void fillSmallRects(QPainter &p, const QRectF *rects, qsizetype count, const QColor &colour);

// QPainter::drawLines with the painter's pen, stroked band by band (see above) when the painter
// antialiases and only scales and moves; otherwise, or when the lines cover only a few device rows
// in all (too few spans to reach the hand-off), drawn as they are.
void drawLinesInBands(QPainter &p, const QLineF *lines, qsizetype count);

}  // namespace platform
