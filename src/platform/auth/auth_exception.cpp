/*
 * Builds the exceptions of the authentication client from three sources: an error text sent by the
 * server, a failed connection, and the lack of a user. Server texts are looked up in a fixed table
 * that gives a code for programs and a message for people. endsSession() then judges by the code
 * alone, so a code changed in the table must be changed there as well.
 */
#include "platform/auth/auth_exception.h"

#include "platform/net/network_texts.h"

#include <QtCore/QDebug>

namespace platform {

// The text for what() is converted once and kept, so the returned pointer is valid as long as the
// exception. It is read from m_message because the parameter has already been moved from.
AuthException::AuthException(QString code, QString message)
    : m_code(std::move(code)), m_message(std::move(message)), m_what(m_message.toStdString()) {}

AuthException AuthException::fromServer(const QString &serverMessage) {
    // "WEAK_PASSWORD : Too short" splits at index 13 into the key "WEAK_PASSWORD" and the detail
    // "Too short". Without the separator the whole text is the key and the detail is empty.
    const qsizetype colon = serverMessage.indexOf(QLatin1String(" : "));
    const QString key = (colon >= 0 ? serverMessage.left(colon) : serverMessage).trimmed();
    const QString detail = colon >= 0 ? serverMessage.mid(colon + 3).trimmed() : QString();
    struct Entry {
        const char *server;
        const char *code;
        const char *message;
    };
    // Several server keys may share one code: an unknown address and a wrong password look the
    // same to the user.
    static const Entry table[] = {
        {"EMAIL_EXISTS", "email-already-in-use", "The email address is already in use by another account."},
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential", "The email address or the password is incorrect."},
        {"INVALID_PASSWORD", "invalid-credential", "The email address or the password is incorrect."},
        {"EMAIL_NOT_FOUND", "invalid-credential", "The email address or the password is incorrect."},
        {"INVALID_EMAIL", "invalid-email", "The email address is badly formatted."},
        {"MISSING_EMAIL", "invalid-email", "An email address is required."},
        {"MISSING_PASSWORD", "missing-password", "A password is required."},
        {"WEAK_PASSWORD", "weak-password", "Password should be at least 6 characters."},
        {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests",
         "Too many unsuccessful sign-in attempts. Try again in a few minutes."},
        {"USER_NOT_FOUND", "user-not-found",
         "There is no user record corresponding to this identifier. The user may have been deleted."},
        {"USER_DISABLED", "user-disabled", "The user account has been disabled by an administrator."},
        {"INVALID_ID_TOKEN", "invalid-user-token", "The sign-in is no longer valid. Sign in again."},
        {"MISSING_ID_TOKEN", "invalid-user-token", "The sign-in is no longer valid. Sign in again."},
        {"TOKEN_EXPIRED", "user-token-expired", "The sign-in has expired. Sign in again."},
        {"INVALID_REFRESH_TOKEN", "user-token-expired", "The sign-in has expired. Sign in again."},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login",
         "This operation is sensitive and requires a recent sign-in. Sign in again before retrying."},
        {"OPERATION_NOT_ALLOWED", "operation-not-allowed", "This operation is not allowed."},
        {"INVALID_OOB_CODE", "invalid-action-code", "The verification link is invalid or has been used already."},
        {"EXPIRED_OOB_CODE", "expired-action-code", "The verification link has expired."},
    };
    for (const Entry &e : table) {
        if (key == QLatin1String(e.server)) {
            QString message = QString::fromLatin1(e.message);
            // Only here does the server's detail replace the table's text, as it can state the
            // actual password rule.
            if (key == QLatin1String("WEAK_PASSWORD") && !detail.isEmpty()) message = detail;
            return AuthException(QString::fromLatin1(e.code), message);
        }
    }
    // An unlisted key keeps the full server text, including the "HTTP 500" form that post() makes
    // when an answer has no message.
    return AuthException(QStringLiteral("internal-error"),
                         QStringLiteral("An internal error has occurred: %1").arg(serverMessage));
}

AuthException AuthException::network(const QString &detail) {
    // The technical detail goes to the log only; the user sees the general text.
    qInfo().noquote() << "auth: the server cannot be reached:" << detail;
    return AuthException(QStringLiteral("network-request-failed"), backendUnreachableText());
}

AuthException AuthException::noCurrentUser() {
    return AuthException(QStringLiteral("no-current-user"), QStringLiteral("No user is currently signed in."));
}

// Network failures are not among these codes, so an outage does not sign the user out.
bool AuthException::endsSession() const {
    return m_code == QLatin1String("user-token-expired") || m_code == QLatin1String("invalid-user-token") ||
           m_code == QLatin1String("user-not-found") || m_code == QLatin1String("user-disabled");
}

}  // namespace platform
