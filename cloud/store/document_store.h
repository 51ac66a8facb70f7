#pragma once

#include "cloud/auth/caller.h"
#include "cloud/store/access_policy.h"
#include "cloud/store/commit_scope.h"
#include "cloud/store/scope_locks.h"
#include "cloud/store/store_business.h"
#include "cloud/store/store_database.h"
#include "platform/docs/model/document.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace cloud {

namespace detail {
struct ObserverMailbox;
}

// One stored document in the store's compact form (see DocumentBlob).
struct StoredDocument {
    QString path;
    QByteArray blob;
    docs::Timestamp createTime;
    docs::Timestamp updateTime;

    docs::Document decode() const;  // throws DocsError "data-loss" on damaged bytes
    // Appends {"name", "fields", "createTime", "updateTime"} as REST JSON.
    void appendRestJson(QByteArray &out, const QString &databaseRoot) const;
    // A runQuery answer: [{"document":...,"readTime":...},...] in the documents' order, or one
    // row with the read time alone when there are none. `readTime` is its JSON text (quoted).
    static QByteArray restQueryAnswer(const QList<StoredDocument> &documents, const QString &databaseRoot,
                                      QByteArrayView readTime);
};

struct WriteResult {
    std::optional<docs::Timestamp> updateTime;  // none after a delete
    QVariantList transformResults;
};

struct CommitResult {
    docs::Timestamp commitTime;
    QList<WriteResult> writeResults;
};

// What one commit did, for whoever follows the store (the live-updates channel).
struct CommitEvent {
    struct Change {
        QString path;
        std::optional<docs::Document> before;
        std::optional<docs::Document> after;  // nullopt: deleted
    };
    docs::Timestamp commitTime;
    QList<Change> changes;  // documents whose existence or fields changed
    QStringList written;    // every document path the commit wrote, changed or not
};

// Every document in memory (compact form) and, with a data folder, in LevelDB. Commits run one
// at a time (on a shared database: one at a time per commit scope, those of different scopes
// side by side); each is checked and resolved with one server time, written as one synchronous
// LevelDB batch, and only then applied in memory (at once: a reader sees all of it or none),
// answered and announced to observers. Reads wait only for that last step, never for a
// commit's decoding, checks or disk write; a query holds the lock just to gather its
// candidates, and matches and orders them after. Every operation
// takes the caller; callers other than the system are checked against the access policy.
// Reads and commits may come from any thread.
//
// Observers follow one rule: each belongs to a QObject (its context) and is called on the
// context's thread only, for every commit in commit order, one commit at a time, and never
// after removeObserver() has returned or its context is gone. A commit made on the context's
// thread reaches the observer before commit() returns; one made on another thread reaches it
// through the context's event loop, still in order. removeObserver() called from another
// thread waits for a call in progress to return.
//
// The documents are kept in a StoreDatabase: a LevelDB folder by default, or a PostgreSQL
// database that several servers share. With a shared one every commit first takes the
// commit order of the scopes it writes to (see CommitScope: no other server commits to them
// meanwhile) and applies the commits the others made before it there and in the top scope, so
// that its checks see all of them; the others' commits reach the observers in each scope's
// order, and a read first catches up with the database in the scopes it reads (and the top
// one, which the access rules read), so that what one server acknowledged every other one
// reads. A commit's read time (readTime below) is the last commit time of the scope read: the
// commits of one scope have rising times, those of different scopes need not.
//
// On a shared database the store holds the top scope (owner records, "config") from its start,
// and each business (its commit scope) only from the first read, commit or hold that names it:
// loaded as of its scope's mark in one snapshot and brought forward from the scope's log from
// there, so that nothing is missed or applied twice. The others' commits to businesses not held
// are passed over (they are read with the business). A business is let go again once idle for
// a while, or, least recently used first, when the businesses held weigh more than the budget;
// never while a hold (a live view) names it. A query of a city's collection (one business
// document each) is answered from the database.
class DocumentStore {
public:
    using HoldLimits = BusinessHoldLimits;

    // Keeps one business held while it lives (a live view's). Movable; empty when made so.
    class BusinessHold {
    public:
        BusinessHold() = default;
        ~BusinessHold();
        BusinessHold(BusinessHold &&other) noexcept;
        BusinessHold &operator=(BusinessHold &&other) noexcept;
        BusinessHold(const BusinessHold &) = delete;
        BusinessHold &operator=(const BusinessHold &) = delete;

    private:
        friend class DocumentStore;
        BusinessHold(const DocumentStore *store, QString business) : m_store(store), m_business(std::move(business)) {}
        void release();
        const DocumentStore *m_store = nullptr;
        QString m_business;
    };

