/*
 * Shows one store's day calendar as a stack of three pages: a busy bar, an error text, and the
 * header, toolbar and timeline. The shell's state object holds the controller and the time
 * selection; its changed signal, like those of the view settings, equipment colours and theme,
 * leads to refresh, which picks the page and hands the panel new inputs and callbacks. Taps, long
 * presses and drags on an employee's lane come back through those callbacks, are snapped to the
 * grid, and become or reshape the selection held in the state.
 */
#include "features/calendar/slots/desktop/calendar_slots_desktop_page.h"

#include "core/app_context.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/theme_manager.h"
#include "features/calendar/slots/desktop/widgets/calendar_header_strip.h"
#include "features/calendar/slots/desktop/widgets/calendar_timeline_panel.h"
#include "features/calendar/slots/desktop/widgets/calendar_toolbar.h"
#include "features/calendar/slots/repos/employees_store.h"
#include "features/calendar/slots/repos/owner_reservations_repo.h"
#include "features/calendar/slots/slot_global_listener.h"
#include "features/calendar/slots/widgets/timeline/timeline_layout.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/settings/slots/calendar_view_settings_manager.h"
#include "features/shell/desktop_shell_controller.h"
#include "l10n/app_localizations.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace calendar {

namespace {

// Borrowed pointers, given by position: their order must follow the fields of
// CalendarShellServices, and the context must outlive the state that holds them.
detail::CalendarShellServices servicesOf(core::AppContext &ctx) {
    return {&ctx.get<SlotGlobalListener>(),
            &ctx.get<EmployeesStore>(),
            &ctx.get<OwnerReservationsRepo>(),
            &ctx.settings(),
            &ctx.get<notifications::OwnerDesktopReservationFocusBus>(),
            &ctx.get<shell::DesktopShellController>()};
}

// Blocks with these statuses no longer occupy their time, so isRangeFree lets a selection cover
// them.
bool isInactiveStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("cancelled") || s == QLatin1String("canceled") || s == QLatin1String("rejected") ||
           s == QLatin1String("denied");
}

}  // namespace

CalendarSlotsDesktopShell::CalendarSlotsDesktopShell(core::AppContext &context, CalendarSlotsDesktopValues values,
                                                     QWidget *parent)
    : QWidget(parent), m_context(context), m_values(std::move(values)) {
    setObjectName(QStringLiteral("calendarSlotsDesktopShell"));
    m_state = std::make_unique<detail::CalendarSlotsDesktopShellState>(servicesOf(context), m_values.cityCollection,
                                                                       m_values.businessId);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    m_progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(m_progress);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("calendarProgress"));
    // A range of 0 to 0 turns the bar into a moving busy indicator.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    progressLayout->addStretch();
    progressLayout->addWidget(bar, 0, Qt::AlignHCenter);
    progressLayout->addStretch();
    m_stack->addWidget(m_progress);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("calendarError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new CalendarHeaderStrip;
    m_toolbar = new CalendarToolbar;
    m_panel = new CalendarTimelinePanel;
    column->addWidget(m_header);
    column->addWidget(m_toolbar);
    column->addWidget(m_panel, 1);
    m_stack->addWidget(m_content);

    // Connected before initState, so a change signalled while it runs is not lost; the refresh
    // after it fills the page even when nothing was signalled.
    connect(m_state.get(), &platform::ChangeNotifier::changed, this, &CalendarSlotsDesktopShell::refresh);
    connect(&context.get<settings::CalendarViewSettingsManager>(), &platform::ChangeNotifier::changed, this,
            &CalendarSlotsDesktopShell::refresh);
    connect(&context.equipmentColors(), &platform::ChangeNotifier::changed, this, &CalendarSlotsDesktopShell::refresh);
    // The painted timeline reads the look at layout: a new look lays the cards out again.
    connect(&context.theme(), &platform::ChangeNotifier::changed, this, &CalendarSlotsDesktopShell::refresh);
    m_state->initState();
    refresh();
}

CalendarSlotsDesktopShell::~CalendarSlotsDesktopShell() {
    // Cut before dispose, so a change signalled during the teardown can't run refresh on a shell
    // that is being destroyed.
    disconnect(m_state.get(), nullptr, this, nullptr);
    m_state->dispose();
}

