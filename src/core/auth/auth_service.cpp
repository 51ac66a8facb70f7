#include "core/auth/auth_service.h"

namespace core {

AuthService::AuthService() = default;

AuthService::AuthService(platform::AuthClient *client) : m_client(client) {}

platform::AuthClient *AuthService::authClient() const {
    platform::AuthClient *client = m_client ? m_client : platform::AuthClient::instance();
    if (!client)
        throw platform::AuthException(QStringLiteral("no-app"),
                                      QStringLiteral("The authentication client has not been set up."));
    return client;
}

platform::AuthStateSubscription AuthService::authChanges(QObject *context,
                                                         platform::AuthClient::AuthStateCallback callback) const {
    return authClient()->authStateChanges(context, std::move(callback));
}

QCoro::Task<platform::UserCredential> AuthService::signInEmail(QString email, QString password) const {
    co_return co_await authClient()->signInWithEmailAndPassword(email.trimmed(), password);
}

QCoro::Task<platform::UserCredential> AuthService::registerEmail(QString email, QString password) const {
    co_return co_await authClient()->createUserWithEmailAndPassword(email.trimmed(), password);
}

QCoro::Task<> AuthService::sendVerificationEmail() const {
    platform::AuthClient *client = authClient();
    co_await client->waitUntilRestored();
    const auto user = client->currentUser();
    if (!user || user->emailVerified) co_return;
    co_await client->sendEmailVerification();
}

QCoro::Task<> AuthService::signOut() const {
    platform::AuthClient *client = authClient();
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