    // `dataDir` empty: memory only.
    explicit DocumentStore(QString dataDir);
    // `storeUrl` empty: LevelDB in `dataDir`; "postgresql://…": that database.
    DocumentStore(QString dataDir, const QString &storeUrl);
    ~DocumentStore();
    DocumentStore(const DocumentStore &) = delete;
    DocumentStore &operator=(const DocumentStore &) = delete;

    // Opens (and loads) the data folder. Fails, for example, when another server holds it.
    bool open(QString *error = nullptr);
    void close();

    void setAccessPolicy(AccessPolicy policy);

    // Reads throw DocsError: "invalid-argument" for a bad path, "permission-denied".
    std::optional<docs::Document> get(const Caller &caller, const QString &path) const;
    // `readTime`, when given, gets the last commit the answer has seen (taken under the same
    // lock, so that a later commit's observers can tell it apart from those already seen).
    std::optional<StoredDocument> getStored(const Caller &caller, const QString &path,
                                            docs::Timestamp *readTime = nullptr,
                                            AccessRequest::Reach reach = AccessRequest::Reach::One) const;
    QList<docs::Document> query(const Caller &caller, const docs::StructuredQuery &query) const;
    QList<StoredDocument> queryStored(const Caller &caller, const docs::StructuredQuery &query,
                                      docs::Timestamp *readTime = nullptr,
                                      AccessRequest::Reach reach = AccessRequest::Reach::One) const;
    // All or nothing; throws DocsError (the first failing write's error) and then changes nothing.
    CommitResult commit(const Caller &caller, const QList<docs::Write> &writes);
    // Runs `prepare` (reads through this store and checks) and commits the writes it returns,
    // with no commit of this or any other server to their scopes in between: what it read there
    // is what the commit finds. For a read-then-write that lost its race to other commits too
    // often; it holds up the other commits of those scopes meanwhile, so `prepare` only reads (a
    // commit from it is refused). With a shared database `prepare` runs twice: first to learn
    // the scopes, then in their turn (writes to another scope then are refused "aborted"). What
    // `prepare` throws passes through, nothing written; no writes: nothing committed.
    CommitResult commitAlone(const Caller &caller, const std::function<QList<docs::Write>()> &prepare);

    // Asks the access policy; throws "permission-denied" when refused. For Get, pass the stored
    // document (or null); for List, the query.
    void checkAccess(const Caller &caller, AccessRequest::Operation operation, const QString &path,
                     const docs::Document *existing, const docs::StructuredQuery *query = nullptr,
                     AccessRequest::Reach reach = AccessRequest::Reach::One) const;

    // Observers are told of every commit after it is durable (see the rule above). One added
    // with addFirstObserver is told before all others of the same thread (what a benchmark uses
    // to take the moment a commit became durable).
    using Observer = std::function<void(const CommitEvent &)>;
    int addObserver(QObject *context, Observer observer);
    int addFirstObserver(QObject *context, Observer observer);
    void removeObserver(int id);

    // The ids of the collections that hold documents directly below a document ("" = the
    // database root).
    QStringList childCollections(const QString &documentPath) const;
    // The documents "<collection>/<id>" of the top-level collections for which that document or
    // anything below it is stored, sorted.
    QStringList topLevelDocumentsWithId(const QString &id) const;

    qsizetype documentCount() const;
    qint64 dataBytes() const;  // the compact form's total size
    docs::Timestamp lastCommitTime() const;
    const QString &dataDir() const { return m_dataDir; }
    bool isShared() const { return m_shared; }
    // Whether the database answers, as last seen (never waits for it; always for LevelDB).
    bool isDatabaseReachable() const { return m_database->isReachable(); }

    // Keeps the business of `path` (a document or collection) from being let go until the hold
    // is gone; it is loaded when first read. Nothing to hold for a path of no business.
    BusinessHold holdBusiness(const QString &path) const;
    void setHoldLimits(const HoldLimits &limits);
    // Lets go of the businesses idle for longer than the limit and of no hold (a timer of the
    // server calls it).
    void letGoIdleBusinesses();
    // The businesses whose documents are in memory, sorted (all of them on LevelDB: empty).
    QStringList heldBusinesses() const;
    // How many times a business was loaded since the start.
    qint64 businessLoads() const;

    // Applies the commits other servers made (a shared database; otherwise nothing to do): in
    // every scope, or in each scope of `heard` whose sequence there is beyond what was applied
    // (one read of the database for all of them). Throws
    // DocsError "unavailable" when the database cannot be reached.
    void catchUp();
    void catchUp(const QHash<QString, qint64> &heard);

