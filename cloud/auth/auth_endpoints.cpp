/*
 * Turns authentication requests into calls on the shared Accounts object and its results into
 * replies that carry status, content type and body. Account and token requests pass a text check,
 * then parsing, then one Accounts call; a thrown AuthError becomes a JSON failure with that
 * error's status and message. The verification link answers with HTML instead, since a person
 * opens it in a browser. Resolving a bearer token builds no reply: it yields a Caller, and reports
 * a refusal through out parameters.
 */
#include "cloud/auth/auth_endpoints.h"

#include "cloud/auth/accounts.h"
#include "cloud/http/request_text.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace cloud {

namespace {

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

AuthReply ok(const QJsonObject &object) { return AuthReply{200, "application/json", json(object), {}}; }

}  // namespace

// Also used by AuthPart for its own 429 answers, so that a refusal made before Accounts is asked
// has the same shape as one made by it.
AuthReply AuthEndpoints::failure(int status, const QString &message) {
    const QJsonObject error{
        {QStringLiteral("code"), status},
        {QStringLiteral("message"), message},
        {QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("message"), message},
                                                          {QStringLiteral("domain"), QStringLiteral("global")},
                                                          {QStringLiteral("reason"), QStringLiteral("invalid")}}}}};
    // The code word is the message up to its first space: "INVALID_ARGUMENT : bad text" gives
    // "INVALID_ARGUMENT". AuthPart compares this word to count wrong passwords, so a message must
    // begin with its code followed by a space or nothing.
    return AuthReply{status, "application/json", json({{QStringLiteral("error"), error}}),
                     message.section(QLatin1Char(' '), 0, 0)};
}

namespace {

AuthReply failureOf(const AuthError &e) { return AuthEndpoints::failure(e.httpStatus(), e.message()); }

// Gives nullopt for malformed JSON and for valid JSON whose top level is not an object, such as
// [1]. A blank body counts as an empty object, so its fields then read as empty strings rather
// than as a parse error.
std::optional<QJsonObject> parseBody(const QByteArray &body) {
    if (body.trimmed().isEmpty()) return QJsonObject{};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// A missing key and a value that is not a string both give an empty string: {"email": 5} reads as
// "". Numbers are not converted, so the code that receives the text has to deal with empty input.
QString text(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }

QJsonArray providerInfo(const Account &a) {
    return QJsonArray{QJsonObject{{QStringLiteral("providerId"), QStringLiteral("password")},
                                  {QStringLiteral("federatedId"), a.email},
                                  {QStringLiteral("email"), a.email},
                                  {QStringLiteral("rawId"), a.email}}};
}

// The JSON types differ on purpose of the wire format: passwordUpdatedAt is a number, while
// validSince, lastLoginAt and createdAt are strings of decimal digits. A client that reads one as
// the other would not find its value.
QJsonObject userInfo(const Account &a) {
    return {{QStringLiteral("localId"), a.uid},
            {QStringLiteral("email"), a.email},
            {QStringLiteral("emailVerified"), a.emailVerified},
            {QStringLiteral("providerUserInfo"), providerInfo(a)},
            {QStringLiteral("passwordUpdatedAt"), static_cast<double>(a.passwordUpdatedAtMs)},
            {QStringLiteral("validSince"), QString::number(a.validSinceS)},
            {QStringLiteral("disabled"), a.disabled},
            {QStringLiteral("lastLoginAt"), QString::number(a.lastLoginAtMs)},
            {QStringLiteral("createdAt"), QString::number(a.createdAtMs)}};
}

// The three texts are escaped before they go in, so none can add markup. The arg() with several
// arguments replaces all places in one pass; chained calls would also replace a "%2" that came in
// with the title.
QString htmlPage(const QString &title, const QString &bosnian, const QString &english) {
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body style=\"font-family: sans-serif; max-width: 32em; margin: 4em auto\">"
               "<h1>%1</h1><p>%2</p><p>%3</p></body></html>")
        .arg(title.toHtmlEscaped(), bosnian.toHtmlEscaped(), english.toHtmlEscaped());
}

}  // namespace

