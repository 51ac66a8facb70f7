#include "cloud/store/commit_notifier.h"
#include "cloud/store/commit_scope.h"
#include "cloud/store/pg_connection.h"
#include "cloud/store/pg_listener.h"
#include "cloud/store/postgres_schema.h"
#include "cloud/store/store_database.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace cloud {

namespace {

// Each scope's commits stay in the log for the servers that have not read them yet: its newest
// ones, and all of the last ten minutes. A server further behind loads everything again.
constexpr qint64 kKeptCommits = 1000;
constexpr qint64 kKeptCommitsMs = 10 * 60 * 1000;
constexpr qint64 kTrimEvery = 100;
// Reading every document at start, however many.
constexpr qint64 kLoadLimitMs = 30 * 60 * 1000;

// Names as one text[] parameter.
PgParam textArray(const QStringList &names) {
    QByteArray out = "{";
    for (const QString &name : names) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (const char c : name.toUtf8()) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return PgParam{out, false, false};
}

// A database that cannot answer now is "unavailable" (the client tries again); two
// transactions that met are "aborted" (the client runs its transaction again); anything else is
// a fault of ours, "internal". Nothing was stored in any of them.
[[noreturn]] void unavailable(const PgError &e) {
    const QString what = QString::fromUtf8(e.what());
    if (e.isConflict())
        throw docs::DocsError(QStringLiteral("aborted"), QStringLiteral("The commit met another: ") + what);
    if (e.isUnavailable())
        throw docs::DocsError(QStringLiteral("unavailable"), QStringLiteral("The database cannot be reached: ") + what);
    qWarning().noquote() << "store: the database refused a statement:" << e.sqlState() << what;
    throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("The database refused the request: ") + what);
}

// Commits of different businesses at once per server: each holds a connection from its BEGIN
// to its COMMIT, and the database's group commit writes those that end together with one
// disk flush. As many as the workers a server runs commits on: fewer would queue commits of
// businesses that wait for nothing behind those that wait for another server's commit.
constexpr int kCommitConnections = 16;

// The connections that commits (and catching up) use, each by one commit at a time; made when
// first needed, kept while they work.
class CommitConnections {
public:
    CommitConnections(QString url, int most) : m_url(std::move(url)), m_most(most) {}

    // One connection for the caller alone, given back when the lease ends; waits while all are
    // in use (each for at most its statement limits). Throws PgError.
    class Lease {
    public:
        Lease(CommitConnections *pool, std::unique_ptr<PgConnection> connection)
            : m_pool(pool), m_connection(std::move(connection)) {}
        ~Lease() {
            if (m_connection) m_pool->giveBack(std::move(m_connection));
        }
        Lease(Lease &&other) noexcept = default;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;
        PgConnection &operator*() const { return *m_connection; }
        PgConnection *operator->() const { return m_connection.get(); }

    private:
        CommitConnections *m_pool;
        std::unique_ptr<PgConnection> m_connection;
    };

    Lease take() {
        const PgLimits limits = PgConnection::limits();
        const QDeadlineTimer deadline(limits.statementMs + limits.answerGraceMs);
        QMutexLocker lock(&m_mutex);
        for (;;) {
            if (!m_idle.empty()) {
                std::unique_ptr<PgConnection> connection = std::move(m_idle.back());
                m_idle.pop_back();
                return Lease(this, std::move(connection));
            }
            if (m_open < m_most) {
                ++m_open;
                lock.unlock();
                try {
                    return Lease(this, std::make_unique<PgConnection>(m_url));
                } catch (...) {
                    lock.relock();
                    --m_open;
                    m_freed.wakeOne();
                    throw;
                }
            }
            if (!m_freed.wait(&m_mutex, deadline))
                throw PgError(QStringLiteral("Every connection to the database is busy."));
        }
    }

    // Keeps `first` (already open) as the first idle connection.
    void keep(std::unique_ptr<PgConnection> first) {
        QMutexLocker lock(&m_mutex);
        ++m_open;
        m_idle.push_back(std::move(first));
    }

