#pragma once

#include "cloud/http/http_router.h"

#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>

#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;
class QSslConfiguration;

namespace cloud {

namespace detail {
class HttpConnection;
}

// A small HTTP/1.1 server over QTcpServer: keep-alive, pipelined requests answered in order,
// Content-Length and chunked bodies, "Expect: 100-continue", and WebSocket upgrades handed to
// the router's WebSocket routes. With a TLS configuration it serves HTTPS (QSslServer).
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
    bool listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &tls,
                   QString *error = nullptr);
    quint16 port() const;
    void close();

    // Limits: a request's header block and body; beyond them the request fails (431 / 413).
    qsizetype maxHeaderBytes() const { return m_maxHeaderBytes; }
    qsizetype maxBodyBytes() const { return m_maxBodyBytes; }
    void setMaxBodyBytes(qsizetype bytes) { m_maxBodyBytes = bytes; }

private:
    friend class detail::HttpConnection;
    bool startListening(QTcpServer *server, const QHostAddress &address, quint16 port, QString *error);
    void onNewConnection();
    void onNewWebSocket();
    void handOver(QTcpSocket *socket);

    HttpRouter m_router;
    QTcpServer *m_tcp = nullptr;
    QWebSocketServer *m_webSockets = nullptr;
    qsizetype m_maxHeaderBytes = 64 * 1024;
    qsizetype m_maxBodyBytes = 64 * 1024 * 1024;
};

}  // namespace cloud
