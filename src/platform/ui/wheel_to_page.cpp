/*
 * Redirects wheel events from a control without focus to the scroll area around it. The filter
 * sits on the control and its descendants; for each wheel event it looks for the nearest enclosing
 * scroll area, sends a copy to that area's viewport and swallows the original. With focus inside
 * the control, or with no such area, the event passes through untouched.
 */
#include "platform/ui/wheel_to_page.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace platform {

WheelToPage *WheelToPage::install(QWidget *control) { return control ? new WheelToPage(control) : nullptr; }

WheelToPage::WheelToPage(QWidget *control) : QObject(control), m_control(control) {
    // The wheel lands on the innermost widget under the pointer (a calendar's table view, its
    // viewport), so every part is watched, not only the control itself.
    control->installEventFilter(this);
    // Covers the descendants that exist now, so install() belongs after the control has been
    // built.
    for (QWidget *child : control->findChildren<QWidget *>()) child->installEventFilter(this);
}

bool WheelToPage::controlHasFocus() const {
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_control || m_control->isAncestorOf(focus));
}

bool WheelToPage::eventFilter(QObject *, QEvent *event) {
    if (event->type() != QEvent::Wheel || !m_control || controlHasFocus()) return false;
    QAbstractScrollArea *page = nullptr;
    // Starts at the parent, so a control that is itself a scroll area is not taken for the page.
    for (QWidget *w = m_control->parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<QAbstractScrollArea *>(w);
    if (!page) return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *viewport = page->viewport();
    // A wheel event's position is relative to its receiver, so it is recomputed for the viewport.
    const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent copy(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                     wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &copy);
    return true;
}

}  // namespace platform
