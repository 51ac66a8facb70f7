#pragma once

namespace host {

// Runs the desk: application object, main window, event loop. Returns the process exit code:
// 0 when the window closes (or the process is asked to stop), 1 when no window can be created.
int runHost(int argc, char **argv);

}  // namespace host
