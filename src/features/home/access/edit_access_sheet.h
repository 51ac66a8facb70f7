#pragma once

#include "features/home/access/access_user_vm.h"
#include "features/home/access/granted_feature_key.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace home {

// Changes one person's access to the selected business: name, phone, role, the access switch
// and the granted features. Closes with true once saved.
class EditAccessSheet : public QWidget {
    Q_OBJECT
public:
    EditAccessSheet(core::AppContext &context, AccessUserVm user, FeatureMap assignableFeatures, QString flow,
                    QString displayName, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    // The features the editing owner may grant, once they are known: until then (an empty map)
    // the sheet saves nothing.
    void setAssignableFeatures(FeatureMap assignableFeatures);

private:
    QCoro::Task<> save();
    void setSaving(bool saving);

    core::AppContext &m_context;
    AccessUserVm m_user;
    FeatureMap m_assignable;
    QString m_flow;
    QString m_displayName;
    QString m_role;
    FeatureMap m_features;
    bool m_saving = false;
    QLineEdit *m_first;
    QLineEdit *m_last;
    QLineEdit *m_phone;
    QComboBox *m_roleBox;
    platform::Switch *m_active;
    QWidget *m_permissions;
    QMap<QString, QCheckBox *> m_checks;
    QPushButton *m_save;
};

}  // namespace home
