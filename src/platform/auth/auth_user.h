#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace platform {

// The signed-in user as the authentication client knows it.
struct AuthUser {
    QString uid;
    QString email;  // as the backend holds it (normalised)
    bool emailVerified = false;
    QStringList providerIds;  // the linked sign-in providers ("password")

    bool operator==(const AuthUser &) const = default;
};

// What signing in or creating an account yields.
struct UserCredential {
    AuthUser user;
};

}  // namespace platform
