#pragma once

// Internal to the HTTP server: one client connection (HTTP/1.1, keep-alive, one request handled
// at a time and answered in order, handlers that answer later).

#include "cloud/http/body_budget.h"
#include "cloud/http/http_router.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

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

    // Waiting for a request, with none being handled: what the server closes first to make room.
    bool isIdle() const { return m_state == State::Head && !m_closing; }
    // Since when it has waited for its current request (monotonic milliseconds).
    qint64 waitingSinceMs() const { return m_waitingSinceMs; }
    // Closes at once (the server needs the room).
    void evict();

private:
    enum class State {
        Head,      // waiting for (the rest of) a request's head
        Body,      // reading the admitted body
        Handling,  // the handler has the request; nothing more is read
        Draining,  // refused before its body was read: the answer is out, what follows is dropped
    };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    // Reads and handles what the socket holds, as far as the state allows.
    void pump();
    // At most `wanted` bytes of what the socket holds now.
    QByteArray readAtMost(qint64 wanted);
    bool tryHandOverToWebSocket(const QByteArray &peeked);
    // The head at the start of m_buffer, when complete; false when it is not (yet) or failed.
    bool readHead();
    // Route and admission from the head; refused requests are answered here.
    void startRequest();
    // True once the whole body is in.
    bool readBody();
    void dispatch();
    void answerNow(HttpResponse response);
    void writeResponse(const HttpResponse &response, bool keepAlive);
    void fail(int status, const QString &message);
    // The body would pass the server's bounds for bodies held at once: 503, before it is read.
    void answerBusy();
    void closeSoon();
    void armTimer();
    void onTimeout();
    qint64 unsent() const;

    QTcpSocket *m_socket;
    HttpServer *m_server;
    bool m_tls = false;
    State m_state = State::Head;
    bool m_closing = false;
    bool m_inPump = false;
    bool m_pumpQueued = false;
    bool m_firstRequest = true;
    QByteArray m_buffer;
    qint64 m_waitingSinceMs = 0;
    QDeadlineTimer m_headDeadline{QDeadlineTimer::Forever};

    // The request being read or handled.
    HttpRequest m_request;
    const HttpRouter::Route *m_route = nullptr;
    bool m_keepAlive = true;
    bool m_chunked = false;
    qsizetype m_bodyLimit = 0;
    qint64 m_bodyLeft = 0;  // Content-Length bytes still to come
    Chunk m_chunk = Chunk::Size;
    qint64 m_chunkLeft = 0;
    QDeadlineTimer m_bodyDeadline;
    QDeadlineTimer m_lastProgress;
    quint64 m_sequence = 0;  // of the request being handled
    qint64 m_drained = 0;
    // The request's body as the server's memory for bodies counts it, until its answer is out.
    BodyBudget::Hold m_bodyHold;

    QTimer m_timer;
};

}  // namespace detail
}  // namespace cloud
