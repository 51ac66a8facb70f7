#pragma once

#include "cloud/auth/account_store.h"
#include "cloud/auth/auth_error.h"
#include "cloud/auth/caller.h"
#include "cloud/auth/id_token_signer.h"
#include "cloud/auth/password_hasher.h"
#include "cloud/auth/sign_in_throttle.h"
#include "cloud/auth/verification_outbox.h"

#include <QtCore/QMutex>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace cloud {

struct AccountsOptions {
    QString folder;        // the accounts database and the signing key (owner-only)
    QString outboxFolder;  // verification messages
    QString projectId = QStringLiteral("zentavo-local");
    PasswordHasher::Cost passwordCost = PasswordHasher::Cost::Interactive;
    qint64 idTokenLifetimeSeconds = IdTokenSigner::kLifetimeSeconds;  // shorter only in tests
    // A database that several servers share: the accounts and the sign-in counts live there.
    QString storeUrl{};
    // The secret all servers read (SigningSecret); empty: the folder's own key.
    QString signingKeyFile{};
};

// A signed-in session as sign-up, sign-in and token refresh hand it out.
struct SignInResult {
    Account account;
    QString idToken;
    QString refreshToken;
    qint64 expiresIn = IdTokenSigner::kLifetimeSeconds;
};

struct VerificationMail {
    QString email;
    QString file;  // the message in the outbox
};

// The backend's accounts: sign-up, sign-in with throttling, ID and refresh tokens, verification
// of addresses, deletion; and the check of a request's ID token that yields its Caller.
// Thread-safe: HTTP handlers may call it from worker threads (password hashing is slow by
// design and runs outside the lock). Failures throw AuthError with the public error text.
class Accounts {
public:
    static constexpr int kMinPasswordLength = 6;
    // Deleting an account needs a password proved this recently.
    static constexpr qint64 kRecentSignInSeconds = 5 * 60;
    static constexpr qint64 kVerificationLifetimeMs = 3LL * 24 * 3600 * 1000;

    explicit Accounts(AccountsOptions options);
    ~Accounts();

    // Opens the database and loads (or, on first start, creates) the signing key. `inUse`
    // tells that another process holds the folder.
    bool open(QString *error = nullptr, bool *inUse = nullptr);

    // Where verification links point (the backend's public origin).
    void setLinkBase(const QUrl &base);
    QUrl verificationLink(const QString &oobCode, const QUrl &base = {}) const;

    const QString &projectId() const { return m_options.projectId; }

    void setClockForTesting(std::function<qint64()> nowMs);
    qint64 nowMs() const;

    // Another server changed the account `uid` (empty: maybe any account): its token checks
    // read it from the database again.
    void forget(const QString &uid);

    // Told the uid of an account that was deleted or disabled (after the change is stored, on
    // the thread that made it).
    void setChangeListener(std::function<void(const QString &uid)> listener);
    // Told the account that deleteAccount is about to remove, once the request has passed its
    // checks (what the backend keeps for it goes with it). When it throws, the account stays.
    void setDeletionHook(std::function<void(const Account &account)> hook);

    SignInResult signUp(const QString &email, const QString &password);
    SignInResult signIn(const QString &email, const QString &password);
    SignInResult refresh(const QString &refreshToken);
    Account lookup(const QString &idToken) const;
    // The link points at `linkBase` when given, else at setLinkBase()'s address.
    VerificationMail sendVerification(const QString &idToken, const QUrl &linkBase = {});
    Account applyVerificationCode(const QString &oobCode);
    void deleteAccount(const QString &idToken);

    // The Caller of a request that presents `idToken`; throws AuthError ("INVALID_ID_TOKEN",
    // "TOKEN_EXPIRED", "USER_NOT_FOUND", "USER_DISABLED") when the token does not identify a
    // live account. The e-mail and its verified flag are the account's current ones.
    Caller callerFor(const QString &idToken) const;
    // The same without waiting for a database (from the server's network thread): *pending is
    // set, and nothing decided, when the token is well signed and current but its account must
    // first be read from the shared database (callerFor then, where waiting is allowed).
    Caller callerAtOnce(const QString &idToken, bool *pending) const;

    // Administration (the zentavo-cloud commands, the demo seed, tests).
    Account createAccount(const QString &email, const QString &password, bool emailVerified);
    Account setEmailVerified(const QString &email);
    // A disabled account cannot sign in, refresh its tokens or use the ones it has.
    Account setDisabled(const QString &email, bool disabled);
    std::optional<Account> findByEmail(const QString &email) const;

    // Signs a token for an account as sign-in would (tests and tools).
    QString issueIdToken(const Account &account, qint64 authTimeS) const;

private:
    Account accountForToken(const QString &idToken, IdTokenClaims *claims = nullptr) const;
    IdTokenClaims verifiedClaims(const QString &idToken) const;
    static void checkAccountForToken(const std::optional<Account> &account, const IdTokenClaims &claims);
    SignInResult startSession(const Account &account, qint64 authTimeS);
    void validateNewCredentials(const QString &email, const QString &password) const;
    bool verifyPassword(const std::optional<Account> &account, const QString &password) const;

    AccountsOptions m_options;
    PasswordHasher m_hasher;
    VerificationOutbox m_outbox;
    mutable QMutex m_mutex;
    AccountStore m_store;
    SignInThrottle m_throttle;
    std::unique_ptr<IdTokenSigner> m_signer;
    QUrl m_linkBase;
    std::function<qint64()> m_nowMs;
    std::function<void(const QString &)> m_changed;
    std::function<void(const Account &)> m_deleting;
    mutable std::once_flag m_decoyOnce;
    mutable QByteArray m_decoyHash;
};

}  // namespace cloud
