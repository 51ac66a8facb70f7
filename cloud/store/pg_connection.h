#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct pg_conn;
struct pg_result;

namespace cloud {

// A failed statement or a lost connection. The text never holds the connection's password.
class PgError : public std::runtime_error {
public:
    explicit PgError(const QString &message) : std::runtime_error(message.toStdString()) {}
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

// The rows of one statement, in the binary result format: integers are 8-byte bigint columns.
class PgResult {
public:
    explicit PgResult(pg_result *result);
    ~PgResult();
    PgResult(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    PgResult &operator=(PgResult &&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const { return QString::fromUtf8(bytes(row, column)); }
    qint64 integer(int row, int column) const;  // a bigint column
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

    // Runs one statement; throws PgError when it fails (the connection is re-made on the next
    // statement when it was lost).
    PgResult exec(const char *sql, const QList<PgParam> &params = {});
    // Runs statements without parameters and results (several, separated by ";").
    void run(const char *sql);

    // The socket to wait on for notifications, and those that arrived (channel, payload).
    int socket() const;
    QList<std::pair<QString, QString>> takeNotifications();
    bool isBroken() const;
    void reconnect();

    QMutex &lock() { return m_lock; }

    // A store address as people may read it: without a password.
    static QString redacted(const QString &url);
    // Why an address must not be used, or nothing: a password in it shows in every process list.
    static std::optional<QString> refusal(const QString &url);
    static bool isPostgresUrl(const QString &url);

private:
    friend class PgTransaction;
    void open();
    void ensureOpen();
    QString m_url;
    bool m_inTransaction = false;
    pg_conn *m_conn = nullptr;
    QMutex m_lock;
};

// A transaction that rolls back unless committed.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection &connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction &) = delete;
    PgTransaction &operator=(const PgTransaction &) = delete;
    void commit();

private:
    PgConnection &m_connection;
    bool m_open = true;
};

}  // namespace cloud
