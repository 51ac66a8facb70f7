#pragma once

// A long press on a widget: the left button held for 500 ms without moving beyond the drag
// distance, or a right click. The press that became a long press produces no click: the
// release is swallowed.

#include <QtCore/QObject>
#include <QtCore/QPoint>

#include <functional>

class QTimer;
class QWidget;

namespace platform {

class LongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 500;

    // Watches `target` (and is owned by it) and runs `onLongPress` for each long press.
    LongPress(QWidget *target, std::function<void()> onLongPress);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;
    std::function<void()> m_onLongPress;
    QTimer *m_timer;
    QPoint m_pressGlobal;
    bool m_fired = false;
};

// A tap on a widget whose children leave the mouse to it: a left press and release inside it.
class Tap : public QObject {
    Q_OBJECT
public:
    // Watches `target` (and is owned by it) and runs `onTap` for each tap.
    Tap(QWidget *target, std::function<void()> onTap);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace platform
