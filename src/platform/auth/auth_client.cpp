/*
 * Keeps one signed-in session in memory and in storage, and talks to the backend's account and
 * token endpoints. Construction starts reading the stored session; sign-in, token requests and
 * sign-out wait for that before they touch the state. Requests go through post(), which turns
 * transport and server failures into AuthException. startSession() and endSession() replace user
 * and tokens together and raise m_generation, which refreshes, reloads and deletions compare after
 * waiting to see whether their answer still belongs to the session. The client can be destroyed
 * during a wait, so a QPointer taken beforehand tells whether members may still be touched.
 */
#include "platform/auth/auth_client.h"

#include "platform/net/backend_addresses.h"
#include "platform/tasks/task_failures.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

namespace platform {

namespace {

// Milliseconds without any bytes moving after which Qt aborts a transfer; an abort before an HTTP
// status has arrived reaches post() as status 0.
constexpr int kRequestTimeoutMs = 30000;

// Keeps the order of the record and skips empty ids and repeats: "password", "", "password" gives
// one entry. A missing or malformed list gives an empty result, since the JSON accessors fall back
// to empty values.
QStringList providerIds(const QJsonObject &user) {
    QStringList ids;
    for (const QJsonValue &p : user.value(QStringLiteral("providerUserInfo")).toArray()) {
        const QString id = p.toObject().value(QStringLiteral("providerId")).toString();
        if (!id.isEmpty() && !ids.contains(id)) ids << id;
    }
    return ids;
}

}  // namespace

// ---- subscriptions -----------------------------------------------------------------------

struct AuthStateSubscription::State {
    // Checked before the listener is called. It is what stops a first delivery waiting on the zero
    // timer, for which no connection is kept.
    bool active = true;
    AuthClient::AuthStateCallback callback;
    // Set only when the subscription was made before the session was restored; otherwise it stays
    // empty and disconnecting it has no effect.
    QMetaObject::Connection first;
    QMetaObject::Connection changes;
};

// The registration held so far is cancelled first: its lambdas share the state, so overwriting the
// pointer alone would leave the old listener being told. Self-assignment is skipped because
// cancel() would end the registration that is to be kept.
AuthStateSubscription &AuthStateSubscription::operator=(AuthStateSubscription &&other) noexcept {
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

AuthStateSubscription::~AuthStateSubscription() { cancel(); }

// Can be called repeatedly, and on a default-made or moved-from object, which has no state. The
// flag goes down before the pointer is dropped, because lambdas still pending keep their own share
// of the state.
void AuthStateSubscription::cancel() {
    if (!m_state) return;
    m_state->active = false;
    QObject::disconnect(m_state->first);
    QObject::disconnect(m_state->changes);
    m_state.reset();
}

AuthStateSubscription AuthClient::authStateChanges(QObject *context, AuthStateCallback callback) {
    auto state = std::make_shared<AuthStateSubscription::State>();
    state->callback = std::move(callback);
    // Without a context the listener is bound to the client's own lifetime.
    QObject *ctx = context ? context : this;
    QPointer<AuthClient> self(this);
    // The first delivery carries the state at the time it runs; changes are followed from then
    // on, so no change falls between the two and none is told twice.
    auto deliverFirst = [state, self, ctx]() {
        if (!state->active || !self) return;
        state->changes = connect(self, &AuthClient::authStateChanged, ctx, [state, self]() {
            if (state->active && self) state->callback(self->currentUser());
        });
        state->callback(self->currentUser());
    };
    // The zero timer puts the first delivery off until the event loop runs, so the callback is not
    // called from inside this function. Before the restore has finished, the restored signal takes
    // the timer's place, for one delivery.
    if (m_restored) QTimer::singleShot(0, ctx, deliverFirst);
    else state->first = connect(this, &AuthClient::restored, ctx, deliverFirst, Qt::SingleShotConnection);
    return AuthStateSubscription(state);
}

// ---- construction ------------------------------------------------------------------------

AuthClient::AuthClient(AuthClientOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this)) {
    // With no storage the coroutine has nothing to wait for, so the client is already restored
    // when the constructor returns.
    platform::startDetached(restore(), QStringLiteral("Restoring the session"));
}

AuthClient::~AuthClient() = default;

namespace {
// A free function rather than a coroutine lambda: its parameter is copied into the coroutine
// frame, whereas a lambda's captures would vanish with the std::function if that were destroyed
// during a wait.
QCoro::Task<QString> tokenOf(QPointer<AuthClient> client) {
    if (!client) co_return QString();
    co_return co_await client->idTokenForRequest();
}
}  // namespace

std::function<QCoro::Task<QString>()> AuthClient::tokenSource() {
    QPointer<AuthClient> client(this);
    return [client] { return tokenOf(client); };
}

// Expiry times are both computed and compared with this clock, so a replacement set for testing
// governs the whole token lifetime.
qint64 AuthClient::nowMs() const { return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch(); }

// The flag is tested first because restored is emitted once; waiting for the signal after that
// would never end.
QCoro::Task<> AuthClient::waitUntilRestored() {
    if (!m_restored) co_await qCoro(this, &AuthClient::restored);
}

QCoro::Task<> AuthClient::restore() {
    QPointer<AuthClient> self(this);
    std::optional<QByteArray> stored;
    // Held here too: the storage must outlive this client if it is destroyed meanwhile.
    const std::shared_ptr<SessionStorage> storage = m_options.storage;
    if (storage) stored = co_await storage->load();
    if (!self) co_return;
    if (stored) {
        const QJsonObject o = QJsonDocument::fromJson(*stored).object();
        const QString refreshToken = o.value(QStringLiteral("refreshToken")).toString();
        const QString uid = o.value(QStringLiteral("uid")).toString();
        // Both the refresh token and the uid are needed to resume. Unreadable JSON yields an empty
        // object and fails here too, which leaves nobody signed in. A user already present is not
        // overwritten.
        if (!refreshToken.isEmpty() && !uid.isEmpty() && !m_user) {
            AuthUser user;
            user.uid = uid;
            user.email = o.value(QStringLiteral("email")).toString();
            user.emailVerified = o.value(QStringLiteral("emailVerified")).toBool();
            for (const QJsonValue &v : o.value(QStringLiteral("providerIds")).toArray())
                user.providerIds << v.toString();
            m_user = user;
            m_refreshToken = refreshToken;  // the first token request refreshes
            ++m_generation;
        }
    }
    // Reached with or without a stored session, since waiting operations and first deliveries
    // depend on it. The flag precedes the signal so that code run by the signal already sees the
    // restored state.
    m_restored = true;
    emit restored();
}

// ---- transport ---------------------------------------------------------------------------

QUrl AuthClient::base() const { return m_options.addresses ? m_options.addresses->current() : m_options.baseUrl; }

// The base is asked for at each call, as the current server can change between requests. setPath()
// replaces any path the base has: "lookup" ends in "/v1/accounts:lookup".
QUrl AuthClient::accountsUrl(const QString &method) const {
    QUrl url = base();
    url.setPath(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:") + method);
    if (!m_options.apiKey.isEmpty()) url.setQuery(QUrlQuery{{QStringLiteral("key"), m_options.apiKey}});
    return url;
}

QUrl AuthClient::tokenUrl() const {
    QUrl url = base();
    url.setPath(QStringLiteral("/securetoken.googleapis.com/v1/token"));
    if (!m_options.apiKey.isEmpty()) url.setQuery(QUrlQuery{{QStringLiteral("key"), m_options.apiKey}});
    return url;
}

// Returns the JSON object of a 200 answer and throws for other statuses. Url and body are taken by
// value so that they live in the coroutine frame across the waits and can serve a second attempt.
QCoro::Task<QJsonObject> AuthClient::post(QUrl url, QByteArray body, QByteArray contentType) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(kRequestTimeoutMs);
    QPointer<QNetworkReply> reply = m_network->post(request, body);
    co_await reply.data();
    // The reply belongs to the network manager, which belongs to this client, so a null reply also
    // covers the client's destruction. Members must not be read before this check.
    if (!reply) throw AuthException::network(QStringLiteral("the request was cancelled"));
    reply->deleteLater();
    // A missing status attribute converts to 0, which below means that no HTTP answer came.
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 && m_options.addresses) {
        // No answer: the next server takes over. A request that never reached this one (its
        // connection was refused) goes there at once; others are the caller's to repeat.
        const QNetworkReply::NetworkError error = reply->error();
        m_options.addresses->reportUnreachable(url);
        const QUrl next = m_options.addresses->current();
        // These two errors mean that no connection was made, so repeating the post cannot carry
        // out an operation twice. After a timeout the server may already have acted, for instance
        // by creating the account.
        if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError) {
            QUrl again = next;
            again.setPath(url.path());
            again.setQuery(url.query());
            // When the current address is still the one that failed, the request is not repeated.
            // Otherwise path and query, with the API key, move to the new origin for a single
            // second attempt.
            if (again != url) {
                request.setUrl(again);
                reply = m_network->post(request, body);
                co_await reply.data();
                if (!reply) throw AuthException::network(QStringLiteral("the request was cancelled"));
                reply->deleteLater();
                status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            }
        }
    }
    const QByteArray data = reply->readAll();
    // Also reached when the second attempt got no answer; the error text is then that of the
    // second reply.
    if (status == 0) throw AuthException::network(reply->errorString());
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    if (status != 200) {
        const QString message = o.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
        // A server that cannot reach its accounts says nothing about this session: it is kept
        // and the request tried again, as when the server itself cannot be reached.
        if (status == 503) throw AuthException::network(message.isEmpty() ? QStringLiteral("HTTP 503") : message);
        throw AuthException::fromServer(message.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : message);
    }
    co_return o;
}

