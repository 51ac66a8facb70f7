#pragma once

#include "platform/docs/model/value.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {

// One document as the database keeps it: the compact form (DocumentBlob) and its times.
struct StoredRow {
    QByteArray blob;
    docs::Timestamp createTime;
    docs::Timestamp updateTime;
};

// What one commit stored in one commit scope (see CommitScope): every changed document (no row:
// deleted) and every path it wrote.
struct StoredCommit {
    struct Change {
        QString path;
        std::optional<StoredRow> row;
    };
    QString scope;
    qint64 sequence = 0;  // 1, 2, 3, … in the scope's commit order, for all servers of one database
    docs::Timestamp commitTime;
    QList<Change> changes;
    QStringList written;

    QByteArray encode() const;
    static std::optional<StoredCommit> decode(const QByteArray &bytes);
};

// Where a commit scope's order stands: its last commit's sequence and time.
struct ScopeMark {
    qint64 sequence = 0;
    docs::Timestamp last;
};
using ScopeMarks = QHash<QString, ScopeMark>;

// Where the document store keeps its documents: a LevelDB folder that one server holds, or a
// PostgreSQL database that several servers share. The store keeps documents in memory
// either way and runs the commits' semantics itself (the write model); the database only keeps
// them, orders the commits of all servers (per commit scope) and tells a server of the others'
// commits. A store on a shared database holds only the businesses its requests and live views
// name. open(), close() and loadAll() are called alone; commits, loads and catching up may come
// from several threads at once (the database keeps its connections apart), as may
// latestSequences() from reading threads.
class StoreDatabase {
public:
    virtual ~StoreDatabase() = default;

    // Throws nothing; says why on failure.
    virtual bool open(QString *error) = 0;
    virtual void close() = 0;
    // Every stored document, and where each scope's order stands (one snapshot).
    virtual void loadAll(const std::function<void(const QString &path, StoredRow row)> &each, ScopeMarks *marks) = 0;

    // Whether the store may hold only the businesses it is asked for (see CommitScope), each
    // loaded with loadBusinesses() when first named; otherwise it holds everything (loadAll).
    virtual bool loadsByBusiness() const { return false; }
    // The documents of the commit scopes `businesses` (CommitScope; "" = the top one) and where
    // each of their orders stands, as of one snapshot. Inside a commit (beginCommit() to its
    // end): as that commit sees them.
    virtual void loadBusinesses(const QStringList &businesses,
                                const std::function<void(const QString &path, StoredRow row)> &each,
                                ScopeMarks *marks) {
        Q_UNUSED(businesses);
        loadAll(each, marks);
    }
    // The documents last written after `after`, in no order.
    virtual void loadUpdatedAfter(docs::Timestamp after,
                                  const std::function<void(const QString &path, StoredRow row)> &each) {
        ScopeMarks marks;
        loadAll(
            [&](const QString &path, StoredRow row) {
                if (after < row.updateTime) each(path, std::move(row));
            },
            &marks);
    }
    // The documents of a city collection ("business_<city>/<id>", the business documents).
    virtual void loadCity(const QString &cityCollection,
                          const std::function<void(const QString &path, StoredRow row)> &each) {
        ScopeMarks marks;
        const QString prefix = cityCollection + QLatin1Char('/');
        loadAll(
            [&](const QString &path, StoredRow row) {
                if (path.startsWith(prefix) && !path.mid(prefix.size()).contains(QLatin1Char('/')))
                    each(path, std::move(row));
            },
            &marks);
    }
    // The businesses of any city whose id is `id` that hold a document (from any thread).
    virtual QStringList businessesWithId(const QString &id) {
        Q_UNUSED(id);
        return {};
    }

    // Whether other servers commit to the same database.
    virtual bool isShared() const { return false; }
    // Whether the database answers, as its follower last saw (about once a second); no waiting.
    virtual bool isReachable() const { return true; }

    // One commit's hold on its scopes in the database, from beginCommit() until finish() or its
    // end, which gives them back (nothing stored).
    class OpenCommit {
    public:
        virtual ~OpenCommit() = default;
        // One part per scope of the commit, each with the scope's next sequence. Durable when it
        // returns; throws DocsError "unavailable" when it is not (nothing stored).
        virtual void finish(const QList<StoredCommit> &parts) = 0;
        // The commits others made before it (see beginCommit); nullopt when no longer all kept
        // (the caller then loads those scopes again).
        std::optional<QList<StoredCommit>> others = QList<StoredCommit>{};
        // The latest commit time of the scopes taken.
        docs::Timestamp lastCommit;
    };
    // Starts a commit to `scopes` (sorted, each once): until it is finished or ended no other
    // server commits to them. `known` holds where this server stands in each scope (missing:
    // nowhere); the answer's `others` holds the commits others made after that, in each scope's
    // order, for `scopes` and for the top scope (read, not taken: the access rules read it).
    // Commits of different scopes may run at once, up to commitsAtOnce(); the caller keeps one
    // scope's commits one at a time inside the server.
    virtual std::unique_ptr<OpenCommit> beginCommit(const QStringList &scopes, const ScopeMarks &known) = 0;
    virtual int commitsAtOnce() const { return 1; }

    // The commits others made to each scope of `from` after its sequence there, in each scope's
    // order (nullopt: no longer all kept), one question for all; and the latest sequence of each
    // of `scopes` (missing: none yet), or of every scope when `scopes` is empty. Both throw
    // DocsError "unavailable" when the database cannot be reached.
    virtual std::optional<QList<StoredCommit>> commitsAfter(const QHash<QString, qint64> &from) {
        Q_UNUSED(from);
        return QList<StoredCommit>{};
    }
    virtual QHash<QString, qint64> latestSequences(const QStringList &scopes) {
        Q_UNUSED(scopes);
        return {};
    }

    // Calls `wake(heard)` (on a thread of the database's own) when other servers may have
    // committed, up to heard[scope], to the scopes it names (all those one word from them
    // named), and wake({}) when any scope may have moved unheard (the follower's connection was
    // made again; and about once a second); until stopFollowing() returns.
    virtual void follow(std::function<void(const QHash<QString, qint64> &heard)> wake) { Q_UNUSED(wake); }
    virtual void stopFollowing() {}

    // A LevelDB folder ("documents" below `dataDir`), or, for a "postgresql://" address, that
    // database.
    static std::unique_ptr<StoreDatabase> levelDb(const QString &dataDir);
    static std::unique_ptr<StoreDatabase> postgres(const QString &url);

    // A LevelDB folder's documents are read at the start in parts of about this many bytes on
    // disk, side by side (tests make them small); and how many documents each part of the last
    // start held.
    static std::atomic<qint64> &levelDbLoadPartBytes();
    static std::vector<qsizetype> lastLevelDbLoadParts();
};

}  // namespace cloud
