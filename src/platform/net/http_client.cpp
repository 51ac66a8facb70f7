#include "platform/net/http_client.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <QtCore/QThreadStorage>

#include <algorithm>
#include <atomic>
#include <memory>

namespace platform {

namespace {

std::atomic<int> g_managersMade{0};
std::atomic<int> g_openRequests{0};

// Counts one request from its sending until the code that sent it has the answer or the failure.
class OpenRequest {
public:
    OpenRequest() { ++g_openRequests; }
    ~OpenRequest() { --g_openRequests; }
    OpenRequest(const OpenRequest &) = delete;
    OpenRequest &operator=(const OpenRequest &) = delete;
};

}  // namespace

int HttpClient::openRequests() { return g_openRequests.load(); }

NetworkError::NetworkError(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}

QNetworkAccessManager &HttpClient::threadManager() {
    // Owned by the thread's storage: destroyed when the thread ends.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData()) {
        managers.setLocalData(new QNetworkAccessManager);
        ++g_managersMade;
    }
    return *managers.localData();
}

int HttpClient::managersMade() { return g_managersMade.load(); }

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return {};
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    // QNetworkAccessManager would report these later and vaguely; say what is wrong up front.
    if (!request.url.isValid() || request.url.isRelative())
        throw NetworkError(QStringLiteral("Neispravna adresa: \"%1\".").arg(request.url.toString()));
    if (request.url.host().isEmpty())
        throw NetworkError(QStringLiteral("Adresa \"%1\" nema host.").arg(request.url.toString()));

    const OpenRequest open;
    // The reply is never deleted where this call ends: that can be inside the reply's own
    // finished() (an abort on the requester's destruction emits it and resumes this call), and
    // Qt touches the reply after that signal returns. It is told to stop, let go of whatever
    // would resume this call, and deleted by the event loop.
    struct LaterDeleter {
        void operator()(QNetworkReply *r) const {
            QObject::disconnect(r, &QNetworkReply::finished, nullptr, nullptr);
            if (r->isRunning()) r->abort();
            r->deleteLater();
        }
    };
    // One manager per thread, reused by every call: a manager of its own per call cost a thread
    // and descriptors each, thousands of them under a gallery's picture requests. Each call still
    // has a connection of its own that ends with its answer ("Connection: close"; callers that
    // want connections kept use KeepAliveHttpClient). Deleting the reply (when the call ends or
    // its task is destroyed) aborts a transfer still running.
    QNetworkRequest networkRequest(request.url);
    bool namesConnection = false;
    for (const auto &h : request.headers) {
        networkRequest.setRawHeader(h.first, h.second);
        namesConnection = namesConnection || h.first.compare("Connection", Qt::CaseInsensitive) == 0;
    }
    if (!namesConnection) networkRequest.setRawHeader("Connection", "close");
    networkRequest.setTransferTimeout(0);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        threadManager().sendCustomRequest(networkRequest, request.method, request.body));
    // The connection ends with the reply, so a requester that outlives it changes nothing.
    if (request.cancelWith)
        QObject::connect(request.cancelWith, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw NetworkError(reply->errorString().isEmpty() ? QStringLiteral("Veza sa serverom nije uspjela.")
                                                          : reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QByteArray jsonBody, HttpHeaders headers) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    const bool typed = std::any_of(request.headers.cbegin(), request.headers.cend(), [](const auto &h) {
        return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    if (!typed) request.headers.prepend({"Content-Type", "application/json"});
    request.body = std::move(jsonBody);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::put(QUrl url, QByteArray body, HttpHeaders headers) {
    HttpRequest request;
    request.method = "PUT";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    co_return co_await send(std::move(request));
}

QByteArray HttpClient::toJson(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray HttpClient::toJsonOrdered(const QList<QPair<QString, QJsonValue>> &members) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        // Each member is written through a one-member object so that the escaping is Qt's own.
        QByteArray one = toJson(QJsonObject{{members[i].first, members[i].second}});
        if (i > 0) out += ',';
        out += one.mid(1, one.size() - 2);
    }
    return out + "}";
}

std::optional<QJsonValue> HttpClient::parseJson(const QByteArray &bytes, QString *error) {
    // The document parser takes only objects and arrays at the top: parse the text as the one
    // element of an array, so that bare values are read too.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        if (error) {
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a single JSON value");
        }
        return std::nullopt;
    }
    return document.array().first();
}

}  // namespace platform
