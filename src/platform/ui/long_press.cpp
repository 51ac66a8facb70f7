/*
 * Recognises long presses and taps by filtering a widget's mouse events before the widget gets
 * them. In LongPress a left press starts a timer, and moving away or letting go stops it. If it
 * runs out, the callback runs and m_fired marks the press as used, so that its release is
 * swallowed. Tap only listens and passes the events on.
 */
#include "platform/ui/long_press.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace platform {

LongPress::LongPress(QWidget *target, std::function<void()> onLongPress)
    : QObject(target), m_target(target), m_onLongPress(std::move(onLongPress)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setInterval(kHoldMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Set before the callback runs: if that opens a nested event loop, the release may arrive
        // inside it and must already be swallowed.
        m_fired = true;
        // A button under the finger lets go, so that the release clicks nothing.
        if (auto *button = qobject_cast<QAbstractButton *>(m_target)) button->setDown(false);
        if (m_onLongPress) m_onLongPress();
    });
    target->installEventFilter(this);
}

bool LongPress::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_target) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::RightButton) {
            // Ends a left hold still being timed, which would otherwise run the callback a second
            // time.
            m_timer->stop();
            if (m_onLongPress) m_onLongPress();
            return true;
        }
        if (e->button() == Qt::LeftButton) {
            m_fired = false;
            m_pressGlobal = e->globalPosition().toPoint();
            m_timer->start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Both axes are added up: with a drag distance of 10, moving 6 across and 4 down ends the
        // hold.
        if (m_timer->isActive() &&
            (e->globalPosition().toPoint() - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance())
            m_timer->stop();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::RightButton) return true;
        m_timer->stop();
        if (m_fired) {
            m_fired = false;
            return true;  // the long press took this press: no click
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) return true;
        break;
    default: break;
    }
    return false;
}

Tap::Tap(QWidget *target, std::function<void()> onTap) : QObject(target), m_onTap(std::move(onTap)) {
    target->installEventFilter(this);
}

bool Tap::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto *e = static_cast<QMouseEvent *>(event);
    auto *w = static_cast<QWidget *>(watched);
    // The widget that took the press also gets the release when the pointer has left it, hence the
    // test against its rectangle.
    if (e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    return false;
}

}  // namespace platform
