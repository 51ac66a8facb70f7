/*
 * Passes account calls on to the authentication client, adding e-mail trimming, a check before the
 * verification mail and the Google clean-up at sign-out.
 */
#include "core/auth/auth_service.h"

namespace core {

AuthService::AuthService(platform::AuthClient &client) : m_client(&client) {}

platform::AuthStateSubscription AuthService::authChanges(QObject *context,
                                                         platform::AuthClient::AuthStateCallback callback) const {
    return m_client->authStateChanges(context, std::move(callback));
}

QCoro::Task<platform::UserCredential> AuthService::signInEmail(QString email, QString password) const {
    co_return co_await m_client->signInWithEmailAndPassword(email.trimmed(), password);
}

QCoro::Task<platform::UserCredential> AuthService::registerEmail(QString email, QString password) const {
    co_return co_await m_client->createUserWithEmailAndPassword(email.trimmed(), password);
}

QCoro::Task<> AuthService::sendVerificationEmail() const {
    platform::AuthClient *client = m_client;
    // A session still being restored could look like no user at all, and the mail would be skipped
    // without a word.
    co_await client->waitUntilRestored();
    const auto user = client->currentUser();
    if (!user || user->emailVerified) co_return;
    co_await client->sendEmailVerification();
}

QCoro::Task<> AuthService::signOut() const {
    platform::AuthClient *client = m_client;
    // Each Google step has its own try block, so a failed disconnect still lets the Google
    // sign-out run, and neither failure can stop the client's sign-out at the end.
    try {
        co_await m_google.disconnect();
    } catch (...) {
    }
    try {
        co_await m_google.signOut();
    } catch (...) {
    }
    co_await client->signOut();
}

}  // namespace core
