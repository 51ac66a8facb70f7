#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>

#include <optional>

namespace docs {
class DocsError;
}

namespace cloud {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;  // names in lower case

// One request as the backend's parts see it.
struct HttpRequest {
    QByteArray method;   // "GET", "POST", ...
    QByteArray target;   // as sent: path and query, percent-encoded
    QByteArray rawPath;  // the path part of the target, still percent-encoded
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body;
    QHostAddress peer;
    bool secure = false;  // arrived over TLS

    // What the matching route captured: one decoded segment per "{name}", and for a trailing
    // "*" the remainder of the path, still encoded (so that an encoded "/" stays inside its
    // segment; split it with splitPath()).
    QStringList captures;
    QByteArray rest;

    QByteArray header(QByteArrayView name) const;  // case-insensitive; empty when absent
    bool hasHeader(QByteArrayView name) const;
    // The decoded path (for logs and simple routes; never split this one).
    QString path() const;
    // The body as a JSON object; on failure nullopt with a readable reason in *error (also for
    // text that is not valid Unicode, see RequestText).
    std::optional<QJsonObject> jsonObject(QString *error = nullptr) const;
    // "http" or "https" and the Host header, when that is a plain host and port: the origin the
    // caller reached the backend at, for addresses handed back to it; `fallbackHost` otherwise.
    QString origin(const QString &fallbackHost = QStringLiteral("127.0.0.1")) const;
    // The client's network address as one text, IPv4 mapped into IPv6 given as IPv4.
    QString clientAddress() const;
    // The "Bearer" token of the Authorization header, or empty.
    QString bearerToken() const;

    // Splits an encoded path at "/" and decodes each segment. Keeps empty segments so that
    // callers can refuse them.
    static QStringList splitPath(const QByteArray &encoded);
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;

    HttpResponse() = default;
    HttpResponse(int s, QByteArray contentType, QByteArray b);

    static HttpResponse json(const QJsonObject &object, int status = 200);
    static HttpResponse json(const QJsonArray &array, int status = 200);
    // Body already encoded as JSON.
    static HttpResponse jsonBytes(QByteArray body, int status = 200);
    static HttpResponse text(const QString &text, int status = 200);
    // The public error shape: {"error": {"code": 404, "message": "...", "status": "NOT_FOUND"}}.
    static HttpResponse error(int status, const QString &statusName, const QString &message);
    static HttpResponse fromError(const docs::DocsError &e);
    static HttpResponse notFound();

    void setHeader(QByteArray name, QByteArray value);
    QByteArray header(QByteArrayView name) const;
};

QByteArray reasonPhrase(int status);

}  // namespace cloud
