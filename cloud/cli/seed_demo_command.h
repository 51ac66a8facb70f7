#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

// "seed-demo": the demo business with a verified owner whose generated password is printed once.
CliCommand seedDemoCommand();

}  // namespace cloud
