/*
 * Maps media keys to paths and removes stored files together with the folders they leave empty.
 * One process-wide mutex covers each removal and its pruning.
 */
#include "cloud/media/media_files.h"

#include "cloud/media/media_key.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace cloud {

// The mutex is not recursive: a caller that holds it must not call remove(), which locks it again.
std::unique_lock<std::mutex> MediaFiles::lockFolders() {
    static std::mutex folders;
    return std::unique_lock<std::mutex>(folders);
}

QString MediaFiles::folderOf(const QString &dataDir) { return QDir(dataDir).filePath(QStringLiteral("media")); }

QString MediaFiles::filePath(const QString &mediaDir, const QString &key) { return QDir(mediaDir).filePath(key); }

bool MediaFiles::exists(const QString &mediaDir, const QString &key) {
    return MediaKey::isSafeKey(key) && QFileInfo(filePath(mediaDir, key)).isFile();
}

bool MediaFiles::remove(const QString &mediaDir, const QString &key) {
    if (!MediaKey::isSafeKey(key)) return false;
    const QString file = filePath(mediaDir, key);
    const auto lock = lockFolders();
    const bool removed = QFile::remove(file);
    if (removed) pruneEmptyFolders(mediaDir, QFileInfo(file).absolutePath());
    return removed;
}

// rmdir fails on a folder that still has entries, which ends the climb. The "/" after the root
// keeps the media folder itself out of the loop.
void MediaFiles::pruneEmptyFolders(const QString &mediaDir, QString folder) {
    const QString root = QDir(mediaDir).absolutePath();
    while (folder.startsWith(root + QLatin1Char('/')) && QDir().rmdir(folder))
        folder = QFileInfo(folder).absolutePath();
}

}  // namespace cloud
