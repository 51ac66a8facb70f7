/*
 * Turns a focus request into two value changes; the target then stays set until clear() or another
 * request.
 */
#include "features/notifications/owner_desktop_reservation_focus_bus.h"

namespace notifications {

void OwnerDesktopReservationFocusBus::emitTarget(const OwnerDesktopReservationFocusTarget &target) {
    current.setValue(std::nullopt);
    current.setValue(target);
}

}  // namespace notifications
