#pragma once

// Lets a pressed pointer drag the day strip sideways, over the gaps and over the day chips
// alike; a press that does not move past the drag distance stays a tap on its chip.

#include "features/calendar/day/desktop_date_strip_drag.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QAbstractButton;
class QAbstractScrollArea;
class QWidget;

namespace calendar::detail {

class DesktopDateStripScrollBehavior : public QObject {
    Q_OBJECT
public:
    // Watches the area's viewport and everything that is or comes to be shown in it.
    explicit DesktopDateStripScrollBehavior(QAbstractScrollArea *area);
    bool dragging() const { return m_drag.dragging(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);

    QPointer<QAbstractScrollArea> m_area;
    DesktopDateStripDrag m_drag;
    QPointer<QAbstractButton> m_pressedButton;
    quint64 m_pressTimestamp = 0;
};

}  // namespace calendar::detail
