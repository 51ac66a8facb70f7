#pragma once

#include "features/reports/reports_request.h"
#include "features/reports/slots_final/cancellations/cancellation_models.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

namespace detail {

class ReportTableCanvas;

// The employee / category / reason tree: employees and categories open and close on a tap.
class EmployeeCategoryTable : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeCategoryTable(QList<CancellationEmployeeGroup> groups, QWidget *parent = nullptr);

    const QSet<QString> &expandedEmployees() const { return m_expandedEmployees; }
    const QSet<QString> &expandedCategories() const { return m_expandedCategories; }
    ReportTableCanvas *canvas() const { return m_canvas; }
    // Taps the line at a row index of the canvas.
    void tapRow(int row);

private:
    struct Line {
        enum Kind { employee, category, reason, total, empty } kind;
        QString key;
    };
    void rebuild();

    QList<CancellationEmployeeGroup> m_groups;
    QSet<QString> m_expandedEmployees;
    QSet<QString> m_expandedCategories;
    QList<Line> m_lines;
    ReportTableCanvas *m_canvas;
};

}  // namespace detail

// The cancellations report: totals, the status table, the employee and category tree and the
// daily sheet.
class ReportsCancellationsPage : public QWidget {
    Q_OBJECT
public:
    ReportsCancellationsPage(core::AppContext &context, const ReportsResponse &response, QWidget *parent = nullptr);
};

}  // namespace reports
