/*
 * Builds the desktop calendar screen and keeps its widgets in step with the state object it owns.
 * Changes of the state, view settings, equipment colours and theme lead to `refresh`, which reads
 * the current controller and pushes its values down into the header, toolbar, timeline and side
 * panel. Gestures go the other way: the lane handlers compute a new selection, store it in the
 * state, and the state's notification brings the screen back to `refresh`. The state must be
 * initialised before the first `refresh`, because the controller exists only from then on.
 */
#include "features/calendar/day/calendar_slots_desktop_page.h"

#include "core/app_context.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/theme_manager.h"
#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/day/calendar_header_strip.h"
#include "features/calendar/day/calendar_side_panel.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/calendar_timeline_panel.h"
#include "features/calendar/day/calendar_toolbar.h"
#include "features/calendar/day/timeline/timeline_layout.h"
#include "features/calendar/hubs/desktop_reservation_hubs.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "features/shell/desktop_shell_controller.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/decorations.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace calendar {

namespace {

// The fields are filled by position, so the order here must follow the declaration of
// `CalendarShellServices`. The pointers are borrowed: the state uses the focus bus and shell
// controller even while disposing, so the services must outlive it.
detail::CalendarShellServices servicesOf(core::AppContext &ctx) {
    return {&ctx.get<SlotGlobalListener>(),
            &ctx.get<EmployeesStore>(),
            &ctx.get<OwnerReservationsRepo>(),
            &ctx.settings(),
            &ctx.get<notifications::OwnerDesktopReservationFocusBus>(),
            &ctx.get<shell::DesktopShellController>()};
}

}  // namespace

