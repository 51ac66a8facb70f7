#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace cloud {

// Passwords are kept only as salted, deliberately slow hashes (Argon2id through libsodium);
// the stored form carries its own salt and cost, so the cost can change without a migration.
class PasswordHasher {
public:
    enum class Cost {
        Interactive,  // libsodium's interactive limits: what a running backend uses
        Minimal,      // the smallest limits libsodium allows: only for tests, which create many accounts
    };

    explicit PasswordHasher(Cost cost = Cost::Interactive) : m_cost(cost) {}

    // The encoded hash ("$argon2id$..."); empty when the system is out of memory.
    QByteArray hash(const QString &password) const;
    static bool verify(const QByteArray &encodedHash, const QString &password);

private:
    Cost m_cost;
};

}  // namespace cloud
