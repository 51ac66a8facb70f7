#include "platform/auth/id_token_link.h"

#include "platform/auth/auth_client.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QTimer>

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
        throw docs::DocsError(network ? QStringLiteral("unavailable") : QStringLiteral("unauthenticated"), failure->message());
    }
    co_return token;
}

// Shorter than the refresh margin: every push finds a token that is still valid for a while.
constexpr int kKeepFreshMs = static_cast<int>(AuthClient::kRefreshMarginMs - 60 * 1000);

}  // namespace

IdTokenLink::IdTokenLink(AuthClient *auth, docs::Firestore *firestore)
    : QObject(firestore), m_auth(auth), m_firestore(firestore), m_keepFresh(new QTimer(this)) {
    QPointer<AuthClient> client(auth);
    firestore->setIdTokenProvider([client]() { return tokenForDocuments(client); });
    connect(auth, &AuthClient::authStateChanged, this, [this] { pushToken(); });
    connect(auth, &AuthClient::restored, this, [this] { pushToken(); });
    m_keepFresh->setInterval(kKeepFreshMs);
    connect(m_keepFresh, &QTimer::timeout, this, [this] { pushToken(); });
    if (auth->isRestored()) pushToken();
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
    if (signedIn && !m_keepFresh->isActive()) m_keepFresh->start();
    else if (!signedIn) m_keepFresh->stop();
}

}  // namespace platform
