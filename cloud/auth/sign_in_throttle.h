#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

namespace cloud {

// Slows down password guessing against one account: after `maxFailures` wrong passwords within
// `windowMs`, every sign-in to that address is refused for `lockoutMs`, the right password
// included. Keyed by the normalised address whether or not an account exists, so that the
// answers do not tell which addresses have accounts. Not thread-safe: its owner serialises.
class SignInThrottle {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kWindowMs = 15 * 60 * 1000;
    static constexpr qint64 kLockoutMs = 5 * 60 * 1000;

    bool isLocked(const QString &email, qint64 nowMs);
    void recordFailure(const QString &email, qint64 nowMs);
    void recordSuccess(const QString &email);

private:
    struct Entry {
        int failures = 0;
        qint64 firstFailureMs = 0;
        qint64 lockedUntilMs = 0;
    };
    void prune(qint64 nowMs);

    QHash<QString, Entry> m_entries;
};

}  // namespace cloud
