#include "cloud/store/pg_connection.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtCore/QtEndian>

#include <libpq-fe.h>

#include <vector>

namespace cloud {

namespace {

QString lastError(const PGconn *conn) { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

}  // namespace

PgResult::PgResult(pg_result *result) : m_result(result) {}
PgResult::~PgResult() {
    if (m_result) PQclear(m_result);
}
PgResult::PgResult(PgResult &&other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }

int PgResult::rows() const { return m_result ? PQntuples(m_result) : 0; }
bool PgResult::isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }

QByteArray PgResult::bytes(int row, int column) const {
    return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

qint64 PgResult::integer(int row, int column) const {
    if (isNull(row, column) || PQgetlength(m_result, row, column) != 8) return 0;
    return qFromBigEndian<qint64>(PQgetvalue(m_result, row, column));
}

bool PgResult::boolean(int row, int column) const {
    return !isNull(row, column) && PQgetlength(m_result, row, column) == 1 && *PQgetvalue(m_result, row, column) != 0;
}

PgConnection::PgConnection(const QString &url) : m_url(url) { open(); }

PgConnection::~PgConnection() {
    if (m_conn) PQfinish(m_conn);
}

void PgConnection::open() {
    if (m_conn) PQfinish(m_conn);
    m_conn = PQconnectdb(m_url.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = lastError(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError(QStringLiteral("Cannot connect to the database %1: %2").arg(redacted(m_url), why));
    }
    // Notices (for example "relation already exists, skipping") are not for the log.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
}

bool PgConnection::isBroken() const { return !m_conn || PQstatus(m_conn) != CONNECTION_OK; }

void PgConnection::reconnect() { open(); }

void PgConnection::ensureOpen() {
    if (!isBroken()) return;
    // Inside a transaction a new connection would run the rest outside it.
    if (m_inTransaction) throw PgError(QStringLiteral("The connection to the database was lost."));
    open();
}

PgResult PgConnection::exec(const char *sql, const QList<PgParam> &params) {
    ensureOpen();
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    values.reserve(static_cast<size_t>(params.size()));
    for (const PgParam &p : params) {
        values.push_back(p.null ? nullptr : p.value.constData());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult *result = PQexecParams(m_conn, sql, static_cast<int>(params.size()), nullptr, values.data(),
                                    lengths.data(), formats.data(), 1);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : lastError(m_conn);
        if (result) PQclear(result);
        throw PgError(why.isEmpty() ? lastError(m_conn) : why);
    }
    return PgResult(result);
}

void PgConnection::run(const char *sql) {
    ensureOpen();
    PGresult *result = PQexec(m_conn, sql);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : lastError(m_conn);
    if (result) PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw PgError(why);
}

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

PgTransaction::PgTransaction(PgConnection &connection) : m_connection(connection) {
    m_connection.run("BEGIN");
    m_connection.m_inTransaction = true;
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

void PgTransaction::commit() {
    m_open = false;
    // Still inside: a lost connection must fail the COMMIT, not run it on a new one.
    try {
        m_connection.run("COMMIT");
    } catch (...) {
        m_connection.m_inTransaction = false;
        throw;
    }
    m_connection.m_inTransaction = false;
}

}  // namespace cloud
