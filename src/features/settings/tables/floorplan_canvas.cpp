/*
 * Translates between Qt events and the editor controller: input becomes taps, drags, pinches and
 * zooms, and each change the controller reports schedules a repaint. A press alone tells the
 * controller nothing; movement past a threshold turns it into a gesture, and otherwise the release
 * delivers a tap in world coordinates. The canvas stores only pointer state and cached frames,
 * while the plan and camera are read from the controller at paint time.
 */
#include "features/settings/tables/floorplan_canvas.h"

#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplan_frame_cache.h"
#include "features/settings/tables/floorplan_painter.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

#include <cmath>

namespace settings::tables {

FloorplanCanvas::FloorplanCanvas(FloorplanEditorController &controller, TapHandler onTap, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("floorplanCanvas"));
    // Qt no longer clears the background with this attribute, so paintEvent() must cover the whole
    // exposed area, even when the controller is gone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    connect(&controller, &FloorplanEditorController::changed, this, qOverload<>(&QWidget::update));
}

QColor FloorplanCanvas::groundColour(bool outdoor) {
    return outdoor ? QColor::fromRgba(0xFFEAF7EAu) : QColor::fromRgba(0xFFF3F5F8u);
}

void FloorplanCanvas::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QColor ground = groundColour(m_controller && m_controller->isOutdoor());
    if (!m_controller) {
        p.fillRect(event->rect(), ground);
        return;
    }
    const FloorplanEditorController &c = *m_controller;
    FloorplanPainter painter(c.worldSize(), c.camera(), c.grid(), c.elements(), c.selectedIds(), c.mode());
    // The unmoved part of the plan comes from the kept layer; what changed is painted on top.
    m_frames.paint(p, painter, ground, size(), devicePixelRatioF());
}

void FloorplanCanvas::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // After this layout pass, once the size has settled.
    QPointer<FloorplanCanvas> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->reportViewport();
    });
}

void FloorplanCanvas::reportViewport() {
    // A canvas with no area yet is not reported, so the controller never gets an empty viewport
    // from here.
    if (m_controller && width() > 0 && height() > 0) m_controller->setViewport(QSizeF(size()));
}

void FloorplanCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position();
    m_lastPos = m_pressPos;
    event->accept();
}

void FloorplanCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed || !m_controller) return;
    const QPointF pos = event->position();
    if (!m_dragging) {
        // Measured as the sum of both axes: with a drag distance of 10, a move by (6, 3) is still
        // a tap and one by (6, 4) starts a drag.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;
        m_dragging = true;
        // The gesture starts where the button went down, not where the threshold was crossed.
        // m_lastPos is still the press point too, so the first delta includes the distance moved
        // so far.
        m_controller->onCanvasScaleStart(m_pressPos);
    }
    const QPointF delta = pos - m_lastPos;
    m_lastPos = pos;
    if (m_controller) m_controller->onCanvasScaleUpdate(1.0, pos, delta);
}

void FloorplanCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    if (!m_controller) return;
    if (m_dragging) {
        m_dragging = false;
        m_controller->onCanvasScaleEnd();
        return;
    }
    // Uses the press point, so a small slip before the release does not shift the tap.
    if (m_onTap) m_onTap(m_controller->screenToWorld(m_pressPos));
}

void FloorplanCanvas::wheelEvent(QWheelEvent *event) {
    if (!m_controller) return;
    // A usual wheel notch reports 120. One notch up zooms by 1.2, two by 1.44, and one down by 1 /
    // 1.2, about 0.83, so equal turns cancel out.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    m_controller->zoomAt(event->position(), std::pow(1.2, steps));
    event->accept();
}

bool FloorplanCanvas::event(QEvent *e) {
    if (e->type() == QEvent::NativeGesture && m_controller) {
        auto *g = static_cast<QNativeGestureEvent *>(e);
        const QPointF pos = g->position();
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinching = true;
            m_pinchScale = 1.0;
            m_pinchLast = pos;
            m_controller->onCanvasScaleStart(pos);
            return true;
        case Qt::ZoomNativeGesture:
            // A zoom event may come without a begin event, so the gesture is started here if
            // needed and the controller still sees a start before an update.
            if (!m_pinching) {
                m_pinching = true;
                m_pinchScale = 1.0;
                m_pinchLast = pos;
                m_controller->onCanvasScaleStart(pos);
            }
            // Each event carries an increment, while the controller is given the scale since the
            // start: two events of 0.1 give 1.1 and then 1.21.
            m_pinchScale *= 1.0 + g->value();
            // A mouse drag sends exactly 1.0, so a pinch that lands on 1.0 is nudged slightly to
            // remain distinguishable from it.
            m_controller->onCanvasScaleUpdate(m_pinchScale == 1.0 ? 1.0000001 : m_pinchScale, pos, pos - m_pinchLast);
            m_pinchLast = pos;
            return true;
        case Qt::EndNativeGesture:
            if (m_pinching) m_controller->onCanvasScaleEnd();
            m_pinching = false;
            return true;
        default: break;
        }
    }
    return QWidget::event(e);
}

}  // namespace settings::tables