QCoro::Task<QJsonObject> AuthClient::postJson(QUrl url, QJsonObject body) {
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return co_await post(std::move(url), bytes, "application/json");
}

// ---- the session -------------------------------------------------------------------------

QCoro::Task<> AuthClient::persist() {
    // A local share keeps the storage alive through the writes even if the client is destroyed
    // meanwhile.
    const std::shared_ptr<SessionStorage> storage = m_options.storage;
    if (!storage) co_return;
    QPointer<AuthClient> self(this);
    // Remembered before the write so that a sign-out during it can be noticed. If another user
    // signed in instead, storage is left alone here, because that sign-in stores its own session.
    const quint64 generation = m_generation;
    if (!m_user) {
        co_await storage->clear();
        co_return;
    }
    QJsonArray providers;
    for (const QString &p : m_user->providerIds) providers.append(p);
    // The ID token is left out, so a restored session starts without one and has to obtain it with
    // the refresh token.
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("refreshToken"), m_refreshToken},
                                                      {QStringLiteral("uid"), m_user->uid},
                                                      {QStringLiteral("email"), m_user->email},
                                                      {QStringLiteral("emailVerified"), m_user->emailVerified},
                                                      {QStringLiteral("providerIds"), providers}})
                                .toJson(QJsonDocument::Compact);
    const bool kept = co_await storage->save(data);
    if (!kept) qWarning("The sign-in could not be stored; it lasts until the desk is closed.");
    // Signed out while the session was being written: take it away again.
    if (self && self->m_generation != generation && !self->m_user) co_await storage->clear();
}

