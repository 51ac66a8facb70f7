#pragma once

#include "cloud/http/body_budget.h"
#include "cloud/http/http_router.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;
class QSslConfiguration;

namespace cloud {

namespace detail {
class HttpConnection;
}

// What one client may hold of the server, and for how long. Every figure is what a desk needs
// many times over; past them, slow or silent clients lose their connection instead of holding
// the server's memory and descriptors.
struct HttpLimits {
    qsizetype maxHeaderBytes = 64 * 1024;    // a request's head (431 beyond)
    qsizetype defaultBodyBytes = 64 * 1024;  // a body nobody vouches for (413 beyond)
    int headerTimeoutMs = 10 * 1000;  // from a request's first byte (or the connection's start) to its head's end
    int idleTimeoutMs = 60 * 1000;    // a kept-alive connection without a request
    int bodyStallMs = 15 * 1000;      // a body that sends nothing for this long (408)
    int bodyBaseMs = 60 * 1000;       // a body's whole time: this, plus one second per
    qsizetype bodyBytesPerSecond = 64 * 1024;  //   this many bytes
    int maxConnections = 1000;                 // in total (also kept below the descriptor limit)
    int maxConnectionsPerAddress = 200;        // from one client address
    // Answers are written while less than this waits unsent; then the connection's next request
    // waits until the client has read.
    qsizetype maxUnsentBytes = 1024 * 1024;
    // Signed-in callers' bodies held at once (503 beyond, before the body is read).
    BodyLimits bodies{};
};

// A small HTTP/1.1 server over QTcpServer: keep-alive, pipelined requests answered in order,
// Content-Length and chunked bodies, "Expect: 100-continue", and WebSocket upgrades handed to
// the router's WebSocket routes. With a TLS configuration it serves HTTPS (QSslServer).
//
// A request's route and admission are decided from its head; its body is read only after that,
// only up to what the admission allows, and only while the previous answer has been read. At
// the connection caps the connection that has waited longest for a request is closed to make
// room; when there is none, the new one is answered 503. Running out of descriptors pauses
// accepting for a moment instead of retrying at once.
// Lives on the thread that made it; every handler runs there.
class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    HttpRouter &router() { return m_router; }
    const HttpRouter &router() const { return m_router; }

    // Binds (port 0 = any free port). Returns false and sets *error on failure.
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    bool listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &tls, QString *error = nullptr);
    quint16 port() const;
    void close();

    const HttpLimits &limits() const { return m_limits; }
    void setLimits(const HttpLimits &limits) {
        m_limits = limits;
        m_bodies.setLimits(limits.bodies);
    }
    // The bytes of signed-in callers' bodies the server holds now.
    qint64 heldBodyBytes() const { return m_bodies.heldBytes(); }
    // The total cap in effect: the configured one, kept below the process's descriptor limit.
    int connectionCap() const;
    int connectionCount() const { return static_cast<int>(m_open.size()); }

private:
    friend class detail::HttpConnection;
    bool startListening(QTcpServer *server, const QHostAddress &address, quint16 port, QString *error);
    void onNewConnection();
    void onAcceptError(QAbstractSocket::SocketError error);
    void onNewWebSocket();
    void handOver(QTcpSocket *socket);

    // Makes room for one more connection from `peer`; false when nothing can be closed.
    bool makeRoom(const QString &peer);
    bool evictIdle(const QString &peer);  // "" = from any address
    void track(QTcpSocket *socket, const QString &peer, detail::HttpConnection *connection);
    void untrack(QObject *socket);
    void refuse(QTcpSocket *socket);

    struct Open {
        QString peer;
        QPointer<detail::HttpConnection> connection;  // null once handed to the WebSocket server
    };

    HttpRouter m_router;
    HttpLimits m_limits;
    BodyBudget m_bodies{m_limits.bodies};
    QTcpServer *m_tcp = nullptr;
    QWebSocketServer *m_webSockets = nullptr;
    QHash<QObject *, Open> m_open;  // by socket
    QHash<QString, int> m_perAddress;
    int m_refusing = 0;  // refused sockets still saying so
};

}  // namespace cloud
