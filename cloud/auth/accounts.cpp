/*
 * Signs users up and in, issues and checks their tokens, and verifies, disables and deletes
 * accounts. Password requests look the account up under m_mutex, hash with it released, then lock
 * again and repeat the lookup before writing, because the store may have changed meanwhile. Token
 * requests check signature and expiry first, then hold the claims against the account's present
 * state. open() must succeed before tokens are signed or checked, since it creates the signer. The
 * mutex is not recursive, so helpers that run under it take no lock, and the deletion hook and
 * change listener are called after it is released.
 */
#include "cloud/auth/accounts.h"

#include "cloud/auth/email_address.h"
#include "cloud/auth/private_files.h"
#include "cloud/auth/random_token.h"
#include "cloud/auth/signing_secret.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUrlQuery>

namespace cloud {

Q_LOGGING_CATEGORY(lcAuth, "zentavo.cloud.auth")

namespace {

constexpr int kKeyBytes = 32;

// Two rounds settle a race between processes: when the file is missing and writeNew fails because
// another process was quicker, the second round finds that file and both sign with one key. An
// existing file that cannot be read or has the wrong size ends the call instead of being replaced,
// as a new key would invalidate the tokens signed with the old one.
std::optional<QByteArray> loadOrCreateKey(const QString &path, QString *error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile file(path);
        if (file.exists()) {
            // Applied whenever the file is found, not just when it is made, so a key copied in
            // with wider permissions is narrowed too.
            PrivateFiles::restrictToOwner(path);
            if (!file.open(QIODevice::ReadOnly)) {
                if (error) *error = QStringLiteral("Cannot read the signing key %1").arg(path);
                return std::nullopt;
            }
            const QByteArray key = file.readAll();
            if (key.size() != kKeyBytes) {
                if (error)
                    *error = QStringLiteral(
                                 "The signing key %1 is damaged (remove it to make a new "
                                 "one; every session then signs in again)")
                                 .arg(path);
                return std::nullopt;
            }
            return key;
        }
        const QByteArray key = RandomToken::bytes(kKeyBytes);
        if (PrivateFiles::writeNew(path, key, false)) return key;
        // Another process may have made it in between: read theirs.
    }
    // Reached when both rounds found no file and could not write one, for example in a folder
    // without write permission.
    if (error) *error = QStringLiteral("Cannot create the signing key %1").arg(path);
    return std::nullopt;
}

// The detail goes to the log and the client gets just INTERNAL_ERROR with status 500, so database
// messages and paths stay out of replies. It returns the error rather than throwing it, so the
// throw stays visible at the call.
AuthError internalError(const QString &detail) {
    qCWarning(lcAuth).noquote() << "accounts database:" << detail;
    return AuthError(QStringLiteral("INTERNAL_ERROR"), 500);
}

}  // namespace

// The hasher and outbox read m_options, not the parameter, which has been moved from by then. This
// relies on m_options being declared before them, since members are initialised in declaration
// order.
Accounts::Accounts(AccountsOptions options)
    : m_options(std::move(options)), m_hasher(m_options.passwordCost), m_outbox(m_options.outboxFolder) {}

Accounts::~Accounts() = default;

bool Accounts::open(QString *error, bool *inUse) {
    QMutexLocker lock(&m_mutex);
    if (!PrivateFiles::ensureFolder(m_options.folder, error)) return false;
    // With a shared database the throttle moves there as well, so wrong passwords tried at one
    // server count at the others. No accounts folder is locked in that case, hence inUse is simply
    // cleared.
    if (!m_options.storeUrl.isEmpty()) {
        if (inUse) *inUse = false;
        if (!m_store.openShared(m_options.storeUrl, error)) return false;
        if (!m_throttle.share(m_options.storeUrl, QStringLiteral("account"), error)) return false;
    } else {
        const QString dbFolder = QDir(m_options.folder).filePath(QStringLiteral("accounts"));
        if (!m_store.open(dbFolder, error, inUse)) return false;
        PrivateFiles::restrictToOwner(dbFolder);
    }
    std::optional<QByteArray> key;
    // Servers that read the same secret file derive the same key, so a token issued by one
    // verifies at another. Without it the key belongs to this folder alone.
    if (!m_options.signingKeyFile.isEmpty()) {
        const auto secret = SigningSecret::read(m_options.signingKeyFile, error);
        if (secret) key = SigningSecret::derive(*secret, "zentavo id tokens");
    } else {
        key = loadOrCreateKey(QDir(m_options.folder).filePath(QStringLiteral("signing-key")), error);
    }
    if (!key) return false;
    m_signer = std::make_unique<IdTokenSigner>(*key, m_options.projectId);
    return true;
}

