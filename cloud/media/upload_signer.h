#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>

#include <optional>

namespace cloud {

// Signs and checks presigned upload addresses. An address allows one content type for one
// object key until its expiry; the signature is an HMAC-SHA256 under the backend's media key,
// which is generated on first use and kept in the data folder readable by its owner only.
class UploadSigner {
public:
    static inline constexpr qint64 kLifetimeSeconds = 15 * 60;

    // Loads the key from the data folder, creating it when there is none. nullopt (with the
    // reason in *error) when it cannot be read or made.
    static std::optional<UploadSigner> open(const QString &dataDir, QString *error = nullptr);
    explicit UploadSigner(QByteArray key) : m_key(std::move(key)) {}

    // The query of the upload address: key, type, expires (seconds since the epoch), signature.
    QUrlQuery sign(const QString &key, const QString &contentType, qint64 expiresAtSecs) const;

    struct Grant {
        QString key;
        QString contentType;
    };
    enum class Refusal { None, Malformed, BadSignature, Expired };
    // What a signed query allows at `nowSecs`; `refusal` says why it allows nothing.
    std::optional<Grant> check(const QUrlQuery &query, qint64 nowSecs, Refusal *refusal = nullptr) const;

    static QString keyFilePath(const QString &dataDir);

private:
    QByteArray signature(const QString &key, const QString &contentType, qint64 expiresAtSecs) const;
    QByteArray m_key;
};

}  // namespace cloud
