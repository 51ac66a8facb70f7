#pragma once

// The canvas of the floor plan editor: draws the plan with FloorplanPainter and turns pointer
// input into the controller's gestures. A press that moves beyond the drag distance is a drag
// (a one-pointer scale gesture starting at the press point); a press released within it is a
// tap at the press point; a touchpad pinch is a pinch; the wheel zooms about the cursor.

#include "features/settings/tables/floorplan_frame_cache.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace settings::tables {

class FloorplanEditorController;

class FloorplanCanvas : public QWidget {
    Q_OBJECT
public:
    using TapHandler = std::function<void(QPointF world)>;
    FloorplanCanvas(FloorplanEditorController &controller, TapHandler onTap, QWidget *parent = nullptr);

    // The kept frames (what the last paint reused of them).
    const FloorplanFrameCache &frames() const { return m_frames; }

    // The colour behind the plan: indoor grey or outdoor green.
    static QColor groundColour(bool outdoor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void reportViewport();

    QPointer<FloorplanEditorController> m_controller;
    FloorplanFrameCache m_frames;
    TapHandler m_onTap;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_pinching = false;
    double m_pinchScale = 1.0;
    QPointF m_pinchLast;
};

}  // namespace settings::tables
