#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;
struct pg_result;

namespace cloud {

// A failed statement or a lost connection. The text never holds the connection's password.
// `sqlState` is the database's five-character code of the failure (empty when no answer came:
// the connection was lost, could not be made or timed out).
class PgError : public std::runtime_error {
public:
    explicit PgError(const QString &message, QString sqlState = {}, bool lost = false)
        : std::runtime_error(message.toStdString()), m_sqlState(std::move(sqlState)), m_lost(lost) {}

    const QString &sqlState() const { return m_sqlState; }
    // No answer: whether the statement ran is not known.
    bool connectionLost() const { return m_lost; }
    // The database cannot answer now (down, restarting, overloaded, a time limit passed): the
    // same request may succeed later.
    bool isUnavailable() const;
    // Two transactions met (serialization failure, deadlock): the transaction may be run again.
    bool isConflict() const;
    bool isUniqueViolation() const { return m_sqlState == QLatin1String("23505"); }

private:
    QString m_sqlState;
    bool m_lost = false;
};

// How long a connection waits for the database. The server-side limits end what a server left
// hanging (a frozen server holding a lock, a statement that runs away); the connection's own
// wait ends when the database does not answer at all (paused, unreachable).
struct PgLimits {
    int connectSeconds = 5;
    qint64 statementMs = 10000;
    qint64 lockMs = 8000;
    qint64 idleInTransactionMs = 5000;
    // TCP: probes of an idle connection, and how long unacknowledged data may wait.
    int keepAliveIdleSeconds = 10;
    int keepAliveIntervalSeconds = 3;
    int keepAliveCount = 3;
    int tcpUserTimeoutMs = 15000;
    // Beyond the statement limit, before the connection gives up on an answer.
    qint64 answerGraceMs = 2000;
};

// One statement parameter: text, or bytes sent as they are (bytea).
struct PgParam {
    QByteArray value;
    bool binary = false;
    bool null = false;
    static PgParam text(const QString &v) { return {v.toUtf8(), false, false}; }
    static PgParam number(qint64 v) { return {QByteArray::number(v), false, false}; }
    static PgParam bytes(QByteArray v) { return {std::move(v), true, false}; }
    static PgParam none() { return {{}, false, true}; }
};

// One statement of a pipeline: its text (ours, never outside input) and its parameters.
struct PgStatement {
    QByteArray sql;
    QList<PgParam> params;
};

// The rows of one statement, in the binary result format: integers are 8-byte bigint columns.
class PgResult {
public:
    explicit PgResult(pg_result *result);
    ~PgResult();
    PgResult(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    PgResult &operator=(PgResult &&) = delete;

    // Whether the statement ran (rows or a command's end), not refused or skipped.
    bool succeeded() const;
    int rows() const;
    bool isNull(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const { return QString::fromUtf8(bytes(row, column)); }
    // An integer column of any width (smallint, integer, bigint; binary or text rows); throws
    // PgError for another.
    qint64 integer(int row, int column) const;
    bool boolean(int row, int column) const;

private:
    pg_result *m_result;
};

// One libpq connection. Not for two threads at once: its owner serialises, or takes lock().
class PgConnection {
public:
    // Connects to a "postgresql://…" address; throws PgError saying why it could not.
    explicit PgConnection(const QString &url);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs one statement; throws PgError when it fails. Outside a transaction a connection found
    // broken (a restarted database) is made again and the statement run once more. `limitMs`
    // replaces the statement limit (0: the usual one).
    PgResult exec(const char *sql, const QList<PgParam> &params = {}, qint64 limitMs = 0);
    // Runs statements without parameters (several, separated by ";"); the last one's rows, in
    // the text format.
    PgResult run(const char *sql, qint64 limitMs = 0);

    // The limits of the connections made from now on (the process's setting; tests shorten them).
    static void setLimits(const PgLimits &limits);
    static PgLimits limits();

    // Tests: after the next COMMIT of any connection of the process is sent, that connection
    // reads nothing more (as if the answer was lost on the way).
    static void loseNextCommitAnswerForTesting();

    // The socket to wait on for notifications, and those that arrived (channel, payload).
    int socket() const;
    QList<std::pair<QString, QString>> takeNotifications();
    bool isBroken() const;
    void reconnect();

    QMutex &lock() { return m_lock; }

    // What became of a transaction whose COMMIT's answer was lost: `stored` asks on this
    // connection, made again, and must first wait for that transaction's end (a row lock it
    // held). Asked for a while when the database is away; throws PgError when it cannot tell.
    bool resolveLostCommit(const std::function<bool(PgConnection &)> &stored);

    // A store address as people may read it: without a password.
    static QString redacted(const QString &url);
    // Why an address must not be used, or nothing: a password in it shows in every process list.
    static std::optional<QString> refusal(const QString &url);
    static bool isPostgresUrl(const QString &url);

private:
    friend class PgTransaction;
    void open();
    void ensureOpen();
    void drop();
    // Sends (with parameters, or several statements without) and waits for the answer within
    // the limit; the first failing result, else the last one. Throws PgError when no answer came.
    pg_result *roundTrip(const char *sql, const QList<PgParam> *params, qint64 limitMs);
    pg_result *execute(const char *sql, const QList<PgParam> *params, qint64 limitMs);
    bool send(const char *sql, const QList<PgParam> *params);
    void loseAnswerForTesting();
    // Sends what libpq holds; false when the deadline passed first. Throws PgError when the
    // connection fails.
    bool flush(const QDeadlineTimer &deadline);
    // The answers to one pipeline: a result per statement answered, in order (a statement
    // skipped after a failure is answered as aborted); the first failure; and whether every
    // answer came. When not (`why` says why), the connection is dropped: what ran is not known.
    struct Pipeline {
        std::vector<PgResult> results;
        std::optional<PgError> failure;
        bool ended = false;
        QString why;
    };
    Pipeline pipeline(const QList<PgStatement> &statements);
    // A transaction's opening statements (the first "BEGIN") as one pipeline: their results.
    std::vector<PgResult> openPipelined(const QList<PgStatement> &statements);
    void commitPipelined(const QList<PgStatement> &statements);
    void rollBackFailed();
    QString m_url;
    PgLimits m_limits;
    bool m_inTransaction = false;
    pg_conn *m_conn = nullptr;
    QMutex m_lock;
};

// A transaction that rolls back unless committed.
class PgTransaction {
public:
    // `begin` opens it ("BEGIN", with an isolation level, or followed by the transaction's first
    // statement, whose rows opening() then holds: one round trip for both).
    explicit PgTransaction(PgConnection &connection, const char *begin = "BEGIN");
    // `opening` ("BEGIN" and the transaction's first statements, with parameters) as one
    // pipeline: one round trip, each statement's rows in openings().
    PgTransaction(PgConnection &connection, const QList<PgStatement> &opening);
    const PgResult &opening() const { return m_opening; }
    const std::vector<PgResult> &openings() const { return m_openings; }
    ~PgTransaction();
    PgTransaction(const PgTransaction &) = delete;
    PgTransaction &operator=(const PgTransaction &) = delete;
    // `sql` starts with "COMMIT" and may go on with statements of their own after it (one round
    // trip); what failed is not told apart.
    void commit(const char *sql = "COMMIT");
    // Runs `statements`, then COMMIT, as one pipeline: one round trip for all, within the
    // statement limit. A statement that fails ends the transaction, stores nothing and throws its
    // PgError (its SQLSTATE kept). When no answer says whether the COMMIT ran (the connection
    // was lost, the time limit passed), the PgError says connectionLost().
    void commitAfter(const QList<PgStatement> &statements);

private:
    static PgResult open(PgConnection &connection, const char *begin);
    void endWith(const std::function<void()> &ending);
    PgConnection &m_connection;
    PgResult m_opening;
    std::vector<PgResult> m_openings;
    bool m_open = true;
};

}  // namespace cloud
