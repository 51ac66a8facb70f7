#pragma once

#include "features/reports/reports_request.h"
#include "features/reports/slots_final/employees/employees_models.h"

#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

// The employees' cards, two to a row from 980 wide.
class EmployeesReportView : public QWidget {
    Q_OBJECT
public:
    EmployeesReportView(core::AppContext &context, EmployeesSectionData data, QWidget *parent = nullptr);
};

// The employees report: the view, or its empty card.
class ReportsEmployeesPage : public QWidget {
    Q_OBJECT
public:
    ReportsEmployeesPage(core::AppContext &context, const ReportsResponse &response, QWidget *parent = nullptr);
};

}  // namespace reports
