#include "cloud/auth/account_store.h"

#include "cloud/store/level_db_folder.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

namespace cloud {

namespace {

const std::string kAccountPrefix = "a/";
const std::string kRefreshPrefix = "r/";
const std::string kOobPrefix = "o/";

std::string key(const std::string &prefix, const QString &id) {
    return prefix + id.toStdString();
}

std::string toJson(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject fromJson(const std::string &text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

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

Account accountFromJson(const QJsonObject &o) {
    Account a;
    a.uid = o.value(QStringLiteral("uid")).toString();
    a.email = o.value(QStringLiteral("email")).toString();
    a.passwordHash = o.value(QStringLiteral("passwordHash")).toString().toLatin1();
    a.emailVerified = o.value(QStringLiteral("emailVerified")).toBool();
    a.disabled = o.value(QStringLiteral("disabled")).toBool();
    a.createdAtMs = o.value(QStringLiteral("createdAt")).toString().toLongLong();
    a.lastLoginAtMs = o.value(QStringLiteral("lastLoginAt")).toString().toLongLong();
    a.passwordUpdatedAtMs = o.value(QStringLiteral("passwordUpdatedAt")).toString().toLongLong();
    a.validSinceS = o.value(QStringLiteral("validSince")).toString().toLongLong();
    return a;
}

bool write(leveldb::DB *db, leveldb::WriteBatch *batch, QString *error) {
    leveldb::WriteOptions options;
    options.sync = true;
    const leveldb::Status status = db->Write(options, batch);
    if (!status.ok()) {
        if (error) *error = QString::fromStdString(status.ToString());
        return false;
    }
    return true;
}

}  // namespace

AccountStore::AccountStore() = default;
AccountStore::~AccountStore() = default;

bool AccountStore::open(const QString &folder, QString *error, bool *inUse) {
    if (inUse) *inUse = false;
    leveldb::DB *db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(LevelDbFolder::options(), folder.toStdString(), &db);
    if (!status.ok()) {
        if (inUse) *inUse = LevelDbFolder::isHeldElsewhere(status);
        if (error) *error = QString::fromStdString(status.ToString());
        return false;
    }
    m_db.reset(db);
    return load(error);
}

bool AccountStore::load(QString *error) {
    std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        const std::string k = it->key().ToString();
        const std::string v = it->value().ToString();
        if (k.rfind(kAccountPrefix, 0) == 0) {
            const Account a = accountFromJson(fromJson(v));
            if (a.uid.isEmpty()) continue;
            m_accounts.insert(a.uid, a);
            m_uidByEmail.insert(a.email, a.uid);
        } else if (k.rfind(kRefreshPrefix, 0) == 0) {
            const QJsonObject o = fromJson(v);
            m_refresh.insert(QString::fromStdString(k.substr(kRefreshPrefix.size())),
                             RefreshGrant{o.value(QStringLiteral("uid")).toString(),
                                          o.value(QStringLiteral("authTime")).toString().toLongLong()});
        } else if (k.rfind(kOobPrefix, 0) == 0) {
            const QJsonObject o = fromJson(v);
            m_oobCodes.insert(QString::fromStdString(k.substr(kOobPrefix.size())),
                              OobCode{o.value(QStringLiteral("uid")).toString(),
                                      o.value(QStringLiteral("email")).toString(),
                                      o.value(QStringLiteral("expiresAt")).toString().toLongLong()});
        }
    }
    if (!it->status().ok()) {
        if (error) *error = QString::fromStdString(it->status().ToString());
        return false;
    }
    return true;
}

std::optional<Account> AccountStore::byUid(const QString &uid) const {
    const auto it = m_accounts.constFind(uid);
    if (it == m_accounts.constEnd()) return std::nullopt;
    return *it;
}

std::optional<Account> AccountStore::byEmail(const QString &normalizedEmail) const {
    const auto it = m_uidByEmail.constFind(normalizedEmail);
    if (it == m_uidByEmail.constEnd()) return std::nullopt;
    return byUid(*it);
}

QList<Account> AccountStore::all() const {
    return m_accounts.values();
}

bool AccountStore::put(const Account &account, QString *error) {
    leveldb::WriteBatch batch;
    batch.Put(key(kAccountPrefix, account.uid), toJson(accountToJson(account)));
    if (!write(m_db.get(), &batch, error)) return false;
    if (const auto old = m_accounts.constFind(account.uid); old != m_accounts.constEnd()
        && old->email != account.email)
        m_uidByEmail.remove(old->email);
    m_accounts.insert(account.uid, account);
    m_uidByEmail.insert(account.email, account.uid);
    return true;
}

bool AccountStore::remove(const QString &uid, QString *error) {
    const auto account = byUid(uid);
    if (!account) return true;
    leveldb::WriteBatch batch;
    batch.Delete(key(kAccountPrefix, uid));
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

bool AccountStore::addRefreshToken(const QString &digest, const RefreshGrant &grant, QString *error) {
    leveldb::WriteBatch batch;
    batch.Put(key(kRefreshPrefix, digest),
              toJson({{QStringLiteral("uid"), grant.uid},
                      {QStringLiteral("authTime"), QString::number(grant.authTimeS)}}));
    if (!write(m_db.get(), &batch, error)) return false;
    m_refresh.insert(digest, grant);
    return true;
}

std::optional<RefreshGrant> AccountStore::refreshGrant(const QString &digest) const {
    const auto it = m_refresh.constFind(digest);
    if (it == m_refresh.constEnd()) return std::nullopt;
    return *it;
}

bool AccountStore::addOobCode(const QString &digest, const OobCode &code, QString *error) {
    leveldb::WriteBatch batch;
    batch.Put(key(kOobPrefix, digest),
              toJson({{QStringLiteral("uid"), code.uid},
                      {QStringLiteral("email"), code.email},
                      {QStringLiteral("expiresAt"), QString::number(code.expiresAtMs)}}));
    if (!write(m_db.get(), &batch, error)) return false;
    m_oobCodes.insert(digest, code);
    return true;
}

std::optional<OobCode> AccountStore::takeOobCode(const QString &digest, QString *error) {
    const auto it = m_oobCodes.constFind(digest);
    if (it == m_oobCodes.constEnd()) return std::nullopt;
    const OobCode code = *it;
    leveldb::WriteBatch batch;
    batch.Delete(key(kOobPrefix, digest));
    if (!write(m_db.get(), &batch, error)) return std::nullopt;
    m_oobCodes.remove(digest);
    return code;
}

}  // namespace cloud
