#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace platform {

// A failed authentication operation. The code is the client's ("invalid-credential",
// "email-already-in-use", "weak-password", "too-many-requests", "user-not-found",
// "user-disabled", "user-token-expired", "invalid-user-token", "requires-recent-login",
// "network-request-failed", "no-current-user", ...); the message is what a user is shown.
class AuthException : public std::exception {
public:
    AuthException(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

    // From the backend's error message ("EMAIL_EXISTS", "WEAK_PASSWORD : ...").
    static AuthException fromServer(const QString &serverMessage);
    static AuthException network(const QString &detail);
    static AuthException noCurrentUser();

    // Whether the failure means the stored session is dead (the user must sign in again).
    bool endsSession() const;

private:
    QString m_code;
    QString m_message;
    std::string m_what;
};

}  // namespace platform
