#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace cloud {

// Files that hold secrets or personal data (the signing key, the accounts database, the
// verification outbox) are readable by their owner only.
class PrivateFiles {
public:
    // Creates the folder (and its parents) when missing and limits it to its owner.
    static bool ensureFolder(const QString &path, QString *error = nullptr);
    // Writes `data` to a fresh file at `path` with owner-only permissions; the file appears
    // complete or not at all. Fails when `path` exists and `replace` is false.
    static bool writeNew(const QString &path, const QByteArray &data, bool replace, QString *error = nullptr);
    // Removes the group and other permission bits of an existing file.
    static void restrictToOwner(const QString &path);
};

}  // namespace cloud
