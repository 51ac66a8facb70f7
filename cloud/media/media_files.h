#pragma once

#include <QtCore/QString>

#include <mutex>

namespace cloud {

// The stored media objects: one file per key below the media folder of the data folder. The
// worker and the server functions that remove a message's picture go through here, so that both
// remove a file and tidy its folders alike. The functions run on worker threads while the
// worker stores uploads on the server's thread: whoever makes or removes folders holds
// lockFolders(), so that no upload's fresh folder is pruned before its file is in.
class MediaFiles {
public:
    [[nodiscard]] static std::unique_lock<std::mutex> lockFolders();
    static QString folderOf(const QString &dataDir);
    static QString filePath(const QString &mediaDir, const QString &key);
    // Whether the object of a safe key is stored.
    static bool exists(const QString &mediaDir, const QString &key);
    // Removes the object of a safe key and the folders above it that are left empty; false when
    // there was nothing to remove or the key is not safe. Takes lockFolders() itself.
    static bool remove(const QString &mediaDir, const QString &key);
    // Removes the folders above a removed file up to the media folder, as long as they are empty.
    // With lockFolders() held.
    static void pruneEmptyFolders(const QString &mediaDir, QString folder);
};

}  // namespace cloud