void CalendarSlotsDesktopShell::setValues(CalendarSlotsDesktopValues values) {
    m_values = std::move(values);
    m_state->update(m_values.cityCollection, m_values.businessId);
    // Called here because a change of dense alone, which the state is not told about, must still
    // show.
    refresh();
}

void CalendarSlotsDesktopShell::refresh() {
    CalendarSlotsDesktopController &c = m_state->controller();
    c.applyCalendarViewSettings(m_context.get<settings::CalendarViewSettingsManager>().settings());
    // Loading wins over an error, and both return before the header, toolbar and panel are
    // touched, so those keep their last contents while hidden.
    if (c.loading) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    if (c.error) {
        m_error->setText(*c.error);
        m_stack->setCurrentWidget(m_error);
        return;
    }
    const bool english = m_context.localizations()->isEnglish();
    m_header->refresh(c, m_values.dense, english, m_context.localizations()->locale());
    m_toolbar->setVisible(!m_state->focusMode && !m_values.dense);
    // isVisibleTo asks whether the toolbar would show if the content page did. isVisible would be
    // false while another page is in front, and the toolbar would then appear with stale contents.
    if (m_toolbar->isVisibleTo(m_content)) m_toolbar->refresh(c, english);

    CalendarTimelinePanelInputs in;
    const detail::ManualSelection &sel = m_state->selection();
    in.selectionEmployeeId = sel.employeeId;
    in.selectionStartMinute = sel.startMinute;
    in.selectionEndMinute = sel.endMinute;
    in.onTapEmpty = [this](const QString &id, int minute) { _onTapEmptyLane(id, minute); };
    in.onLongPressEmpty = [this](const QString &id, int minute) { _onLongPressEmptyLane(id, minute); };
    in.onDragSelection = [this](const QString &id, int a, int b) { _onDragSelectionLane(id, a, b); };
    // The quick status picker of focus mode arrives with the screen's actions; until then the
    // status strip opens the reservation.
    in.onStatusTap = [this](const ReservationBlock &b) { m_state->controller().openReservation(b); };
    in.dense = m_values.dense;
    in.english = english;
    in.dayReservations = c.reservationsForSelectedDay();
    // A block can name equipment in its legacy list, in its segments or in both, so ids come from
    // both places and may repeat.
    QStringList equipmentIds;
    for (const ReservationBlock &b : *in.dayReservations) {
        equipmentIds += b.legacyEquipmentIds;
        for (const auto &s : b.equipmentSegments) equipmentIds << s.equipmentId;
    }
    if (!equipmentIds.isEmpty()) in.equipmentColors = m_context.equipmentColors().colorsFor(equipmentIds);
    m_panel->refresh(c, in);
    m_stack->setCurrentWidget(m_content);
}

namespace {

// Rounds down to the grid within the day's 1440 minutes; a step below 1 counts as 15. With a step
// of 15, minute 607 becomes 600.
int snapped(int minute, int snapMinutes) {
    const int step = snapMinutes < 1 ? 15 : snapMinutes;
    return std::clamp((minute / step) * step, 0, 1440);
}

// The range is free when it is not empty and no active block of the employee overlaps it.
bool isRangeFree(const QString &employeeId, int start, int end, const QList<ReservationBlock> &blocks, const QDate &day) {
    const int a = std::min(start, end);
    const int b = std::max(start, end);
    if (a >= b) return false;
    for (const ReservationBlock &block : blocks) {
        if (block.employeeId != employeeId || isInactiveStatus(block.status)) continue;
        const int s = detail::minuteOnDay(block.start, day);
        const int e = detail::minuteOnDay(block.end, day);
        // Ends are exclusive, so touching ranges don't clash: a block of 600–660 leaves 660–690
        // free (660 < 660 is false) but not 645–675.
        if (s < b && a < e) return false;
    }
    return true;
}

}  // namespace

// Starts a one-step selection at the pressed slot in place of any earlier one; an occupied slot
// leaves the current selection as it is.
void CalendarSlotsDesktopShell::_onLongPressEmptyLane(const QString &employeeId, int minute) {
    const CalendarSlotsDesktopController &c = m_state->controller();
    const int m = snapped(minute, c.snapMinutes);
    const int end = std::min(m + c.snapMinutes, 1440);
    if (!isRangeFree(employeeId, m, end, c.reservationsForSelectedDay(), c.selectedDay)) return;
    detail::ManualSelection sel;
    sel.employeeId = employeeId;
    sel.startMinute = m;
    sel.endMinute = end;
    sel.day = c.selectedDay;
    sel.selecting = true;
    m_state->setSelection(sel);
}

