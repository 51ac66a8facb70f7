#pragma once

// The calendar column's timeline: hands the controller's state to the day timeline, reports a
// dropped segment's move in a snack bar, and the handle that resizes the side panel.

#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "features/calendar/day/timeline/timeline_day_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace calendar {

struct CalendarTimelinePanelInputs {
    std::optional<QString> selectionEmployeeId;
    std::optional<int> selectionStartMinute;
    std::optional<int> selectionEndMinute;
    std::function<void(const QString &, int)> onTapEmpty;
    std::function<void(const QString &, int)> onLongPressEmpty;
    std::function<void(const QString &, int, int)> onDragSelection;
    std::function<void(const ReservationBlock &)> onStatusTap;
    bool dense = false;
    QMap<QString, quint32> equipmentColors;
    bool english = false;
    // The controller's reservationsForSelectedDay when the caller has it already.
    std::optional<QList<ReservationBlock>> dayReservations;
};

class CalendarTimelinePanel : public QWidget {
    Q_OBJECT
public:
    explicit CalendarTimelinePanel(QWidget *parent = nullptr);

    void refresh(CalendarSlotsDesktopController &controller, const CalendarTimelinePanelInputs &inputs);
    TimelineDayView *dayView() const { return m_view; }
    // Day, visible hours, lane limit and lanes: a change starts the day timeline afresh.
    static QString identityKey(const CalendarSlotsDesktopController &controller);
    const QString &currentIdentityKey() const { return m_identity; }

private:
    QCoro::Task<> onMoveToEmployee(ReservationBlock block, EmployeeMini employee);

    QPointer<CalendarSlotsDesktopController> m_controller;
    TimelineDayView *m_view;
    QString m_identity;
};

namespace detail {

// The drag handle between the calendar column and the side panel.
class CalendarPanelResizeHandle : public QWidget {
    Q_OBJECT
public:
    CalendarPanelResizeHandle(double width, std::function<void(double)> onDrag, std::function<void()> onDoubleTap,
                              QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<void(double)> m_onDrag;
    std::function<void()> m_onDoubleTap;
    double m_lastX = 0;
};

}  // namespace detail

}  // namespace calendar
