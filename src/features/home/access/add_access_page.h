#pragma once

#include "core/auth/store_context.h"
#include "features/home/access/access_user_vm.h"
#include "features/home/access/granted_feature_key.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace platform {
class Icon;
class Switch;
}  // namespace platform

namespace home {

class EditAccessSheet;

// The staff access page of the selected business: the form that gives a person access, and the
// people who have it, each with edit and remove. Only the business's owner sees it.
class AddAccessPage : public QWidget {
    Q_OBJECT
public:
    AddAccessPage(core::AppContext &context, core::StoreContext store, QWidget *parent = nullptr);

    // The loads started when the page opened, and each reload after it, have ended.
    bool isLoading() const { return m_loadingList || m_loadingFeatures; }
    bool isSaving() const { return m_saving; }
    const FeatureMap &assignableFeatures() const { return m_assignable; }
    const FeatureMap &selectedFeatures() const { return m_selected; }

private:
    QString businessPath() const;
    QString signedInEmail() const;
    void buildOwnerView();
    QWidget *buildForm();
    void renderFeatures();
    void renderList();
    bool validate();
    void resetForm();
    QCoro::Task<> loadAssignableFeatures();
    QCoro::Task<> refreshAccessList();
    QCoro::Task<> submit();
    QCoro::Task<> openEditSheet(AccessUserVm user);
    QCoro::Task<> confirmDelete(QString businessPath, QString email, QString label);

    core::AppContext &m_context;
    core::StoreContext m_store;
    QString m_role = QStringLiteral("employee");
    FeatureMap m_assignable;
    FeatureMap m_selected;
    bool m_saving = false;
    bool m_loadingList = false;
    bool m_loadingFeatures = false;
    std::optional<QList<AccessUserVm>> m_rows;
    QString m_listError;

    QLineEdit *m_email = nullptr;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QLineEdit *m_phone = nullptr;
    QMap<QLineEdit *, QLabel *> m_errors;
    QComboBox *m_roleBox = nullptr;
    platform::Switch *m_active = nullptr;
    QLabel *m_activeSubtitle = nullptr;
    platform::Icon *m_activeMark = nullptr;
    QWidget *m_featuresBox = nullptr;
    QVBoxLayout *m_featuresLayout = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPointer<EditAccessSheet> m_editSheet;  // while one is open
};

}  // namespace home
