#include "features/calendar/day/desktop_date_strip_scroll_behavior.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace calendar::detail {

DesktopDateStripScrollBehavior::DesktopDateStripScrollBehavior(QAbstractScrollArea *area)
    : QObject(area), m_area(area) {
    watch(area->viewport());
}

void DesktopDateStripScrollBehavior::watch(QWidget *widget) {
    // Removing first keeps one filter per widget when a subtree is announced twice.
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) watch(child);
}

bool DesktopDateStripScrollBehavior::eventFilter(QObject *watched, QEvent *event) {
    if (!m_area) return false;
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Chips come and go with the strip's days; each new one is watched as it arrives.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType()) watch(static_cast<QWidget *>(child));
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // the second press of a double click may drag too
        const auto *e = static_cast<QMouseEvent *>(event);
        // An unaccepted press climbs from the widget under the pointer to the viewport: the
        // first widget to see it is the chip that may take it.
        if (e->timestamp() != m_pressTimestamp) {
            m_pressTimestamp = e->timestamp();
            m_pressedButton = qobject_cast<QAbstractButton *>(watched);
        }
        m_drag.press(stripPointerKindOf(e->pointingDevice()), e->button(), e->globalPosition().x(),
                     m_area->horizontalScrollBar()->value());
        return false;
    }
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (!m_drag.pressed()) return false;
        const bool wasDragging = m_drag.dragging();
        QScrollBar *bar = m_area->horizontalScrollBar();
        const std::optional<double> offset =
            m_drag.move(e->globalPosition().x(), bar->maximum(), QApplication::startDragDistance());
        if (!offset) return false;
        // From here on the press is a drag: the chip under it lets go and is not tapped.
        if (!wasDragging && m_pressedButton) m_pressedButton->setDown(false);
        bar->setValue(qRound(*offset));
        return true;
    }
    case QEvent::MouseButtonRelease: m_pressedButton = nullptr; return m_drag.release();
    default: return false;
    }
}

}  // namespace calendar::detail
