/*
 * Turns an object key, content type and expiry into a signed query, and later turns such a query
 * back into the grant it carries. Both directions recompute the same HMAC, so no issued address
 * has to be remembered here. The key loaded by open() is the only state, and addresses keep
 * checking across restarts as long as its file stays the same.
 */
#include "cloud/media/upload_signer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMessageAuthenticationCode>

#include "cloud/auth/private_files.h"
#include "cloud/auth/random_token.h"

#include <sodium.h>

namespace cloud {

namespace {
constexpr int kKeyBytes = 32;
const QString kKey = QStringLiteral("key");
const QString kType = QStringLiteral("type");
const QString kExpires = QStringLiteral("expires");
const QString kSignature = QStringLiteral("signature");
}  // namespace

QString UploadSigner::keyFilePath(const QString &dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("media-upload.key"));
}

std::optional<UploadSigner> UploadSigner::open(const QString &dataDir, QString *error) {
    const QString path = keyFilePath(dataDir);
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = file.errorString();
            return std::nullopt;
        }
        PrivateFiles::restrictToOwner(path);
        const QByteArray key = file.readAll();
        // A key of another length is refused rather than replaced, since a new key would
        // invalidate the addresses signed with the old one.
        if (key.size() != kKeyBytes) {
            if (error) *error = QStringLiteral("%1 is damaged").arg(path);
            return std::nullopt;
        }
        return UploadSigner(key);
    }
    // Made and kept like the token key: random, owner-only, complete or not at all.
    const QByteArray key = RandomToken::bytes(kKeyBytes);
    QDir().mkpath(dataDir);
    // The new key is used only once it is written; addresses signed with an unsaved key would stop
    // checking after a restart.
    if (!PrivateFiles::writeNew(path, key, false, error)) return std::nullopt;
    return UploadSigner(key);
}

QByteArray UploadSigner::signature(const QString &key, const QString &contentType, qint64 expiresAtSecs) const {
    // Key "a/b.png", type "image/png" and expiry 1000 give "PUT\na/b.png\nimage/png\n1000". A
    // change to this layout invalidates the addresses already issued.
    const QByteArray message =
        "PUT\n" + key.toUtf8() + '\n' + contentType.toUtf8() + '\n' + QByteArray::number(expiresAtSecs);
    return QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256).toHex();
}

QUrlQuery UploadSigner::sign(const QString &key, const QString &contentType, qint64 expiresAtSecs) const {
    QUrlQuery query;
    // Encoded first so that characters such as "&" or "%" in a key cannot split or alter the
    // query; "a/b" travels as "a%2Fb" and check() decodes it before signing again.
    query.addQueryItem(kKey, QString::fromLatin1(QUrl::toPercentEncoding(key)));
    query.addQueryItem(kType, QString::fromLatin1(QUrl::toPercentEncoding(contentType)));
    query.addQueryItem(kExpires, QString::number(expiresAtSecs));
    query.addQueryItem(kSignature, QString::fromLatin1(signature(key, contentType, expiresAtSecs)));
    return query;
}

std::optional<UploadSigner::Grant> UploadSigner::check(const QUrlQuery &query, qint64 nowSecs, Refusal *refusal) const {
    auto refuse = [refusal](Refusal why) -> std::optional<Grant> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    const QString key = query.queryItemValue(kKey, QUrl::FullyDecoded);
    const QString type = query.queryItemValue(kType, QUrl::FullyDecoded);
    bool ok = false;
    const qint64 expires = query.queryItemValue(kExpires).toLongLong(&ok);
    const QByteArray given = query.queryItemValue(kSignature).toLatin1();
    if (key.isEmpty() || type.isEmpty() || !ok || given.isEmpty()) return refuse(Refusal::Malformed);
    const QByteArray expected = signature(key, type, expires);
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // buffers; it then compares in constant time.
    if (given.size() != expected.size() ||
        sodium_memcmp(given.constData(), expected.constData(), size_t(expected.size())) != 0)
        return refuse(Refusal::BadSignature);
    // Tested after the signature, so an altered expiry answers BadSignature. The expiry second
    // itself still passes: with 1000, 1000 is allowed and 1001 is not.
    if (nowSecs > expires) return refuse(Refusal::Expired);
    if (refusal) *refusal = Refusal::None;
    return Grant{key, type};
}

}  // namespace cloud
