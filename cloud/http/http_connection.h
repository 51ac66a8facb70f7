#pragma once

// Internal to the HTTP server: one client connection (HTTP/1.1, keep-alive, requests answered
// in order, handlers that answer later).

#include "cloud/http/http_router.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <map>

class QTcpSocket;

namespace cloud {

class HttpServer;

struct HttpResponder::State {
    QPointer<detail::HttpConnection> connection;
    quint64 sequence = 0;
    bool sent = false;
};

namespace detail {

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);
    ~HttpConnection() override;

    void respond(quint64 sequence, HttpResponse response);

private:
    void onReadyRead();
    bool tryHandOverToWebSocket();
    // Parses and dispatches as many complete requests as the buffer holds.
    void processBuffer();
    enum class Parse { Incomplete, Done, Failed };
    Parse parseRequest(HttpRequest *request, bool *keepAlive);
    void writeResponse(const HttpResponse &response, bool keepAlive);
    void fail(int status, const QString &message);
    void flushReady();

    QTcpSocket *m_socket;
    HttpServer *m_server;
    QByteArray m_buffer;
    bool m_sentContinue = false;
    bool m_peeking = false;  // parsing a peeked copy: no answers, no side effects
    bool m_closing = false;
    quint64 m_nextSequence = 0;   // sequence of the next request parsed
    quint64 m_nextToWrite = 0;    // responses go out in request order
    struct Pending {
        bool ready = false;
        bool keepAlive = true;
        HttpResponse response;
    };
    std::map<quint64, Pending> m_pending;
};

}  // namespace detail
}  // namespace cloud
