#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;

namespace settings::tables {

class FloorplanPainter;

// The editor canvas's frames, composed from a kept lower layer: the ground and everything drawn
// before the first selected element, painted once per plan, camera and size. Each frame puts the
// rest on top (the selection, what follows it in drawing order, the handles and the hint), so a
// dragged selection repaints only that; a repaint with nothing changed draws the kept frame.
// Frames come out the same as painting directly over the ground.
class FloorplanFrameCache {
public:
    void paint(QPainter &target, const FloorplanPainter &painter, const QColor &ground, const QSize &viewSize,
               qreal devicePixelRatio);
    bool lastWasCached() const { return m_lastCached; }
    bool lastReusedLayer() const { return m_lastReusedLayer; }

private:
    QImage m_layer;
    quint64 m_layerKey = 0;
    QImage m_frame;
    quint64 m_frameKey = 0;
    // The device pixels where the frame may differ from the layer (what the upper part drew).
    QRect m_upperPixels;
    bool m_frameOverLayer = false;
    bool m_lastCached = false;
    bool m_lastReusedLayer = false;
};

}  // namespace settings::tables
