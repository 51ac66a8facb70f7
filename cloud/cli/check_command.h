#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

// "check": reads a data folder as the server would and says what is whole and what is damaged.
CliCommand checkCommand();
// "recover": copies what of a damaged data folder is readable into a new one.
CliCommand recoverCommand();

}  // namespace cloud