QCoro::Task<> AuthClient::startSession(AuthUser user, QString idToken, qint64 expiresInS, QString refreshToken) {
    // Raised before the first wait, together with the new state, so that an answer still under way
    // for the previous session no longer matches.
    ++m_generation;
    m_user = std::move(user);
    m_idToken = std::move(idToken);
    // Seconds become an absolute time in milliseconds: 3600 gives now + 3600000. A missing or
    // unreadable lifetime arrives as 0, which makes the next getIdToken() refresh.
    m_idTokenExpiresAtMs = nowMs() + expiresInS * 1000;
    m_refreshToken = std::move(refreshToken);
    QPointer<AuthClient> self(this);
    // Listeners are told after the write has ended, successful or not, though currentUser()
    // returns the new user from the assignment above onwards.
    co_await persist();
    if (!self) co_return;
    emit userChanged();
    emit authStateChanged();
}

QCoro::Task<> AuthClient::endSession() {
    // Noted before the reset: without a user the storage is still cleared, but no signals go out.
    const bool hadUser = m_user.has_value();
    ++m_generation;
    m_user.reset();
    m_idToken.clear();
    m_idTokenExpiresAtMs = 0;
    m_refreshToken.clear();
    QPointer<AuthClient> self(this);
    const std::shared_ptr<SessionStorage> storage = m_options.storage;
    if (storage) co_await storage->clear();
    if (!self || !hadUser) co_return;
    emit userChanged();
    emit authStateChanged();
}

