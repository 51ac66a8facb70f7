/*
 * Draws the editor canvas through two kept images: a layer with the ground and the lower part of
 * the plan, and a frame with that layer plus the upper part on top. A call compares a key for each
 * image with the one it was built from and repaints just what no longer matches. The layer has to
 * be settled first, because the frame is copied from it and the frame's key is derived from the
 * layer's. The target then receives the frame in one image draw.
 */
#include "features/settings/tables/floorplan_frame_cache.h"

#include "features/settings/tables/floorplan_painter.h"
#include "platform/ui/raster_sprites.h"

#include <QtGui/QPainter>

#include <cmath>
#include <cstring>

namespace settings::tables {

void FloorplanFrameCache::paint(QPainter &target, const FloorplanPainter &painter, const QColor &ground,
                                const QSize &viewSize, qreal devicePixelRatio) {
    // Rounded up so that a fractional scale leaves no uncovered edge: a width of 101 at 1.5 is
    // 151.5, so 152 pixels. The minimum of 1 keeps an empty view from giving a null image.
    const QSize pixels(std::max(1, int(std::ceil(viewSize.width() * devicePixelRatio))),
                       std::max(1, int(std::ceil(viewSize.height() * devicePixelRatio))));
    quint64 layerKey = platform::mixKey(painter.lowerFingerprint(), quint64(ground.rgba()));
    layerKey = platform::mixKey(platform::mixKey(layerKey, quint64(pixels.width())), quint64(pixels.height()));
    layerKey = platform::mixKey(layerKey, quint64(::qHash(devicePixelRatio)));
    const QRectF view(QPointF(0, 0), QSizeF(viewSize));

    m_lastReusedLayer = !m_layer.isNull() && layerKey == m_layerKey;
    if (!m_lastReusedLayer) {
        if (m_layer.size() != pixels) m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(devicePixelRatio);
        QPainter p(&m_layer);
        p.fillRect(view, ground);
        painter.paintLower(p, view);
        m_layerKey = layerKey;
    }
    // Built on layerKey, so a changed ground, size or scale makes the frame stale as well.
    const quint64 frameKey = platform::mixKey(layerKey, painter.fingerprint());
    m_lastCached = m_lastReusedLayer && !m_frame.isNull() && frameKey == m_frameKey;
    if (!m_lastCached) {
        // Over the same layer, the frame is the layer but where the last upper part was drawn:
        // only that is put back (a drag would otherwise copy the whole view each move).
        const bool sameLayer = m_lastReusedLayer && m_frameOverLayer && m_frame.size() == pixels;
        if (m_frame.size() != pixels) m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(devicePixelRatio);
        const QRect frameRect = m_frame.rect();
        const QRectF bounds = painter.upperBounds();
        const QRect upper = QRectF(bounds.topLeft() * devicePixelRatio, bounds.size() * devicePixelRatio)
                                .toAlignedRect()
                                .adjusted(-2, -2, 2, 2) &
                            frameRect;
        // Without a usable earlier frame the whole layer is copied. Both images have the same size
        // and four bytes per pixel, so one column offset fits both.
        const QRect restore = sameLayer ? m_upperPixels : frameRect;
        for (int y = restore.top(); y <= restore.bottom(); ++y)
            std::memcpy(m_frame.scanLine(y) + restore.left() * 4, m_layer.constScanLine(y) + restore.left() * 4,
                        size_t(restore.width()) * 4);
        QPainter p(&m_frame);
        painter.paintUpper(p, view);
        m_upperPixels = upper;
        m_frameOverLayer = true;
        m_frameKey = frameKey;
    }
    target.save();
    target.resetTransform();
    // An opaque frame replaces what lies under it: copied, not blended.
    if (ground.alpha() == 255) target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(QPointF(0, 0), m_frame);
    target.restore();
}

}  // namespace settings::tables
