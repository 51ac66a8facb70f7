/*
 * Declares one factory function that returns its CliCommand by value.
 */
#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

CliCommand rebuildClientRecordsCommand();

}  // namespace cloud
