#pragma once

#include "core/auth/auth_service.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace core {
class AppContext;
}

namespace auth {

// Creates an account, has the verification e-mail sent and signs out again: the new user signs
// in on "/login" once the address is verified. Its texts are Bosnian in every language.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPage(core::AppContext &context, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isPasswordHidden() const { return m_passwordHidden; }

    // The check of the typed values, in order; the message of the first that fails, else "".
    static QString validate(const QString &email, const QString &password, const QString &repeated);

private:
    QCoro::Task<> registerAccount();
    void setBusy(bool busy);
    void setPasswordHidden(bool hidden);
    QCoro::Task<> show(QString title, QString text);
    void goToLogin();

    core::AppContext &m_context;
    std::shared_ptr<core::AuthService> m_auth;
    bool m_busy = false;
    bool m_passwordHidden = true;

    QLineEdit *m_email;
    QLineEdit *m_password;
    QLineEdit *m_repeat;
    QAction *m_eye;
    QPushButton *m_submit;
    QPushButton *m_back;
};

}  // namespace auth
