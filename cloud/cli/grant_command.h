#pragma once

#include "cloud/cli/cloud_cli.h"

#include <QtCore/QVariantMap>

#include <optional>

namespace cloud {

// "grant EMAIL BUSINESS_PATH ROLE [--employee-id ID]": creates or completes the person's owner record so that it
// holds an active access entry with ROLE for the business, and switches the record on.
CliCommand grantCommand();

// The owner record after the grant: `existing` (none: a new record) with the entry for
// `businessPath` set to `role` and active (its other keys kept), the path in
// "assignedBusinesses", and the record switched on. `business` is the business document, for
// the entry's display name and flow. `employeeId`, when given, links the entry to the employee
// whose own figures the worker overview shows.
QVariantMap grantedOwnerRecord(const std::optional<QVariantMap> &existing, const QString &email,
                               const QString &businessPath, const QString &role,
                               const std::optional<QVariantMap> &business,
                               const std::optional<QString> &employeeId = std::nullopt);

}  // namespace cloud
