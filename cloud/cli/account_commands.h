#pragma once

#include "cloud/cli/cloud_cli.h"

namespace cloud {

// "add-user EMAIL": creates an account. The password is read from standard input when that is
// not a terminal (its first line); otherwise, or when the input is empty, one is generated and
// printed once.
CliCommand addUserCommand();
// "verify-email EMAIL": marks the account's address verified.
CliCommand verifyEmailCommand();

}  // namespace cloud
