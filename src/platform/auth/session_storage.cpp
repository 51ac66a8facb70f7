/*
 * Chooses where a session is kept and implements the file variant. createDefault() takes the kind
 * from the environment and the folder from the platform, then create() builds the storage, using
 * one cleaned name for both the file and the credential-store entry. The file coroutines never
 * suspend, so their disk work is done by the time the call returns. Failures come back as nullopt
 * or false, not as exceptions.
 */
#include "platform/auth/session_storage.h"

#include "platform/auth/keychain_session_storage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

namespace platform {

namespace {

// A session name may come from a backend address: keep only what is safe in a file name.
QString safeName(const QString &name) {
    // Each character outside the set becomes one underscore, so "a.b:80" gives "a_b_80". An empty
    // name becomes "default", and a long one is cut to 100 characters.
    QString out = name;
    out.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return out.isEmpty() ? QStringLiteral("default") : out.left(100);
}

}  // namespace

// Case and surrounding blanks do not matter, so " File " selects File. Unknown or empty text falls
// back to Auto instead of failing.
SessionStorage::Kind SessionStorage::kindFromText(const QString &text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("file")) return Kind::File;
    if (t == QLatin1String("keychain")) return Kind::Keychain;
    return Kind::Auto;
}

bool SessionStorage::keychainSupported() {
#ifdef ZD_HAVE_KEYCHAIN
    return true;
#else
    return false;
#endif
}

std::shared_ptr<SessionStorage> SessionStorage::create(Kind kind, const QString &folder, const QString &name) {
    const QString key = safeName(name);
    auto file = std::make_shared<FileSessionStorage>(QDir(folder).filePath(key + QStringLiteral(".session")));
    if (kind == Kind::File) return file;
    auto keychain =
        std::make_shared<KeychainSessionStorage>(QStringLiteral("Zentavo Desk"), QStringLiteral("session-") + key);
    // In a build without credential-store support this storage answers Unavailable to everything,
    // so Keychain keeps no session there, while Auto ends up using the file.
    if (kind == Kind::Keychain) return keychain;
    return std::make_shared<FallbackSessionStorage>(keychain, file);
}

std::shared_ptr<SessionStorage> SessionStorage::createDefault(const QString &name) {
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("session"));
    return create(kindFromText(qEnvironmentVariable("ZENTAVO_SESSION_STORAGE")), folder, name);
}

QCoro::Task<std::optional<QByteArray>> FileSessionStorage::load() {
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) co_return std::nullopt;
    // Tighten a file that someone made readable to others.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (file.permissions() & others) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray data = file.readAll();
    if (data.isEmpty()) co_return std::nullopt;
    co_return data;
}

QCoro::Task<bool> FileSessionStorage::save(QByteArray data) {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) co_return false;
    // Set on every save, so a folder that already existed gets owner-only access too.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The data goes to a temporary file first, so a failed write leaves the previous session in
    // place. NewOnly below refuses a name that already exists, and the random suffix keeps saves
    // from meeting on one.
    const QString temp = m_path + QStringLiteral(".tmp-") + QString::number(QRandomGenerator::system()->generate(), 16);
    QFile file(temp);
    // Created owner-only from the start: the secret is never readable by others, not even briefly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) co_return false;
    // A short write or a failed flush, as on a full disk, counts as not written.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temp);
        co_return false;
    }
    // QFile::rename() does not replace an existing file, so the old one has to go first.
    QFile::remove(m_path);
    if (!QFile::rename(temp, m_path)) {
        QFile::remove(temp);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> FileSessionStorage::clear() {
    QFile::remove(m_path);
    co_return;
}

}  // namespace platform
