/*
 * Feeds the day timeline from the controller and turns its gestures back into actions. Each
 * refresh resets the view if the identity key has changed, then passes it the controller's scroll
 * state, the callbacks and one data object. Opening a reservation goes to the controller, dropping
 * a segment on another employee starts a coroutine that reports the outcome in a snack bar, and
 * the other gestures go to the caller's functions. The resize handle works alone and passes on
 * horizontal mouse movement as differences.
 */
#include "features/calendar/day/calendar_timeline_panel.h"

#include "platform/tasks/task_failures.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

CalendarTimelinePanel::CalendarTimelinePanel(QWidget *parent) : QWidget(parent), m_view(new TimelineDayView) {
    setObjectName(QStringLiteral("calendarTimelinePanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addWidget(m_view);
}

// Joins the parts in a fixed order, so swapping two lanes changes the key as much as adding one.
// With hours 8 and 20, a limit of 3 and employees a and b, the key ends in |8|20|3|a|b.
QString CalendarTimelinePanel::identityKey(const CalendarSlotsDesktopController &c) {
    QStringList parts{QDateTime(c.selectedDay, QTime(0, 0)).toString(Qt::ISODateWithMs),
                      QString::number(c.visibleStartHour), QString::number(c.visibleEndHour),
                      QString::number(c.maxVisibleEmployees)};
    for (const EmployeeMini &e : c.visibleEmployees()) parts << e.id;
    return parts.join(QLatin1Char('|'));
}

void CalendarTimelinePanel::refresh(CalendarSlotsDesktopController &controller, const CalendarTimelinePanelInputs &in) {
    if (in.dense) layout()->setContentsMargins(4, 3, 4, 4);
    else layout()->setContentsMargins(10, 8, 10, 10);
    // m_controller turns null when its controller is destroyed, so a successor differs from it
    // even at the same address. A cleared identity never equals a key, which holds separators at
    // the least, so the reset below is certain.
    if (m_controller != &controller) m_identity.clear();
    m_controller = &controller;
    const QString key = identityKey(controller);
    // A new identity resets the day timeline's own state; the widget itself stays.
    if (key != m_identity) {
        m_identity = key;
        m_view->resetState();
    }
    m_view->setScrollController(&controller.timelineScrollController);

    // The callbacks outlive this call, so they hold guarded pointers: once the panel or the
    // controller is gone, the gesture does nothing.
    QPointer<CalendarTimelinePanel> self(this);
    QPointer<CalendarSlotsDesktopController> ctl(&controller);
    TimelineDayCallbacks callbacks;
    callbacks.onOpenReservation = [ctl](const ReservationBlock &b) {
        if (ctl) ctl->openReservation(b);
    };
    callbacks.onStatusTap = in.onStatusTap;
    callbacks.onMoveToEmployee = [self](const ReservationBlock &b, const EmployeeMini &e, bool) {
        if (self) platform::startDetached(self->onMoveToEmployee(b, e), QStringLiteral("Moving to another employee"));
    };
    callbacks.onTapEmpty = in.onTapEmpty;
    callbacks.onLongPressEmpty = in.onLongPressEmpty;
    callbacks.onDragSelection = in.onDragSelection;
    m_view->setCallbacks(callbacks);

    TimelineDayData d;
    d.day = controller.selectedDay;
    d.hourHeight = controller.hourHeight;
    d.timeColumnWidth = 64;
    d.snapMinutes = controller.snapMinutes;
    d.visibleStartHour = controller.visibleStartHour;
    d.visibleEndHour = controller.visibleEndHour;
    d.showCurrentTimeLine = controller.showCurrentTimeLine;
    // A supplied list wins even when it is empty; the controller is asked only when none was
    // given.
    d.reservations = in.dayReservations ? *in.dayReservations : controller.reservationsForSelectedDay();
    d.employees = controller.visibleEmployees();
    d.selectionEmployeeId = in.selectionEmployeeId;
    d.selectionStartMinute = in.selectionStartMinute;
    d.selectionEndMinute = in.selectionEndMinute;
    d.maxVisibleEmployees = controller.maxVisibleEmployees;
    d.legendHeight = 26;
    d.dense = in.dense;
    d.compactHourLabels = false;
    d.statusTapEnabled = true;
    d.compactLegend = false;
    if (controller.selectedReservation) d.selectedReservationDocId = controller.selectedReservation->docId;
    d.equipmentColors = in.equipmentColors;
    d.english = in.english;
    m_view->setData(std::move(d));
}

// Both arguments are taken by value because the coroutine outlives the callback whose references
// it was started with.
QCoro::Task<> CalendarTimelinePanel::onMoveToEmployee(ReservationBlock block, EmployeeMini employee) {
    QPointer<CalendarTimelinePanel> self(this);
    QPointer<CalendarSlotsDesktopController> controller = m_controller;
    if (!controller) co_return;
    QCoro::Task<std::optional<QString>> move = platform::failureOf(controller->moveReservationSegment(block, employee));
    const std::optional<QString> failure = co_await std::move(move);
    // The panel may have been destroyed during the wait, and from here on it is used again.
    if (!self) co_return;
    platform::Snackbar::removeCurrent(this);
    // The same texts in every language; the employee's stored name.
    const QString text = failure ? QStringLiteral("Ne mogu premjestiti segment: ") + *failure
                                 : QStringLiteral("Segment premješten na ") + employee.displayName + QLatin1Char('.');
    platform::Snackbar::show(this, text);
}

namespace detail {

CalendarPanelResizeHandle::CalendarPanelResizeHandle(double width, std::function<void(double)> onDrag,
                                                     std::function<void()> onDoubleTap, QWidget *parent)
    : QWidget(parent), m_onDrag(std::move(onDrag)), m_onDoubleTap(std::move(onDoubleTap)) {
    setObjectName(QStringLiteral("calendarPanelResizeHandle"));
    setFixedWidth(int(width));
    setCursor(Qt::SizeHorCursor);
}

void CalendarPanelResizeHandle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QColor line = platform::ThemeTokens::current().outlineVariant;
    if (!line.isValid()) line = platform::ThemeTokens::current().onSurface;
    line.setAlphaF(0.55f);
    p.fillRect(QRectF(width() / 2.0 - 1, 0, 2, height()), line);
}

// Screen positions are used because the handle itself shifts as the panel is resized, which would
// distort positions relative to it.
void CalendarPanelResizeHandle::mousePressEvent(QMouseEvent *event) { m_lastX = event->globalPosition().x(); }

void CalendarPanelResizeHandle::mouseMoveEvent(QMouseEvent *event) {
    const double x = event->globalPosition().x();
    // Reports the step since the last event, not the way since the press: a press at 500 and moves
    // to 506 and 503 give 6 and -3.
    if (m_onDrag) m_onDrag(x - m_lastX);
    m_lastX = x;
}

void CalendarPanelResizeHandle::mouseDoubleClickEvent(QMouseEvent *) {
    if (m_onDoubleTap) m_onDoubleTap();
}

}  // namespace detail

}  // namespace calendar