CalendarSlotsDesktopShell::CalendarSlotsDesktopShell(core::AppContext &context, CalendarSlotsDesktopValues values,
                                                     QWidget *parent)
    : QWidget(parent), m_context(context), m_values(std::move(values)) {
    setObjectName(QStringLiteral("calendarSlotsDesktopShell"));
    setFocusPolicy(Qt::StrongFocus);
    m_state = std::make_unique<detail::CalendarSlotsDesktopShellState>(servicesOf(context), m_values.business);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Shows one page at a time: progress, error or content. `refresh` picks the page, and other
    // code asks whether `m_content` is current before it lays anything out.
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    m_progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(m_progress);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("calendarProgress"));
    // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a percentage.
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

    // The screen: a row of the timeline area, the drag handle and the side panel, over the bar
    // of a selection.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_timelineArea = new QFrame;
    m_timelineArea->setObjectName(QStringLiteral("calendarTimelineArea"));
    // Before the frame is first shown: a frame's edges count in its layout from then on (the
    // square look below keeps the same edge).
    m_timelineArea->setProperty("zdRole", QStringLiteral("timelineArea"));
    auto *area = new QVBoxLayout(m_timelineArea);
    area->setContentsMargins(1, 1, 1, 1);
    area->setSpacing(0);
    m_header = new CalendarHeaderStrip;
    m_toolbar = new CalendarToolbar;
    m_panel = new CalendarTimelinePanel;
    area->addWidget(m_header);
    area->addWidget(m_toolbar);
    area->addWidget(m_panel, 1);
    row->addWidget(m_timelineArea, 1);
    // The callbacks read `m_layout` when the drag happens, so the limits are those of the latest
    // `applyLayout`. The default width is passed as the minimum and `maxWidth` as the maximum.
    m_handle = new detail::CalendarPanelResizeHandle(
        8, [this](double delta) { m_state->resizeSidePanel(delta, m_layout.defaultWidth, m_layout.maxWidth); },
        [this] { m_state->resetSidePanelWidth(); });
    row->addWidget(m_handle);
    m_sidePanel = new CalendarSidePanel(context);
    row->addWidget(m_sidePanel);
    column->addLayout(row, 1);
    // In focus mode Escape leaves it and goes no further; otherwise back goes on as before.
    platform::BackGuard::install(this, [this] {
        if (!m_state->focusMode) return false;
        toggleCalendarFocusMode();
        return true;
    });

    // The bar of a complete selection: its label, "Otkaži" and "Akcije".
    const bool en = context.localizations()->isEnglish();
    m_selectionBar = new QFrame;
    m_selectionBar->setObjectName(QStringLiteral("manualSelectionBar"));
    auto *barRow = new QHBoxLayout(m_selectionBar);
    barRow->setContentsMargins(12, 8, 12, 8);
    m_selectionLabel = new QLabel;
    m_selectionLabel->setObjectName(QStringLiteral("manualSelectionLabel"));
    m_selectionLabel->setTextFormat(Qt::PlainText);
    auto *prefix = new QLabel(en ? QStringLiteral("Selection: ") : QStringLiteral("Selekcija: "));
    prefix->setObjectName(QStringLiteral("manualSelectionPrefix"));
    barRow->addWidget(prefix);
    barRow->addWidget(m_selectionLabel, 1);
    auto *cancel = new QPushButton(en ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"));
    cancel->setObjectName(QStringLiteral("manualSelectionCancel"));
    cancel->setProperty("zdVariant", QStringLiteral("outlined"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_state->clearManualSelection(); });
    barRow->addWidget(cancel);
    auto *actions = new QPushButton(en ? QStringLiteral("Actions") : QStringLiteral("Akcije"));
    actions->setObjectName(QStringLiteral("manualSelectionActions"));
    connect(actions, &QPushButton::clicked, this, [this] {
        // The employees are collected at the click and passed by value, so the task keeps its own
        // copy even if the controller is replaced while the sheet is open.
        platform::startDetached(showManualActionsSheet(employeesById()), QStringLiteral("Show manual actions sheet"));
    });
    barRow->addWidget(actions);
    m_selectionBar->hide();
    column->addWidget(m_selectionBar);
    m_stack->addWidget(m_content);

    m_hubs = new detail::DesktopReservationHubs(context, this, this);
    m_hubs->setStore(m_values.business, m_values.dense);
    m_hubs->onOpenReservation = [this](const ReservationBlock &block) { m_state->controller().openReservation(block); };

    connect(m_state.get(), &platform::ChangeNotifier::changed, this, &CalendarSlotsDesktopShell::refresh);
    // A width change needs only a new layout, not a full `refresh`. It is skipped while progress
    // or an error shows, since `refresh` runs `applyLayout` itself before it brings the content
    // back.
    connect(m_state.get(), &detail::CalendarSlotsDesktopShellState::sidePanelWidthChanged, this, [this] {
        if (m_stack->currentWidget() == m_content) applyLayout();
    });
    connect(&context.get<settings::CalendarViewSettingsManager>(), &platform::ChangeNotifier::changed, this,
            &CalendarSlotsDesktopShell::refresh);
    connect(&context.equipmentColors(), &platform::ChangeNotifier::changed, this, &CalendarSlotsDesktopShell::refresh);
    // The painted timeline reads the look at layout: a new look lays the cards out again.
    connect(&context.theme(), &platform::ChangeNotifier::changed, this, &CalendarSlotsDesktopShell::refresh);
    // Comes after the connections and before `refresh`: `initState` creates the controller that
    // `refresh` dereferences. The explicit `refresh` then gives the stack its first real page.
    m_state->initState();
    refresh();
}

CalendarSlotsDesktopShell::~CalendarSlotsDesktopShell() {
    // Disconnected first so that nothing emitted during disposal reaches a half-destroyed screen.
    // `m_state` is freed with the members, before QWidget deletes the child widgets, so a child's
    // destructor must not call back into the state.
    disconnect(m_state.get(), nullptr, this, nullptr);
    m_state->dispose();
}

void CalendarSlotsDesktopShell::setValues(CalendarSlotsDesktopValues values) {
    // Replaced before `update`, which notifies for another business and so runs `refresh`, and
    // that reads the business and `dense` from `m_values`.
    m_values = std::move(values);
    m_state->update(m_values.business);
    m_hubs->setStore(m_values.business, m_values.dense);
    // Needed even after `update`: for the same business that call returns without notifying, yet
    // `dense` may have changed.
    refresh();
}