QCoro::Task<AuthUser> AuthClient::lookup(QString idToken) {
    const QJsonObject body{{QStringLiteral("idToken"), idToken}};
    const QUrl url = accountsUrl(QStringLiteral("lookup"));
    const QJsonObject o = co_await postJson(url, body);
    // An empty or missing list gives an undefined value and so an empty object. That is reported
    // as USER_NOT_FOUND, a failure that makes reload() sign out.
    const QJsonObject u = o.value(QStringLiteral("users")).toArray().first().toObject();
    if (u.isEmpty()) throw AuthException::fromServer(QStringLiteral("USER_NOT_FOUND"));
    AuthUser user;
    user.uid = u.value(QStringLiteral("localId")).toString();
    user.email = u.value(QStringLiteral("email")).toString();
    user.emailVerified = u.value(QStringLiteral("emailVerified")).toBool();
    user.providerIds = providerIds(u);
    co_return user;
}

// The session starts only after both requests have succeeded, so a wrong password or a failed
// lookup leaves the present session as it was.
QCoro::Task<UserCredential> AuthClient::signInWithEmailAndPassword(QString email, QString password) {
    co_await waitUntilRestored();
    QPointer<AuthClient> self(this);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    const QUrl url = accountsUrl(QStringLiteral("signInWithPassword"));
    const QJsonObject o = co_await postJson(url, body);
    if (!self) throw AuthException::noCurrentUser();
    const QString idToken = o.value(QStringLiteral("idToken")).toString();
    // The sign-in answer does not say whether the address is verified: ask.
    const AuthUser user = co_await lookup(idToken);
    if (!self) throw AuthException::noCurrentUser();
    // The lifetime arrives as a string such as "3600", hence the conversion through toString().
    const qint64 expiresIn = o.value(QStringLiteral("expiresIn")).toString().toLongLong();
    const QString refreshToken = o.value(QStringLiteral("refreshToken")).toString();
    co_await startSession(user, idToken, expiresIn, refreshToken);
    co_return UserCredential{user};
}

QCoro::Task<UserCredential> AuthClient::createUserWithEmailAndPassword(QString email, QString password) {
    co_await waitUntilRestored();
    QPointer<AuthClient> self(this);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    const QUrl url = accountsUrl(QStringLiteral("signUp"));
    const QJsonObject o = co_await postJson(url, body);
    if (!self) throw AuthException::noCurrentUser();
    // The record is filled in from what a new password account must be, unverified and with one
    // provider, so no lookup is made.
    AuthUser user;
    user.uid = o.value(QStringLiteral("localId")).toString();
    user.email = o.value(QStringLiteral("email")).toString();
    user.emailVerified = false;
    user.providerIds = {QStringLiteral("password")};
    const QString idToken = o.value(QStringLiteral("idToken")).toString();
    const qint64 expiresIn = o.value(QStringLiteral("expiresIn")).toString().toLongLong();
    const QString refreshToken = o.value(QStringLiteral("refreshToken")).toString();
    co_await startSession(user, idToken, expiresIn, refreshToken);
    co_return UserCredential{user};
}

