#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>

namespace cloud {

class PgConnection;

// Slows down password guessing: after `maxFailures` wrong passwords within `windowMs` for one
// key, every sign-in for that key is refused for `lockoutMs`, the right password included.
// Accounts keys it by the normalised address whether or not an account exists, so that the
// answers do not tell which addresses have accounts; the sign-in route keys a second one by
// the client's network address, so that one password tried against many accounts meets a
// refusal too, and a third by the network around that address (networkOf), so that a guesser
// who spreads its tries over many addresses of one network meets it as well. With share() the
// counts live in a database that several servers use, under `kind`, so that a guesser who
// spreads the tries over the servers meets the same limits. Safe from several threads (one
// question at a time).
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
    // Per client network: 100 failures in 15 minutes, 5 minutes' lockout (several people of one
    // office may mistype; one guesser with a whole network of addresses gets no further).
    static constexpr Policy kPerClientNetwork{100, 15 * 60 * 1000, 5 * 60 * 1000};

    // The network a client address belongs to, as a key: its /24 for IPv4 (also when written
    // as an IPv4-mapped IPv6 address), its /64 for IPv6; the text itself when it is no address.
    static QString networkOf(const QString &address);

    explicit SignInThrottle(Policy policy = kPerAccount);
    ~SignInThrottle();
    SignInThrottle(const SignInThrottle &) = delete;
    SignInThrottle &operator=(const SignInThrottle &) = delete;

    // Keeps the counts in the database at `url` (PgError's text in `error` when it cannot).
    bool share(const QString &url, const QString &kind, QString *error = nullptr);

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
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    std::unique_ptr<PgConnection> m_shared;
    QString m_kind;
    int m_sharedFailures = 0;
};

}  // namespace cloud
