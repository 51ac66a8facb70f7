#pragma once

#include "features/reports/reports_request.h"
#include "features/reports/slots_final/payroll/payroll_models.h"

#include <QtWidgets/QWidget>

class QScrollArea;

namespace core {
class AppContext;
}

namespace reports {

namespace detail {

class ReportTableCanvas;

// The pay table: the "Radnik" column pinned on the left, the figures on the right with their own
// sideways scroll; both scroll up and down together.
class PayrollTable : public QWidget {
    Q_OBJECT
public:
    explicit PayrollTable(const PayrollSectionData &data, QWidget *parent = nullptr);
    ReportTableCanvas *pinned() const { return m_pinned; }
    ReportTableCanvas *figures() const { return m_figures; }
    QScrollArea *verticalArea() const { return m_vertical; }
    QScrollArea *horizontalArea() const { return m_horizontal; }

private:
    ReportTableCanvas *m_pinned;
    ReportTableCanvas *m_figures;
    QScrollArea *m_vertical;
    QScrollArea *m_horizontal;
};

}  // namespace detail

// The payroll report: the pay table, or its empty state.
class ReportsPayrollPage : public QWidget {
    Q_OBJECT
public:
    ReportsPayrollPage(core::AppContext &context, const ReportsResponse &response, QWidget *parent = nullptr);
};

}  // namespace reports
