#include "features/shell/desktop_shell_controller.h"

namespace app {

DesktopShellController &DesktopShellController::instance() {
    static DesktopShellController controller;
    return controller;
}

}  // namespace app
