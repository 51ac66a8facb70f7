#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

// "maintenance on|off [--message M] [--minimum-version V]": the switches that
// "reservationRuntimeStatus" answers to every desk.
CliCommand maintenanceCommand();

}  // namespace cloud
