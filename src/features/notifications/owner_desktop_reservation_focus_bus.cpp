#include "features/notifications/owner_desktop_reservation_focus_bus.h"

namespace notifications {

platform::ValueNotifier<std::optional<OwnerDesktopReservationFocusTarget>> &OwnerDesktopReservationFocusBus::focus() {
    static platform::ValueNotifier<std::optional<OwnerDesktopReservationFocusTarget>> value;
    return value;
}

void OwnerDesktopReservationFocusBus::emit_(const OwnerDesktopReservationFocusTarget &target) {
    focus().setValue(std::nullopt);
    focus().setValue(target);
}

}  // namespace notifications
