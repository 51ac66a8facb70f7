#pragma once

// The employees of one business, live and in their stored order: drag a row's handle to reorder
// (the order the client app uses too), add an employee, and per employee a manage sheet that
// renames it, switches it active or inactive, and opens its profile, pay percentages, services,
// working hours and vacations, or deletes it with its images.

#include "features/settings/employees/employee_models.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace core {
class AppContext;
}
namespace platform {
class ReorderableList;
class Switch;
}  // namespace platform

namespace settings::employees {

namespace detail {

enum class EmployeeSheetAction { save, profile, payroll, services, availability, vacation, remove };

struct EmployeeSheetResult {
    QString name;  // trimmed
    bool active = true;
    EmployeeSheetAction action = EmployeeSheetAction::save;
};

// The sheet that adds (empty initial name) or manages one employee.
class EmployeeManageSheet : public QWidget {
    Q_OBJECT
public:
    EmployeeManageSheet(const QString &initialName, bool initialActive, bool showPayroll, QWidget *parent = nullptr);
    bool isCreate() const { return m_create; }
    // Opens the sheet over `context`; none when it is dismissed.
    static QCoro::Task<std::optional<EmployeeSheetResult>> open(QWidget *context, QString initialName,
                                                                bool initialActive, bool showPayroll);

private:
    void close(EmployeeSheetAction action);
    bool m_create;
    QLineEdit *m_nameCtrl;
    platform::Switch *m_isActive;
};

// One row: the handle with the position, the avatar, the name, the edit button.
class EmployeeRow : public QWidget {
    Q_OBJECT
public:
    EmployeeRow(int index, const Employee &employee, const QString &shownName, QWidget *parent = nullptr);
    QWidget *handle() const { return m_handle; }

signals:
    void manageRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_handle;
};

}  // namespace detail

class EmployeesScreen : public QWidget {
    Q_OBJECT
public:
    EmployeesScreen(core::AppContext &context, base::BusinessPath business, QWidget *parent = nullptr);
    ~EmployeesScreen() override;

    // What "Radno vrijeme" pushes for an employee: the availability page with that employee
    // selected. Tests put a stand-in here; an empty builder brings the real page back.
    using AvailabilityPageBuilder =
        std::function<QWidget *(core::AppContext &, const base::BusinessPath &business, const QString &employeeId)>;
    static void setAvailabilityPageBuilder(AvailabilityPageBuilder builder);

    const QList<Employee> &shownEmployees() const { return m_employees; }

    QCoro::Task<> openCreate();
    QCoro::Task<> openManage(Employee employee);
    QCoro::Task<> reorder(QList<Employee> employees, int oldIndex, int newIndex);
    QCoro::Task<> confirmDelete(Employee employee);
    static QString displayNameFor(const Employee &employee);
    QString displayNameForLocale(const Employee &employee) const;
    static qint64 defaultColorForId(const QString &id);

signals:
    // After each rebuild from a snapshot (tests wait on it).
    void rebuilt();

private:
    void onData(const QVariantMap &data);
    void rebuild();
    void push(QWidget *page);

    core::AppContext &m_context;
    base::BusinessPath m_business;
    docs::ListenerRegistration m_listen;
    QList<Employee> m_employees;
    std::optional<QVariantMap> m_pendingData;
    QStackedWidget *m_stack;
    QLabel *m_error;
    QWidget *m_empty;
    QScrollArea *m_scroll;
    platform::ReorderableList *m_list;
    QPushButton *m_add;
};

}  // namespace settings::employees
