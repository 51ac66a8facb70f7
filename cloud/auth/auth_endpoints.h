#pragma once

#include "cloud/auth/caller.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace cloud {

class Accounts;

// One answer of the authentication addresses.
struct AuthReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QString errorCode;  // a failure's code word ("INVALID_LOGIN_CREDENTIALS"); empty on success
};

// The authentication addresses with the request and response fields of the public Identity
// Toolkit REST API:
//   POST /identitytoolkit.googleapis.com/v1/accounts:{signUp,signInWithPassword,lookup,
//        sendOobCode,update,delete}
//   POST /securetoken.googleapis.com/v1/token   (form or JSON: grant_type, refresh_token)
//   GET  /emulator/action?mode=verifyEmail&oobCode=...   (the link of the verification e-mail)
// Failures answer {"error": {"code", "message", "errors": [...]}} with the public message.
class AuthEndpoints {
public:
    explicit AuthEndpoints(Accounts &accounts) : m_accounts(accounts) {}

    static QString identityToolkitPrefix() { return QStringLiteral("/identitytoolkit.googleapis.com/v1/"); }
    static QString tokenPath() { return QStringLiteral("/securetoken.googleapis.com/v1/token"); }
    static QString actionPath() { return QStringLiteral("/emulator/action"); }

    // `method` is the part after "accounts:" ("signUp", "lookup", ...).
    // `linkBase` is the origin the verification link points at (the address the client used).
    AuthReply accounts(const QString &method, const QByteArray &body, const QUrl &linkBase = {});
    AuthReply token(const QByteArray &body, const QByteArray &contentType);
    AuthReply action(const QUrlQuery &query);
    // A failure in the public shape: {"error": {"code", "message", "errors": [...]}}.
    static AuthReply failure(int status, const QString &message);

    // The caller of a request from its "Authorization" header. No header (or not a bearer
    // token) is the anonymous caller; a token that does not identify a live account is the
    // anonymous caller too, with `refusal` telling why ("TOKEN_EXPIRED", ...).
    Caller resolve(const QByteArray &authorizationHeader, QString *refusal = nullptr) const;
    // The same for a bare token (an empty one is the anonymous caller, not a refusal).
    // `unavailable` tells a refusal because the accounts could not be asked (not the token's fault).
    // With `pending` it waits for no database: *pending set means the account must first be read
    // (ask again without it, where waiting is allowed).
    Caller resolveToken(const QString &idToken, QString *refusal = nullptr, bool *unavailable = nullptr,
                        bool *pending = nullptr) const;

private:
    Accounts &m_accounts;
};

}  // namespace cloud
