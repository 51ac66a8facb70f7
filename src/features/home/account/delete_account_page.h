#pragma once

#include "features/home/account/account_deletion.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace core {
class AppContext;
}

namespace home {

// Deletes the signed-in user's own account after a ten-second countdown, a ticked box and a
// confirmation; offers a prepared e-mail to the support address for deleting the business.
class DeleteAccountPage : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountPage(core::AppContext &context, QWidget *parent = nullptr);

    const DeleteAccountGate &gate() const { return m_gate; }
    // One second of the countdown (what its timer does every second).
    void tick();

private:
    void refresh();
    QCoro::Task<> deleteAccount();
    void openSupportEmail();
    QString userEmail() const;

    core::AppContext &m_context;
    DeleteAccountGate m_gate;
    QTimer *m_timer;
    QCheckBox *m_confirm;
    QPushButton *m_delete;
    QPushButton *m_cancel;
};

}  // namespace home
