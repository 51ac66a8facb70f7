#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace cloud {

// What an ID token says about its holder.
struct IdTokenClaims {
    QString uid;
    QString email;
    bool emailVerified = false;
    qint64 issuedAt = 0;   // seconds since the epoch
    qint64 expiresAt = 0;  // seconds since the epoch
    qint64 authTime = 0;   // when the holder last proved the password (seconds since the epoch)
};

// ID tokens are JWTs signed with HMAC-SHA256 under the backend's own key. Only "HS256" is
// accepted: a token that names another algorithm (or "none") is refused, whatever it carries.
class IdTokenSigner {
public:
    static constexpr qint64 kLifetimeSeconds = 3600;
    // How far a token's issue time may lie in the future (clocks of one machine agree).
    static constexpr qint64 kClockSkewSeconds = 300;

    enum class Failure { None, Invalid, Expired };

    IdTokenSigner(QByteArray key, QString projectId);

    QString sign(const IdTokenClaims &claims) const;
    // The claims of a well-formed token signed with our key for our project; std::nullopt with
    // `failure` Invalid or Expired otherwise. Expired is reported only for authentic tokens.
    std::optional<IdTokenClaims> verify(const QString &token, qint64 nowSeconds, Failure *failure = nullptr) const;

    QString issuer() const;
    const QString &audience() const { return m_projectId; }

private:
    QByteArray mac(const QByteArray &signingInput) const;

    QByteArray m_key;
    QString m_projectId;
    QString m_keyId;
};

}  // namespace cloud