// AuthPart runs this on worker threads, password methods on one pool and the rest on another, so
// several calls may be inside m_accounts at once. The method name is matched exactly, case
// included.
AuthReply AuthEndpoints::accounts(const QString &method, const QByteArray &body, const QUrl &linkBase) {
    // Both body checks come before the method is looked at, so an unknown method with a malformed
    // body gets 400, not 404.
    if (const auto problem = RequestText::jsonProblem(body))
        return failure(400, QStringLiteral("INVALID_ARGUMENT : ") + *problem);
    const auto request = parseBody(body);
    if (!request) return failure(400, QStringLiteral("INVALID_JSON_PAYLOAD"));
    try {
        if (method == QLatin1String("signUp")) {
            const SignInResult r = m_accounts.signUp(text(*request, "email"), text(*request, "password"));
            return ok({{QStringLiteral("kind"), QStringLiteral("identitytoolkit#SignupNewUserResponse")},
                       {QStringLiteral("idToken"), r.idToken},
                       {QStringLiteral("displayName"), QString()},
                       {QStringLiteral("email"), r.account.email},
                       {QStringLiteral("refreshToken"), r.refreshToken},
                       {QStringLiteral("expiresIn"), QString::number(r.expiresIn)},
                       {QStringLiteral("localId"), r.account.uid}});
        }
        if (method == QLatin1String("signInWithPassword")) {
            const SignInResult r = m_accounts.signIn(text(*request, "email"), text(*request, "password"));
            return ok({{QStringLiteral("kind"), QStringLiteral("identitytoolkit#VerifyPasswordResponse")},
                       {QStringLiteral("localId"), r.account.uid},
                       {QStringLiteral("email"), r.account.email},
                       {QStringLiteral("displayName"), QString()},
                       {QStringLiteral("idToken"), r.idToken},
                       {QStringLiteral("registered"), true},
                       {QStringLiteral("refreshToken"), r.refreshToken},
                       {QStringLiteral("expiresIn"), QString::number(r.expiresIn)}});
        }
        if (method == QLatin1String("lookup")) {
            const Account a = m_accounts.lookup(text(*request, "idToken"));
            return ok({{QStringLiteral("kind"), QStringLiteral("identitytoolkit#GetAccountInfoResponse")},
                       {QStringLiteral("users"), QJsonArray{userInfo(a)}}});
        }
        if (method == QLatin1String("sendOobCode")) {
            const QString type = text(*request, "requestType");
            if (type.isEmpty()) return failure(400, QStringLiteral("MISSING_REQ_TYPE"));
            // Only address verification is offered: there is no mail server to reset passwords by.
            if (type != QLatin1String("VERIFY_EMAIL")) return failure(400, QStringLiteral("OPERATION_NOT_ALLOWED"));
            // The reply names only the address the message is for; the link itself is not returned
            // to the client.
            const VerificationMail mail = m_accounts.sendVerification(text(*request, "idToken"), linkBase);
            return ok({{QStringLiteral("kind"), QStringLiteral("identitytoolkit#GetOobConfirmationCodeResponse")},
                       {QStringLiteral("email"), mail.email}});
        }
        if (method == QLatin1String("update")) {
            // Tests that the key is present, not what it holds: an empty or non-string oobCode
            // still goes on, as "", to applyVerificationCode.
            if (!request->contains(QStringLiteral("oobCode")))
                return failure(400, QStringLiteral("OPERATION_NOT_ALLOWED"));
            const Account a = m_accounts.applyVerificationCode(text(*request, "oobCode"));
            return ok({{QStringLiteral("kind"), QStringLiteral("identitytoolkit#SetAccountInfoResponse")},
                       {QStringLiteral("localId"), a.uid},
                       {QStringLiteral("email"), a.email},
                       {QStringLiteral("emailVerified"), a.emailVerified},
                       {QStringLiteral("providerUserInfo"), providerInfo(a)}});
        }
        if (method == QLatin1String("delete")) {
            m_accounts.deleteAccount(text(*request, "idToken"));
            return ok({{QStringLiteral("kind"), QStringLiteral("identitytoolkit#DeleteAccountResponse")}});
        }
    } catch (const AuthError &e) {
        // Only AuthError is answered here; an exception of another type leaves this method.
        return failureOf(e);
    }
    return failure(404, QStringLiteral("NOT_FOUND"));
}

