#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <string>

class QJsonObject;
class QNetworkAccessManager;

namespace platform {

// The request could not be carried out at all (no connection, an address without a host, an
// aborted transfer). An answer with any HTTP status is not a network error.
class NetworkError : public std::exception {
public:
    explicit NetworkError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // When set, the transfer is aborted (NetworkError) as soon as this object is destroyed: the
    // answer is wanted only while whoever asked for it exists.
    QPointer<QObject> cancelWith;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    // The body decoded as UTF-8.
    QString text() const { return QString::fromUtf8(body); }
    QByteArray header(const QByteArray &name) const;  // case-insensitive; empty when absent
};

// One HTTP exchange per call, through the calling thread's one network manager, on a connection
// of its own that is closed when the answer is in; a call whose task is destroyed aborts its
// transfer, as does one whose request's `cancelWith` is destroyed. No time limit and no retries: callers that need them
// add their own.
class HttpClient {
public:
    // Any answer (whatever its status) completes the task; only a failure to get an answer
    // throws NetworkError.
    static QCoro::Task<HttpResponse> send(HttpRequest request);
    // POST with "Content-Type: application/json" unless `headers` name a content type.
    static QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray jsonBody, HttpHeaders headers = {});
    static QCoro::Task<HttpResponse> put(QUrl url, QByteArray body, HttpHeaders headers = {});
    // The requests sent and not yet answered or failed, on every thread: a test that shows that
    // nothing more happens after a call waits until there are none.
    static int openRequests();

    // The calling thread's manager, made on first use.
    static QNetworkAccessManager &threadManager();
    // How many managers were made so far in the process (one per thread that sent).
    static int managersMade();

    // The compact UTF-8 JSON of an object.
    static QByteArray toJson(const QJsonObject &object);
    // An object's JSON with its members in the given order (some peers expect that order).
    static QByteArray toJsonOrdered(const QList<QPair<QString, QJsonValue>> &members);
    // Any JSON text, a bare value ("5", "\"x\"", "null") included; nullopt when the text is not
    // JSON, with the parser's complaint in `error`.
    static std::optional<QJsonValue> parseJson(const QByteArray &bytes, QString *error = nullptr);
};

}  // namespace platform