    void clear() {
        QMutexLocker lock(&m_mutex);
        m_open -= static_cast<int>(m_idle.size());
        m_idle.clear();
    }

private:
    void giveBack(std::unique_ptr<PgConnection> connection) {
        QMutexLocker lock(&m_mutex);
        m_idle.push_back(std::move(connection));
        m_freed.wakeOne();
    }

    QString m_url;
    int m_most;
    QMutex m_mutex;
    QWaitCondition m_freed;
    std::vector<std::unique_ptr<PgConnection>> m_idle;
    int m_open = 0;  // idle and leased
};

class PostgresDatabase final : public StoreDatabase {
public:
    explicit PostgresDatabase(QString url)
        : m_url(url), m_commits(url, kCommitConnections), m_questions(std::move(url), kQuestionConnections) {}
    ~PostgresDatabase() override { stopFollowing(); }

    bool open(QString *error) override {
        try {
            auto first = std::make_unique<PgConnection>(m_url);
            m_reads = std::make_unique<PgConnection>(m_url);
            PostgresSchema::ensure(*first);
            m_commits.keep(std::move(first));
            m_notifier = std::make_shared<CommitNotifier>(m_url, QString::fromLatin1(kCommitsChannel));
            m_opened = true;
            return true;
        } catch (const PgError &e) {
            if (error) *error = QString::fromUtf8(e.what());
            m_reads.reset();
            return false;
        }
    }

    void close() override {
        stopFollowing();
        m_opened = false;
        m_notifier.reset();
        m_commits.clear();
        m_questions.clear();
        QMutexLocker lock(&m_readsLock);
        m_reads.reset();
    }

    bool isShared() const override { return true; }
    int commitsAtOnce() const override { return kCommitConnections; }
    bool isReachable() const override { return m_listener && m_listener->isConnected(); }

