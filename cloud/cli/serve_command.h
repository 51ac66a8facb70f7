#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

// "serve": runs the backend until SIGINT / SIGTERM.
CliCommand serveCommand();

// The data folder the commands use when no --data is given.
QString defaultDataDir();

}  // namespace cloud
