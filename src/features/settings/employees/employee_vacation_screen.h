#pragma once

// One employee's vacation periods: listed, added with a date range and a required reason, and
// deleted. Every change writes the whole list of the employee in one field-path update, then
// hands the new days to the calendar's employees cache.

#include "features/settings/employees/employee_models.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings::employees {

namespace detail {
// Asks for the reason of an absence; none when cancelled.
class ReasonDialog : public QWidget {
    Q_OBJECT
public:
    explicit ReasonDialog(bool english, QWidget *parent = nullptr);
    void submit();
    static QCoro::Task<std::optional<QString>> open(QWidget *context, bool english);

private:
    bool m_english;
    QPlainTextEdit *m_ctrl;
    QLabel *m_error;
};
}  // namespace detail

// The first day of the vacation year of `now`: 1 July of its year from July on, else of the
// year before.
QDate vacationCycleStart(const QDate &today);

class EmployeeVacationScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeVacationScreen(core::AppContext &context, base::BusinessPath business, QString employeeId,
                           QString employeeName, QWidget *parent = nullptr);

    const std::optional<Employee> &employee() const { return m_employee; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> loadEmp();
    QCoro::Task<> addVacation();
    QCoro::Task<> remove(int index);

signals:
    void loaded();
    void changed();  // after each add or delete, written or not

private:
    // Adds (or removes) one period in the stored list; the failure's text for the page, if any.
    QCoro::Task<std::optional<QString>> persist(VacationRange period, bool add);
    void updateVacationCache(const QList<VacationRange> &list);
    void rebuild();
    void setSaving(bool saving);
    QString t(const QString &bs, const QString &en) const;

    core::AppContext &m_context;
    base::BusinessPath m_business;
    QString m_empId;
    QString m_name;
    std::optional<Employee> m_employee;
    bool m_loading = true;
    bool m_saving = false;
    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
};

}  // namespace settings::employees