    // Every document in path order, as stored (export); with `updatedAfter`, those last written
    // after it. On a shared database read from the database (not all of it is in memory).
    void forEachStored(const std::function<void(const StoredDocument &)> &each,
                       std::optional<docs::Timestamp> updatedAfter = std::nullopt) const;
    // Writes documents as they were stored elsewhere, their create and update times kept (import),
    // as one commit; throws DocsError.
    void restore(const QList<StoredDocument> &documents);

    // Documents in a collection beyond which queries use a field index.
    static constexpr qsizetype kIndexThreshold = 256;

private:
    struct Entry {
        QByteArray blob;
        docs::Timestamp createTime;
        docs::Timestamp updateTime;
    };
    struct TextLess {
        bool operator()(const QString &a, const QString &b) const;
    };
    struct IndexKey {
        QVariant value;
        QString id;
    };
    struct IndexLess {
        bool operator()(const IndexKey &a, const IndexKey &b) const;
    };
    using FieldIndex = std::set<IndexKey, IndexLess>;
    struct Collection {
        std::map<QString, Entry, TextLess> docs;  // by document id
        mutable std::map<docs::FieldPath, FieldIndex> indexes;
    };

    // A business in memory (loaded) or asked to stay (holds), under m_mutex.
    struct HeldBusiness {
        bool loaded = false;  // its documents in memory, its mark in m_scopes
        qint64 bytes = 0;
        qint64 lastUsedMs = 0;
        quint64 lastUse = 0;  // the order of uses, for the least recently used
        int holds = 0;
    };
    // Under m_mutex: whether the documents of `business` are in memory (marked used when so).
    bool heldLocked(const QString &business) const;
    // With `lock` (on m_mutex) held: returns once `business` is held, loading it meanwhile.
    void ensureHeldLocked(QMutexLocker<QMutex> &lock, const QString &business) const;
    void loadBusiness(const QString &business);
    // With the gate held (a commit's, a load's or letting go alone).
    void loadBusinessWhileCommitting(const QString &business);
    void letGoOverBudgetWhileCommitting(const QString &keep);
    qint64 heldBytesLocked() const;  // of the businesses loaded
    void letGoLocked(const QString &business);
    // Whether this store applies the commits of the scope `business` (it holds it).
    bool appliesLocked(const QString &business) const;
    qint64 nowMs() const;

    CommitResult commitWith(const Caller &caller, const QList<docs::Write> *given,
                            const std::function<QList<docs::Write>()> *prepare);
    const Entry *findLocked(const QString &path) const;
    std::optional<docs::Document> decodedLocked(const QString &path) const;
    // Without the store's lock held; only inside a commit (nothing changes in its scopes then).
    std::optional<docs::Document> decodedWhileCommitting(const QString &path) const;
    void checkAccessLocked(const Caller &caller, AccessRequest::Operation operation, const QString &path,
                           const docs::Document *existing, const docs::Document *incoming,
                           const docs::StructuredQuery *query = nullptr,
                           AccessRequest::Reach reach = AccessRequest::Reach::One) const;
    struct Candidate {
        QString id;
        Entry entry;
        // The indexed field's value, for candidates that came from a field's index.
        QVariant indexed;
    };
    // The documents a query may return, in the order found; *orderedBy names the order they came
    // in when they came in one (by id: FieldPath::documentId(); by a field's index: that field,
    // then id). The rest of the query needs no lock.
    std::vector<Candidate> candidatesLocked(const Caller &caller, const docs::StructuredQuery &query,
                                            std::optional<docs::FieldPath> *orderedBy,
                                            AccessRequest::Reach reach) const;
    // A shared database: the documents of a city collection's query, read from the database
    // (its business documents are in as many scopes, most not held).
    std::vector<Candidate> cityCandidates(const Caller &caller, const docs::StructuredQuery &query,
                                          AccessRequest::Reach reach) const;
    static QList<StoredDocument> finishQuery(const docs::StructuredQuery &query, std::vector<Candidate> candidates,
                                             const std::optional<docs::FieldPath> &orderedBy);
    FieldIndex &indexLocked(const Collection &collection, const docs::FieldPath &field) const;
    void putLocked(const QString &path, std::optional<Entry> entry);
    docs::Timestamp nextCommitTimeLocked();