// Brings the whole screen up to date and may be called at any time after `initState`. With a load
// running or an error present it stops early and leaves the content widgets as they were; they
// catch up on the first pass that gets through.
void CalendarSlotsDesktopShell::refresh() {
    CalendarSlotsDesktopController &c = m_state->controller();
    c.applyCalendarViewSettings(m_context.get<settings::CalendarViewSettingsManager>().settings());
    // Runs ahead of the loading and error checks, so the hub lists are derived even when the
    // header that shows them is not yet refreshed.
    m_state->hubLists.refreshDerivedReservationViews(m_context.get<SlotGlobalListener>(), m_values.business,
                                                     platform::Clock::now());
    // Loading is tested before the error, so an error left from earlier stays hidden while a load
    // runs.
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
    m_header->setFocusMode(m_state->focusMode, [this] { toggleCalendarFocusMode(); });
    m_header->setHubs(m_hubs->headerValues(m_state->hubLists));
    m_toolbar->setVisible(!m_state->focusMode && !m_values.dense);
    // `isVisible` would be false while the stack still shows another page, and the toolbar would
    // then miss its first values. `isVisibleTo` asks only whether it would show once `m_content`
    // does.
    if (m_toolbar->isVisibleTo(m_content)) m_toolbar->refresh(c, english);

    CalendarTimelinePanelInputs in;
    const detail::ManualSelection &sel = m_state->selection();
    in.selectionEmployeeId = sel.employeeId;
    in.selectionStartMinute = sel.startMinute;
    in.selectionEndMinute = sel.endMinute;
    // The lane callbacks go through the screen's own handlers, which look up the controller at the
    // time of the gesture, so they stay valid after a change of business.
    in.onTapEmpty = [this](const QString &id, int minute) { onTapEmptyLane(id, minute); };
    in.onLongPressEmpty = [this](const QString &id, int minute) { onLongPressEmptyLane(id, minute); };
    in.onDragSelection = [this](const QString &id, int a, int b) { onDragSelectionLane(id, a, b); };
    // In focus mode the status marker changes the status on the spot; otherwise it opens the
    // reservation in the side panel.
    in.onStatusTap = [this](const ReservationBlock &b) {
        if (m_state->focusMode) {
            platform::startDetached(quickStatusPicker(b), QStringLiteral("Picking a status"));
        } else {
            m_state->controller().openReservation(b);
        }
    };
    in.dense = m_values.dense;
    in.english = english;
    // The same day list feeds the timeline and the colour lookup below, so the colours cover the
    // blocks being drawn.
    in.dayReservations = c.reservationsForSelectedDay();
    QStringList equipmentIds;
    for (const ReservationBlock &b : *in.dayReservations) {
        // Ids come from both the legacy list and the segments, and repeats are kept: a block with
        // legacy id A and segments A and B adds A, A, B. With no ids at all the lookup is skipped
        // and `equipmentColors` keeps its default.
        equipmentIds += b.legacyEquipmentIds;
        for (const auto &s : b.equipmentSegments) equipmentIds << s.equipmentId;
    }
    if (!equipmentIds.isEmpty()) in.equipmentColors = m_context.equipmentColors().colorsFor(equipmentIds);
    m_panel->refresh(c, in);
    // Handed over on each pass because a change of business replaces the controller the panel was
    // given before.
    m_sidePanel->setController(c, m_values.dense);
    refreshSelectionBar();
    // Laid out before the page is switched, so the content appears with its final panel width and
    // frame.
    applyLayout();
    m_stack->setCurrentWidget(m_content);
}

// Gathers what the selection rules need for one lane: the snap step, the day's blocks, the day and
// the density. It is built afresh for each gesture, so the rules judge against the blocks as they
// are now.
detail::SelectionInput CalendarSlotsDesktopShell::selectionInput(const QString &employeeId) const {
    const CalendarSlotsDesktopController &c = m_state->controller();
    detail::SelectionInput in;
    in.employeeId = employeeId;
    in.step = c.snapMinutes;
    in.dayBlocks = c.reservationsForSelectedDay();
    in.selectedDay = c.selectedDay;
    in.dense = m_values.dense;
    return in;
}

