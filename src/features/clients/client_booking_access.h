#pragma once

// Which restricted employees a client may book with: an employee whose booking is limited to
// chosen clients lists them by the hash of their account id in the employees list document.

#include "features/calendar/common/employee_mini.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace clients {

// The employees with a client filter, by sort order, then display name (plain text order).
QList<calendar::EmployeeMini> restrictedEmployees(const QMap<QString, calendar::EmployeeMini> &employees);

}  // namespace clients
