#pragma once

#include "features/reports/reports_request.h"
#include "features/reports/slots_final/finance/finance_models.h"

#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

// The finance report: summary, takings by day, employee, service and sold item, and the weekly
// heat map of takings; two by two from 980 wide.
class ReportsFinancePage : public QWidget {
    Q_OBJECT
public:
    ReportsFinancePage(core::AppContext &context, const ReportsResponse &response, QWidget *parent = nullptr);
};

}  // namespace reports
