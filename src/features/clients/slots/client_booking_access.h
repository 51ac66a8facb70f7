#pragma once

// Which restricted employees a client may book with: an employee whose booking is limited to
// chosen clients lists them by the hash of their account id in the employees list document.

#include "features/calendar/slots/models/employee_mini.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace docs {
class Firestore;
}

namespace clients {

// The employees with a client filter, by sort order, then display name (plain text order).
QList<calendar::EmployeeMini> restrictedEmployees(const QMap<QString, calendar::EmployeeMini> &employees);

// Puts the client's hash on (or takes it off) one employee's list in "employees/list", by
// explicit field paths; the filter is switched on either way. Fails with an argument error
// naming "clientUidHash" for an empty hash, before anything is written, and when the document
// does not exist or the write is refused.
QCoro::Task<> writeClientBookingPermission(docs::Firestore &firestore, bool allowed, QString businessId,
                                           QString cityCollection, QString clientHash, QString employeeId);

}  // namespace clients
