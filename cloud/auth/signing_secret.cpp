/*
 * Reads a secret from a file, checking its permissions and length on the way, and derives a key
 * per purpose from it. read writes its reason through error without testing the pointer, so
 * callers must pass a valid one.
 */
#include "cloud/auth/signing_secret.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMessageAuthenticationCode>

namespace cloud {

std::optional<QByteArray> SigningSecret::read(const QString &file, QString *error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the signing key file %1: %2.").arg(file, f.errorString());
        return std::nullopt;
    }
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One group or other bit is enough to refuse the file: 0640 fails, 0600 and 0400 pass.
    if (QFileInfo(file).permissions() & others) {
        *error = QStringLiteral(
                     "The signing key file %1 may be read by other users than its owner: "
                     "make it private (chmod 600) first.")
                     .arg(file);
        return std::nullopt;
    }
#endif
    QByteArray secret = f.readAll();
    while (secret.endsWith('\n') || secret.endsWith('\r')) secret.chop(1);
    // Measured after trimming: 31 characters and a line break fill 32 bytes on disk but are
    // refused.
    if (secret.size() < kMinimumBytes) {
        *error = QStringLiteral(
                     "The signing key file %1 holds fewer than %2 bytes; make one with "
                     "\"openssl rand -base64 48 > FILE\".")
                     .arg(file)
                     .arg(kMinimumBytes);
        return std::nullopt;
    }
    return secret;
}

QByteArray SigningSecret::derive(const QByteArray &secret, const char *purpose) {
    // The purpose is the message and the secret is the HMAC key; equal inputs give the same 32
    // bytes on each server.
    return QMessageAuthenticationCode::hash(QByteArray(purpose), secret, QCryptographicHash::Sha256);
}

}  // namespace cloud
