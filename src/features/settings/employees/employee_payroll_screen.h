/*
 * Holds the state of the percentages page: load() fills m_loaded and starts the watch, each
 * snapshot fills m_services and m_rows, and buildRows() makes from them the fields that save()
 * reads back.
 */
#pragma once

// The pay percentages of one employee: one per service category, and per service one that
// replaces its category's. The categories come live from the services list.

#include "features/settings/employees/employee_payroll_repo.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings::employees {

class EmployeePayrollScreen : public QWidget {
    Q_OBJECT
public:
    EmployeePayrollScreen(core::AppContext &context, base::BusinessPath business, QString employeeId,
                          QString displayName, QWidget *parent = nullptr);

    // Null for an id without a row. A rebuild replaces the fields, so callers have to ask again
    // and not keep the pointer.
    QLineEdit *categoryField(const QString &categoryId) const { return m_categoryFields.value(categoryId); }
    QLineEdit *serviceField(const QString &serviceId) const { return m_serviceFields.value(serviceId); }
    QCoro::Task<> save();

signals:
    // Emitted after each services snapshot; a rebuild for a theme change does not emit it.
    void rowsShown();

private:
    QCoro::Task<> load();
    void onServices(const QVariantMap &data);
    void buildRows();
    QLineEdit *percentField(QMap<QString, QPointer<QLineEdit>> &fields, const QString &id, const QString &hint,
                            std::optional<double> percent);

    // Kept by reference, so the context has to outlive the page.
    core::AppContext &m_context;
    base::BusinessPath m_business;
    QString m_empId;
    QString m_name;
    EmployeePayrollRepo repo;
    bool m_saving = false;
    // Empty until the percentages are read, and still empty after a failed read.
    std::optional<EmployeePayrollSettings> m_loaded;
    std::optional<QVariantMap> m_services;
    QList<detail::PayrollCategoryRowData> m_rows;
    // Keyed by plain id, without the "c:" and "s:" of m_typed.
    QMap<QString, QPointer<QLineEdit>> m_categoryFields;
    QMap<QString, QPointer<QLineEdit>> m_serviceFields;
    QMap<QString, QString> m_typed;  // kept typed texts by "c:" / "s:" + id
    docs::ListenerRegistration m_listen;
    QStackedWidget *m_stack;
    // The scroll area with the current rows, null before the first build; m_stack owns it.
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPushButton *m_back;
    QPushButton *m_saveButton;
};

}  // namespace settings::employees
