#pragma once

// HTTP/1.1 to one origin over connections that are kept open between requests.
//
// The documents client sends many small requests (a commit, a read) and some very large answers
// (a query of thousands of documents) to one backend. A request through QNetworkAccessManager
// costs about half a millisecond of its own on loopback, and a large body is read there in small
// pieces; this client writes the request in one go, reads the answer straight into a buffer of
// the announced size, and reuses idle connections.

#include "platform/net/http_client.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QTcpSocket;

namespace platform {

// The peer stayed silent for longer than the time given before the answer was complete.
class HttpTimeoutError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

class KeepAliveHttpClient : public QObject {
    Q_OBJECT
public:
    // `origin`: scheme ("http" or "https"), host and port; any path is ignored.
    explicit KeepAliveHttpClient(const QUrl &origin, QObject *parent = nullptr);
    ~KeepAliveHttpClient() override;

    // `target` is the request target as sent (path and query, already percent-encoded). Any
    // answer completes the task whatever its status; NetworkError when no answer came (the
    // backend cannot be reached, the connection broke), HttpTimeoutError when nothing arrived
    // for `timeoutMs` before the answer was complete. A request on a reused connection that the peer had
    // closed before answering anything is sent once more on a new connection.
    QCoro::Task<HttpResponse> send(QByteArray method, QByteArray target, HttpHeaders headers, QByteArray body,
                                   int timeoutMs);

    int idleConnectionCount() const { return m_idle.size(); }

private:
    QTcpSocket *takeConnection(bool *reused);
    void keepIdle(QTcpSocket *socket);

    QUrl m_origin;
    QByteArray m_hostHeader;
    bool m_tls = false;
    QList<QPointer<QTcpSocket>> m_idle;
};

}  // namespace platform
