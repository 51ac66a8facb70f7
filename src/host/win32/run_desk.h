#pragma once

namespace host {

// The program's whole run as wWinMain makes it: console, COM apartment, the main window over
// the engine found in "data" beside the program, the message loop. 0 when the window closed,
// 1 when the window or the engine's view could not be made.
int RunDesk();

}  // namespace host