    void loadAll(const std::function<void(const QString &, StoredRow)> &each, ScopeMarks *marks) override {
        // One snapshot: the documents as of the scopes' marks read with them. A large database
        // takes its time: no statement limit, and the rows are handed out after the snapshot
        // ends (a transaction left idle meanwhile would be ended by the database). Inside a
        // commit, the scopes it holds cannot move meanwhile.
        QMutexLocker lock(&m_readsLock);
        try {
            PgTransaction snapshot(*m_reads, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            m_reads->run("SET LOCAL statement_timeout = 0");
            const PgResult scopes = m_reads->exec("SELECT scope, seq, commit_s, commit_ns FROM zd_scopes");
            const PgResult rows = m_reads->exec(
                "SELECT path, create_s, create_ns, update_s, update_ns, blob FROM zd_documents", {}, kLoadLimitMs);
            snapshot.commit();
            lock.unlock();
            marks->clear();
            readMarks(scopes, marks);
            handOut(rows, each);
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    bool loadsByBusiness() const override { return true; }

    void loadBusinesses(const QStringList &businesses, const std::function<void(const QString &, StoredRow)> &each,
                        ScopeMarks *marks) override {
        // One snapshot, as loadAll; each business is one query on its index. Inside a commit,
        // the scopes it holds cannot move meanwhile.
        QMutexLocker lock(&m_readsLock);
        try {
            std::vector<PgResult> found;
            found.reserve(static_cast<size_t>(businesses.size()));
            PgTransaction snapshot(*m_reads, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            marks->clear();
            for (const QString &business : businesses) {
                readMarks(m_reads->exec("SELECT scope, seq, commit_s, commit_ns FROM zd_scopes WHERE scope = $1",
                                        {PgParam::text(business)}),
                          marks);
                found.push_back(
                    m_reads->exec("SELECT path, create_s, create_ns, update_s, update_ns, blob FROM zd_documents "
                                  "WHERE business = $1",
                                  {PgParam::text(business)}));
            }
            snapshot.commit();
            lock.unlock();
            for (const PgResult &rows : found) handOut(rows, each);
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    void loadUpdatedAfter(docs::Timestamp after, const std::function<void(const QString &, StoredRow)> &each) override {
        QMutexLocker lock(&m_readsLock);
        try {
            const PgResult rows = m_reads->exec(
                "SELECT path, create_s, create_ns, update_s, update_ns, blob FROM zd_documents "
                "WHERE (update_s, update_ns) > ($1, $2)",
                {PgParam::number(after.seconds), PgParam::number(after.nanoseconds)}, kLoadLimitMs);
            lock.unlock();
            handOut(rows, each);
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    void loadCity(const QString &cityCollection, const std::function<void(const QString &, StoredRow)> &each) override {
        QMutexLocker lock(&m_readsLock);
        try {
            const PgResult rows = m_reads->exec(
                "SELECT path, create_s, create_ns, update_s, update_ns, blob FROM zd_documents "
                "WHERE split_part(path, '/', 1) = $1 AND split_part(path, '/', 3) = ''",
                {PgParam::text(cityCollection)});
            lock.unlock();
            handOut(rows, each);
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    QStringList businessesWithId(const QString &id) override {
        QMutexLocker lock(&m_readsLock);
        if (!m_reads) return {};
        try {
            const PgResult rows =
                m_reads->exec("SELECT DISTINCT business FROM zd_documents WHERE split_part(business, '/', 2) = $1",
                              {PgParam::text(id)});
            QStringList out;
            for (int r = 0; r < rows.rows(); ++r) out.push_back(rows.text(r, 0));
            return out;
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    // A commit's connection, transaction and the scopes it took, at the sequence found.
    class PgCommit final : public OpenCommit {
    public:
        PgCommit(CommitConnections::Lease connection, std::shared_ptr<CommitNotifier> notifier)
            : m_connection(std::move(connection)), m_notifier(std::move(notifier)) {}
        void finish(const QList<StoredCommit> &parts) override;

        CommitConnections::Lease m_connection;
        std::shared_ptr<CommitNotifier> m_notifier;
        std::unique_ptr<PgTransaction> m_transaction;  // ends (rolled back) before the lease
        QHash<QString, qint64> m_taken;
    };

    std::unique_ptr<OpenCommit> beginCommit(const QStringList &scopes, const ScopeMarks &known) override {
        try {
            auto commit = std::make_unique<PgCommit>(m_commits.take(), m_notifier);
            PgConnection &connection = *commit->m_connection;
            // The scopes' rows, locked in name order (two commits taking the same scopes never
            // wait for each other in a circle), held until COMMIT; where the top scope stands,
            // unlocked; and what others committed to them since `known`: one round trip with the
            // BEGIN, so that no trip of its own runs while the rows are held. The log is read by
            // a statement of its own, after the locks are taken: its snapshot holds every commit
            // that held them before.
            QHash<QString, qint64> from;
            for (const QString &scope : scopes) from.insert(scope, known.value(scope).sequence);
            from.insert(CommitScope::top(), known.value(CommitScope::top()).sequence);
            const QList<PgStatement> opening{
                {"BEGIN", {}},
                {"WITH taken AS (SELECT scope, seq, commit_s, commit_ns FROM zd_scopes WHERE scope = ANY($1::text[]) "
                 "ORDER BY scope FOR UPDATE) SELECT scope, seq, commit_s, commit_ns FROM taken UNION ALL "
                 "SELECT scope, seq, commit_s, commit_ns FROM zd_scopes WHERE scope = '' AND NOT ('' = ANY($1::text[]))",
                 {textArray(scopes)}},
                {kCommitsAfter, commitsAfterParams(from)}};
            commit->m_transaction = std::make_unique<PgTransaction>(connection, opening);
            const std::vector<PgResult> &answers = commit->m_transaction->openings();
            QHash<QString, qint64> latest;
            docs::Timestamp last;
            const auto mark = [&](const QString &scope, qint64 seq, qint64 seconds, qint64 nanos) {
                latest.insert(scope, seq);
                if (scopes.contains(scope)) commit->m_taken.insert(scope, seq);
                last = std::max(last, docs::Timestamp(seconds, static_cast<qint32>(nanos)));
            };
            const PgResult &rows = answers.at(1);
            for (int r = 0; r < rows.rows(); ++r)
                mark(rows.text(r, 0), rows.integer(r, 1), rows.integer(r, 2), rows.integer(r, 3));
            std::optional<QList<StoredCommit>> others = commitsOf(answers.at(2), from, latest);
            // A scope's first commit ever: its row is made (or, made by another server meanwhile,
            // waited for) and taken, and what that other server committed read after it.
            QHash<QString, qint64> fresh;
            for (const QString &scope : scopes) {
                if (commit->m_taken.contains(scope)) continue;
                connection.exec("INSERT INTO zd_scopes VALUES ($1, 0, 0, 0) ON CONFLICT (scope) DO NOTHING",
                                {PgParam::text(scope)});
                const PgResult row =
                    connection.exec("SELECT seq, commit_s, commit_ns FROM zd_scopes WHERE scope = $1 FOR UPDATE",
                                    {PgParam::text(scope)});
                mark(scope, row.integer(0, 0), row.integer(0, 1), row.integer(0, 2));
                if (latest.value(scope) > from.value(scope)) fresh.insert(scope, from.value(scope));
            }
            if (others && !fresh.isEmpty()) {
                others->removeIf([&fresh](const StoredCommit &c) { return fresh.contains(c.scope); });
                if (auto more = commitsAfter(connection, fresh, latest)) *others += *more;
                else others = std::nullopt;
            }
            commit->lastCommit = last;
            commit->others = std::move(others);
            return commit;
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    std::optional<QList<StoredCommit>> commitsAfter(const QHash<QString, qint64> &from) override {
        try {
            // Catching up reads only what is committed: beside the commits, not in their line.
            CommitConnections::Lease connection = m_questions.take();
            return commitsAfter(*connection, from, {});
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    QHash<QString, qint64> latestSequences(const QStringList &scopes) override {
        QHash<QString, qint64> out;
        if (scopes.isEmpty()) {
            QMutexLocker lock(&m_readsLock);
            if (!m_reads) return out;
            try {
                const PgResult rows = m_reads->exec("SELECT scope, seq FROM zd_scopes");
                for (int r = 0; r < rows.rows(); ++r) out.insert(rows.text(r, 0), rows.integer(r, 1));
                return out;
            } catch (const PgError &e) {
                unavailable(e);
            }
        }
        // Reads that wait here together share one question, of all their scopes: one asked
        // after a read came sees every commit acknowledged before it came. Questions go out
        // side by side (a few connections), so a read that comes while one is on its way asks
        // at once instead of waiting for it first. Each answer wakes only the reads it answers
        // (and one more to ask next): a read on this path costs a context switch or two, and
        // waking every waiting read for every answer cost many more than the question itself.
        if (!m_opened) return out;
        const PgLimits limits = PgConnection::limits();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.statementMs + limits.answerGraceMs);
        std::unique_lock lock(m_askLock);
        QuestionWaiter me{m_started, &scopes, {}};
        for (const QString &scope : scopes) m_pending.insert(scope);
        for (;;) {
            if (const Answer *answer = answerFor(me)) {
                if (answer->failure) unavailable(*answer->failure);
                for (const QString &scope : scopes) out.insert(scope, answer->sequences.value(scope));
                return out;
            }
            if (m_asking < kQuestionConnections) {
                Answer answer;
                answer.id = ++m_started;
                answer.asked = std::exchange(m_pending, {});
                for (const QString &scope : scopes) answer.asked.insert(scope);
                ++m_asking;
                lock.unlock();
                try {
                    CommitConnections::Lease connection = m_questions.take();
                    const QStringList asking(answer.asked.cbegin(), answer.asked.cend());
                    const PgResult rows = connection->exec(
                        "SELECT scope, seq FROM zd_scopes WHERE scope = ANY($1::text[])", {textArray(asking)});
                    for (int r = 0; r < rows.rows(); ++r) answer.sequences.insert(rows.text(r, 0), rows.integer(r, 1));
                } catch (const PgError &e) {
                    answer.failure = e;
                }
                lock.lock();
                --m_asking;
                // In the order they started, so that the newest are found first.
                auto at = std::find_if(m_answers.begin(), m_answers.end(),
                                       [&answer](const Answer &held) { return held.id > answer.id; });
                m_answers.insert(at, std::move(answer));
                while (m_answers.size() > kAnswersKept) m_answers.pop_front();
                bool nextAsker = false;
                for (QuestionWaiter *waiter : m_waiters) {
                    if (answerFor(*waiter)) waiter->woken.notify_one();
                    else if (!std::exchange(nextAsker, true)) waiter->woken.notify_one();
                }
                continue;
            }
            m_waiters.push_back(&me);
            const bool woken = me.woken.wait_until(lock, deadline) == std::cv_status::no_timeout;
            m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &me));
            if (!woken && !answerFor(me))
                unavailable(PgError(QStringLiteral("The database did not answer in time."), {}, true));
        }
    }

    void follow(std::function<void(const QHash<QString, qint64> &)> wake) override {
        stopFollowing();
        m_listener = std::make_unique<PgListener>(
            m_url, QStringList{QString::fromLatin1(kCommitsChannel)},
            [wake = std::move(wake)](const QString &channel, const QString &payload) {
                // "<sequence> <scope>" lines; anything else (and the listener's own calls) wakes all.
                const auto words = channel.isEmpty() ? std::nullopt : CommitNotifier::wordsOf(payload);
                QHash<QString, qint64> heard;
                if (words)
                    for (const auto &[scope, sequence] : *words) heard[scope] = std::max(heard.value(scope), sequence);
                if (!heard.isEmpty() || !words) wake(heard);
            });
    }

    void stopFollowing() override { m_listener.reset(); }

private:
    // Whether the commit whose COMMIT's answer was lost is stored (judged by its first part).
    static bool resolveLostCommit(PgConnection &connection, const StoredCommit &part) {
        return connection.resolveLostCommit([&part](PgConnection &asking) {
            // Waits for the lost transaction's end, committed or not: it held the scope's row.
            asking.exec("SELECT seq FROM zd_scopes WHERE scope = $1 FOR SHARE", {PgParam::text(part.scope)});
            return asking
                       .exec("SELECT 1 FROM zd_scope_commits WHERE scope = $1 AND seq = $2",
                             {PgParam::text(part.scope), PgParam::number(part.sequence)})
                       .rows() == 1;
        });
    }

    // Rows of (scope, seq, commit_s, commit_ns).
    static void readMarks(const PgResult &scopes, ScopeMarks *marks) {
        for (int r = 0; r < scopes.rows(); ++r)
            marks->insert(scopes.text(r, 0),
                          ScopeMark{scopes.integer(r, 1),
                                    docs::Timestamp(scopes.integer(r, 2), static_cast<qint32>(scopes.integer(r, 3)))});
    }

    // Rows of (path, create_s, create_ns, update_s, update_ns, blob).
    static void handOut(const PgResult &rows, const std::function<void(const QString &, StoredRow)> &each) {
        for (int r = 0; r < rows.rows(); ++r)
            each(rows.text(r, 0),
                 StoredRow{rows.bytes(r, 5),
                           docs::Timestamp(rows.integer(r, 1), static_cast<qint32>(rows.integer(r, 2))),
                           docs::Timestamp(rows.integer(r, 3), static_cast<qint32>(rows.integer(r, 4)))});
    }

    // The commits after `from` of each scope it names, in each scope's order: the statement, its
    // parameters, and its rows read. The scopes are looked up one by one on the log's key (a
    // join of the two would be planned as a scan of the whole log: the planner cannot tell how
    // few commits follow each sequence).
    static constexpr const char *kCommitsAfter =
        "SELECT k.scope, c.seq, c.commit_s, c.commit_ns, c.data FROM unnest($1::text[], $2::bigint[]) AS k(scope, seq) "
        "CROSS JOIN LATERAL (SELECT seq, commit_s, commit_ns, data FROM zd_scope_commits "
        "WHERE scope = k.scope AND seq > k.seq ORDER BY seq) c ORDER BY k.scope, c.seq";
    static QList<PgParam> commitsAfterParams(const QHash<QString, qint64> &from) {
        QByteArray sequences = "{";
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            if (sequences.size() > 1) sequences += ',';
            sequences += QByteArray::number(it.value());
        }
        sequences += '}';
        return {textArray(from.keys()), PgParam{sequences, false, false}};
    }
    // nullopt when some are no longer in the log: the log never loses a scope's newest commit,
    // so a gap shows at the start, or as none where `latest` (when known) says there are some.
    static std::optional<QList<StoredCommit>> commitsOf(const PgResult &rows, const QHash<QString, qint64> &from,
                                                        const QHash<QString, qint64> &latest) {
        QList<StoredCommit> out;
        QHash<QString, qint64> next;
        for (int r = 0; r < rows.rows(); ++r) {
            const QString scope = rows.text(r, 0);
            const qint64 sequence = rows.integer(r, 1);
            auto expected = next.find(scope);
            if (expected == next.end()) expected = next.insert(scope, from.value(scope) + 1);
            if (sequence != *expected) return std::nullopt;
            ++*expected;
            auto commit = StoredCommit::decode(rows.bytes(r, 4));
            if (!commit)
                throw PgError(
                    QStringLiteral("The commit %1 of %2 in the database is damaged.").arg(sequence).arg(scope));
            commit->scope = scope;
            commit->sequence = sequence;
            commit->commitTime = docs::Timestamp(rows.integer(r, 2), static_cast<qint32>(rows.integer(r, 3)));
            out.push_back(std::move(*commit));
        }
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            if (from.contains(it.key()) && it.value() > from.value(it.key()) && !next.contains(it.key()))
                return std::nullopt;
        return out;
    }
    static std::optional<QList<StoredCommit>> commitsAfter(PgConnection &connection, const QHash<QString, qint64> &from,
                                                           const QHash<QString, qint64> &latest) {
        return commitsOf(connection.exec(kCommitsAfter, commitsAfterParams(from)), from, latest);
    }

    static constexpr const char *kCommitsChannel = "zd_commits";
    QString m_url;
    CommitConnections m_commits;
    QMutex m_readsLock;
    std::unique_ptr<PgConnection> m_reads;
    // The questions of latestSequences(): how many started (their ids) and run, the last
    // answers in the order they started, and the scopes of the reads waiting for the next one.
    struct Answer {
        qint64 id = 0;
        QSet<QString> asked;
        QHash<QString, qint64> sequences;  // a scope missing: none yet
        std::optional<PgError> failure;
    };
    // A read waiting in latestSequences(): it takes an answer to a question started after it came.
    struct QuestionWaiter {
        qint64 arrived = 0;
        const QStringList *scopes = nullptr;
        std::condition_variable woken;
    };
    // The newest answer that `waiter` may take, if any (m_askLock held).
    const Answer *answerFor(const QuestionWaiter &waiter) const {
        for (auto it = m_answers.crbegin(); it != m_answers.crend(); ++it) {
            if (it->id <= waiter.arrived) break;  // older ones all started before the read came
            if (std::all_of(waiter.scopes->cbegin(), waiter.scopes->cend(),
                            [&it](const QString &scope) { return it->asked.contains(scope); }))
                return &*it;
        }
        return nullptr;
    }
    static constexpr int kQuestionConnections = 4;
    std::atomic<bool> m_opened{false};
    static constexpr size_t kAnswersKept = 8;
    CommitConnections m_questions;
    // Standard ones: ThreadSanitizer follows their waits (not a QWaitCondition's on a QMutex).
    std::mutex m_askLock;
    std::vector<QuestionWaiter *> m_waiters;
    qint64 m_started = 0;
    int m_asking = 0;
    std::deque<Answer> m_answers;
    QSet<QString> m_pending;
    std::unique_ptr<PgListener> m_listener;
    std::shared_ptr<CommitNotifier> m_notifier;  // made when opened
};

void PostgresDatabase::PgCommit::finish(const QList<StoredCommit> &parts) {
    PgConnection &connection = *m_connection;
    try {
        if (parts.isEmpty()) {  // nothing written
            std::exchange(m_transaction, nullptr)->commit();
            return;
        }
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        for (const StoredCommit &part : parts)
            if (!m_taken.contains(part.scope) || part.sequence != m_taken.value(part.scope) + 1)
                throw PgError(QStringLiteral("A commit to a scope it did not take (%1)").arg(part.scope));
        // The documents and each scope's log and mark in one statement (one round trip however
        // many documents). Each document is written by one part of it (the changes name distinct
        // paths). The text is ours: numbers and fixed words only.
        QList<PgParam> params;
        const auto next = [&params](PgParam p) {
            params.push_back(std::move(p));
            return "$" + QByteArray::number(params.size());
        };
        QByteArray sql = "WITH ";
        int k = 0;
        for (const StoredCommit &part : parts)
            for (const StoredCommit::Change &change : part.changes) {
                sql += "d" + QByteArray::number(k++) + " AS (";
                const QByteArray path = next(PgParam::text(change.path));
                if (change.row) {
                    sql += "INSERT INTO zd_documents (path, create_s, create_ns, update_s, update_ns, blob) VALUES (" +
                           path + ", " + next(PgParam::number(change.row->createTime.seconds)) + ", " +
                           next(PgParam::number(change.row->createTime.nanoseconds)) + ", " +
                           next(PgParam::number(change.row->updateTime.seconds)) + ", " +
                           next(PgParam::number(change.row->updateTime.nanoseconds)) + ", " +
                           next(PgParam::bytes(change.row->blob)) +
                           ") ON CONFLICT (path) DO UPDATE SET create_s = EXCLUDED.create_s, "
                           "create_ns = EXCLUDED.create_ns, update_s = EXCLUDED.update_s, "
                           "update_ns = EXCLUDED.update_ns, blob = EXCLUDED.blob), ";
                } else {
                    sql += "DELETE FROM zd_documents WHERE path = " + path + "), ";
                }
            }
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const StoredCommit &part = parts[p];
            const QByteArray n = QByteArray::number(p);
            const QByteArray scope = next(PgParam::text(part.scope)), seq = next(PgParam::number(part.sequence)),
                             seconds = next(PgParam::number(part.commitTime.seconds)),
                             nanos = next(PgParam::number(part.commitTime.nanoseconds));
            sql += "l" + n +
                   " AS (INSERT INTO zd_scope_commits (scope, seq, commit_s, commit_ns, at_ms, data) VALUES (" + scope +
                   ", " + seq + ", " + seconds + ", " + nanos + ", " + next(PgParam::number(nowMs)) + ", " +
                   next(PgParam::bytes(part.encode())) + ")), t" + n + " AS (UPDATE zd_scopes SET seq = " + seq +
                   ", commit_s = " + seconds + ", commit_ns = " + nanos + " WHERE scope = " + scope + "), ";
        }
        sql.chop(2);
        sql += " SELECT 1";
        QList<PgStatement> statements{{sql, std::move(params)}};
        for (const StoredCommit &part : parts)
            if (part.sequence % kTrimEvery == 0)
                statements.push_back({"DELETE FROM zd_scope_commits WHERE scope = $1 AND seq <= $2 AND at_ms < $3",
                                      {PgParam::text(part.scope), PgParam::number(part.sequence - kKeptCommits),
                                       PgParam::number(nowMs - kKeptCommitsMs)}});
        // The writes and the COMMIT in one round trip: the scopes' rows, which every other
        // server's commits of these businesses wait for, are held for one trip less.
        auto transaction = std::move(m_transaction);
        try {
            transaction->commitAfter(statements);
        } catch (const PgError &e) {
            // The COMMIT went out and no answer came: the database may have stored it. Say what
            // it did, not what the connection saw. Any other failure stored nothing.
            if (!e.connectionLost() || !resolveLostCommit(connection, parts.first())) throw;
        }
        // The other servers hear of it from the notifier, beside the next commits: a word per
        // commit would put every commit of every server in line for the notification lock.
        if (m_notifier)
            for (const StoredCommit &part : parts) m_notifier->tell(part.scope, part.sequence);
    } catch (const PgError &e) {
        m_transaction.reset();
        unavailable(e);
    }
}

}  // namespace

std::unique_ptr<StoreDatabase> StoreDatabase::postgres(const QString &url) {
    return std::make_unique<PostgresDatabase>(url);
}

}  // namespace cloud
