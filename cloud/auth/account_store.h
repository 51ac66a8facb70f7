#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace leveldb {
class DB;
}

namespace cloud {

class PgConnection;

struct Account {
    QString uid;
    QString email;            // normalised
    QByteArray passwordHash;  // encoded Argon2id hash, never the password
    bool emailVerified = false;
    bool disabled = false;
    qint64 createdAtMs = 0;
    qint64 lastLoginAtMs = 0;
    qint64 passwordUpdatedAtMs = 0;
    qint64 validSinceS = 0;  // tokens issued before this second are no longer accepted
};

// A refresh token's record: whose it is and when that session's password was proved.
struct RefreshGrant {
    QString uid;
    qint64 authTimeS = 0;
};

// A one-time code of a verification link.
struct OobCode {
    QString uid;
    QString email;
    qint64 expiresAtMs = 0;
};

// The accounts, their refresh tokens (by digest) and pending verification codes (by digest):
// all held in memory for fast token checks, and kept in a LevelDB database of their own,
// apart from the documents, so that no document request can ever reach a password hash.
// Every change is one synchronous write batch: it is on disk before the caller goes on.
// With a PostgreSQL database instead (openShared) nothing is held in memory: every server of
// the database reads what any of them wrote last, a code is taken once by exactly one of them,
// and each change of what a token check reads (deleted, disabled, tokens revoked, another
// address, the address verified) is announced on the channel "zd_accounts" (kChangesChannel)
// with its uid, in the change's own transaction. There every call throws AuthError when the database does not answer:
// 503 with kUnavailable, so that nobody takes a database that is away for an account that is gone. Not thread-safe: its
// owner serialises access.
class AccountStore {
public:
    AccountStore();
    ~AccountStore();

    // Opens (or creates) the database in `folder`. `inUse` tells that another process (or an
    // open store in this one) holds the folder.
    bool open(const QString &folder, QString *error = nullptr, bool *inUse = nullptr);
    // The accounts of a database that several servers share.
    bool openShared(const QString &url, QString *error = nullptr);
    static constexpr const char *kChangesChannel = "zd_accounts";
    static constexpr const char *kUnavailable =
        "UNAVAILABLE : The accounts cannot be reached just now. Try again in a moment.";

    std::optional<Account> byUid(const QString &uid) const;
    // The account a token check asks for. With a shared database it comes from memory once read
    // (a token check then needs no round trip), until forget() names it: the owner calls that for
    // every change another server announces, and for all when its follower connected again (what
    // it missed meanwhile is not known). Elsewhere it is byUid().
    std::optional<Account> forToken(const QString &uid) const;
    // The account as a token check has it in memory, without asking anybody; false when a
    // shared database must be asked first (forToken does). Safe from any thread.
    bool knownForToken(const QString &uid, std::optional<Account> *account) const;
    void forget(const QString &uid);  // empty: every account
    std::optional<Account> byEmail(const QString &normalizedEmail) const;
    QList<Account> all() const;

    bool put(const Account &account, QString *error = nullptr);
    // Removes the account with its refresh tokens and verification codes.
    bool remove(const QString &uid, QString *error = nullptr);

    bool addRefreshToken(const QString &digest, const RefreshGrant &grant, QString *error = nullptr);
    std::optional<RefreshGrant> refreshGrant(const QString &digest) const;

    bool addOobCode(const QString &digest, const OobCode &code, QString *error = nullptr);
    // Removes and returns a code (a code works once).
    std::optional<OobCode> takeOobCode(const QString &digest, QString *error = nullptr);

private:
    bool load(QString *error);

    std::unique_ptr<leveldb::DB> m_db;
    std::unique_ptr<PgConnection> m_pg;
    mutable QMutex m_tokenLock;
    mutable QHash<QString, Account> m_tokenAccounts;  // shared database: read for token checks (m_tokenLock)
    QHash<QString, Account> m_accounts;               // by uid
    QHash<QString, QString> m_uidByEmail;
    QHash<QString, RefreshGrant> m_refresh;  // digest -> grant
    QHash<QString, OobCode> m_oobCodes;      // digest -> code
};

}  // namespace cloud