void Accounts::setLinkBase(const QUrl &base) {
    QMutexLocker lock(&m_mutex);
    m_linkBase = base;
}

// The first valid address wins: the argument, then setLinkBase()'s, then the local default. Path
// and query are replaced, not extended: a base ending in /app?x=1 yields
// /emulator/action?mode=verifyEmail&oobCode=..., with /app and x gone.
QUrl Accounts::verificationLink(const QString &oobCode, const QUrl &base) const {
    QUrl url = base.isValid()         ? base
               : m_linkBase.isValid() ? m_linkBase
                                      : QUrl(QStringLiteral("http://127.0.0.1:8787"));
    url.setPath(QStringLiteral("/emulator/action"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("verifyEmail"));
    query.addQueryItem(QStringLiteral("oobCode"), oobCode);
    url.setQuery(query);
    return url;
}

void Accounts::setClockForTesting(std::function<qint64()> nowMs) {
    QMutexLocker lock(&m_mutex);
    m_nowMs = std::move(nowMs);
}

// A deletion that has already passed its checks keeps the hook it copied; a new one applies from
// the next deletion.
void Accounts::setDeletionHook(std::function<void(const Account &account)> hook) {
    QMutexLocker lock(&m_mutex);
    m_deleting = std::move(hook);
}

void Accounts::forget(const QString &uid) {
    QMutexLocker lock(&m_mutex);
    m_store.forget(uid);
}

void Accounts::setChangeListener(std::function<void(const QString &uid)> listener) {
    QMutexLocker lock(&m_mutex);
    m_changed = std::move(listener);
}

// Expiry, throttling and stored times all read this clock, so a test clock moves them together. It
// often runs with m_mutex held, so the function set must not call back into methods that lock.
qint64 Accounts::nowMs() const { return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch(); }

void Accounts::validateNewCredentials(const QString &email, const QString &password) const {
    if (email.isEmpty()) throw AuthError(QStringLiteral("MISSING_EMAIL"));
    if (!EmailAddress::isValid(email)) throw AuthError(QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty()) throw AuthError(QStringLiteral("MISSING_PASSWORD"));
    // The length counts UTF-16 units. The message spells out 6, so it has to change together with
    // kMinPasswordLength.
    if (password.size() < kMinPasswordLength)
        throw AuthError(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
}

// Runs without the lock, so several threads may arrive at once: call_once lets one make the decoy
// hash while the others wait, and afterwards it is only read.
bool Accounts::verifyPassword(const std::optional<Account> &account, const QString &password) const {
    if (!account) {
        // Unknown addresses are checked against a hash of the same cost, so that they take as
        // long as known ones.
        std::call_once(m_decoyOnce, [this] { m_decoyHash = m_hasher.hash(RandomToken::urlSafe(16)); });
        PasswordHasher::verify(m_decoyHash, password);
        return false;
    }
    return PasswordHasher::verify(account->passwordHash, password);
}

// Token times are whole seconds: at 1,700,500 ms with a lifetime of 3600 the token is issued at
// 1700 and expires at 5300. authTimeS is passed separately because a refreshed token has a new
// issue time but keeps the time of its sign-in.
QString Accounts::issueIdToken(const Account &account, qint64 authTimeS) const {
    const qint64 now = nowMs() / 1000;
    IdTokenClaims claims;
    claims.uid = account.uid;
    claims.email = account.email;
    claims.emailVerified = account.emailVerified;
    claims.issuedAt = now;
    claims.expiresAt = now + m_options.idTokenLifetimeSeconds;
    claims.authTime = authTimeS;
    return m_signer->sign(claims);
}

// Called with the lock held.
SignInResult Accounts::startSession(const Account &account, qint64 authTimeS) {
    // Only the token's digest is stored; the plain token leaves in the result and cannot be read
    // back. The grant is written before the ID token is signed, so a failed write hands out
    // nothing.
    const QString refreshToken = RandomToken::urlSafe(32);
    QString error;
    if (!m_store.addRefreshToken(RandomToken::digest(refreshToken), RefreshGrant{account.uid, authTimeS}, &error))
        throw internalError(error);
    return SignInResult{account, issueIdToken(account, authTimeS), refreshToken, m_options.idTokenLifetimeSeconds};
}

Account Accounts::createAccount(const QString &rawEmail, const QString &password, bool emailVerified) {
    const QString email = EmailAddress::normalize(rawEmail);
    validateNewCredentials(email, password);
    {
        QMutexLocker lock(&m_mutex);
        // An early answer that spares the slow hash. It does not settle the matter, since the
        // address may be taken while the lock is released for hashing.
        if (m_store.byEmail(email)) throw AuthError(QStringLiteral("EMAIL_EXISTS"));
    }
    const QByteArray hash = m_hasher.hash(password);
    if (hash.isEmpty()) throw internalError(QStringLiteral("cannot hash the password"));
    QMutexLocker lock(&m_mutex);
    // This check and the put below share one lock, so of two simultaneous sign-ups in this process
    // the later one gets EMAIL_EXISTS.
    if (m_store.byEmail(email)) throw AuthError(QStringLiteral("EMAIL_EXISTS"));
    Account account;
    do {
        account.uid = RandomToken::uid();
    } while (m_store.byUid(account.uid));
    account.email = email;
    account.passwordHash = hash;
    account.emailVerified = emailVerified;
    account.createdAtMs = nowMs();
    account.passwordUpdatedAtMs = account.createdAtMs;
    // Rounding down keeps the first token valid: an account created at 5900 ms gets 5, and a token
    // issued in that same second has issuedAt 5, which is not below it.
    account.validSinceS = account.createdAtMs / 1000;
    QString error;
    if (!m_store.put(account, &error)) throw internalError(error);
    return account;
}

SignInResult Accounts::signUp(const QString &email, const QString &password) {
    Account account = createAccount(email, password, false);
    QMutexLocker lock(&m_mutex);
    // createAccount also serves administration and leaves the login time at 0, so sign-up stores
    // the account a second time with its creation as the first login.
    account.lastLoginAtMs = account.createdAtMs;
    QString error;
    if (!m_store.put(account, &error)) throw internalError(error);
    return startSession(account, account.createdAtMs / 1000);
}

SignInResult Accounts::signIn(const QString &rawEmail, const QString &password) {
    const QString email = EmailAddress::normalize(rawEmail);
    if (email.isEmpty()) throw AuthError(QStringLiteral("INVALID_EMAIL"));
    if (!EmailAddress::isValid(email)) throw AuthError(QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty()) throw AuthError(QStringLiteral("MISSING_PASSWORD"));
    std::optional<Account> account;
    {
        QMutexLocker lock(&m_mutex);
        // Tested before the lookup and the hash, so a locked address costs no hashing and gets the
        // same answer whether or not it has an account.
        if (m_throttle.isLocked(email, nowMs())) throw AuthError(QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
        account = m_store.byEmail(email);
    }
    const bool ok = verifyPassword(account, password);
    QMutexLocker lock(&m_mutex);
    if (!ok) {
        // Unknown addresses are counted and answered like wrong passwords, so the reply does not
        // reveal which addresses have accounts.
        m_throttle.recordFailure(email, nowMs());
        throw AuthError(QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    }
    m_throttle.recordSuccess(email);
    auto current = m_store.byUid(account->uid);  // it may have gone while the hash was checked
    if (!current) throw AuthError(QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    if (current->disabled) throw AuthError(QStringLiteral("USER_DISABLED"));
    // The freshly read copy is changed and stored, not the one from before the hash, which could
    // undo a change made in between.
    current->lastLoginAtMs = nowMs();
    QString error;
    if (!m_store.put(*current, &error)) throw internalError(error);
    return startSession(*current, current->lastLoginAtMs / 1000);
}

SignInResult Accounts::refresh(const QString &refreshToken) {
    if (refreshToken.isEmpty()) throw AuthError(QStringLiteral("MISSING_REFRESH_TOKEN"));
    QMutexLocker lock(&m_mutex);
    const auto grant = m_store.refreshGrant(RandomToken::digest(refreshToken));
    if (!grant) throw AuthError(QStringLiteral("INVALID_REFRESH_TOKEN"));
    const auto account = m_store.byUid(grant->uid);
    if (!account) throw AuthError(QStringLiteral("USER_NOT_FOUND"));
    if (account->disabled) throw AuthError(QStringLiteral("USER_DISABLED"));
    // The grant's authTimeS is passed on, so refreshing does not count as proving the password:
    // after a sign-in at 1000 and a refresh at 5000, deleteAccount still sees an age of 4000
    // seconds and refuses. The refresh token itself is handed back unchanged.
    return SignInResult{*account, issueIdToken(*account, grant->authTimeS), refreshToken,
                        m_options.idTokenLifetimeSeconds};
}

// Called with the lock held.
IdTokenClaims Accounts::verifiedClaims(const QString &idToken) const {
    if (idToken.isEmpty()) throw AuthError(QStringLiteral("MISSING_ID_TOKEN"));
    IdTokenSigner::Failure failure;
    const auto claims = m_signer->verify(idToken, nowMs() / 1000, &failure);
    if (!claims) {
        // Expiry has its own text because a client can cure it with its refresh token.
        throw AuthError(failure == IdTokenSigner::Failure::Expired ? QStringLiteral("TOKEN_EXPIRED")
                                                                   : QStringLiteral("INVALID_ID_TOKEN"));
    }
    return *claims;
}

// Once this returns, callers may dereference the account. The last comparison is strict: with
// validSinceS 100, a token issued at 99 is refused and one issued at 100 passes.
void Accounts::checkAccountForToken(const std::optional<Account> &account, const IdTokenClaims &claims) {
    if (!account) throw AuthError(QStringLiteral("USER_NOT_FOUND"));
    if (account->disabled) throw AuthError(QStringLiteral("USER_DISABLED"));
    if (claims.issuedAt < account->validSinceS) throw AuthError(QStringLiteral("TOKEN_EXPIRED"));
}

// Needs the lock held by the caller. claimsOut is written only after both checks have passed.
Account Accounts::accountForToken(const QString &idToken, IdTokenClaims *claimsOut) const {
    const IdTokenClaims claims = verifiedClaims(idToken);
    const auto account = m_store.forToken(claims.uid);
    checkAccountForToken(account, claims);
    if (claimsOut) *claimsOut = claims;
    return *account;
}

Caller Accounts::callerFor(const QString &idToken) const {
    QMutexLocker lock(&m_mutex);
    IdTokenClaims claims;
    const Account account = accountForToken(idToken, &claims);
    return Caller::user(account.uid, account.email, account.emailVerified, claims.expiresAt);
}

Caller Accounts::callerAtOnce(const QString &idToken, bool *pending) const {
    *pending = false;
    if (m_options.storeUrl.isEmpty()) return callerFor(idToken);
    // The signer and the accounts kept for tokens need no lock (the lock may be held by a
    // request that waits for the database).
    const IdTokenClaims claims = verifiedClaims(idToken);
    std::optional<Account> account;
    // A forged or expired token has already been refused above, so pending concerns just the
    // account. The anonymous Caller returned then is no verdict; callerFor has to decide.
    if (!m_store.knownForToken(claims.uid, &account)) {
        *pending = true;
        return Caller::anonymous();
    }
    checkAccountForToken(account, claims);
    return Caller::user(account->uid, account->email, account->emailVerified, claims.expiresAt);
}

Account Accounts::lookup(const QString &idToken) const {
    QMutexLocker lock(&m_mutex);
    return accountForToken(idToken);
}

VerificationMail Accounts::sendVerification(const QString &idToken, const QUrl &linkBase) {
    QMutexLocker lock(&m_mutex);
    const Account account = accountForToken(idToken);
    const QString code = RandomToken::urlSafe(32);
    QString error;
    // The code is stored before the message is written, so a link that reaches the outbox already
    // works. Its address is kept with it so that a later change of address can be noticed.
    if (!m_store.addOobCode(RandomToken::digest(code),
                            OobCode{account.uid, account.email, nowMs() + kVerificationLifetimeMs}, &error))
        throw internalError(error);
    const QString file = m_outbox.write(account.email, verificationLink(code, linkBase).toString(), &error);
    if (file.isEmpty()) throw internalError(error);
    qCInfo(lcAuth).noquote() << "verification e-mail written to" << file;
    return VerificationMail{account.email, file};
}

Account Accounts::applyVerificationCode(const QString &oobCode) {
    if (oobCode.isEmpty()) throw AuthError(QStringLiteral("MISSING_OOB_CODE"));
    QMutexLocker lock(&m_mutex);
    QString error;
    // Taking the code removes it at once, so one that turns out expired or mismatched below is
    // spent too.
    const auto code = m_store.takeOobCode(RandomToken::digest(oobCode), &error);
    if (!code) {
        // An empty result has two meanings: with an error text the store failed, without one the
        // code is unknown or already used.
        if (!error.isEmpty()) throw internalError(error);
        throw AuthError(QStringLiteral("INVALID_OOB_CODE"));
    }
    if (code->expiresAtMs <= nowMs()) throw AuthError(QStringLiteral("EXPIRED_OOB_CODE"));
    auto account = m_store.byUid(code->uid);
    // A code for an address the account no longer has verifies nothing.
    if (!account || account->email != code->email) throw AuthError(QStringLiteral("INVALID_OOB_CODE"));
    if (!account->emailVerified) {
        account->emailVerified = true;
        if (!m_store.put(*account, &error)) throw internalError(error);
    }
    return *account;
}

void Accounts::deleteAccount(const QString &idToken) {
    std::function<void(const QString &)> changed;
    std::function<void(const Account &)> deleting;
    Account account;
    {
        QMutexLocker lock(&m_mutex);
        IdTokenClaims claims;
        account = accountForToken(idToken, &claims);
        // Measured from the sign-in, not from the token's issue: with authTime 1000, a request at
        // 1300 passes and one at 1301 is refused.
        if (nowMs() / 1000 - claims.authTime > kRecentSignInSeconds)
            throw AuthError(QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"));
        deleting = m_deleting;
    }
    // Outside the lock: the hook writes documents, whose readers may ask who a token stands for.
    if (deleting) {
        // A throw here ends the request before the account is removed. If the removal below fails
        // after the hook succeeded, a repeated request runs the hook again, so it must cope with
        // data that is already gone.
        try {
            deleting(account);
        } catch (const std::exception &e) {
            throw internalError(QString::fromUtf8(e.what()));
        }
    }
    {
        QMutexLocker lock(&m_mutex);
        QString error;
        // The lock was released for the hook, so another request may have deleted the account
        // meanwhile.
        if (!m_store.byUid(account.uid)) throw AuthError(QStringLiteral("USER_NOT_FOUND"));
        if (!m_store.remove(account.uid, &error)) throw internalError(error);
        changed = m_changed;
    }
    // Called after unlocking, so the listener may call methods that lock.
    if (changed) changed(account.uid);
}

// Tokens already issued stop working because each check reads the disabled flag. validSinceS is
// left alone, so those not yet expired work again once the account is enabled. The listener is
// told in both directions, even when the flag did not change.
Account Accounts::setDisabled(const QString &rawEmail, bool disabled) {
    const QString email = EmailAddress::normalize(rawEmail);
    std::function<void(const QString &)> changed;
    std::optional<Account> account;
    {
        QMutexLocker lock(&m_mutex);
        account = m_store.byEmail(email);
        if (!account) throw AuthError(QStringLiteral("EMAIL_NOT_FOUND"));
        account->disabled = disabled;
        QString error;
        if (!m_store.put(*account, &error)) throw internalError(error);
        changed = m_changed;
    }
    if (changed) changed(account->uid);
    return *account;
}

// Needs no code and calls no listener. A code still pending stays in the store; applying it later
// finds the address verified and writes nothing more.
Account Accounts::setEmailVerified(const QString &rawEmail) {
    const QString email = EmailAddress::normalize(rawEmail);
    QMutexLocker lock(&m_mutex);
    auto account = m_store.byEmail(email);
    if (!account) throw AuthError(QStringLiteral("EMAIL_NOT_FOUND"));
    account->emailVerified = true;
    QString error;
    if (!m_store.put(*account, &error)) throw internalError(error);
    return *account;
}

// Accounts are stored under the normalised address, so the search has to normalise in the same
// way.
std::optional<Account> Accounts::findByEmail(const QString &email) const {
    QMutexLocker lock(&m_mutex);
    return m_store.byEmail(EmailAddress::normalize(email));
}

}  // namespace cloud
