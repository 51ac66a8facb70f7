#include "cloud/store/pg_connection.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtCore/QtEndian>

#include <libpq-fe.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cloud {

namespace {

QString lastError(const PGconn *conn) { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

QMutex limitsLock;
PgLimits processLimits;
std::atomic<bool> loseCommitAnswer{false};
// How long a commit whose answer was lost keeps asking the database what became of it.
constexpr qint64 kResolveForMs = 15000;

bool failedStatus(const PGresult *r) {
    const ExecStatusType status = PQresultStatus(r);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

// Waits for the socket (POLLIN, or POLLOUT too); false when the deadline passed first.
bool waitForSocket(int socket, short events, const QDeadlineTimer &deadline) {
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0) return false;
        pollfd fd{socket, events, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(std::min<qint64>(left, 1000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the next libpq call reports it
    }
}

}  // namespace

bool PgError::isUnavailable() const {
    if (m_lost || m_sqlState.isEmpty()) return true;
    // Connection failures, the database shutting down or starting, out of resources, a time
    // limit (statement, lock, idle transaction) or the operator's cancel.
    static const char *const kCodes[] = {"57P01", "57P02", "57P03", "57014", "55P03", "25P03", "40001", "40P01"};
    if (m_sqlState.startsWith(QLatin1String("08")) || m_sqlState.startsWith(QLatin1String("53"))) return true;
    for (const char *code : kCodes)
        if (m_sqlState == QLatin1String(code)) return !isConflict();
    return false;
}

bool PgError::isConflict() const {
    return m_sqlState == QLatin1String("40001") || m_sqlState == QLatin1String("40P01");
}

PgResult::PgResult(pg_result *result) : m_result(result) {}
PgResult::~PgResult() {
    if (m_result) PQclear(m_result);
}
PgResult::PgResult(PgResult &&other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }

bool PgResult::succeeded() const { return m_result && !failedStatus(m_result); }

int PgResult::rows() const { return m_result ? PQntuples(m_result) : 0; }
bool PgResult::isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }

QByteArray PgResult::bytes(int row, int column) const {
    return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

qint64 PgResult::integer(int row, int column) const {
    if (isNull(row, column)) return 0;
    const char *value = PQgetvalue(m_result, row, column);
    if (PQfformat(m_result, column) == 0) {
        bool ok = false;
        const qint64 n = QByteArray(value, PQgetlength(m_result, row, column)).toLongLong(&ok);
        if (!ok) throw PgError(QStringLiteral("The column %1 is not an integer.").arg(column));
        return n;
    }
    switch (PQgetlength(m_result, row, column)) {
    case 2: return qFromBigEndian<qint16>(value);
    case 4: return qFromBigEndian<qint32>(value);
    case 8: return qFromBigEndian<qint64>(value);
    default:
        // Read as 0 it would be a wrong sequence, count or time, taken for a real one.
        throw PgError(QStringLiteral("The column %1 is not an integer.").arg(column));
    }
}

bool PgResult::boolean(int row, int column) const {
    return !isNull(row, column) && PQgetlength(m_result, row, column) == 1 && *PQgetvalue(m_result, row, column) != 0;
}

void PgConnection::setLimits(const PgLimits &limits) {
    QMutexLocker lock(&limitsLock);
    processLimits = limits;
}

void PgConnection::loseNextCommitAnswerForTesting() { loseCommitAnswer = true; }

PgLimits PgConnection::limits() {
    QMutexLocker lock(&limitsLock);
    return processLimits;
}

PgConnection::PgConnection(const QString &url) : m_url(url), m_limits(limits()) { open(); }

PgConnection::~PgConnection() { drop(); }

void PgConnection::drop() {
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
}

void PgConnection::open() {
    drop();
    // Ours first: what the address itself says wins (later keywords override earlier ones).
    const QByteArray connect = QByteArray::number(m_limits.connectSeconds),
                     idle = QByteArray::number(m_limits.keepAliveIdleSeconds),
                     interval = QByteArray::number(m_limits.keepAliveIntervalSeconds),
                     count = QByteArray::number(m_limits.keepAliveCount),
                     userTimeout = QByteArray::number(m_limits.tcpUserTimeoutMs), url = m_url.toUtf8();
    const char *keywords[] = {"connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
    const char *values[] = {
        connect.constData(), "1",    idle.constData(), interval.constData(), count.constData(), userTimeout.constData(),
        url.constData(),     nullptr};
    m_conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = lastError(m_conn);
        drop();
        throw PgError(QStringLiteral("Cannot connect to the database %1: %2").arg(redacted(m_url), why), {}, true);
    }
    // Notices (for example "relation already exists, skipping") are not for the log.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // Sends wait in our poll, never in the kernel: a database that stops reading cannot hold us.
    PQsetnonblocking(m_conn, 1);
    // The numbers are ours, never outside input.
    const QByteArray settings =
        "SET statement_timeout = " + QByteArray::number(m_limits.statementMs) +
        "; SET lock_timeout = " + QByteArray::number(m_limits.lockMs) +
        "; SET idle_in_transaction_session_timeout = " + QByteArray::number(m_limits.idleInTransactionMs);
    PGresult *result = roundTrip(settings.constData(), nullptr, 0);
    const bool failed = !result || failedStatus(result);
    const QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : lastError(m_conn);
    if (result) PQclear(result);
    if (failed) {
        drop();
        throw PgError(QStringLiteral("Cannot set up the connection to the database: %1").arg(why), {}, true);
    }
}

bool PgConnection::isBroken() const { return !m_conn || PQstatus(m_conn) != CONNECTION_OK; }

void PgConnection::reconnect() { open(); }

bool PgConnection::resolveLostCommit(const std::function<bool(PgConnection &)> &stored) {
    const QDeadlineTimer deadline(kResolveForMs);
    for (;;) {
        try {
            open();
            PgTransaction check(*this);
            const bool found = stored(*this);
            check.commit();
            return found;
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

void PgConnection::ensureOpen() {
    if (!isBroken()) return;
    // Inside a transaction a new connection would run the rest outside it.
    if (m_inTransaction) throw PgError(QStringLiteral("The connection to the database was lost."), {}, true);
    open();
}

pg_result *PgConnection::roundTrip(const char *sql, const QList<PgParam> *params, qint64 limitMs) {
    const qint64 limit = limitMs > 0 ? limitMs : m_limits.statementMs;
    const QDeadlineTimer deadline(limit + m_limits.answerGraceMs);
    const auto timedOut = [&]() {
        drop();
        return PgError(QStringLiteral("The database did not answer within %1 s.").arg((limit + 999) / 1000), {}, true);
    };
    if (!send(sql, params)) throw PgError(lastError(m_conn), {}, true);
    if (!flush(deadline)) throw timedOut();
    if (qstrncmp(sql, "COMMIT", 6) == 0 && (sql[6] == '\0' || sql[6] == ';')) loseAnswerForTesting();
    PGresult *chosen = nullptr;
    for (;;) {
        bool lost = false;
        while (PQisBusy(m_conn)) {
            if (!waitForSocket(PQsocket(m_conn), POLLIN, deadline)) {
                if (chosen) PQclear(chosen);
                throw timedOut();
            }
            if (!PQconsumeInput(m_conn)) {
                lost = true;
                break;
            }
        }
        PGresult *next = PQgetResult(m_conn);
        if (!next) break;
        if (!chosen || !failedStatus(chosen)) {
            if (chosen) PQclear(chosen);
            chosen = next;
        } else {
            PQclear(next);
        }
        if (lost || PQstatus(m_conn) == CONNECTION_BAD) {
            // What is left will not come: take nothing more (a result per call would not end).
            while (PGresult *rest = PQgetResult(m_conn)) {
                PQclear(rest);
                if (PQstatus(m_conn) == CONNECTION_BAD) break;
            }
            break;
        }
    }
    return chosen;
}

void PgConnection::loseAnswerForTesting() {
    // Once the whole request is out: the socket's number is given to /dev/null, which closes the
    // socket (the database still reads the request and runs it; its answer finds no one) and
    // makes every later read of this connection fail, however soon the answer came. Shutting
    // the reading side down instead still hands over an answer that arrived before the first
    // read, which a fast database on a busy machine gives.
    if (!loseCommitAnswer.load() || !loseCommitAnswer.exchange(false)) return;
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, PQsocket(m_conn));
    ::close(null);
}

bool PgConnection::send(const char *sql, const QList<PgParam> *params) {
    if (!params) return PQsendQuery(m_conn, sql) == 1;
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    values.reserve(static_cast<size_t>(params->size()));
    for (const PgParam &p : *params) {
        values.push_back(p.null ? nullptr : p.value.constData());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    return PQsendQueryParams(m_conn, sql, static_cast<int>(params->size()), nullptr, values.data(), lengths.data(),
                             formats.data(), 1) == 1;
}

bool PgConnection::flush(const QDeadlineTimer &deadline) {
    for (;;) {
        const int flushed = PQflush(m_conn);
        if (flushed == 0) return true;
        if (flushed < 0) throw PgError(lastError(m_conn), {}, true);
        if (!waitForSocket(PQsocket(m_conn), POLLIN | POLLOUT, deadline)) return false;
        if (!PQconsumeInput(m_conn)) return true;  // the reading reports it
    }
}

PgConnection::Pipeline PgConnection::pipeline(const QList<PgStatement> &statements) {
    const qint64 limit = m_limits.statementMs;
    const QDeadlineTimer deadline(limit + m_limits.answerGraceMs);
    Pipeline out;
    // No answer will tell what ran: the connection goes, and the caller says what that means.
    const auto cut = [this, &out](const QString &why) {
        out.why = why;
        drop();
        return std::move(out);
    };
    if (!PQenterPipelineMode(m_conn)) return cut(lastError(m_conn));
    for (const PgStatement &statement : statements)
        if (!send(statement.sql.constData(), &statement.params)) return cut(lastError(m_conn));
    const QString late = QStringLiteral("The database did not answer within %1 s.").arg((limit + 999) / 1000);
    if (!PQpipelineSync(m_conn)) return cut(lastError(m_conn));
    if (!flush(deadline)) return cut(late);
    if (!statements.isEmpty() && statements.back().sql == "COMMIT") loseAnswerForTesting();
    // The answers come in order, each statement's ended by a null, then the pipeline's end.
    // After a failure the rest are skipped (each answered "aborted").
    qsizetype ends = 0;
    for (;;) {
        while (PQisBusy(m_conn)) {
            if (!waitForSocket(PQsocket(m_conn), POLLIN, deadline)) return cut(late);
            if (!PQconsumeInput(m_conn)) return cut(lastError(m_conn));
        }
        PGresult *result = PQgetResult(m_conn);
        if (!result) {
            if (PQstatus(m_conn) == CONNECTION_BAD || ++ends > statements.size()) return cut(lastError(m_conn));
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        if (status == PGRES_FATAL_ERROR && !out.failure)
            out.failure = PgError(QString::fromUtf8(PQresultErrorMessage(result)).trimmed(),
                                  QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
        out.results.emplace_back(result);
        if (PQstatus(m_conn) == CONNECTION_BAD) return cut(lastError(m_conn));
    }
    out.ended = true;
    if (!PQexitPipelineMode(m_conn)) drop();
    return out;
}

void PgConnection::rollBackFailed() {
    // A failed transaction still waits for its end.
    try {
        if (!isBroken()) run("ROLLBACK");
    } catch (const PgError &) {
        drop();  // a lost connection ends it too
    }
}

std::vector<PgResult> PgConnection::openPipelined(const QList<PgStatement> &statements) {
    const bool fresh = isBroken();
    ensureOpen();
    for (int attempt = 0;; ++attempt) {
        Pipeline answers = pipeline(statements);
        if (answers.ended && !answers.failure) return std::move(answers.results);
        if (answers.failure) {
            rollBackFailed();
            throw *answers.failure;
        }
        // Nothing is stored before the transaction's COMMIT: a connection that a restarted
        // database dropped is made again and the whole run once more, as a statement's would.
        if (!fresh && attempt == 0) {
            try {
                open();
                continue;
            } catch (const PgError &) {
            }
        }
        throw PgError(answers.why, {}, true);
    }
}

void PgConnection::commitPipelined(const QList<PgStatement> &statements) {
    if (isBroken()) throw PgError(QStringLiteral("The connection to the database was lost."), {}, true);
    QList<PgStatement> all = statements;
    all.push_back({"COMMIT", {}});
    const Pipeline answers = pipeline(all);
    const qsizetype commitAt = statements.size();
    if (answers.results.size() > static_cast<size_t>(commitAt) && answers.results[commitAt].succeeded()) return;
    // Until an answer tells, the COMMIT may have run.
    const auto unknown = [](const QString &why, const QString &state = {}) {
        return PgError(why + QStringLiteral(" Whether the commit was stored is not known."), state, true);
    };
    if (!answers.ended) {
        if (answers.failure) throw unknown(QString::fromUtf8(answers.failure->what()), answers.failure->sqlState());
        throw unknown(answers.why);
    }
    if (!answers.failure) {
        drop();
        throw unknown(QStringLiteral("The database did not answer the COMMIT."));
    }
    // The database refused a statement (the COMMIT did not run) or the COMMIT itself: nothing
    // was stored.
    rollBackFailed();
    throw *answers.failure;
}

pg_result *PgConnection::execute(const char *sql, const QList<PgParam> *params, qint64 limitMs) {
    const bool fresh = isBroken();
    ensureOpen();
    for (int attempt = 0;; ++attempt) {
        PGresult *result = roundTrip(sql, params, limitMs);
        if (result && !failedStatus(result)) return result;
        const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
        QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
        if (why.isEmpty())
            why = m_conn ? lastError(m_conn) : QStringLiteral("The connection to the database was lost.");
        if (result) PQclear(result);
        const bool lost = isBroken();
        // A connection that a restarted database dropped fails its next statement before
        // running it: outside a transaction, once, on a new one.
        if (lost && !m_inTransaction && !fresh && attempt == 0) {
            try {
                open();
                continue;
            } catch (const PgError &) {
            }
        }
        throw PgError(why, state, lost);
    }
}

PgResult PgConnection::exec(const char *sql, const QList<PgParam> &params, qint64 limitMs) {
    return PgResult(execute(sql, &params, limitMs));
}

PgResult PgConnection::run(const char *sql, qint64 limitMs) { return PgResult(execute(sql, nullptr, limitMs)); }

int PgConnection::socket() const { return m_conn ? PQsocket(m_conn) : -1; }

QList<std::pair<QString, QString>> PgConnection::takeNotifications() {
    QList<std::pair<QString, QString>> out;
    if (!m_conn) return out;
    PQconsumeInput(m_conn);
    while (PGnotify *n = PQnotifies(m_conn)) {
        out.push_back({QString::fromUtf8(n->relname), QString::fromUtf8(n->extra)});
        PQfreemem(n);
    }
    return out;
}

bool PgConnection::isPostgresUrl(const QString &url) {
    return url.startsWith(QLatin1String("postgresql://")) || url.startsWith(QLatin1String("postgres://"));
}

QString PgConnection::redacted(const QString &url) {
    QUrl parsed(url);
    if (!parsed.isValid()) return QStringLiteral("(the given address)");
    parsed.setPassword(QString());
    QUrlQuery query(parsed);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        parsed.setQuery(query);
    }
    return parsed.toString();
}

std::optional<QString> PgConnection::refusal(const QString &url) {
    const QUrl parsed(url);
    if (!isPostgresUrl(url) || !parsed.isValid())
        return QStringLiteral("The store must be a PostgreSQL address (postgresql://USER@HOST:PORT/DATABASE).");
    if (!parsed.password().isEmpty() || QUrlQuery(parsed).hasQueryItem(QStringLiteral("password")))
        return QStringLiteral(
            "The store address must not hold the password (every user of the machine sees a "
            "program's arguments): put it in ~/.pgpass, or in a file named by passfile=FILE "
            "in the address.");
    return std::nullopt;
}

PgTransaction::PgTransaction(PgConnection &connection, const char *begin)
    : m_connection(connection), m_opening(open(connection, begin)) {
    m_connection.m_inTransaction = true;
}

PgTransaction::PgTransaction(PgConnection &connection, const QList<PgStatement> &opening)
    : m_connection(connection), m_opening(nullptr), m_openings(connection.openPipelined(opening)) {
    m_connection.m_inTransaction = true;
}

PgResult PgTransaction::open(PgConnection &connection, const char *begin) {
    try {
        return connection.run(begin);
    } catch (const PgError &) {
        // A statement after BEGIN failed: the transaction it opened must not stay behind.
        try {
            if (!connection.isBroken()) connection.run("ROLLBACK");
        } catch (const PgError &) {
        }
        throw;
    }
}

PgTransaction::~PgTransaction() {
    if (!m_open) return;
    try {
        if (!m_connection.isBroken()) m_connection.run("ROLLBACK");
    } catch (const PgError &) {
        // A lost connection rolled it back already.
    }
    m_connection.m_inTransaction = false;
}

void PgTransaction::commitAfter(const QList<PgStatement> &statements) {
    endWith([this, &statements] { m_connection.commitPipelined(statements); });
}

void PgTransaction::commit(const char *sql) {
    endWith([this, sql] { m_connection.run(sql); });
}

void PgTransaction::endWith(const std::function<void()> &ending) {
    m_open = false;
    // Still inside: a lost connection must fail the COMMIT, not run it on a new one.
    try {
        ending();
    } catch (...) {
        m_connection.m_inTransaction = false;
        throw;
    }
    m_connection.m_inTransaction = false;
}

}  // namespace cloud
