#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

namespace cloud {

// Slows down password guessing: after `maxFailures` wrong passwords within `windowMs` for one
// key, every sign-in for that key is refused for `lockoutMs`, the right password included.
// Accounts keys it by the normalised address whether or not an account exists, so that the
// answers do not tell which addresses have accounts; the sign-in route keys a second one by
// the client's network address, so that one password tried against many accounts meets a
// refusal too. Not thread-safe: its owner serialises.
class SignInThrottle {
public:
    struct Policy {
        int maxFailures;
        qint64 windowMs;
        qint64 lockoutMs;
    };
    // Per account: 5 failures in 15 minutes, 5 minutes' lockout.
    static constexpr Policy kPerAccount{5, 15 * 60 * 1000, 5 * 60 * 1000};
    // Per client address: 20 failures in 15 minutes, 5 minutes' lockout.
    static constexpr Policy kPerClientAddress{20, 15 * 60 * 1000, 5 * 60 * 1000};

    explicit SignInThrottle(Policy policy = kPerAccount) : m_policy(policy) {}

    const Policy &policy() const { return m_policy; }
    bool isLocked(const QString &key, qint64 nowMs);
    void recordFailure(const QString &key, qint64 nowMs);
    void recordSuccess(const QString &key);

private:
    struct Entry {
        int failures = 0;
        qint64 firstFailureMs = 0;
        qint64 lockedUntilMs = 0;
    };
    void prune(qint64 nowMs);

    Policy m_policy;
    QHash<QString, Entry> m_entries;
};

}  // namespace cloud
