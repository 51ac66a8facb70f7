#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace leveldb {
class Status;
struct Options;
}  // namespace leveldb

namespace cloud {

// What the backend's LevelDB databases share: how they are opened and how a failure to open
// one is told to people.
class LevelDbFolder {
public:
    // Options for a database the backend holds open for its whole run: it reads everything at
    // start, so few table files need to stay open (the descriptors serve connections instead).
    static leveldb::Options options();
    // Another process (or another open database of this one) holds the folder. Only the lock
    // itself fails so: a folder that cannot be written, or is no folder, fails otherwise.
    static bool isHeldElsewhere(const leveldb::Status &status);
    // What a person reads when the database in `folder` (a folder below a data folder) is
    // damaged: what LevelDB found (it names the file) and what to do about it.
    static QString damaged(const QString &folder, const leveldb::Status &status);
    static QString damaged(const QString &folder, const QString &found);
    // What LevelDB found wrong with the database in `folder`, naming the table files that
    // cannot be read whole ("…/000005.ldb: Corruption: block checksum mismatch") where its own
    // words do not.
    static QString findings(const QString &folder, const leveldb::Status &status);
    static QString findings(const QString &folder, const QString &found);
};

}  // namespace cloud
