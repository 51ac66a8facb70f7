#include "cloud/auth/sign_in_throttle.h"

namespace cloud {

namespace {
// Guessing with ever new addresses must not grow the table without bound.
constexpr qsizetype kPruneAbove = 10000;
}  // namespace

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
