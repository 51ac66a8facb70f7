#pragma once

#include "platform/docs/model/value.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {

// One document as the database keeps it: the compact form (DocumentBlob) and its times.
struct StoredRow {
    QByteArray blob;
    docs::Timestamp createTime;
    docs::Timestamp updateTime;
};

// What one commit stored: every changed document (no row: deleted) and every path it wrote.
struct StoredCommit {
    struct Change {
        QString path;
        std::optional<StoredRow> row;
    };
    qint64 sequence = 0;  // 1, 2, 3, … in commit order, for all servers of one database
    docs::Timestamp commitTime;
    QList<Change> changes;
    QStringList written;

    QByteArray encode() const;
    static std::optional<StoredCommit> decode(const QByteArray &bytes);
};

// Where the document store keeps its documents: a LevelDB folder that one server holds, or a
// PostgreSQL database that several servers share. The store keeps every document in memory
// either way and runs the commits' semantics itself (the write model); the database only keeps
// them, orders the commits of all servers and tells a server of the others' commits.
// Called with the store's commit lock held (open, commits, catching up), never two at once;
// latestSequence() may also come from reading threads (the database serialises it itself).
class StoreDatabase {
public:
    virtual ~StoreDatabase() = default;

    // Throws nothing; says why on failure.
    virtual bool open(QString *error) = 0;
    virtual void close() = 0;
    // Every stored document; the sequence and time of the last commit.
    virtual void loadAll(const std::function<void(const QString &path, StoredRow row)> &each, qint64 *sequence,
                         docs::Timestamp *lastCommit) = 0;

    // Whether other servers commit to the same database.
    virtual bool isShared() const { return false; }
    // Whether the database answers, as its follower last saw (about once a second); no waiting.
    virtual bool isReachable() const { return true; }

    // Starts a commit: until finishCommit() or abortCommit() no other server commits. Gives the
    // commits others made after `sequence`, in order, and the last commit's time; nullopt when
    // they are no longer all kept (the caller then loads everything again).
    virtual std::optional<QList<StoredCommit>> beginCommit(qint64 sequence, docs::Timestamp *lastCommit) = 0;
    // Durable when it returns; throws DocsError "unavailable" when it is not (nothing stored).
    virtual void finishCommit(const StoredCommit &commit) = 0;
    virtual void abortCommit() = 0;

    // The commits others made after `sequence` (nullopt: no longer all kept), and the database's
    // latest sequence; both throw DocsError "unavailable" when the database cannot be reached.
    virtual std::optional<QList<StoredCommit>> commitsAfter(qint64 sequence) {
        Q_UNUSED(sequence);
        return QList<StoredCommit>{};
    }
    virtual qint64 latestSequence() { return 0; }

    // Calls `wake` (on a thread of the database's own) whenever another server may have
    // committed; until stopFollowing() returns.
    virtual void follow(std::function<void()> wake) { Q_UNUSED(wake); }
    virtual void stopFollowing() {}

    // A LevelDB folder ("documents" below `dataDir`), or, for a "postgresql://" address, that
    // database.
    static std::unique_ptr<StoreDatabase> levelDb(const QString &dataDir);
    static std::unique_ptr<StoreDatabase> postgres(const QString &url);
};

}  // namespace cloud
