#pragma once

#include "core/auth/auth_service.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class AppContext;
}

namespace auth {

// The sign-in screen every user who is not let in sees. It signs in with e-mail and password
// and says, from the session's state, why a signed-in user is still kept out. It never
// navigates: the router moves an allowed user on.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(core::AppContext &context, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isPasswordHidden() const { return m_passwordHidden; }

    // Follows the session's state (the notice and the buttons under it).
    void refresh();

private:
    QCoro::Task<> loginEmail();
    void setBusy(bool busy);
    void setPasswordHidden(bool hidden);
    QCoro::Task<> showError(QString message);
    QCoro::Task<> resendVerification();

    core::AppContext &m_context;
    // Shared with the running attempt, which may outlive the page.
    std::shared_ptr<core::AuthService> m_auth;
    bool m_busy = false;
    bool m_passwordHidden = true;

    QLabel *m_heading;
    QFrame *m_notice;
    QLabel *m_noticeText;
    QPushButton *m_resend;
    QPushButton *m_retry;
    QLabel *m_emailLabel;
    QLineEdit *m_email;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QAction *m_eye;
    QPushButton *m_submit;
};

}  // namespace auth
