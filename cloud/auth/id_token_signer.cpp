/*
 * Makes and checks tokens of three dot-separated base64url parts: header, payload and signature.
 * sign encodes the two JSON parts and appends an HMAC over their text; verify recomputes that HMAC
 * over the text it received and reads the payload only once the two agree. Both use the key and
 * project id fixed at construction, and neither changes the signer.
 */
#include "cloud/auth/id_token_signer.h"

#include "cloud/auth/random_token.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <sodium.h>

namespace cloud {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodePart(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
}

// Strict decoding: a character outside the URL alphabet makes the whole part invalid, where Qt by
// default would skip it.
std::optional<QByteArray> decodeBase64Url(const QByteArray &text) {
    auto result =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

// Gives nullopt for bad base64, for malformed JSON and for JSON whose top level is not an object,
// such as an array.
std::optional<QJsonObject> decodeObject(const QByteArray &part) {
    const auto raw = decodeBase64Url(part);
    if (!raw) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*raw, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// A whole number of seconds, as JWT's NumericDate (JSON numbers arrive as doubles).
std::optional<qint64> seconds(const QJsonValue &value) {
    // A missing member is Undefined rather than a double, so an absent claim ends here too.
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // The upper bound keeps the cast to qint64 well defined; a fraction is cut off, so 1700.9
    // gives 1700.
    if (d < 0 || d > 1e12) return std::nullopt;
    return static_cast<qint64>(d);
}

}  // namespace

IdTokenSigner::IdTokenSigner(QByteArray key, QString projectId)
    : m_key(std::move(key)), m_projectId(std::move(projectId)) {
    // libsodium has to be initialised before mac runs; doing it here covers later calls of sign
    // and verify.
    RandomToken::ensureCrypto();
    // The key id is the first 16 hex digits of the key's SHA-256, so it can tell keys apart
    // without showing the key itself.
    m_keyId = QString::fromLatin1(QCryptographicHash::hash(m_key, QCryptographicHash::Sha256).toHex().left(16));
}

QString IdTokenSigner::issuer() const { return QStringLiteral("https://securetoken.google.com/") + m_projectId; }

// The init, update and final calls accept a key of any length, whereas the one-shot
// crypto_auth_hmacsha256 expects exactly 32 bytes.
QByteArray IdTokenSigner::mac(const QByteArray &signingInput) const {
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(m_key.constData()),
                                static_cast<size_t>(m_key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(signingInput.constData()),
                                  static_cast<unsigned long long>(signingInput.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// The claims are written as given: the caller sets the issue and expiry times, and
// kLifetimeSeconds is not applied here.
QString IdTokenSigner::sign(const IdTokenClaims &claims) const {
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("kid"), m_keyId},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    QJsonObject payload{
        {QStringLiteral("iss"), issuer()},
        {QStringLiteral("aud"), m_projectId},
        {QStringLiteral("auth_time"), claims.authTime},
        {QStringLiteral("user_id"), claims.uid},
        {QStringLiteral("sub"), claims.uid},
        {QStringLiteral("iat"), claims.issuedAt},
        {QStringLiteral("exp"), claims.expiresAt},
        {QStringLiteral("email"), claims.email},
        {QStringLiteral("email_verified"), claims.emailVerified},
        {QStringLiteral("firebase"),
         QJsonObject{{QStringLiteral("identities"), QJsonObject{{QStringLiteral("email"), QJsonArray{claims.email}}}},
                     {QStringLiteral("sign_in_provider"), QStringLiteral("password")}}},
    };
    // The MAC covers the encoded text, dot included, so verify can repeat it on the received bytes
    // without serialising the JSON again.
    const QByteArray signingInput = encodePart(header) + '.' + encodePart(payload);
    return QString::fromLatin1(signingInput + '.' + mac(signingInput).toBase64(kBase64Url));
}

std::optional<IdTokenClaims> IdTokenSigner::verify(const QString &token, qint64 nowSeconds, Failure *failure) const {
    auto fail = [failure](Failure f) -> std::optional<IdTokenClaims> {
        if (failure) *failure = f;
        return std::nullopt;
    };
    // Reset first, so that a variable reused by the caller does not keep an earlier failure.
    if (failure) *failure = Failure::None;
    // Limits the decoding and hashing spent on a token not yet known to be authentic.
    if (token.size() > 8192) return fail(Failure::Invalid);
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        return fail(Failure::Invalid);

    const auto header = decodeObject(parts[0]);
    if (!header || header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return fail(Failure::Invalid);
    const auto signature = decodeBase64Url(parts[2]);
    // The length must be checked before crypto_verify_32, which reads 32 bytes from both pointers
    // whatever the arrays hold.
    if (!signature || signature->size() != crypto_auth_hmacsha256_BYTES) return fail(Failure::Invalid);
    const QByteArray expected = mac(parts[0] + '.' + parts[1]);
    // Compares in constant time, so the duration does not tell how many leading bytes matched.
    if (crypto_verify_32(reinterpret_cast<const unsigned char *>(expected.constData()),
                         reinterpret_cast<const unsigned char *>(signature->constData())) != 0)
        return fail(Failure::Invalid);

    const auto payload = decodeObject(parts[1]);
    if (!payload) return fail(Failure::Invalid);
    const auto iat = seconds(payload->value(QStringLiteral("iat")));
    const auto exp = seconds(payload->value(QStringLiteral("exp")));
    const auto authTime = seconds(payload->value(QStringLiteral("auth_time")));
    const QString sub = payload->value(QStringLiteral("sub")).toString();
    // With nowSeconds at 1000, an iat of 1300 passes and 1301 is refused; auth_time may likewise
    // lie at most 300 seconds after iat.
    if (!iat || !exp || !authTime || sub.isEmpty() || sub.size() > 128 ||
        payload->value(QStringLiteral("iss")).toString() != issuer() ||
        payload->value(QStringLiteral("aud")).toString() != m_projectId || *iat > nowSeconds + kClockSkewSeconds ||
        *authTime > *iat + kClockSkewSeconds)
        return fail(Failure::Invalid);
    // Expiry has no skew allowance: a token whose exp equals nowSeconds is already refused.
    if (*exp <= nowSeconds) return fail(Failure::Expired);

    IdTokenClaims claims;
    claims.uid = sub;
    claims.email = payload->value(QStringLiteral("email")).toString();
    claims.emailVerified = payload->value(QStringLiteral("email_verified")).toBool();
    claims.issuedAt = *iat;
    claims.expiresAt = *exp;
    claims.authTime = *authTime;
    return claims;
}

}  // namespace cloud
