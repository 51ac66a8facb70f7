#include "cloud/auth/sign_in_throttle.h"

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
    if (v4) return QHostAddress(ip & 0xffffff00u).toString() + QStringLiteral("/24");
    Q_IPV6ADDR bytes = host.toIPv6Address();
    for (int i = 8; i < 16; ++i) bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

bool SignInThrottle::isLocked(const QString &key, qint64 nowMs) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return false;
    if (it->lockedUntilMs > nowMs) return true;
    if (it->lockedUntilMs != 0) m_entries.erase(it);  // the lockout is over: start afresh
    return false;
}

void SignInThrottle::recordFailure(const QString &key, qint64 nowMs) {
    if (m_entries.size() > kPruneAbove) prune(nowMs);
    Entry &e = m_entries[key];
    if (e.failures == 0 || nowMs - e.firstFailureMs > m_policy.windowMs) {
        e.failures = 0;
        e.firstFailureMs = nowMs;
    }
    if (++e.failures >= m_policy.maxFailures) e.lockedUntilMs = nowMs + m_policy.lockoutMs;
}

void SignInThrottle::recordSuccess(const QString &key) {
    m_entries.remove(key);
}

void SignInThrottle::prune(qint64 nowMs) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool stale = it->lockedUntilMs <= nowMs && nowMs - it->firstFailureMs > m_policy.windowMs;
        it = stale ? m_entries.erase(it) : std::next(it);
    }
}

}  // namespace cloud
