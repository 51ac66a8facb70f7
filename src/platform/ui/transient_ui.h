#pragma once

namespace platform {

// Removes the keyboard focus and closes everything that lies over the pages: pop-up menus,
// then sheets and dialogs, newest first (each as if dismissed: without a value).
void closeTransientUi();

}  // namespace platform
