#pragma once

#include "platform/ui/change_notifier.h"

namespace shell {

// The calendar's full-screen switch for the whole run (one, in the app context): the desktop
// calendar sets it when the owner enters or leaves its focus mode, and the shell hides its
// sidebar while it is on and the calendar tab is shown. Sign-out does not reset it.
class DesktopShellController {
public:
    platform::ValueNotifier<bool> calendarFullScreen{false};

    // Sets the switch when the value differs (its listeners are then told).
    void setCalendarFullScreen(bool value) { calendarFullScreen.setValue(value); }
};

}  // namespace shell
