/*
 * Draws bytes and characters from libsodium and shapes them into tokens, ids and passwords. bytes
 * and fromAlphabet call ensureCrypto themselves, so the generators need no earlier setup; digest
 * uses only Qt.
 */
#include "cloud/auth/random_token.h"

#include <QtCore/QCryptographicHash>

#include <sodium.h>

namespace cloud {

namespace {

// randombytes_uniform avoids the bias that a plain modulo would give towards the first characters
// of the alphabet.
QString fromAlphabet(const char *alphabet, int alphabetSize, int length) {
    RandomToken::ensureCrypto();
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[randombytes_uniform(static_cast<uint32_t>(alphabetSize))]));
    return out;
}

}  // namespace

void RandomToken::ensureCrypto() {
    // A local static is initialised once even when threads meet here; sodium_init returns 1 if it
    // has run before, which counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready) qFatal("libsodium cannot be initialised");
}

QByteArray RandomToken::bytes(int count) {
    ensureCrypto();
    QByteArray out(count, Qt::Uninitialized);
    randombytes_buf(out.data(), static_cast<size_t>(out.size()));
    return out;
}

QString RandomToken::urlSafe(int count) {
    return QString::fromLatin1(bytes(count).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString RandomToken::uid() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return fromAlphabet(alphabet, 62, 28);
}

QString RandomToken::password(int length) {
    static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    // sizeof counts the terminating zero, which must not be drawn, hence the minus one.
    return fromAlphabet(alphabet, static_cast<int>(sizeof(alphabet) - 1), length);
}

QString RandomToken::digest(const QString &secret) {
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace cloud