void CalendarSlotsDesktopShell::onLongPressEmptyLane(const QString &employeeId, int minute) {
    // An empty result means the gesture changes nothing: the selection stays and no notification
    // goes out. The tap and drag handlers follow the same rule.
    if (auto next = detail::selectionAfterLongPress(m_state->selection(), selectionInput(employeeId), minute))
        m_state->setSelection(*next);
}

void CalendarSlotsDesktopShell::onTapEmptyLane(const QString &employeeId, int minute) {
    if (auto next = detail::selectionAfterTap(m_state->selection(), selectionInput(employeeId), minute))
        m_state->setSelection(*next);
}

void CalendarSlotsDesktopShell::onDragSelectionLane(const QString &employeeId, int startMinute, int endMinute) {
    if (auto next =
            detail::selectionAfterDrag(m_state->selection(), selectionInput(employeeId), startMinute, endMinute))
        m_state->setSelection(*next);
}

void CalendarSlotsDesktopShell::toggleCalendarFocusMode() {
    // The state may expand the side panel and notifies before this returns, so the screen has
    // already been refreshed when `focusMode` is read below.
    m_state->toggleCalendarFocusMode(m_values.dense);
    if (!m_state->focusMode) return;
    // Escape reaches the screen only while it holds the keyboard focus.
    QPointer<CalendarSlotsDesktopShell> self(this);
    // The zero timer waits until the current click or key press has been handled, so the focus is
    // taken after that event has done its own focus changes.
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

// Computes the layout from the current width and applies it. The result is kept in `m_layout`,
// which also supplies the limits for the next drag of the handle.
void CalendarSlotsDesktopShell::applyLayout() {
    const CalendarSlotsDesktopController &c = m_state->controller();
    m_layout = detail::desktopLayoutFor(width(), m_state->focusMode, m_values.dense, c.sideCollapsed,
                                        m_state->userSidePanelWidth);
    m_sidePanel->setVisible(m_layout.sideShown);
    // The cast drops the fraction: a width of 312.6 becomes 312 pixels.
    m_sidePanel->setFixedWidth(int(m_layout.sideWidth));
    // The handle needs both a visible side panel and a gap to sit in; a layout without a gap shows
    // the panel with no handle.
    m_handle->setVisible(m_layout.sideShown && m_layout.gap > 0);
    // Square while the timeline fills the window.
    platform::setFrameRole(m_timelineArea,
                           m_state->focusMode ? QStringLiteral("timelineAreaSquare") : QStringLiteral("timelineArea"));
}

void CalendarSlotsDesktopShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // While another page shows, a resize needs no work here, as `refresh` measures the width again
    // before showing the content.
    if (m_stack->currentWidget() == m_content) applyLayout();
}

QString CalendarSlotsDesktopShell::selectionLabel() const {
    const CalendarSlotsDesktopController &c = m_state->controller();
    return detail::selectionLabel(m_state->selection(), c.selectedDay, c.employees);
}

QWidget *CalendarSlotsDesktopShell::sidePanel() const { return m_sidePanel; }

QHash<QString, EmployeeMini> CalendarSlotsDesktopShell::employeesById() const {
    QHash<QString, EmployeeMini> out;
    // If two employees share an id, the later one replaces the earlier.
    for (const EmployeeMini &e : m_state->controller().employees) out.insert(e.id, e);
    return out;
}

void CalendarSlotsDesktopShell::refreshSelectionBar() {
    // Focus mode hides the bar except in the dense layout. The selection itself is kept: one made
    // before entering focus mode shows its bar again on leaving, unless something cleared it
    // meanwhile.
    const bool show = m_state->selection().isComplete() && (!m_state->focusMode || m_values.dense);
    m_selectionBar->setVisible(show);
    if (show) m_selectionLabel->setText(selectionLabel());
}

CalendarSlotsDesktopPage::CalendarSlotsDesktopPage(core::AppContext &context, CalendarSlotsDesktopValues values,
                                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("calendarSlotsDesktopPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; `addWidget` gives it to the page, which then deletes it. The page
    // keeps no copy of the values, so later ones go to the shell's `setValues`.
    m_shell = new CalendarSlotsDesktopShell(context, std::move(values));
    layout->addWidget(m_shell);
}

}  // namespace calendar
