#pragma once

#include <QtCore/QString>

namespace cloud {

// The stored media objects: one file per key below the media folder of the data folder. The
// worker and the server functions that remove a message's picture go through here, so that both
// remove a file and tidy its folders alike.
class MediaFiles {
public:
    static QString folderOf(const QString &dataDir);
    static QString filePath(const QString &mediaDir, const QString &key);
    // Whether the object of a safe key is stored.
    static bool exists(const QString &mediaDir, const QString &key);
    // Removes the object of a safe key and the folders above it that are left empty; false when
    // there was nothing to remove or the key is not safe.
    static bool remove(const QString &mediaDir, const QString &key);
    // Removes the folders above a removed file up to the media folder, as long as they are empty.
    static void pruneEmptyFolders(const QString &mediaDir, QString folder);
};

}  // namespace cloud
