#include "cloud/store/pg_connection.h"
#include "cloud/store/pg_listener.h"
#include "cloud/store/postgres_schema.h"
#include "cloud/store/store_database.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <atomic>
#include <optional>

namespace cloud {

namespace {

// Commits stay in the log for the servers that have not read them yet: the newest ones, and
// all of the last ten minutes. A server further behind loads everything again.
constexpr qint64 kKeptCommits = 10000;
constexpr qint64 kKeptCommitsMs = 10 * 60 * 1000;
constexpr qint64 kTrimEvery = 500;
// Reading every document at start, however many.
constexpr qint64 kLoadLimitMs = 30 * 60 * 1000;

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

// How long a commit whose answer was lost keeps asking the database what became of it.
constexpr qint64 kResolveForMs = 15000;

class PostgresDatabase final : public StoreDatabase {
public:
    explicit PostgresDatabase(QString url) : m_url(std::move(url)) {}
    ~PostgresDatabase() override { stopFollowing(); }

    bool open(QString *error) override {
        try {
            m_commits = std::make_unique<PgConnection>(m_url);
            m_reads = std::make_unique<PgConnection>(m_url);
            PostgresSchema::ensure(*m_commits);
            return true;
        } catch (const PgError &e) {
            if (error) *error = QString::fromUtf8(e.what());
            m_commits.reset();
            m_reads.reset();
            return false;
        }
    }

    void close() override {
        stopFollowing();
        m_transaction.reset();
        m_commits.reset();
        QMutexLocker lock(&m_readsLock);
        m_reads.reset();
    }

    bool isShared() const override { return true; }
    bool isReachable() const override { return m_listener && m_listener->isConnected(); }