    // Under both locks: applies what another server committed, or (after too long a gap) all
    // that the database holds, and queues it for the observers.
    void applyStoredLocked(const StoredCommit &commit, std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere,
                           bool mark = true);
    void reloadLocked(const QStringList &scopes, std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere);
    void announceLocked(CommitEvent event, std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere);
    // Inside a commit or catching up: catches up with the other servers' commits.
    // A gap in the log (nullopt): `scopes` are loaded again.
    void catchUpWhileCommitting(std::optional<QList<StoredCommit>> commits, const QStringList &scopes,
                                std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere);
    void catchUpScopes(const QStringList &scopes);
    // Before a read of `scopes` (empty: of every scope).
    void catchUpIfBehind(const QStringList &scopes) const;
    // The scopes a read of one document, or of a query, needs fresh (empty: every scope).
    static QStringList readScopes(const QString &scope);
    static QStringList queryScopes(const docs::StructuredQuery &query);
    // The read time of a read of `scopes`, under m_mutex.
    docs::Timestamp readTimeLocked(const QStringList &scopes) const;
    // The database's commit turn (no other server commits meanwhile), given back unless
    // finished with the commit.
    class CommitTurn {
    public:
        explicit CommitTurn(std::unique_ptr<StoreDatabase::OpenCommit> commit) : m_commit(std::move(commit)) {}
        void finish(const QList<StoredCommit> &parts);  // durable when it returns; throws otherwise

    private:
        std::unique_ptr<StoreDatabase::OpenCommit> m_commit;
    };
    // With the commit's locks held: takes the turn of `scopes` (sorted, each once) and applies
    // what others committed before it.
    CommitTurn takeTurn(const QStringList &scopes, std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere);
    // What a commit holds inside this server from its first read to its announcement: on one
    // server the only turn (commits one at a time); on a shared database its scopes for
    // writing and the top one for reading, so that other scopes' commits run beside it.
    class CommitLock {
    public:
        CommitLock(QReadWriteLock &gate, bool alone);
        ~CommitLock() { unlock(); }
        CommitLock(const CommitLock &) = delete;
        CommitLock &operator=(const CommitLock &) = delete;
        void unlock();
        ScopeLocks::Held scopes;

    private:
        QReadWriteLock *m_gate;
    };
    void lockForCommit(CommitLock &lock, const QStringList &scopes) const;
    // Lets go of the least recently used businesses while those held weigh more than the budget,
    // keeping `keep`; takes the gate alone (no commit runs meanwhile).
    void letGoOverBudget(const QString &keep);
    // The commit's parts, one per scope, each numbered next in its scope (under m_mutex).
    QList<StoredCommit> partsLocked(const StoredCommit &whole) const;
    void markLocked(const StoredCommit &part);
    // The scopes of this server's own commit whose part is applied already (read from the log
    // by catching up before the commit was applied here).
    QSet<QString> toldLocked(const QList<StoredCommit> &parts) const;

    QString m_dataDir;
    std::unique_ptr<StoreDatabase> m_database;
    bool m_shared = false;
    std::atomic<bool> m_open{false};
    ScopeMarks m_scopes;  // the last commit applied in each scope (under m_mutex)
    // Taken for reading by every commit, load and catching up from start to end (alone by one
    // server's commits), and alone by open(), close() and letting businesses go; then a commit's
    // scope locks (name order), m_loadMutex, m_mutex, never the other way round.
    mutable QReadWriteLock m_gate;
    mutable ScopeLocks m_scopeLocks;
    // Loads one business at a time (a commit may load one whose scope it does not hold).
    mutable QMutex m_loadMutex;
    mutable QMutex m_mutex;
    // Indexes are made on the first query that can use them, hence mutable.
    mutable QHash<QString, Collection> m_collections;
    // A shared database: businesses are loaded when named and let go (see above).
    bool m_byBusiness = false;
    mutable QHash<QString, HeldBusiness> m_businesses;  // under m_mutex
    HoldLimits m_holdLimits;                            // under m_mutex
    qint64 m_loads = 0;                                 // under m_mutex
    mutable quint64 m_uses = 0;                         // under m_mutex
    qsizetype m_count = 0;
    qint64 m_bytes = 0;
    docs::Timestamp m_lastCommit;
    docs::Timestamp m_lastIssued;  // the latest commit time given out, applied or not (under m_mutex)
    AccessPolicy m_policy;

    int addObserverWithId(QObject *context, Observer observer, int id);

    // Observers by id (first observers have negative ids); guarded by m_mutex, so that every
    // commit reaches every mailbox in commit order.
    std::map<int, std::shared_ptr<detail::ObserverMailbox>> m_observers;
    int m_nextObserver = 1;
    int m_nextFirstObserver = -1;
};

}  // namespace cloud
