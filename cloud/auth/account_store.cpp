/*
 * Keeps accounts, their refresh tokens and codes that can be taken once, in one of two places: a
 * LevelDB folder or a PostgreSQL database. open() reads the whole folder into hash lookups in
 * memory, after which reads are answered from memory and each change goes to disk first, then to
 * memory. openShared() sets m_pg instead, and the read and write methods test that pointer first
 * and send SQL. One of the two must have succeeded before anything else is called. With
 * PostgreSQL, accounts used for token checks are also kept in memory under m_tokenLock, and
 * forget() drops them when they are out of date.
 */
#include "cloud/auth/account_store.h"

#include "cloud/auth/auth_error.h"
#include "cloud/store/level_db_folder.h"
#include "cloud/store/pg_connection.h"
#include "cloud/store/postgres_schema.h"

#include <QtCore/QDebug>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

namespace cloud {

namespace {

// All three kinds of record share one LevelDB key space, and load() tells them apart by these
// prefixes alone. A changed prefix would make it pass over the records already stored under the
// old one.
const std::string kAccountPrefix = "a/";
const std::string kRefreshPrefix = "r/";
const std::string kOobPrefix = "o/";
// Accounts kept for token checks at most (then all are read again).
constexpr qsizetype kKeptForTokens = 100000;

std::string key(const std::string &prefix, const QString &id) { return prefix + id.toStdString(); }

std::string toJson(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Text that is not a JSON object gives an empty object, not an error. Every field then reads as
// its default, which is why callers look for an empty uid.
QJsonObject fromJson(const std::string &text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Times are written as decimal strings, and accountFromJson() reads them back with
// toString().toLongLong(). Both sides must change together: a time written as a JSON number would
// come back as 0, since toString() gives an empty string for a number.
QJsonObject accountToJson(const Account &a) {
    return {{QStringLiteral("uid"), a.uid},
            {QStringLiteral("email"), a.email},
            {QStringLiteral("passwordHash"), QString::fromLatin1(a.passwordHash)},
            {QStringLiteral("emailVerified"), a.emailVerified},
            {QStringLiteral("disabled"), a.disabled},
            {QStringLiteral("createdAt"), QString::number(a.createdAtMs)},
            {QStringLiteral("lastLoginAt"), QString::number(a.lastLoginAtMs)},
            {QStringLiteral("passwordUpdatedAt"), QString::number(a.passwordUpdatedAtMs)},
            {QStringLiteral("validSince"), QString::number(a.validSinceS)}};
}

// A missing field is no error: it becomes an empty string, false or 0. A field added later
// therefore reads as its default in records stored before it.
Account accountFromJson(const QJsonObject &o) {
    Account a;
    a.uid = o.value(QStringLiteral("uid")).toString();
    a.email = o.value(QStringLiteral("email")).toString();
    // Latin-1 maps each byte to one character and back, so the hash returns from JSON byte for
    // byte.
    a.passwordHash = o.value(QStringLiteral("passwordHash")).toString().toLatin1();
    a.emailVerified = o.value(QStringLiteral("emailVerified")).toBool();
    a.disabled = o.value(QStringLiteral("disabled")).toBool();
    a.createdAtMs = o.value(QStringLiteral("createdAt")).toString().toLongLong();
    a.lastLoginAtMs = o.value(QStringLiteral("lastLoginAt")).toString().toLongLong();
    a.passwordUpdatedAtMs = o.value(QStringLiteral("passwordUpdatedAt")).toString().toLongLong();
    a.validSinceS = o.value(QStringLiteral("validSince")).toString().toLongLong();
    return a;
}

// Applies the batch as a whole or not at all. Callers change their lookups in memory only after
// this returns true, so memory never holds a change that the disk refused.
bool write(leveldb::DB *db, leveldb::WriteBatch *batch, QString *error) {
    leveldb::WriteOptions options;
    // Waits until the data has reached the disk. Without it, a change already reported as done
    // could be lost when the machine goes down.
    options.sync = true;
    const leveldb::Status status = db->Write(options, batch);
    if (!status.ok()) {
        if (error) *error = QString::fromStdString(status.ToString());
        return false;
    }
    return true;
}

// Reads the first row only, with the account's JSON in column 0. No row and a row without a
// readable uid both count as no account.
std::optional<Account> accountRow(const PgResult &rows) {
    if (rows.rows() == 0) return std::nullopt;
    const Account a = accountFromJson(fromJson(rows.bytes(0, 0).toStdString()));
    if (a.uid.isEmpty()) return std::nullopt;
    return a;
}

// A database that cannot answer is never taken for an account that does not exist: reads and
// writes alike throw, "UNAVAILABLE" (503, try again) or, for a fault of ours, "INTERNAL_ERROR".
[[noreturn]] void accountsDatabaseFailed(const PgError &e) {
    // The details go to the log only; the error thrown on carries just a general code.
    qWarning().noquote() << "accounts:" << e.sqlState() << e.what();
    if (e.isUnavailable() || e.isConflict()) throw AuthError(QString::fromLatin1(AccountStore::kUnavailable), 503);
    throw AuthError(QStringLiteral("INTERNAL_ERROR"), 500);
}

}  // namespace

AccountStore::AccountStore() = default;
AccountStore::~AccountStore() = default;

bool AccountStore::open(const QString &folder, QString *error, bool *inUse) {
    if (inUse) *inUse = false;
    leveldb::DB *db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(LevelDbFolder::options(), folder.toStdString(), &db);
    if (!status.ok()) {
        // LevelDB lets one process at a time hold a folder. This lets the caller tell a folder in
        // use from one that cannot be opened for another reason.
        if (inUse) *inUse = LevelDbFolder::isHeldElsewhere(status);
        if (error)
            *error = status.IsCorruption() ? LevelDbFolder::damaged(folder, status)
                                           : QString::fromStdString(status.ToString());
        return false;
    }
    m_db.reset(db);
    QString found;
    if (load(&found)) return true;
    if (error) *error = LevelDbFolder::damaged(folder, found);
    // Closes the database again, which also releases the folder's lock, so a store whose records
    // could not all be read is not left open.
    m_db.reset();
    return false;
}

bool AccountStore::openShared(const QString &url, QString *error) {
    try {
        m_pg = std::make_unique<PgConnection>(url);
        PostgresSchema::ensure(*m_pg);
        return true;
    } catch (const PgError &e) {
        // Every method takes a set m_pg as the sign to use PostgreSQL, so a connection whose
        // schema could not be prepared must not stay behind.
        m_pg.reset();
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Fills the lookups in one pass over all keys. Keys with none of the three prefixes are passed
// over.
bool AccountStore::load(QString *error) {
    // A damaged block stops the start: accounts left out would be refused or made again.
    leveldb::ReadOptions checked;
    checked.verify_checksums = true;
    std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(checked));
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        const std::string k = it->key().ToString();
        const std::string v = it->value().ToString();
        // rfind with position 0 tests only the start of the key, so this means "starts with".
        if (k.rfind(kAccountPrefix, 0) == 0) {
            const Account a = accountFromJson(fromJson(v));
            if (a.uid.isEmpty()) continue;
            m_accounts.insert(a.uid, a);
            m_uidByEmail.insert(a.email, a.uid);
        } else if (k.rfind(kRefreshPrefix, 0) == 0) {
            const QJsonObject o = fromJson(v);
            // The digest is stored in the key alone: "r/abc" becomes the entry "abc".
            m_refresh.insert(QString::fromStdString(k.substr(kRefreshPrefix.size())),
                             RefreshGrant{o.value(QStringLiteral("uid")).toString(),
                                          o.value(QStringLiteral("authTime")).toString().toLongLong()});
        } else if (k.rfind(kOobPrefix, 0) == 0) {
            const QJsonObject o = fromJson(v);
            m_oobCodes.insert(
                QString::fromStdString(k.substr(kOobPrefix.size())),
                OobCode{o.value(QStringLiteral("uid")).toString(), o.value(QStringLiteral("email")).toString(),
                        o.value(QStringLiteral("expiresAt")).toString().toLongLong()});
        }
    }
    // The loop ends in the same way after the last key and at a read error. Only the status tells
    // a full load from one cut short.
    if (!it->status().ok()) {
        if (error) *error = QString::fromStdString(it->status().ToString());
        return false;
    }
    return true;
}

std::optional<Account> AccountStore::byUid(const QString &uid) const {
    if (m_pg) {
        try {
            return accountRow(m_pg->exec("SELECT data FROM zd_accounts WHERE uid = $1", {PgParam::text(uid)}));
        } catch (const PgError &e) {
            // This call always throws, so a failed query never falls through to the lookup in
            // memory, which would wrongly answer that there is no such account.
            accountsDatabaseFailed(e);
        }
    }
    const auto it = m_accounts.constFind(uid);
    if (it == m_accounts.constEnd()) return std::nullopt;
    return *it;
}

// Like byUid(), but with PostgreSQL it asks the database only for an account not kept yet. With
// LevelDB all accounts are in memory already, so nothing is kept twice.
std::optional<Account> AccountStore::forToken(const QString &uid) const {
    if (!m_pg) return byUid(uid);
    {
        // The block ends the lock before the database is asked, so knownForToken() and forget()
        // need not wait for a query.
        QMutexLocker lock(&m_tokenLock);
        if (const auto it = m_tokenAccounts.constFind(uid); it != m_tokenAccounts.constEnd()) return *it;
    }
    // Only accounts that exist are kept: one made by another server is announced to nobody.
    std::optional<Account> account = byUid(uid);
    if (account) {
        QMutexLocker lock(&m_tokenLock);
        // At the limit everything goes at once, with no order of use to track: with 100000 kept,
        // the next new account empties the lookup and is then the only one in it.
        if (m_tokenAccounts.size() >= kKeptForTokens) m_tokenAccounts.clear();
        m_tokenAccounts.insert(uid, *account);
    }
    return account;
}

// Answers from memory alone and never waits for the database. False means only "not kept here",
// not "no such account"; *account is then left as it was, and forToken() can give the real answer.
// With LevelDB it is always false.
bool AccountStore::knownForToken(const QString &uid, std::optional<Account> *account) const {
    if (!m_pg) return false;
    QMutexLocker lock(&m_tokenLock);
    const auto it = m_tokenAccounts.constFind(uid);
    if (it == m_tokenAccounts.constEnd()) return false;
    *account = *it;
    return true;
}

// An empty uid drops every kept account; any other drops just that one. The next forToken() then
// reads from the database again.
void AccountStore::forget(const QString &uid) {
    QMutexLocker lock(&m_tokenLock);
    if (uid.isEmpty()) m_tokenAccounts.clear();
    else m_tokenAccounts.remove(uid);
}

// The address is compared exactly as given, so the caller must normalize it in the same way as
// when the account was stored.
std::optional<Account> AccountStore::byEmail(const QString &normalizedEmail) const {
    if (m_pg) {
        try {
            return accountRow(
                m_pg->exec("SELECT data FROM zd_accounts WHERE email = $1", {PgParam::text(normalizedEmail)}));
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
    }
    const auto it = m_uidByEmail.constFind(normalizedEmail);
    if (it == m_uidByEmail.constEnd()) return std::nullopt;
    return byUid(*it);
}

QList<Account> AccountStore::all() const {
    if (m_pg) {
        QList<Account> out;
        try {
            const PgResult rows = m_pg->exec("SELECT data FROM zd_accounts ORDER BY uid");
            for (int r = 0; r < rows.rows(); ++r)
                out.push_back(accountFromJson(fromJson(rows.bytes(r, 0).toStdString())));
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
        return out;
    }
    return m_accounts.values();
}

bool AccountStore::put(const Account &account, QString *error) {
    if (m_pg) {
        // The other servers hear of what their token checks read (disabled, revoked, another
        // address, verified), not of every sign-in's time.
        const std::optional<Account> before = byUid(account.uid);
        // A new account has no earlier state, so nothing is announced for it. A sign-in that moves
        // only lastLoginAtMs takes the plain statement below; a validSinceS going from 100 to 200
        // takes the one with pg_notify. A new field that token checks depend on must be added to
        // this comparison.
        const bool endsSessions =
            before && (before->disabled != account.disabled || before->validSinceS != account.validSinceS ||
                       before->email != account.email || before->emailVerified != account.emailVerified);
        // Both statements take the same three parameters. The uid and email are inside the JSON
        // too, but as columns they can be searched, and a conflict on them can be seen.
        const QList<PgParam> params{PgParam::text(account.uid), PgParam::text(account.email),
                                    PgParam::text(QString::fromStdString(toJson(accountToJson(account))))};
        try {
            // The word goes out with the change, in its transaction: both or neither.
            if (endsSessions)
                m_pg->exec(
                    "WITH stored AS (INSERT INTO zd_accounts (uid, email, data) VALUES ($1, $2, $3) "
                    "ON CONFLICT (uid) DO UPDATE SET email = EXCLUDED.email, data = EXCLUDED.data) "
                    "SELECT pg_notify('zd_accounts', $1)",
                    params);
            else
                m_pg->exec(
                    "INSERT INTO zd_accounts (uid, email, data) VALUES ($1, $2, $3) "
                    "ON CONFLICT (uid) DO UPDATE SET email = EXCLUDED.email, data = EXCLUDED.data",
                    params);
        } catch (const PgError &e) {
            // Two servers signing up one address at once: the second is told it is taken.
            if (e.isUniqueViolation()) throw AuthError(QStringLiteral("EMAIL_EXISTS"));
            accountsDatabaseFailed(e);
        }
        QMutexLocker lock(&m_tokenLock);
        // Replaces a copy that is already kept but adds none, so put() cannot push the lookup past
        // its limit.
        if (m_tokenAccounts.contains(account.uid)) m_tokenAccounts.insert(account.uid, account);
        Q_UNUSED(error);
        return true;
    }
    leveldb::WriteBatch batch;
    batch.Put(key(kAccountPrefix, account.uid), toJson(accountToJson(account)));
    if (!write(m_db.get(), &batch, error)) return false;
    // After a change of address the old one must stop leading to this account. This has to come
    // before the insert below, which overwrites the only record of the old address.
    if (const auto old = m_accounts.constFind(account.uid); old != m_accounts.constEnd() && old->email != account.email)
        m_uidByEmail.remove(old->email);
    m_accounts.insert(account.uid, account);
    m_uidByEmail.insert(account.email, account.uid);
    return true;
}

// Deletes the account together with its refresh tokens and codes, all or nothing. An unknown uid
// counts as success, so a repeated call does no harm.
bool AccountStore::remove(const QString &uid, QString *error) {
    if (m_pg) {
        try {
            const QList<PgParam> id{PgParam::text(uid)};
            PgTransaction transaction(*m_pg);
            try {
                transaction.commitAfter({{"DELETE FROM zd_refresh_tokens WHERE uid = $1", id},
                                         {"DELETE FROM zd_oob_codes WHERE uid = $1", id},
                                         {"DELETE FROM zd_accounts WHERE uid = $1", id},
                                         {"SELECT pg_notify('zd_accounts', $1)", id}});
            } catch (const PgError &e) {
                // The COMMIT went out and no answer came: the account may be gone. Say what the
                // database did: an account still there (its row, which the deletion held, no
                // longer locked) was not deleted.
                if (!e.connectionLost() || !m_pg->resolveLostCommit([&id](PgConnection &asking) {
                        // FOR SHARE waits while an unfinished deletion still holds the row; a
                        // plain SELECT would show the row at once and settle nothing. No row means
                        // that the deletion took effect, and the method carries on as after a
                        // normal commit. Otherwise the error is thrown again and reaches the outer
                        // catch.
                        return asking.exec("SELECT 1 FROM zd_accounts WHERE uid = $1 FOR SHARE", id).rows() == 0;
                    }))
                    throw;
            }
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
        forget(uid);
        Q_UNUSED(error);
        return true;
    }
    // This is a copy, so its email can still be used below after the entry has left m_accounts.
    const auto account = byUid(uid);
    if (!account) return true;
    leveldb::WriteBatch batch;
    batch.Delete(key(kAccountPrefix, uid));
    // The digests are collected first, because entries must not be removed while the loops run
    // over them, nor before the write has succeeded.
    QStringList refresh, oob;
    for (auto it = m_refresh.cbegin(); it != m_refresh.cend(); ++it) {
        if (it->uid == uid) {
            refresh << it.key();
            batch.Delete(key(kRefreshPrefix, it.key()));
        }
    }
    for (auto it = m_oobCodes.cbegin(); it != m_oobCodes.cend(); ++it) {
        if (it->uid == uid) {
            oob << it.key();
            batch.Delete(key(kOobPrefix, it.key()));
        }
    }
    if (!write(m_db.get(), &batch, error)) return false;
    m_accounts.remove(uid);
    m_uidByEmail.remove(account->email);
    for (const QString &d : refresh) m_refresh.remove(d);
    for (const QString &d : oob) m_oobCodes.remove(d);
    return true;
}

// With PostgreSQL, a digest that is already stored keeps its first row, and the call still returns
// true.
bool AccountStore::addRefreshToken(const QString &digest, const RefreshGrant &grant, QString *error) {
    if (m_pg) {
        try {
            m_pg->exec(
                "INSERT INTO zd_refresh_tokens (digest, uid, auth_time) VALUES ($1, $2, $3) ON CONFLICT (digest) DO NOTHING",
                {PgParam::text(digest), PgParam::text(grant.uid), PgParam::number(grant.authTimeS)});
            return true;
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
    }
    leveldb::WriteBatch batch;
    batch.Put(key(kRefreshPrefix, digest), toJson({{QStringLiteral("uid"), grant.uid},
                                                   {QStringLiteral("authTime"), QString::number(grant.authTimeS)}}));
    if (!write(m_db.get(), &batch, error)) return false;
    m_refresh.insert(digest, grant);
    return true;
}

// Only looks the grant up. Whether its account still exists, is disabled or has a later
// validSinceS is not examined here.
std::optional<RefreshGrant> AccountStore::refreshGrant(const QString &digest) const {
    if (m_pg) {
        try {
            const PgResult rows =
                m_pg->exec("SELECT uid, auth_time FROM zd_refresh_tokens WHERE digest = $1", {PgParam::text(digest)});
            if (rows.rows() == 0) return std::nullopt;
            return RefreshGrant{rows.text(0, 0), rows.integer(0, 1)};
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
    }
    const auto it = m_refresh.constFind(digest);
    if (it == m_refresh.constEnd()) return std::nullopt;
    return *it;
}

bool AccountStore::addOobCode(const QString &digest, const OobCode &code, QString *error) {
    if (m_pg) {
        try {
            m_pg->exec(
                "INSERT INTO zd_oob_codes (digest, uid, email, expires_at) VALUES ($1, $2, $3, $4) ON CONFLICT (digest) DO NOTHING",
                {PgParam::text(digest), PgParam::text(code.uid), PgParam::text(code.email),
                 PgParam::number(code.expiresAtMs)});
            return true;
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
    }
    leveldb::WriteBatch batch;
    batch.Put(key(kOobPrefix, digest), toJson({{QStringLiteral("uid"), code.uid},
                                               {QStringLiteral("email"), code.email},
                                               {QStringLiteral("expiresAt"), QString::number(code.expiresAtMs)}}));
    if (!write(m_db.get(), &batch, error)) return false;
    m_oobCodes.insert(digest, code);
    return true;
}

// Gives a code out once and deletes it in the same step. Expiry is not tested: an expired code is
// returned as well, and the caller has to compare expiresAtMs.
std::optional<OobCode> AccountStore::takeOobCode(const QString &digest, QString *error) {
    if (m_pg) {
        try {
            // Taken by exactly one server, however many try at once.
            const PgResult rows = m_pg->exec(
                "DELETE FROM zd_oob_codes WHERE digest = $1 RETURNING uid, email, expires_at", {PgParam::text(digest)});
            if (rows.rows() == 0) return std::nullopt;
            return OobCode{rows.text(0, 0), rows.text(0, 1), rows.integer(0, 2)};
        } catch (const PgError &e) {
            accountsDatabaseFailed(e);
        }
    }
    const auto it = m_oobCodes.constFind(digest);
    if (it == m_oobCodes.constEnd()) return std::nullopt;
    // Copied before the removal below, which makes the iterator invalid.
    const OobCode code = *it;
    leveldb::WriteBatch batch;
    batch.Delete(key(kOobPrefix, digest));
    // The code is handed out only once its deletion is on disk; otherwise it could be used again
    // after a restart. On failure it stays stored, and the text in error tells this from an
    // unknown code.
    if (!write(m_db.get(), &batch, error)) return std::nullopt;
    m_oobCodes.remove(digest);
    return code;
}

}  // namespace cloud
