#pragma once

#include "features/reports/vacation_report.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {
class EmployeesStore;
}

namespace reports {

namespace detail {
class ReportColumnsGrid;
}

// The vacation report of the selected business, from the app-wide employees cache: it follows
// the cache (a load starting or ending, vacations changed elsewhere) and today's vacation year.
class VacationReportPage : public QWidget {
    Q_OBJECT
public:
    VacationReportPage(core::AppContext &context, base::BusinessPath business, QWidget *parent = nullptr);

    enum class State { loading, failed, content };
    State state() const { return m_state; }
    const QList<VacationReportRow> &rows() const { return m_rows; }
    detail::ReportColumnsGrid *grid() const { return m_grid; }

private:
    void refresh();

    core::AppContext &m_context;
    base::BusinessPath m_business;
    calendar::EmployeesStore *m_store;
    State m_state = State::loading;
    QList<VacationReportRow> m_rows;
    QVBoxLayout *m_body;
    QWidget *m_shown = nullptr;
    detail::ReportColumnsGrid *m_grid = nullptr;
};

}  // namespace reports