QCoro::Task<QString> AuthClient::getIdToken(bool forceRefresh) {
    co_await waitUntilRestored();
    QPointer<AuthClient> self(this);
    // Another request is refreshing: its token will do.
    bool waited = false;
    // A loop, because another waiter may resume first and start its own refresh. If the refresh
    // waited for failed, the token is still not fresh and this call tries itself, provided a user
    // remains.
    while (self && m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshFinished);
        waited = true;
    }
    if (!self || !m_user) throw AuthException::noCurrentUser();
    // A token valid for 3600 s is handed out for the first 3300 s; with exactly 300000 ms left it
    // is already refreshed.
    const bool fresh = !m_idToken.isEmpty() && m_idTokenExpiresAtMs - nowMs() > kRefreshMarginMs;
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty the cache.
    if (fresh && (!forceRefresh || waited)) co_return QString(m_idToken);

    const quint64 generation = m_generation;
    // Set with no wait since the loop above, so two calls cannot both start a refresh.
    m_refreshing = true;
    QJsonObject o;
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and ending the session needs one.
    std::optional<AuthException> failure;
    try {
        // The token is percent-encoded because a form gives some characters a meaning: an
        // unencoded "+" would be read as a space.
        const QByteArray form = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_refreshToken);
        o = co_await post(tokenUrl(), form, "application/x-www-form-urlencoded");
    } catch (const AuthException &e) {
        failure = e;
    }
    if (failure) {
        if (!self) throw *failure;
        // Lowered before the signal; a waiter resumed with the flag still up would go back to
        // waiting.
        m_refreshing = false;
        emit refreshFinished();
        // The backend no longer knows this session (deleted account, revoked token): sign out.
        if (failure->endsSession() && m_generation == generation) co_await endSession();
        throw *failure;
    }
    if (!self) throw AuthException::noCurrentUser();
    m_refreshing = false;
    // The user signed out or changed during the refresh, so the new token belongs to a past
    // session and must not enter the cache. Waiters are still released.
    if (m_generation != generation || !m_user) {
        emit refreshFinished();
        throw AuthException::noCurrentUser();
    }
    m_idToken = o.value(QStringLiteral("id_token")).toString();
    m_idTokenExpiresAtMs = nowMs() + o.value(QStringLiteral("expires_in")).toString().toLongLong() * 1000;
    // Copied before the signal, since code run by it may change the session and with it the cached
    // token.
    const QString token = m_idToken;
    emit refreshFinished();
    co_return token;
}

// Only the absence of a user gives an empty string; a refresh that fails still throws.
QCoro::Task<QString> AuthClient::idTokenForRequest() {
    co_await waitUntilRestored();
    if (!m_user) co_return QString();
    co_return co_await getIdToken();
}

QCoro::Task<> AuthClient::reload() {
    QPointer<AuthClient> self(this);
    const QString token = co_await getIdToken();
    // Taken after the token has been obtained, so it stands for the session whose record is being
    // looked up.
    const quint64 generation = m_generation;
    AuthUser user;
    std::optional<AuthException> failure;
    try {
        user = co_await lookup(token);
    } catch (const AuthException &e) {
        failure = e;
    }
    if (failure) {
        if (self && failure->endsSession() && m_generation == generation) co_await endSession();
        throw *failure;
    }
    // A record that arrives after a sign-out or a new sign-in is dropped without an error.
    if (!self || m_generation != generation || !m_user) co_return;
    if (user == *m_user) co_return;
    // The generation stays the same because the session does, so a token refresh running alongside
    // remains valid. For the same reason only userChanged is emitted.
    m_user = user;
    co_await persist();
    if (self) emit userChanged();
}

QCoro::Task<> AuthClient::sendEmailVerification() {
    const QString token = co_await getIdToken();
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL")},
                           {QStringLiteral("idToken"), token}};
    const QUrl url = accountsUrl(QStringLiteral("sendOobCode"));
    co_await postJson(url, body);
}

QCoro::Task<> AuthClient::deleteUser() {
    QPointer<AuthClient> self(this);
    const QString token = co_await getIdToken();
    const quint64 generation = m_generation;
    const QJsonObject body{{QStringLiteral("idToken"), token}};
    const QUrl url = accountsUrl(QStringLiteral("delete"));
    co_await postJson(url, body);
    // Reached only when the server accepted the deletion; a refusal such as requires-recent-login
    // leaves by exception with the user still signed in. A session begun meanwhile is not ended.
    if (self && m_generation == generation) co_await endSession();
}

QCoro::Task<> AuthClient::signOut() {
    // Without this wait, a stored session still being read could bring the user back after the
    // sign-out.
    co_await waitUntilRestored();
    co_await endSession();
}

}  // namespace platform
