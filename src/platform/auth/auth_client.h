#pragma once

#include "platform/auth/auth_exception.h"
#include "platform/auth/auth_user.h"
#include "platform/auth/session_storage.h"

#include <QtCore/QJsonObject>

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <algorithm>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace platform {

class BackendAddresses;

struct AuthClientOptions {
    QUrl baseUrl;    // the backend's origin
    QString apiKey;  // the project's public API key (sent as "key"; not a secret)
    // Where the session outlives the process; none: it lasts this run only.
    std::shared_ptr<SessionStorage> storage;
    // Several servers of one backend: requests go to the current one (baseUrl is then unused).
    BackendAddresses *addresses = nullptr;
};

class AuthClient;

// An auth-state listener's registration: the listener is told while this object lives.
class AuthStateSubscription {
public:
    AuthStateSubscription() = default;
    AuthStateSubscription(AuthStateSubscription &&) noexcept = default;
    AuthStateSubscription &operator=(AuthStateSubscription &&other) noexcept;
    ~AuthStateSubscription();
    void cancel();

private:
    friend class AuthClient;
    struct State;
    explicit AuthStateSubscription(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// The e-mail and password authentication client of one backend: signs in and up, keeps the
// ID token fresh (refreshing it before it expires), and keeps the session across restarts in
// its SessionStorage. Everything on the thread that owns it.
class AuthClient : public QObject {
    Q_OBJECT
public:
    // A token this close to its expiry is refreshed before use.
    static constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

    explicit AuthClient(AuthClientOptions options, QObject *parent = nullptr);
    ~AuthClient() override;

    // This client's ID token for the clients that take a token source (platform::IdTokenProvider):
    // "" when nobody is signed in, and once the client is gone.
    std::function<QCoro::Task<QString>()> tokenSource();

    const QUrl &baseUrl() const { return m_options.baseUrl; }

    // The stored session is read when the client is made; until then there is no user and the
    // auth state is not delivered.
    bool isRestored() const { return m_restored; }
    QCoro::Task<> waitUntilRestored();

    std::optional<AuthUser> currentUser() const { return m_user; }

    QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password);
    // Creates the account; the new user is signed in afterwards.
    QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password);
    // Reads the current user's record anew (the verified flag above all). A user that no
    // longer exists (or is disabled) is signed out and the failure thrown.
    QCoro::Task<> reload();
    // The current ID token: the cached one while it is fresh, else a refreshed one.
    QCoro::Task<QString> getIdToken(bool forceRefresh = false);
    // The ID token for a request: empty when nobody is signed in.
    QCoro::Task<QString> idTokenForRequest();
    // How long the cached ID token stays valid (0 when there is none).
    qint64 idTokenValidForMs() const {
        return m_idToken.isEmpty() ? 0 : std::max<qint64>(0, m_idTokenExpiresAtMs - nowMs());
    }
    QCoro::Task<> sendEmailVerification();
    // Deletes the current user's account and signs out.
    QCoro::Task<> deleteUser();
    QCoro::Task<> signOut();

    using AuthStateCallback = std::function<void(const std::optional<AuthUser> &)>;
    // Tells `callback` the current user (or none) once, soon after subscribing and after the
    // stored session has been read, and again at every sign-in and sign-out. Stops when the
    // subscription or `context` goes.
    [[nodiscard]] AuthStateSubscription authStateChanges(QObject *context, AuthStateCallback callback);

    void setClockForTesting(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

signals:
    void restored();
    void authStateChanged();  // a sign-in or a sign-out
    void userChanged();       // any change of the current user, reloads included
    void refreshFinished();

private:
    qint64 nowMs() const;
    QUrl base() const;
    QUrl accountsUrl(const QString &method) const;
    QUrl tokenUrl() const;
    QCoro::Task<QJsonObject> post(QUrl url, QByteArray body, QByteArray contentType);
    QCoro::Task<QJsonObject> postJson(QUrl url, QJsonObject body);
    QCoro::Task<> restore();
    QCoro::Task<> startSession(AuthUser user, QString idToken, qint64 expiresInS, QString refreshToken);
    QCoro::Task<> endSession();
    QCoro::Task<> persist();
    QCoro::Task<AuthUser> lookup(QString idToken);

    AuthClientOptions m_options;
    QNetworkAccessManager *m_network;
    bool m_restored = false;
    std::optional<AuthUser> m_user;
    QString m_idToken;
    qint64 m_idTokenExpiresAtMs = 0;
    QString m_refreshToken;
    quint64 m_generation = 0;  // counts session changes, so late answers for an old one are dropped
    bool m_refreshing = false;
    std::function<qint64()> m_nowMs;
};

}  // namespace platform
