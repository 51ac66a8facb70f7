#pragma once

// Which services of the catalog one employee performs, with the employee's own duration and
// price per service, segment permissions and accepted answers. Edits stay in memory until
// "Sačuvaj izmjene", which replaces the employee's whole "serviceOverrides" field. The rules are
// employee_services_model; this page shows them.

#include "features/settings/employees/employee_services_model.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QSet>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings::employees {

namespace detail {
// A line edit that owns its text while it has the focus: syncing it with another text takes
// effect only when the field is not focused.
class SyncedTextFormField : public QLineEdit {
    Q_OBJECT
public:
    explicit SyncedTextFormField(const QString &text, QWidget *parent = nullptr);
    void sync(const QString &text);
};
}  // namespace detail

class EmployeeServicesScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeServicesScreen(core::AppContext &context, base::BusinessPath business, QString employeeId,
                           QString displayName, QWidget *parent = nullptr);

    const std::optional<Employee> &employee() const { return m_employee; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> loadEmp();
    QCoro::Task<> save();
    QCoro::Task<> confirmToggleCategory(bool enable, QList<QVariantMap> services);

signals:
    void rebuilt();

private:
    void onCatalog(const QVariantMap &data);
    void rebuild();
    void redrawAfterTyping();
    void apply(const ServiceRowReport &report, bool redraw = true);
    QWidget *buildServiceRow(const QVariantMap &entry);
    QWidget *buildQuestionnaire(const ServiceRowValues &row, const QVariantMap &entry);
    QWidget *buildSegments(const ServiceRowValues &row, const QVariantMap &entry);
    ServiceRowValues rowFor(const QVariantMap &entry) const;
    QString t(const QString &bs, const QString &en) const;

    core::AppContext &m_context;
    base::BusinessPath m_business;
    QString m_empId;
    QString m_name;
    std::optional<Employee> m_employee;
    // The overrides as read when the screen opened: a save writes only what the edits changed.
    QMap<QString, ServiceOverride> m_openedOverrides;
    bool m_loading = true;
    bool m_saving = false;
    QSet<QString> m_expanded;
    std::optional<QVariantMap> m_catalog;
    std::optional<QString> m_catalogError;
    docs::ListenerRegistration m_listen;
    QVBoxLayout *m_root;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
};

}  // namespace settings::employees
