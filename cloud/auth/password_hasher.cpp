/*
 * Turns a password into a libsodium hash string and checks passwords against such strings. The
 * cost chosen at construction affects only hash; verify is static and reads the limits from the
 * stored string.
 */
#include "cloud/auth/password_hasher.h"

#include "cloud/auth/random_token.h"

#include <sodium.h>

namespace cloud {

QByteArray PasswordHasher::hash(const QString &password) const {
    RandomToken::ensureCrypto();
    const QByteArray utf8 = password.toUtf8();
    const unsigned long long ops =
        m_cost == Cost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const size_t mem = m_cost == Cost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), ops, mem) != 0)
        return {};
    // Copies up to the terminating zero, so the unused rest of the buffer is not kept.
    return QByteArray(out);
}

bool PasswordHasher::verify(const QByteArray &encodedHash, const QString &password) {
    // hash gives an empty array when it fails; such a value matches no password.
    if (encodedHash.isEmpty()) return false;
    RandomToken::ensureCrypto();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(encodedHash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace cloud