AuthReply AuthEndpoints::token(const QByteArray &body, const QByteArray &contentType) {
    QString grantType, refreshToken;
    // A prefix match, so that parameters such as "; charset=utf-8" may follow. Every other content
    // type, a missing one included, is read as JSON.
    const bool form = contentType.startsWith("application/x-www-form-urlencoded");
    if (const auto problem = form ? RequestText::targetProblem(body) : RequestText::jsonProblem(body))
        return failure(400, QStringLiteral("INVALID_ARGUMENT : ") + *problem);
    if (form) {
        QUrlQuery form(QString::fromUtf8(body));
        // FullyDecoded turns percent escapes back into characters, so "%2B" arrives as "+".
        // QUrlQuery does not turn a literal "+" into a space.
        grantType = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
        refreshToken = form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
    } else {
        const auto request = parseBody(body);
        if (!request) return failure(400, QStringLiteral("INVALID_JSON_PAYLOAD"));
        grantType = text(*request, "grant_type");
        refreshToken = text(*request, "refresh_token");
    }
    if (grantType != QLatin1String("refresh_token")) return failure(400, QStringLiteral("INVALID_GRANT_TYPE"));
    try {
        const SignInResult r = m_accounts.refresh(refreshToken);
        // The same ID token goes out under both access_token and id_token, so either one works as
        // the bearer token.
        return ok({{QStringLiteral("access_token"), r.idToken},
                   {QStringLiteral("expires_in"), QString::number(r.expiresIn)},
                   {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                   {QStringLiteral("refresh_token"), r.refreshToken},
                   {QStringLiteral("id_token"), r.idToken},
                   {QStringLiteral("user_id"), r.account.uid},
                   {QStringLiteral("project_id"), m_accounts.projectId()}});
    } catch (const AuthError &e) {
        return failureOf(e);
    }
}

AuthReply AuthEndpoints::action(const QUrlQuery &query) {
    const QString title = QStringLiteral("Zentavo");
    // The mode is checked first, so a link with another mode never spends its code.
    if (query.queryItemValue(QStringLiteral("mode")) != QLatin1String("verifyEmail")) {
        return AuthReply{
            400,
            "text/html; charset=utf-8",
            htmlPage(title, QStringLiteral("Nepoznata radnja."), QStringLiteral("Unknown action.")).toUtf8(),
            {}};
    }
    try {
        m_accounts.applyVerificationCode(query.queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded));
        return AuthReply{200,
                         "text/html; charset=utf-8",
                         htmlPage(title, QStringLiteral("Email je verifikovan. Sada se možeš prijaviti."),
                                  QStringLiteral("Your email has been verified. You can now sign in."))
                             .toUtf8(),
                         {}};
    } catch (const AuthError &e) {
        return AuthReply{e.httpStatus(),
                         "text/html; charset=utf-8",
                         htmlPage(title, QStringLiteral("Link za verifikaciju nije ispravan ili je istekao."),
                                  QStringLiteral("The verification link is invalid or has expired."))
                             .toUtf8(),
                         {}};
    }
}

// Passes on neither `unavailable` nor `pending`, so the lookup goes through callerFor, the path
// that may wait.
Caller AuthEndpoints::resolve(const QByteArray &authorizationHeader, QString *refusal) const {
    if (refusal) refusal->clear();
    const QByteArray header = authorizationHeader.trimmed();
    // Only the lowered copy is compared, so "BEARER abc" is accepted and the token keeps its case.
    // After trimming, a lone "Bearer" has no space left and counts as no token, with `refusal`
    // empty.
    if (!header.toLower().startsWith("bearer ")) return Caller::anonymous();
    // 7 is the length of "bearer "; the second trim drops extra spaces, so "Bearer   abc" gives
    // "abc".
    return resolveToken(QString::fromLatin1(header.mid(7).trimmed()), refusal);
}

Caller AuthEndpoints::resolveToken(const QString &token, QString *refusal, bool *unavailable, bool *pending) const {
    // The outputs are reset before the first return, so a variable used again cannot carry an
    // earlier answer. An anonymous caller with an empty `refusal` means no token came; with a text
    // in it, the token was refused.
    if (refusal) refusal->clear();
    if (unavailable) *unavailable = false;
    if (pending) *pending = false;
    if (token.isEmpty()) return Caller::anonymous();
    try {
        // Passing `pending` at all is what picks the path that does not wait. AuthPart passes it
        // just when its own caller may not wait, and must read the flag before it trusts the
        // returned Caller.
        return pending ? m_accounts.callerAtOnce(token, pending) : m_accounts.callerFor(token);
    } catch (const AuthError &e) {
        if (refusal) *refusal = e.message();
        // Status 503 separates accounts that could not be asked from a bad token: an AuthError
        // with the default 400 leaves this false.
        if (unavailable) *unavailable = e.httpStatus() == 503;
        return Caller::anonymous();
    }
}

}  // namespace cloud
