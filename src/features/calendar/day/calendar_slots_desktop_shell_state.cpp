/*
 * Keeps the controller of the current business, passes its changes on as its own, and drops the
 * selection when they make it stale. A focus request is stored as a pending document id, then
 * matched against the controller's reservations at once and again on each controller change until
 * its block is found. `initState` must run before `controller()` is used, and after `dispose`
 * there is no controller left to return.
 */
#include "features/calendar/day/calendar_slots_desktop_shell_state.h"

#include "features/calendar/day/desktop_layout_rules.h"

#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/shell/desktop_shell_controller.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace calendar::detail {

CalendarSlotsDesktopShellState::CalendarSlotsDesktopShellState(CalendarShellServices services,
                                                               base::BusinessPath business, QObject *parent)
    : ChangeNotifier(parent), m_services(services), m_business(std::move(business)) {}

CalendarSlotsDesktopShellState::~CalendarSlotsDesktopShellState() { dispose(); }

void CalendarSlotsDesktopShellState::initState() {
    bindController();
    connect(&m_services.focusBus->current, &platform::ChangeNotifier::changed, this,
            &CalendarSlotsDesktopShellState::handleFocusRequest);
    QPointer<CalendarSlotsDesktopShellState> self(this);
    // Waits one turn so the owner can finish building itself first. The state may be disposed yet
    // not destroyed by then, hence the second check.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_disposed) self->handleFocusRequest();
    });
}

void CalendarSlotsDesktopShellState::bindController() {
    m_controller = std::make_unique<CalendarSlotsDesktopController>(
        m_business, *m_services.employeesStore, *m_services.globalListener, *m_services.repo, *m_services.settings);
    // Not awaited: the controller notifies as it goes, and a disposed controller's load stops.
    m_controller->load();
    // Connected after `load` has returned, so changes made before that do not reach the handler.
    // The callers make up for it: `update` notifies, and the screen refreshes after `initState`.
    connect(m_controller.get(), &platform::ChangeNotifier::changed, this,
            &CalendarSlotsDesktopShellState::handleControllerChanged);
    hubLists.reset();
}

void CalendarSlotsDesktopShellState::releaseController() {
    if (!m_controller) return;
    // Cut off first, so a late notification from the old controller cannot clear or refocus
    // anything under the new one.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    m_controller->dispose();
    // A load may still be waiting on the employees: it resumes later and must find its
    // controller disposed, not freed.
    m_controller.release()->deleteLater();
}

void CalendarSlotsDesktopShellState::update(const base::BusinessPath &business) {
    // The same business keeps its controller, selection and loaded data.
    if (business == m_business) return;
    m_business = business;
    clearManualSelection();
    pendingFocusDocId.reset();
    userSidePanelWidth.reset();
    m_services.shellController->setCalendarFullScreen(false);
    focusMode = false;
    releaseController();
    bindController();
    notifyListeners();
    QPointer<CalendarSlotsDesktopShellState> self(this);
    // A request for this business may have been left on the bus while another was shown, so the
    // bus is read again after the switch.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_disposed) self->handleFocusRequest();
    });
}

void CalendarSlotsDesktopShellState::setSelection(const ManualSelection &selection) {
    m_selection = selection;
    notifyListeners();
}

void CalendarSlotsDesktopShellState::clearManualSelection() {
    if (m_disposed) return;
    m_selection = ManualSelection();
    notifyListeners();
}

void CalendarSlotsDesktopShellState::toggleCalendarFocusMode(bool dense) {
    if (m_disposed || !m_controller) return;
    const bool next = !focusMode;
    // Expanded before `focusMode` is set. Leaving focus mode does not collapse the panel again.
    if (next && dense && m_controller->sideCollapsed) m_controller->toggleSideCollapsed();
    focusMode = next;
    notifyListeners();
    m_services.shellController->setCalendarFullScreen(next);
}

void CalendarSlotsDesktopShellState::resizeSidePanel(double delta, double minWidth, double maxWidth) {
    if (m_disposed) return;
    const std::optional<double> next = resizedSidePanelWidth(userSidePanelWidth, delta, minWidth, maxWidth);
    // No new width means no signal, so the screen is not laid out for nothing.
    if (!next) return;
    userSidePanelWidth = next;
    emit sidePanelWidthChanged();
}

void CalendarSlotsDesktopShellState::resetSidePanelWidth() {
    if (m_disposed || !userSidePanelWidth) return;
    userSidePanelWidth.reset();
    emit sidePanelWidthChanged();
}

void CalendarSlotsDesktopShellState::handleFocusRequest() {
    if (m_disposed || !m_controller) return;
    const auto &request = m_services.focusBus->current.value();
    if (!request) return;
    // A request for another business is ignored but stays on the bus, where `update` can find it
    // later.
    if (request->business.cityCollection() != m_business.cityCollection() ||
        request->business.businessId() != m_business.businessId())
        return;
    // Copied because the calls below can lead to the bus being cleared while the target is still
    // being read.
    const auto target = *request;
    clearManualSelection();
    // Set before the day changes, so a notification from `selectDay` already finds the id to look
    // for.
    pendingFocusDocId = target.reservationDocId;
    if (target.startAt) m_controller->selectDay(target.startAt->date());
    tryFocusPendingReservation();
}

void CalendarSlotsDesktopShellState::handleControllerChanged() {
    if (m_disposed) return;
    // A pending focus is retried on every change, so a link that came before its reservation's
    // blocks opens as soon as they arrive.
    if (m_selection.isComplete()) {
        // `isComplete` guarantees the employee id. A selection is dropped when its employee leaves
        // the filter or its day is no longer the one shown; one without a day passes the second
        // test.
        if (!m_controller->selectedEmployeeIds.contains(*m_selection.employeeId)) {
            clearManualSelection();
        } else if (m_selection.day && *m_selection.day != m_controller->selectedDay) {
            clearManualSelection();
        }
    }
    tryFocusPendingReservation();
    notifyListeners();
}

void CalendarSlotsDesktopShellState::tryFocusPendingReservation() {
    if (!pendingFocusDocId || !m_controller) return;
    // One document can have several blocks, and the earliest opens: of blocks at 11:00 and 9:30,
    // the 9:30 one. On equal starts the first in the list wins. It is held as a copy, so changes
    // to the controller's list below do not affect it.
    std::optional<ReservationBlock> earliest;
    for (const ReservationBlock &b : m_controller->reservations) {
        if (b.docId != *pendingFocusDocId) continue;
        if (!earliest || b.start < earliest->start) earliest = b;
    }
    if (!earliest) return;
    pendingFocusDocId.reset();
    m_controller->addEmployeeToFilterUnsaved(earliest->employeeId);
    // Cleared only once the block is found. Until then the request stays on the bus, so a calendar
    // opened anew can still serve it.
    m_services.focusBus->clear();
    // Opening notifies, which runs this again: the pending id is already gone by then.
    m_controller->openReservation(*earliest);
}

void CalendarSlotsDesktopShellState::dispose() {
    // Runs from the screen's destructor and again from this class's own; the second call does
    // nothing.
    if (m_disposed) return;
    if (m_services.focusBus) disconnect(&m_services.focusBus->current, nullptr, this, nullptr);
    if (m_services.shellController) m_services.shellController->setCalendarFullScreen(false);
    releaseController();
    m_disposed = true;
}

}  // namespace calendar::detail
