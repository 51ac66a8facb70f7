#pragma once

// What the desktop calendar screen keeps beside its controller, Widgets-free: the controller of
// the current business (a new one per business), the owner's manual selection of free time,
// the reservation a focus request waits for, focus mode and the dragged side panel width.
// The screen widget owns one and rebuilds when it notifies.

#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "features/calendar/hubs/desktop_hub_lists.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace notifications {
class OwnerDesktopReservationFocusBus;
}
namespace shell {
class DesktopShellController;
}

namespace calendar {

namespace detail {

// The services the screen reads from the app.
struct CalendarShellServices {
    SlotGlobalListener *globalListener = nullptr;
    EmployeesStore *employeesStore = nullptr;
    OwnerReservationsRepo *repo = nullptr;
    platform::SettingsStore *settings = nullptr;
    notifications::OwnerDesktopReservationFocusBus *focusBus = nullptr;
    shell::DesktopShellController *shellController = nullptr;
};

// The free time the owner marked on one lane.
struct ManualSelection {
    std::optional<QString> employeeId;
    std::optional<int> startMinute;
    std::optional<int> endMinute;
    std::optional<QDate> day;
    bool selecting = false;

    bool isComplete() const { return employeeId && startMinute && endMinute; }
};

class CalendarSlotsDesktopShellState : public platform::ChangeNotifier {
    Q_OBJECT
public:
    CalendarSlotsDesktopShellState(CalendarShellServices services, base::BusinessPath business,
                                   QObject *parent = nullptr);
    ~CalendarSlotsDesktopShellState() override;

    // Binds the first controller and listens to focus requests; a request made before the
    // calendar opened is served on the next turn of the event loop.
    void initState();
    // The screen shown for another (or the same) business.
    void update(const base::BusinessPath &business);
    void dispose();

    CalendarSlotsDesktopController &controller() const { return *m_controller; }
    const base::BusinessPath &business() const { return m_business; }

    const ManualSelection &selection() const { return m_selection; }
    void setSelection(const ManualSelection &selection);
    void clearManualSelection();

    std::optional<QString> pendingFocusDocId;
    bool focusMode = false;
    std::optional<double> userSidePanelWidth;
    // The lists behind the header's hub buttons, computed anew for each business.
    DesktopHubLists hubLists;

    // Focus mode on or off; in the dense layout the side panel stays and is expanded first.
    // The shell's sidebar hides while it is on.
    void toggleCalendarFocusMode(bool dense);
    // The side panel's edge moved by a drag of `delta` within [minWidth, maxWidth]. Only the
    // screen's layout reads the width: these tell it by `sidePanelWidthChanged` and leave the
    // other views alone (a drag moves the mouse many times a second).
    void resizeSidePanel(double delta, double minWidth, double maxWidth);
    void resetSidePanelWidth();

    void handleFocusRequest();
    void handleControllerChanged();
    void tryFocusPendingReservation();

signals:
    void sidePanelWidthChanged();

private:
    void bindController();
    void releaseController();

    CalendarShellServices m_services;
    base::BusinessPath m_business;
    std::unique_ptr<CalendarSlotsDesktopController> m_controller;
    ManualSelection m_selection;
    bool m_disposed = false;
};

}  // namespace detail

}  // namespace calendar
