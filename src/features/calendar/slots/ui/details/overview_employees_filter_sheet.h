#pragma once

// Which employees the reservations overview shows: a sheet with one switchable row per
// employee, "Sve" and "Ništa", and the chosen set on "Primijeni".

#include "features/calendar/slots/models/employee_mini.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

class QWidget;

namespace core {
class AppContext;
}

namespace calendar {

// The selection on "Primijeni" (possibly empty); none after "Nazad" or a dismissal, and at once
// without employees.
QCoro::Task<std::optional<QSet<QString>>> showOverviewEmployeesFilter(QWidget *context, core::AppContext &app,
                                                                      QList<EmployeeMini> employees,
                                                                      QSet<QString> selected);

}  // namespace calendar