// Adjusts a running selection or, in dense mode only, starts one; elsewhere starting takes a long
// press. While a complete selection runs, taps on another employee's lane are ignored.
void CalendarSlotsDesktopShell::_onTapEmptyLane(const QString &employeeId, int minute) {
    const CalendarSlotsDesktopController &c = m_state->controller();
    const int step = c.snapMinutes;
    const int m = snapped(minute, step);
    const QList<ReservationBlock> blocks = c.reservationsForSelectedDay();
    detail::ManualSelection sel = m_state->selection();
    // In dense mode an incomplete selection skips this branch and is replaced by a new one further
    // down.
    if (sel.selecting && (!m_values.dense || sel.isComplete())) {
        if (!sel.isComplete() || *sel.employeeId != employeeId) return;
        const int start = *sel.startMinute;
        const int end = *sel.endMinute;
        if (m < start) {
            // The whole new range is checked, not just the added part, so growing can't jump over
            // a reservation.
            if (isRangeFree(employeeId, m, end, blocks, c.selectedDay)) sel.startMinute = m;
        } else if (m >= end) {
            // The tapped slot becomes the last one: with 600–660 selected and a step of 15, a tap
            // at 700 snaps to 690 and the end moves to 705.
            const int newEnd = std::min(m + step, 1440);
            if (isRangeFree(employeeId, start, newEnd, blocks, c.selectedDay)) sel.endMinute = newEnd;
        } else if (end - m < m - start) {
            if (m == start) {
                m_state->_clearManualSelection();
                return;
            }
            sel.endMinute = m;
        } else {
            const int newStart = std::min(m + step, 1440);
            // Cutting off the only slot would empty the range, so the selection is cleared:
            // 600–615 tapped at 600 gives a new start of 615.
            if (newStart >= end) {
                m_state->_clearManualSelection();
                return;
            }
            sel.startMinute = newStart;
        }
        m_state->setSelection(sel);
        return;
    }
    if (!m_values.dense) return;
    const int end = std::min(m + step, 1440);
    if (!isRangeFree(employeeId, m, end, blocks, c.selectedDay)) return;
    detail::ManualSelection fresh;
    fresh.employeeId = employeeId;
    fresh.startMinute = m;
    fresh.endMinute = end;
    fresh.day = c.selectedDay;
    fresh.selecting = true;
    m_state->setSelection(fresh);
}

void CalendarSlotsDesktopShell::_onDragSelectionLane(const QString &employeeId, int startMinute, int endMinute) {
    const CalendarSlotsDesktopController &c = m_state->controller();
    detail::ManualSelection sel = m_state->selection();
    // A drag only reshapes a selection already running, on its own employee's lane or when no
    // employee is set yet.
    if (!sel.selecting || (sel.employeeId && *sel.employeeId != employeeId)) return;
    const int step = c.snapMinutes < 1 ? 15 : c.snapMinutes;
    int a = std::clamp((std::min(startMinute, endMinute) / step) * step, 0, 1440);
    int b = std::clamp((std::max(startMinute, endMinute) / step) * step, 0, 1440);
    // Both ends round down, so with a step of 15 a drag from 607 to 652 gives 600–645. One within
    // a single slot, such as 602 to 610, gives 600–600 and is widened to 600–615.
    if (a == b) b = std::min(a + c.snapMinutes, 1440);
    if (!isRangeFree(employeeId, a, b, c.reservationsForSelectedDay(), c.selectedDay)) return;
    sel.employeeId = employeeId;
    sel.startMinute = a;
    sel.endMinute = b;
    sel.day = c.selectedDay;
    m_state->setSelection(sel);
}

CalendarSlotsDesktopPage::CalendarSlotsDesktopPage(core::AppContext &context, CalendarSlotsDesktopValues values,
                                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("calendarSlotsDesktopPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new CalendarSlotsDesktopShell(context, std::move(values));
    // Adding the shell to the layout makes the page its parent, so it is deleted with the page.
    layout->addWidget(m_shell);
}

}  // namespace calendar