    void loadAll(const std::function<void(const QString &, StoredRow)> &each, qint64 *sequence,
                 docs::Timestamp *lastCommit) override {
        // One snapshot: the documents as of the clock read with them. Inside a commit the
        // clock's lock holds everything still already. A large database takes its time: no
        // statement limit, and the rows are handed out after the snapshot ends (a transaction
        // left idle meanwhile would be ended by the database).
        const bool ownSnapshot = !m_transaction;
        try {
            std::optional<PgTransaction> snapshot;
            if (ownSnapshot) snapshot.emplace(*m_commits, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            m_commits->run("SET LOCAL statement_timeout = 0");
            const PgResult clock = m_commits->exec("SELECT seq, commit_s, commit_ns FROM zd_clock WHERE id = 1");
            const PgResult rows = m_commits->exec(
                "SELECT path, create_s, create_ns, update_s, update_ns, blob FROM zd_documents", {}, kLoadLimitMs);
            if (snapshot) snapshot->commit();
            *sequence = clock.integer(0, 0);
            *lastCommit = docs::Timestamp(clock.integer(0, 1), static_cast<qint32>(clock.integer(0, 2)));
            for (int r = 0; r < rows.rows(); ++r)
                each(rows.text(r, 0),
                     StoredRow{rows.bytes(r, 5),
                               docs::Timestamp(rows.integer(r, 1), static_cast<qint32>(rows.integer(r, 2))),
                               docs::Timestamp(rows.integer(r, 3), static_cast<qint32>(rows.integer(r, 4)))});
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    std::optional<QList<StoredCommit>> beginCommit(qint64 sequence, docs::Timestamp *lastCommit) override {
        try {
            // The clock's row lock orders the commits of every server: held until COMMIT.
            m_transaction = std::make_unique<PgTransaction>(
                *m_commits, "BEGIN; SELECT seq, commit_s, commit_ns FROM zd_clock WHERE id = 1 FOR UPDATE");
            const PgResult &clock = m_transaction->opening();
            m_sequence = clock.integer(0, 0);
            *lastCommit = docs::Timestamp(clock.integer(0, 1), static_cast<qint32>(clock.integer(0, 2)));
            if (m_sequence == sequence) return QList<StoredCommit>{};
            return readCommits(*m_commits, sequence, m_sequence);
        } catch (const PgError &e) {
            m_transaction.reset();
            unavailable(e);
        }
    }

    void finishCommit(const StoredCommit &commit) override {
        try {
            const qint64 sequence = m_sequence + 1;
            const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
            // The documents, the log, the clock and the word to the other servers, in one
            // statement (one round trip however many documents); the notification goes out when
            // (and only if) the commit does. Each document is written by one part of it (the
            // changes name distinct paths). The text is ours: numbers and fixed words only.
            QList<PgParam> params{PgParam::number(sequence),
                                  PgParam::number(commit.commitTime.seconds),
                                  PgParam::number(commit.commitTime.nanoseconds),
                                  PgParam::number(nowMs),
                                  PgParam::bytes(commit.encode()),
                                  PgParam::text(QString::number(sequence))};
            QByteArray sql = "WITH ";
            for (qsizetype k = 0; k < commit.changes.size(); ++k) {
                const StoredCommit::Change &change = commit.changes[k];
                const QByteArray first = QByteArray::number(params.size() + 1);
                sql += "d" + QByteArray::number(k) + " AS (";
                params.push_back(PgParam::text(change.path));
                if (change.row) {
                    const auto next = [&params](PgParam p) {
                        params.push_back(std::move(p));
                        return "$" + QByteArray::number(params.size());
                    };
                    sql += "INSERT INTO zd_documents (path, create_s, create_ns, update_s, update_ns, blob) VALUES ($" +
                           first + ", " + next(PgParam::number(change.row->createTime.seconds)) + ", " +
                           next(PgParam::number(change.row->createTime.nanoseconds)) + ", " +
                           next(PgParam::number(change.row->updateTime.seconds)) + ", " +
                           next(PgParam::number(change.row->updateTime.nanoseconds)) + ", " +
                           next(PgParam::bytes(change.row->blob)) +
                           ") ON CONFLICT (path) DO UPDATE SET create_s = EXCLUDED.create_s, "
                           "create_ns = EXCLUDED.create_ns, update_s = EXCLUDED.update_s, "
                           "update_ns = EXCLUDED.update_ns, blob = EXCLUDED.blob), ";
                } else {
                    sql += "DELETE FROM zd_documents WHERE path = $" + first + "), ";
                }
            }
            sql +=
                "logged AS (INSERT INTO zd_commits (seq, commit_s, commit_ns, at_ms, data) "
                "VALUES ($1, $2, $3, $4, $5)), "
                "ticked AS (UPDATE zd_clock SET seq = $1, commit_s = $2, commit_ns = $3 WHERE id = 1) "
                "SELECT pg_notify('zd_commits', $6)";
            m_commits->exec(sql.constData(), params);
            if (sequence % kTrimEvery == 0)
                m_commits->exec("DELETE FROM zd_commits WHERE seq <= $1 AND at_ms < $2",
                                {PgParam::number(sequence - kKeptCommits), PgParam::number(nowMs - kKeptCommitsMs)});
            auto transaction = std::move(m_transaction);
            try {
                transaction->commit();
            } catch (const PgError &e) {
                // The COMMIT went out and no answer came: the database may have stored it.
                // Say what it did, not what the connection saw.
                if (!e.connectionLost() || !resolveLostCommit(sequence)) throw;
            }
        } catch (const PgError &e) {
            m_transaction.reset();
            unavailable(e);
        }
    }

    void abortCommit() override { m_transaction.reset(); }

    std::optional<QList<StoredCommit>> commitsAfter(qint64 sequence) override {
        try {
            const PgResult clock = m_commits->exec("SELECT seq FROM zd_clock WHERE id = 1");
            const qint64 latest = clock.integer(0, 0);
            if (latest <= sequence) return QList<StoredCommit>{};
            return readCommits(*m_commits, sequence, latest);
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    qint64 latestSequence() override {
        // Reads that wait here together share one answer: a question asked after a read came
        // sees every commit acknowledged before it came, so its answer does for that read too.
        const qint64 arrived = m_asked.load();
        QMutexLocker lock(&m_readsLock);
        if (!m_reads) return 0;
        if (m_answeredAsk > arrived) return m_answer;
        const qint64 ask = ++m_asked;
        try {
            m_answer = m_reads->exec("SELECT seq FROM zd_clock WHERE id = 1").integer(0, 0);
            m_answeredAsk = ask;
            return m_answer;
        } catch (const PgError &e) {
            unavailable(e);
        }
    }

    void follow(std::function<void()> wake) override {
        stopFollowing();
        m_listener =
            std::make_unique<PgListener>(m_url, QStringList{QStringLiteral("zd_commits")},
                                         [wake = std::move(wake)](const QString &, const QString &) { wake(); });
    }

    void stopFollowing() override { m_listener.reset(); }

private:
    // Whether the commit `sequence`, whose COMMIT's answer was lost, is stored: asked on a new
    // connection once the lost one's transaction has ended (it holds the clock's row until then),
    // for a while if the database is away. Throws PgError when it cannot tell.
    bool resolveLostCommit(qint64 sequence) {
        const QDeadlineTimer deadline(kResolveForMs);
        for (;;) {
            try {
                m_commits->reconnect();
                PgTransaction check(*m_commits);
                // Waits for the lost transaction's end, committed or not.
                m_commits->exec("SELECT seq FROM zd_clock WHERE id = 1 FOR SHARE");
                const bool stored =
                    m_commits->exec("SELECT 1 FROM zd_commits WHERE seq = $1", {PgParam::number(sequence)}).rows() == 1;
                check.commit();
                return stored;
            } catch (const PgError &e) {
                if (!e.isUnavailable() || deadline.hasExpired())
                    throw PgError(QStringLiteral("The commit's answer was lost and the database cannot say whether it "
                                                 "was stored: ") +
                                      QString::fromUtf8(e.what()),
                                  e.sqlState(), true);
                QThread::msleep(200);
            }
        }
    }

    // The commits after `from` up to `to`; nullopt when some are no longer in the log.
    static std::optional<QList<StoredCommit>> readCommits(PgConnection &connection, qint64 from, qint64 to) {
        const PgResult rows = connection.exec(
            "SELECT seq, commit_s, commit_ns, data FROM zd_commits WHERE seq > $1 AND seq <= $2 ORDER BY seq",
            {PgParam::number(from), PgParam::number(to)});
        if (rows.rows() != to - from) return std::nullopt;
        QList<StoredCommit> out;
        for (int r = 0; r < rows.rows(); ++r) {
            auto commit = StoredCommit::decode(rows.bytes(r, 3));
            if (!commit)
                throw PgError(QStringLiteral("The commit %1 in the database is damaged.").arg(rows.integer(r, 0)));
            commit->sequence = rows.integer(r, 0);
            commit->commitTime = docs::Timestamp(rows.integer(r, 1), static_cast<qint32>(rows.integer(r, 2)));
            out.push_back(std::move(*commit));
        }
        return out;
    }

    QString m_url;
    std::unique_ptr<PgConnection> m_commits;  // under the store's commit lock
    std::unique_ptr<PgTransaction> m_transaction;
    qint64 m_sequence = 0;  // the clock as the open commit found it
    QMutex m_readsLock;
    std::unique_ptr<PgConnection> m_reads;
    // The questions of latestSequence() asked so far, and the last answered one (under the lock).
    std::atomic<qint64> m_asked{0};
    qint64 m_answeredAsk = 0;
    qint64 m_answer = 0;
    std::unique_ptr<PgListener> m_listener;
};

}  // namespace

std::unique_ptr<StoreDatabase> StoreDatabase::postgres(const QString &url) {
    return std::make_unique<PostgresDatabase>(url);
}

}  // namespace cloud
