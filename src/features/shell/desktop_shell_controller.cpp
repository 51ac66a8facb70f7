/*
 * Creates the controller on the first call and returns that same object afterwards.
 */
#include "features/shell/desktop_shell_controller.h"

namespace shell {

DesktopShellController &DesktopShellController::instance() {
    static DesktopShellController controller;
    return controller;
}

}  // namespace shell
