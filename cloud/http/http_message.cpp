/*
 * Turns the raw parts of an HTTP request into values that handlers can use, and builds the
 * responses they return. On the request side, header lookup feeds the origin and bearer token, and
 * the body is checked before it is parsed as JSON. On the response side the JSON and error helpers
 * funnel into one constructor, so an error's status in the body and the one on the response come
 * from the same argument.
 */
#include "cloud/http/http_message.h"

#include "cloud/http/request_text.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace cloud {

namespace {

bool sameName(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QByteArray HttpRequest::header(QByteArrayView name) const {
    // A header sent twice yields its first value. An absent header and an empty one both return
    // empty here; hasHeader() tells them apart.
    for (const auto &[key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView name) const {
    for (const auto &h : headers)
        if (sameName(h.first, name)) return true;
    return false;
}

QString HttpRequest::path() const { return QUrl::fromPercentEncoding(rawPath); }

std::optional<QJsonObject> HttpRequest::jsonObject(QString *error) const {
    // Runs before the parser, so its reason is the one reported when both would object to the
    // body.
    if (const auto problem = RequestText::jsonProblem(body)) {
        if (error) *error = *problem;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("Invalid JSON payload: %1 at offset %2.")
                         .arg(parseError.errorString())
                         .arg(parseError.offset);
        return std::nullopt;
    }
    // Valid JSON may still be an array: "[1]" parses without error and is refused here.
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("Invalid JSON payload: expected an object.");
        return std::nullopt;
    }
    return doc.object();
}

QString HttpRequest::origin(const QString &fallbackHost) const {
    // The Host header is text the client chose and ends up inside addresses, so the whole of it
    // must look like a host with an optional port. "localhost:8080" and "[::1]:8080" pass; "a/b",
    // "user@host" and an absent header give the fallback.
    static const QRegularExpression plainHost(
        QStringLiteral(R"(^([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)"));
    const QString host = QString::fromLatin1(header("host")).trimmed();
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) +
           (plainHost.match(host).hasMatch() ? host : fallbackHost);
}

QString HttpRequest::clientAddress() const {
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : peer.toString();
}

QString HttpRequest::bearerToken() const {
    const QByteArray value = header("authorization").trimmed();
    // Seven is the length of "bearer " with its space. "Bearer abc" gives "abc"; a bare "Bearer"
    // has six bytes left after trimming and gives an empty token.
    if (value.size() > 7 && sameName(value.left(7), "bearer ")) return QString::fromLatin1(value.mid(7).trimmed());
    return {};
}

QStringList HttpRequest::splitPath(const QByteArray &encoded) {
    QStringList out;
    // Splitting comes before decoding, so "a%2Fb/c" becomes "a/b" and "c", not three segments.
    // "a//c" keeps its empty middle segment.
    for (const QByteArray &part : encoded.split('/')) out.push_back(QUrl::fromPercentEncoding(part));
    return out;
}

HttpResponse::HttpResponse(int s, QByteArray contentType, QByteArray b) : status(s), body(std::move(b)) {
    if (!contentType.isEmpty()) headers.push_back({QByteArrayLiteral("content-type"), std::move(contentType)});
}

HttpResponse HttpResponse::json(const QJsonObject &object, int status) {
    return jsonBytes(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

HttpResponse HttpResponse::json(const QJsonArray &array, int status) {
    return jsonBytes(QJsonDocument(array).toJson(QJsonDocument::Compact), status);
}

HttpResponse HttpResponse::jsonBytes(QByteArray body, int status) {
    return HttpResponse(status, QByteArrayLiteral("application/json; charset=utf-8"), std::move(body));
}

HttpResponse HttpResponse::text(const QString &text, int status) {
    return HttpResponse(status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8());
}

HttpResponse HttpResponse::error(int status, const QString &statusName, const QString &message) {
    return json(QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), status},
                                                                  {QStringLiteral("message"), message},
                                                                  {QStringLiteral("status"), statusName}}}},
                status);
}

HttpResponse HttpResponse::fromError(const docs::DocsError &e) {
    return error(docs::DocsError::httpStatusForCode(e.code()), docs::DocsError::statusNameForCode(e.code()),
                 e.message());
}

HttpResponse HttpResponse::notFound() {
    return error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such address."));
}

void HttpResponse::setHeader(QByteArray name, QByteArray value) {
    // Lower case is the rule for stored names, which is why the exact comparison below is enough
    // to find and replace an earlier value instead of adding a second one.
    name = name.toLower();
    for (auto &h : headers)
        if (h.first == name) {
            h.second = std::move(value);
            return;
        }
    headers.push_back({std::move(name), std::move(value)});
}

QByteArray HttpResponse::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 499: return "Client Closed Request";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // Codes not listed still get a phrase by range: 206 gives "OK", 418 gives "Error".
    default: return status < 400 ? "OK" : "Error";
    }
}

}  // namespace cloud
