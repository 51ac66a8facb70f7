#include "platform/auth/id_token_link.h"

#include "platform/auth/auth_client.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace platform {

namespace {

// The documents client's callers handle DocsError: a token that cannot be had becomes one, with
// the authentication client's message (what the user is shown).
QCoro::Task<QString> tokenForDocuments(QPointer<AuthClient> client) {
    if (!client) co_return QString();
    QString token;
    std::optional<AuthException> failure;
    try {
        token = co_await client->idTokenForRequest();
    } catch (const AuthException &e) {
        failure = e;
    }
    if (failure) {
        const bool network = failure->code() == QLatin1String("network-request-failed");
        throw docs::DocsError(network ? QStringLiteral("unavailable") : QStringLiteral("unauthenticated"),
                              failure->message());
    }
    co_return token;
}

// Shorter than the refresh margin: every push finds a token that is still valid for a while.
constexpr qint64 kKeepFreshMs = AuthClient::kRefreshMarginMs - 60 * 1000;
// After a push that found no fresh token (the backend unreachable for a moment).
constexpr qint64 kRetryMs = 30 * 1000;

// When to push next: just after the token counts as stale (so that the push refreshes it), or
// halfway to its end when it is shorter-lived than the refresh margin; never later than
// kKeepFreshMs, so that the channel's token is never older than that.
int nextPushMs(qint64 validForMs, bool known) {
    qint64 wait =
        validForMs > AuthClient::kRefreshMarginMs ? validForMs - AuthClient::kRefreshMarginMs + 1000 : validForMs / 2;
    if (!known) wait = std::min(wait, kRetryMs);
    return static_cast<int>(std::clamp<qint64>(wait, 500, kKeepFreshMs));
}

}  // namespace

IdTokenLink::IdTokenLink(AuthClient *auth, docs::Firestore *firestore)
    : QObject(firestore), m_auth(auth), m_firestore(firestore), m_keepFresh(new QTimer(this)) {
    QPointer<AuthClient> client(auth);
    firestore->setIdTokenProvider([client]() { return tokenForDocuments(client); });
    connect(auth, &AuthClient::authStateChanged, this,
            [this] { platform::startDetached(pushToken(), QStringLiteral("Passing on the ID token")); });
    connect(auth, &AuthClient::restored, this,
            [this] { platform::startDetached(pushToken(), QStringLiteral("Passing on the ID token")); });
    m_keepFresh->setSingleShot(true);
    connect(m_keepFresh, &QTimer::timeout, this,
            [this] { platform::startDetached(pushToken(), QStringLiteral("Passing on the ID token")); });
    if (auth->isRestored()) platform::startDetached(pushToken(), QStringLiteral("Passing on the ID token"));
}

QCoro::Task<> IdTokenLink::pushToken() {
    QPointer<IdTokenLink> self(this);
    const quint64 push = ++m_pushes;
    QString token;
    bool known = true;
    try {
        if (m_auth) token = co_await m_auth->idTokenForRequest();
    } catch (const AuthException &) {
        // No fresh token now (the backend is unreachable, or the session just ended): a session
        // that ended is told by its own sign-out; until then the channel keeps the token it has.
        known = false;
    }
    // A later sign-in or sign-out has its own push: an older answer must not win.
    if (!self || push != m_pushes || !m_firestore) co_return;
    const bool signedIn = m_auth && m_auth->currentUser();
    if (known || !signedIn) m_firestore->setIdToken(signedIn ? token : QString());
    if (signedIn) m_keepFresh->start(nextPushMs(m_auth->idTokenValidForMs(), known));
    else m_keepFresh->stop();
}

}  // namespace platform
