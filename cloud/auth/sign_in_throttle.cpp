/*
 * Counts failures per key and locks a key when the policy's limit is reached, in a memory table
 * or, once share has succeeded, in a database table. The methods that ask or record hold the mutex
 * throughout and pick the store by whether m_shared is set. A lock works only if callers ask
 * isLocked before they accept a password, since the record methods return nothing. Database errors
 * are logged, and isLocked then answers false.
 */
#include "cloud/auth/sign_in_throttle.h"

#include "cloud/store/pg_connection.h"
#include "cloud/store/postgres_schema.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtNetwork/QHostAddress>

namespace cloud {

namespace {
// Guessing with ever new addresses must not grow the table without bound.
constexpr qsizetype kPruneAbove = 10000;
}  // namespace

QString SignInThrottle::networkOf(const QString &address) {
    const QHostAddress host(address);
    if (host.isNull()) return address;
    bool v4 = false;
    const quint32 ip = host.toIPv4Address(&v4);
    // The mask clears the last of the four numbers, so 256 neighbouring addresses share one key;
    // the suffix keeps that key distinct from a plain address.
    if (v4) return QHostAddress(ip & 0xffffff00u).toString() + QStringLiteral("/24");
    Q_IPV6ADDR bytes = host.toIPv6Address();
    // Bytes 8 to 15 are the lower 64 bits, which a /64 leaves to the single host.
    for (int i = 8; i < 16; ++i) bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

SignInThrottle::SignInThrottle(Policy policy) : m_policy(policy) {}
// Defined here, where PgConnection is a complete type, because unique_ptr needs that to delete it.
SignInThrottle::~SignInThrottle() = default;

// Takes no lock, so it belongs before the object is used from several threads.
bool SignInThrottle::share(const QString &url, const QString &kind, QString *error) {
    try {
        m_shared = std::make_unique<PgConnection>(url);
        PostgresSchema::ensure(*m_shared);
        m_kind = kind;
        return true;
    } catch (const PgError &e) {
        // Without a connection the throttle falls back to its counts in memory.
        m_shared.reset();
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool SignInThrottle::isLocked(const QString &key, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    if (m_shared) {
        try {
            const PgResult rows =
                m_shared->exec("SELECT locked_until_ms FROM zd_throttles WHERE kind = $1 AND key = $2",
                               {PgParam::text(m_kind), PgParam::text(key)});
            if (rows.rows() == 0) return false;
            const qint64 until = rows.integer(0, 0);
            if (until > nowMs) return true;
            // Zero means that failures are being counted without a lock, so that row must stay.
            // Matching the time just read spares a newer lock that another server may have set in
            // between.
            if (until != 0)  // the lockout is over: start afresh
                m_shared->exec("DELETE FROM zd_throttles WHERE kind = $1 AND key = $2 AND locked_until_ms = $3",
                               {PgParam::text(m_kind), PgParam::text(key), PgParam::number(until)});
        } catch (const PgError &e) {
            qWarning().noquote() << "sign-in throttle:" << e.what();
        }
        return false;
    }
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return false;
    if (it->lockedUntilMs > nowMs) return true;
    if (it->lockedUntilMs != 0) m_entries.erase(it);  // the lockout is over: start afresh
    return false;
}

void SignInThrottle::recordFailure(const QString &key, qint64 nowMs) {
    QMutexLocker lock(&m_mutex);
    if (m_shared) {
        // The expressions of the update all see the row's old values, so each repeats the window
        // test. With kPerAccount, failures at minutes 0, 1, 2, 3 and 4 count to 5 and lock the key
        // until minute 9; after a single failure at minute 0, one at minute 16 starts again at 1.
        try {
            // One statement, so that failures counted by several servers at once all count.
            m_shared->exec(
                "INSERT INTO zd_throttles AS t (kind, key, failures, first_failure_ms, locked_until_ms) "
                "VALUES ($1, $2, 1, $3::bigint, CASE WHEN 1 >= $4::bigint THEN $3::bigint + $6::bigint ELSE 0 END) "
                "ON CONFLICT (kind, key) DO UPDATE SET "
                "failures = CASE WHEN $3::bigint - t.first_failure_ms > $5::bigint THEN 1 ELSE t.failures + 1 END, "
                "first_failure_ms = CASE WHEN $3::bigint - t.first_failure_ms > $5::bigint THEN $3::bigint ELSE t.first_failure_ms END, "
                "locked_until_ms = CASE WHEN (CASE WHEN $3::bigint - t.first_failure_ms > $5::bigint THEN 1 ELSE t.failures + 1 END) "
                ">= $4::bigint THEN $3::bigint + $6::bigint ELSE t.locked_until_ms END",
                {PgParam::text(m_kind), PgParam::text(key), PgParam::number(nowMs),
                 PgParam::number(m_policy.maxFailures), PgParam::number(m_policy.windowMs),
                 PgParam::number(m_policy.lockoutMs)});
            // Each thousandth failure stored through this object clears rows of its kind that are
            // neither locked nor inside their window; keys that are not tried again would
            // otherwise remain.
            if (++m_sharedFailures % 1000 == 0)
                m_shared->exec(
                    "DELETE FROM zd_throttles WHERE kind = $1 AND locked_until_ms <= $2::bigint "
                    "AND $2::bigint - first_failure_ms > $3::bigint",
                    {PgParam::text(m_kind), PgParam::number(nowMs), PgParam::number(m_policy.windowMs)});
        } catch (const PgError &e) {
            qWarning().noquote() << "sign-in throttle:" << e.what();
        }
        return;
    }
    // Pruning walks the whole table, so it waits until more than kPruneAbove keys are held.
    if (m_entries.size() > kPruneAbove) prune(nowMs);
    Entry &e = m_entries[key];
    // A new key gets a zeroed entry, so a count of 0 marks a window that has yet to start.
    if (e.failures == 0 || nowMs - e.firstFailureMs > m_policy.windowMs) {
        e.failures = 0;
        e.firstFailureMs = nowMs;
    }
    if (++e.failures >= m_policy.maxFailures) e.lockedUntilMs = nowMs + m_policy.lockoutMs;
}

// Removes the whole entry, so the count and any lock go together.
void SignInThrottle::recordSuccess(const QString &key) {
    QMutexLocker lock(&m_mutex);
    if (m_shared) {
        try {
            m_shared->exec("DELETE FROM zd_throttles WHERE kind = $1 AND key = $2",
                           {PgParam::text(m_kind), PgParam::text(key)});
        } catch (const PgError &e) {
            qWarning().noquote() << "sign-in throttle:" << e.what();
        }
        return;
    }
    m_entries.remove(key);
}

void SignInThrottle::prune(qint64 nowMs) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Both tests are needed: an unlocked entry inside its window still counts towards a lock.
        const bool stale = it->lockedUntilMs <= nowMs && nowMs - it->firstFailureMs > m_policy.windowMs;
        it = stale ? m_entries.erase(it) : std::next(it);
    }
}

}  // namespace cloud
