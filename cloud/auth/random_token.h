#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace cloud {

// Unguessable identifiers and secrets from the system's random source (libsodium).
class RandomToken {
public:
    // `bytes` random bytes as unpadded base64url text.
    static QString urlSafe(int bytes = 32);
    // An account id: 28 letters and digits.
    static QString uid();
    // A password a person can type: `length` characters without look-alikes (0/O, 1/l/I).
    static QString password(int length = 16);
    // What is stored in place of a bearer secret (refresh token, verification code): its SHA-256
    // in hex. The secrets are long and random, so a fast digest suffices.
    static QString digest(const QString &secret);
    // Raw random bytes.
    static QByteArray bytes(int count);
    // Initialises libsodium once; without it no secret can be made safely, so failing is fatal.
    static void ensureCrypto();
};

}  // namespace cloud
