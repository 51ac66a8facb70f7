#pragma once

#include "host/host_options.h"

namespace host {

// Runs the desk: application object, backend (its own unless an address is set), main window,
// event loop. Returns the process exit code: 0 when the window closes (or the process is asked to
// stop), 1 when the desk cannot start.
int runHost(int argc, char **argv);

}  // namespace host
