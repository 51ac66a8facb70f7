#pragma once

#include <QtCore/QString>

namespace cloud {

// Who makes a request to the backend. Every store, function and media operation takes one, so
// that access is checked in one place (the rules) whatever the way in.
struct Caller {
    enum class Kind {
        Anonymous,  // no (valid) token
        User,       // a signed-in account, from a verified ID token
        System,     // the backend itself and its admin commands: not subject to the rules
    };
    Kind kind = Kind::Anonymous;
    QString uid;
    QString email;  // lower-cased, trimmed
    bool emailVerified = false;
    qint64 tokenExpiresAtS = 0;  // when the token it came from expires (seconds since the epoch); 0 = never

    static Caller anonymous() { return {}; }
    static Caller system() { return {Kind::System, {}, {}, true, 0}; }
    static Caller user(QString uid, QString email, bool verified, qint64 tokenExpiresAtS = 0) {
        return {Kind::User, std::move(uid), std::move(email), verified, tokenExpiresAtS};
    }
    bool isSystem() const { return kind == Kind::System; }
    bool isUser() const { return kind == Kind::User; }
};

}  // namespace cloud
