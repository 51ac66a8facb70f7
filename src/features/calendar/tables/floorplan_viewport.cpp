/*
 * Shows one zone's floor plan in a widget, or a progress ring or message in its place, and turns
 * mouse, wheel and pinch input into panning, zooming and taps. setData replaces the data and
 * builds a new painter from it. m_state holds the transformation between world and widget
 * coordinates: the fit and the gestures change it, then call update(), and paintEvent hands it
 * with the painter to the frame cache. Painting and zooming wait until m_state has been fitted
 * once. The fit needs a visible widget with a real size, so setData, resizeEvent and showEvent
 * each ask for it.
 */
#include "features/calendar/tables/floorplan_viewport.h"

#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace calendar::tables_dashboard {

FloorplanViewport::FloorplanViewport(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tablesFloorplanViewport"));
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    auto *layout = new QVBoxLayout(this);
    m_progress = new platform::CircularProgress(32);
    m_progress->setObjectName(QStringLiteral("tablesViewportProgress"));
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("tablesViewportMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Plain text keeps any markup in an error message from being interpreted; it is shown
    // literally.
    m_message->setTextFormat(Qt::PlainText);
    layout->addStretch();
    layout->addWidget(m_progress, 0, Qt::AlignCenter);
    layout->addWidget(m_message);
    layout->addStretch();
    // A zoom step shows a frame at once and the sharp one when its layers are painted.
    m_frame.setDeferred([this] { update(); });
    // Goes through the normal update with default data, so the ring, message and cursor agree
    // before the owner supplies anything.
    setData({});
}

void FloorplanViewport::setData(FloorplanViewportData data) {
    // Must be read before m_data is replaced, as it describes what is on screen until now.
    const bool showedPlan = showsPlan();
    m_data = std::move(data);
    DashboardFloorplanPainter next;
    if (m_data.floorplan) {
        next.elements = m_data.floorplan->elements;
        next.tables = m_data.floorplan->tables;
    }
    next.tableUi = m_data.tableUi;
    next.selectedTableId = m_data.selectedTableId;
    next.isDark = m_data.isDark;
    next.zoneName = m_data.zoneName;
    // A rebuild that hands over the very same plan and states changes nothing on screen.
    const bool repaint = !showedPlan || !showsPlan() || next.shouldRepaint(m_painter);
    // Only after shouldRepaint has compared the two painters, since this overwrites the old one.
    m_painter = std::move(next);
    m_progress->setVisible(m_data.loading);
    // Loading wins over an error, and an error over a missing plan, so at most one of ring and
    // message is visible.
    if (m_data.loading) {
        m_message->hide();
    } else if (m_data.error) {
        m_message->setText(*m_data.error);
        showMessage(true);
    } else if (!m_data.floorplan) {
        m_message->setText(QStringLiteral("Nema floorplana za izabranu zonu."));
        showMessage(false);
    } else {
        m_message->hide();
    }
    setCursor(showsPlan() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (showsPlan()) scheduleFit();
    if (repaint) update();
}

void FloorplanViewport::showMessage(bool error) {
    m_message->setProperty("zdError", error);
    platform::setRole(m_message, QStringLiteral("tablesViewportMessage"));
    m_message->show();
}

QSizeF FloorplanViewport::worldSize() const {
    if (!m_data.floorplan) return {};
    return QSizeF(double(m_data.floorplan->w), double(m_data.floorplan->h));
}

// Callers check showsPlan() first, because the plan's id is read here. A plan already fitted under
// the same id is left alone, so new table states don't reset the user's pan and zoom.
void FloorplanViewport::scheduleFit() {
    if (m_fitScheduled || width() <= 0 || height() <= 0 || !isVisible()) return;
    if (m_state.fitted && m_state.fittedFloorplanId == m_data.floorplan->id) return;
    // After the layout has settled: the fit takes the size the viewport ends up with.
    m_fitScheduled = true;
    // The plan or size may change before the timer fires, so the conditions are checked again.
    // With `this` as context, the call is dropped if the viewport is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_fitScheduled = false;
        if (!showsPlan() || (m_state.fitted && m_state.fittedFloorplanId == m_data.floorplan->id)) return;
        if (width() <= 0 || height() <= 0) return;
        m_state.fit1to1(QSizeF(size()), worldSize());
        m_state.fittedFloorplanId = m_data.floorplan->id;
        update();
    });
}

void FloorplanViewport::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (showsPlan()) scheduleFit();
}

void FloorplanViewport::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (showsPlan()) scheduleFit();
}

void FloorplanViewport::paintEvent(QPaintEvent *event) {
    if (!showsPlan() || !m_state.fitted) return;
    QPainter p(this);
    // The event's rectangle is in widget coordinates, so the clip is set before the world
    // transform; afterwards it would be read as world coordinates.
    p.setClipRect(event->rect());
    p.setTransform(m_state.transformation());
    // Composed from the kept layers; the last frame is drawn again when nothing it shows changed.
    m_frame.paint(p, m_painter, worldSize(), m_state.transformation(), size(), devicePixelRatioF());
}

// Searches from the end of the list, so where tables overlap the later one is hit.
std::optional<QString> FloorplanViewport::hitTestTable(const QPointF &world) const {
    if (!m_data.floorplan) return std::nullopt;
    const auto &tables = m_data.floorplan->tables;
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        if (it->hitTest(world)) return it->id;
    return std::nullopt;
}

void FloorplanViewport::tapAt(const QPointF &point) {
    if (!showsPlan()) return;
    const auto id = hitTestTable(m_state.toWorld(point));
    if (id) {
        if (onTableTap) onTableTap(*id);
    } else if (onEmptyTap) {
        onEmptyTap();
    }
}

void FloorplanViewport::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !showsPlan()) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    // m_pressPos stays fixed to measure the drag distance and place the tap, while m_lastPos
    // follows the pointer.
    m_pressPos = m_lastPos = event->position();
}

void FloorplanViewport::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) return QWidget::mouseMoveEvent(event);
    const QPointF pos = event->position();
    if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (m_dragging) {
        // Pans by the last step only, as m_lastPos also advances below the threshold. With a drag
        // distance of 10, moving from 0 to 6 and then 11 pans by 5, not 11.
        m_state.panBy(pos - m_lastPos, QSizeF(size()), worldSize());
        update();
    }
    m_lastPos = pos;
}

void FloorplanViewport::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    const bool wasDrag = m_dragging;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    // Uses the press position, so a small wobble before release still taps what was pressed.
    if (!wasDrag) tapAt(m_pressPos);
}

void FloorplanViewport::wheelEvent(QWheelEvent *event) {
    if (!showsPlan() || !m_state.fitted) return QWidget::wheelEvent(event);
    // Falls back to the pixel delta when there is no vertical angle delta; purely horizontal
    // scrolling gives 0 and doesn't zoom.
    const double steps = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    if (steps == 0) return;
    // The factor is exponential, so equal steps up and down multiply to 1: a delta of 120 gives
    // about 1.197, and -120 about 0.835.
    m_state.zoomAbout(event->position(), std::pow(1.0015, steps), QSizeF(size()), worldSize());
    update();
    event->accept();
}

bool FloorplanViewport::event(QEvent *event) {
    if (event->type() == QEvent::NativeGesture && showsPlan() && m_state.fitted) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a relative change, so 0.05 becomes a factor of 1.05. Its
            // position is global and is mapped to the widget, as for the wheel.
            m_state.zoomAbout(mapFromGlobal(gesture->globalPosition()), 1.0 + gesture->value(), QSizeF(size()),
                              worldSize());
            update();
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace calendar::tables_dashboard
