/*
 * Creates folders and files with owner-only permissions and narrows existing ones. writeNew fills
 * a temporary file beside the target and then renames it, so a failed write leaves no partial
 * content under the final name.
 */
#include "cloud/auth/private_files.h"

#include "cloud/auth/random_token.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace cloud {

namespace {
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
}  // namespace

bool PrivateFiles::ensureFolder(const QString &path, QString *error) {
    if (!QDir().mkpath(path)) {
        if (error) *error = QStringLiteral("Cannot create the folder %1").arg(path);
        return false;
    }
    // mkpath also succeeds for a folder that is already there, so an existing one is narrowed too.
    QFile::setPermissions(path, kOwnerFolder);
    return true;
}

bool PrivateFiles::writeNew(const QString &path, const QByteArray &data, bool replace, QString *error) {
    // The same folder keeps the rename within one file system; six random bytes, eight characters,
    // keep concurrent writers apart.
    const QString temp = path + QStringLiteral(".tmp-") + RandomToken::urlSafe(6);
    QFile file(temp);
    // The permissions are set at creation, not after the data has been written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile)) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(temp, file.errorString());
        return false;
    }
    // Flushing hands buffered bytes to the system, so an error such as a full disk can show before
    // the target is touched.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temp);
        if (error) *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    if (QFileInfo::exists(path)) {
        if (!replace) {
            QFile::remove(temp);
            if (error) *error = QStringLiteral("%1 exists already").arg(path);
            return false;
        }
        // QFile::rename does not overwrite, so the old file has to go first.
        QFile::remove(path);
    }
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (error) *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

void PrivateFiles::restrictToOwner(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists()) return;
    const QFile::Permissions wanted = info.isDir() ? kOwnerFolder : kOwnerFile;
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // A file with mode 0640 becomes 0600, while 0400 has no such bits and stays as it is.
    if ((info.permissions() & others) != 0) QFile::setPermissions(path, wanted);
}

}  // namespace cloud
