/*
 * Declares the factory that describes and runs the features command.
 */
#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

CliCommand featuresCommand();

}  // namespace cloud
