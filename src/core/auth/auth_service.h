#pragma once

#include "platform/auth/auth_client.h"
#include "platform/auth/google_sign_in.h"

#include <qcoro/qcorotask.h>

namespace core {

// The desk's thin wrapper of e-mail and password authentication. It holds no state of its own
// beyond its two clients: every AuthService over one authentication client acts on that
// client's one signed-in user.
class AuthService {
public:
    explicit AuthService(platform::AuthClient &client);

    // The stream of sign-in state changes: the current user (or none) once on subscription,
    // then at every sign-in and sign-out.
    [[nodiscard]] platform::AuthStateSubscription authChanges(QObject *context,
                                                              platform::AuthClient::AuthStateCallback callback) const;

    // Signs in with the trimmed e-mail and the password exactly as typed.
    QCoro::Task<platform::UserCredential> signInEmail(QString email, QString password) const;
    // Creates the account (trimmed e-mail, password as typed); the new user is then signed in.
    QCoro::Task<platform::UserCredential> registerEmail(QString email, QString password) const;
    // Sends the verification e-mail when a user is signed in whose address is not verified.
    QCoro::Task<> sendVerificationEmail() const;
    // Disconnects and signs out the Google account client (failures ignored), then signs out.
    QCoro::Task<> signOut() const;

    platform::AuthClient &client() const { return *m_client; }

private:
    platform::AuthClient *m_client;
    mutable platform::GoogleSignIn m_google{{QStringLiteral("email"), QStringLiteral("profile")}};
};

}  // namespace core
