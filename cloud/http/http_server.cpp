#include "cloud/http/http_server.h"

#include "cloud/http/http_connection.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace cloud {

namespace {

// What the live-updates channel's largest legitimate message (an added query) needs, many times.
constexpr quint64 kMaxWebSocketMessageBytes = 256 * 1024;
// Room left for the store's files, the log and the event loop's own descriptors.
constexpr int kDescriptorReserve = 128;
constexpr int kCloseGraceMs = 5000;
// A refused body is read and dropped for a while, so that the client sees the answer rather than
// a reset connection.
constexpr int kDrainMs = 5000;
constexpr qint64 kDrainBytes = 16 * 1024 * 1024;
constexpr int kAcceptPauseMs = 200;
constexpr int kMaxRefusing = 64;

bool equalsNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool headerHasToken(const QByteArray &value, QByteArrayView token) {
    for (const QByteArray &part : value.split(','))
        if (equalsNoCase(part.trimmed(), token)) return true;
    return false;
}

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// One address for one client, whether it came over IPv4 or as IPv4 mapped into IPv6.
QString peerKey(const QHostAddress &address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

QByteArray serialize(const HttpResponse &response, bool keepAlive) {
    QByteArray out;
    out.reserve(256 + (response.body.size() < 64 * 1024 ? response.body.size() : 0));
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        if (name == "content-length" || name == "connection") continue;
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out;
}

// A request's head, without the blank line that ends it.
struct Head {
    HttpRequest request;
    bool keepAlive = true;
    bool chunked = false;
    qint64 length = 0;
    int failure = 0;  // the status to answer when the head cannot be read
    QString reason;
};

Head parseHead(const QByteArray &head) {
    Head out;
    auto failWith = [&](int status, const QString &reason) {
        out.failure = status;
        out.reason = reason;
        return out;
    };
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/'))
        return failWith(400, QStringLiteral("Malformed request line."));
    const QByteArray &version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return failWith(505, QStringLiteral("Only HTTP/1.0 and HTTP/1.1 are served."));
    HttpRequest &request = out.request;
    request.method = requestLine[0].toUpper();
    request.target = requestLine[1];
    const qsizetype q = request.target.indexOf('?');
    request.rawPath = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(request.target.mid(q + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t')
            return failWith(400, QStringLiteral("Malformed header line."));
        request.headers.push_back({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray connection = request.header("connection");
    out.keepAlive =
        version == "HTTP/1.1" ? !headerHasToken(connection, "close") : headerHasToken(connection, "keep-alive");
    out.chunked = headerHasToken(request.header("transfer-encoding"), "chunked");
    const QByteArray lengthText = request.header("content-length");
    if (out.chunked && !lengthText.isEmpty())
        return failWith(400, QStringLiteral("Both Content-Length and chunked encoding were sent."));
    if (!lengthText.isEmpty()) {
        bool ok = false;
        out.length = lengthText.toLongLong(&ok);
        if (!ok || out.length < 0) return failWith(400, QStringLiteral("Malformed Content-Length."));
    }
    return out;
}

QString tooLarge(qsizetype limit) {
    return QStringLiteral("The request's body is larger than the %1 bytes allowed here.").arg(limit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// HttpServer

HttpServer::HttpServer(QObject *parent) : QObject(parent) {
    m_webSockets = new QWebSocketServer(QStringLiteral("zentavo-cloud"), QWebSocketServer::NonSecureMode, this);
    m_webSockets->setHandshakeTimeout(m_limits.headerTimeoutMs);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, &HttpServer::onNewWebSocket);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress &address, quint16 port, QString *error) {
    return startListening(new QTcpServer(this), address, port, error);
}

bool HttpServer::listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &tls, QString *error) {
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // A peer that opens a connection and never says hello is dropped like a silent one.
    server->setHandshakeTimeout(m_limits.headerTimeoutMs);
    return startListening(server, address, port, error);
}

bool HttpServer::startListening(QTcpServer *server, const QHostAddress &address, quint16 port, QString *error) {
    if (!server->listen(address, port)) {
        if (error)
            *error = QStringLiteral("Cannot listen on %1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(server->errorString());
        delete server;
        return false;
    }
    if (m_tcp) m_tcp->deleteLater();
    m_tcp = server;
    m_webSockets->setHandshakeTimeout(m_limits.headerTimeoutMs);
    // QSslServer announces a connection once the TLS handshake is done: pendingConnectionAvailable.
    connect(m_tcp, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::onNewConnection);
    connect(m_tcp, &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
    return true;
}

quint16 HttpServer::port() const { return m_tcp ? m_tcp->serverPort() : 0; }

void HttpServer::close() {
    if (m_tcp) m_tcp->close();
}

int HttpServer::connectionCap() const {
    int cap = std::max(1, m_limits.maxConnections);
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 bound = static_cast<qint64>(limit.rlim_cur) - kDescriptorReserve;
        cap = static_cast<int>(std::clamp<qint64>(bound, 16, cap));
    }
#endif
    return cap;
}

void HttpServer::onNewConnection() {
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket *socket = m_tcp->nextPendingConnection();
        if (!socket) break;
        const QString peer = peerKey(socket->peerAddress());
        if (!makeRoom(peer)) {
            refuse(socket);
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // What the socket may hold unread: past it the kernel's window closes and the client
        // waits, instead of the server's memory growing with what a client sends.
        socket->setReadBufferSize(std::max<qsizetype>(128 * 1024, 2 * m_limits.maxHeaderBytes));
        auto *connection = new detail::HttpConnection(socket, this);
        track(socket, peer, connection);
    }
}

void HttpServer::onAcceptError(QAbstractSocket::SocketError error) {
    // Out of descriptors (or of kernel buffers): the listening socket stays readable, so trying
    // again at once would only spin. Close the connection that has waited longest and try again
    // shortly.
    static qint64 lastWarningMs = -60000;
    if (monotonicMs() - lastWarningMs > 10000) {
        lastWarningMs = monotonicMs();
        qWarning().noquote() << "cloud: cannot accept connections:" << (m_tcp ? m_tcp->errorString() : QString()) << "("
                             << error << "); pausing";
    }
    if (!m_tcp) return;
    m_tcp->pauseAccepting();
    evictIdle(QString());
    QTimer::singleShot(kAcceptPauseMs, this, [this] {
        if (m_tcp) m_tcp->resumeAccepting();
    });
}

bool HttpServer::makeRoom(const QString &peer) {
    if (m_perAddress.value(peer) >= m_limits.maxConnectionsPerAddress && !evictIdle(peer)) return false;
    if (m_open.size() >= connectionCap() && !evictIdle(QString())) return false;
    return true;
}

bool HttpServer::evictIdle(const QString &peer) {
    QObject *oldest = nullptr;
    qint64 since = 0;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        const detail::HttpConnection *c = it->connection;
        if (!c || !c->isIdle() || (!peer.isEmpty() && it->peer != peer)) continue;
        if (!oldest || c->waitingSinceMs() < since) {
            oldest = it.key();
            since = c->waitingSinceMs();
        }
    }
    if (!oldest) return false;
    QPointer<detail::HttpConnection> connection = m_open.value(oldest).connection;
    untrack(oldest);
    if (connection) connection->evict();
    return true;
}

void HttpServer::track(QTcpSocket *socket, const QString &peer, detail::HttpConnection *connection) {
    m_open.insert(socket, Open{peer, connection});
    ++m_perAddress[peer];
    connect(socket, &QObject::destroyed, this, &HttpServer::untrack);
}

void HttpServer::untrack(QObject *socket) {
    const auto it = m_open.find(socket);
    if (it == m_open.end()) return;
    const auto count = m_perAddress.find(it->peer);
    if (count != m_perAddress.end() && --*count <= 0) m_perAddress.erase(count);
    m_open.erase(it);
}

void HttpServer::refuse(QTcpSocket *socket) {
    socket->setParent(this);
    if (m_refusing >= kMaxRefusing) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_refusing;
    connect(socket, &QObject::destroyed, this, [this] { --m_refusing; });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    HttpResponse busy =
        HttpResponse::error(503, QStringLiteral("UNAVAILABLE"),
                            QStringLiteral("The server has too many open connections. Try again shortly."));
    busy.setHeader("retry-after", "1");
    socket->write(serialize(busy, false) + busy.body);
    socket->disconnectFromHost();
    QTimer::singleShot(1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void HttpServer::handOver(QTcpSocket *socket) {
    socket->setParent(nullptr);
    m_webSockets->handleConnection(socket);
}

void HttpServer::onNewWebSocket() {
    while (m_webSockets->hasPendingConnections()) {
        QWebSocket *ws = m_webSockets->nextPendingConnection();
        if (!ws) break;
        ws->setParent(this);
        // The channel's messages are small JSON objects; a larger one is refused from its
        // frame's header, before its payload is read.
        ws->setMaxAllowedIncomingFrameSize(kMaxWebSocketMessageBytes);
        ws->setMaxAllowedIncomingMessageSize(kMaxWebSocketMessageBytes);
        ws->setReadBufferSize(2 * static_cast<qint64>(kMaxWebSocketMessageBytes));
        HttpRequest request;
        request.method = "GET";
        const QUrl url = ws->requestUrl();
        request.rawPath = url.path(QUrl::FullyEncoded).toUtf8();
        if (request.rawPath.isEmpty()) request.rawPath = "/";
        request.target = request.rawPath;
        if (url.hasQuery()) {
            request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
            request.target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        }
        const QNetworkRequest handshake = ws->request();
        for (const QByteArray &name : handshake.rawHeaderList())
            request.headers.push_back({name.toLower(), handshake.rawHeader(name)});
        request.peer = ws->peerAddress();
        const WebSocketHandler *handler = m_router.webSocketRoute(request);
        if (!handler) {
            ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("No such address."));
            ws->deleteLater();
            continue;
        }
        (*handler)(ws, request);
    }
}

// ---------------------------------------------------------------------------------------------
// HttpConnection

namespace detail {

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server), m_socket(socket), m_server(server), m_waitingSinceMs(monotonicMs()) {
    m_socket->setParent(this);
    m_tls = qobject_cast<QSslSocket *>(socket) != nullptr;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::pump);
    // An answer the client has read makes room for the next one.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A connection's first head is due from the moment it opens.
    m_headDeadline = QDeadlineTimer(m_server->limits().headerTimeoutMs);
    armTimer();
    if (m_socket->bytesAvailable() > 0) QMetaObject::invokeMethod(this, &HttpConnection::pump, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

qint64 HttpConnection::unsent() const {
    if (!m_socket) return 0;
    qint64 bytes = m_socket->bytesToWrite();
    if (m_tls) bytes += static_cast<QSslSocket *>(m_socket)->encryptedBytesToWrite();
    return bytes;
}

void HttpConnection::evict() {
    m_closing = true;
    m_timer.stop();
    if (m_socket) m_socket->abort();
    deleteLater();
}

// QIODevice::read(n) sizes its answer for n bytes before it reads: asked for the rest of a 15 MiB
// body at every arrival of a few kilobytes, it would allocate (and give back) 15 MiB each time.
QByteArray HttpConnection::readAtMost(qint64 wanted) {
    return m_socket->read(std::min(wanted, m_socket->bytesAvailable()));
}

void HttpConnection::pump() {
    if (m_inPump || !m_socket) return;
    m_inPump = true;
    const HttpLimits &limits = m_server->limits();
    while (m_socket && !m_closing) {
        if (m_state == State::Handling) break;
        if (m_state == State::Draining) {
            m_drained += m_socket->skip(m_socket->bytesAvailable());
            if (m_drained > kDrainBytes) closeSoon();
            break;
        }
        // The client reads its answers before it gets more of them.
        if (unsent() > limits.maxUnsentBytes) break;
        if (m_state == State::Head) {
            if (m_firstRequest && m_buffer.isEmpty()) {
                // A WebSocket client's first request is an upgrade; QWebSocketServer reads the
                // handshake from the socket itself, so it stays unread until its end is in.
                const QByteArray peeked = m_socket->peek(limits.maxHeaderBytes + 4);
                if (peeked.indexOf("\r\n\r\n") < 0) {
                    if (peeked.size() > limits.maxHeaderBytes)
                        fail(431, QStringLiteral("The request's header is too large."));
                    break;
                }
                if (tryHandOverToWebSocket(peeked)) {
                    m_inPump = false;
                    return;
                }
            }
            if (m_headDeadline.isForever() && (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)) {
                m_headDeadline = QDeadlineTimer(limits.headerTimeoutMs);
                armTimer();
            }
            m_buffer += readAtMost(std::max<qint64>(0, limits.maxHeaderBytes + 4 - m_buffer.size()));
            if (!readHead()) break;
            startRequest();
            continue;
        }
        // State::Body
        // What the socket holds is bounded by its read buffer; of a counted body only the body
        // is taken, so that the next request stays where it is.
        if (m_chunked) m_buffer += m_socket->readAll();
        else if (m_bodyLeft > m_buffer.size()) m_buffer += readAtMost(m_bodyLeft - m_buffer.size());
        if (!readBody()) break;
        dispatch();
    }
    m_inPump = false;
}

bool HttpConnection::tryHandOverToWebSocket(const QByteArray &peeked) {
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    const Head head = parseHead(peeked.left(end));
    if (head.failure) return false;  // read normally; the failure is answered there
    HttpRequest request = head.request;
    if (request.method != "GET" || !headerHasToken(request.header("upgrade"), "websocket") ||
        !headerHasToken(request.header("connection"), "upgrade"))
        return false;
    if (!m_server->router().webSocketRoute(request)) return false;
    disconnect(m_socket, nullptr, this, nullptr);
    m_timer.stop();
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    m_server->handOver(socket);
    deleteLater();
    return true;
}

bool HttpConnection::readHead() {
    const HttpLimits &limits = m_server->limits();
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0 || end > limits.maxHeaderBytes) {
        if (end > limits.maxHeaderBytes || m_buffer.size() > limits.maxHeaderBytes)
            fail(431, QStringLiteral("The request's header is too large."));
        return false;
    }
    Head head = parseHead(m_buffer.left(end));
    m_buffer.remove(0, end + 4);
    if (head.failure) {
        fail(head.failure, head.reason);
        return false;
    }
    m_firstRequest = false;
    m_headDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    m_request = std::move(head.request);
    m_keepAlive = head.keepAlive;
    m_chunked = head.chunked;
    m_bodyLeft = head.length;
    return true;
}

void HttpConnection::startRequest() {
    const HttpLimits &limits = m_server->limits();
    m_request.peer = m_socket->peerAddress();
    m_request.secure = m_tls;
    HttpResponse noRoute;
    m_route = m_server->router().find(m_request, &noRoute);
    if (!m_route) {
        answerNow(std::move(noRoute));
        return;
    }
    const Admission admission = HttpRouter::admit(*m_route, m_request);
    if (admission.refusal) {
        answerNow(*admission.refusal);
        return;
    }
    m_bodyLimit = admission.maxBodyBytes < 0 ? limits.defaultBodyBytes : admission.maxBodyBytes;
    if (!m_chunked && m_bodyLeft > m_bodyLimit) {
        answerNow(HttpResponse::error(413, QStringLiteral("INVALID_ARGUMENT"), tooLarge(m_bodyLimit)));
        return;
    }
    // A counted body takes its share of the server's memory for bodies from its announced size
    // (a chunked one chunk by chunk), before any of it is read.
    m_bodyHold = m_server->m_bodies.holdFor({admission.account, admission.verified});
    if (!m_chunked && !m_bodyHold.grow(m_bodyLeft)) {
        answerBusy();
        return;
    }
    if (!m_chunked && m_bodyLeft > 0) m_request.body.reserve(m_bodyLeft);
    m_state = State::Body;
    if (m_bodyLeft > 0 || m_chunked) {
        if (equalsNoCase(m_request.header("expect"), "100-continue")) m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        const qint64 expected = m_chunked ? m_bodyLimit : m_bodyLeft;
        m_bodyDeadline =
            QDeadlineTimer(limits.bodyBaseMs + expected * 1000 / std::max<qsizetype>(1, limits.bodyBytesPerSecond));
        m_chunk = Chunk::Size;
        m_lastProgress = QDeadlineTimer(limits.bodyStallMs);
        armTimer();
    }
}

bool HttpConnection::readBody() {
    const qsizetype before = m_request.body.size();
    auto progressed = [&] {
        if (m_request.body.size() == before) return;
        m_lastProgress = QDeadlineTimer(m_server->limits().bodyStallMs);
        armTimer();
    };
    if (!m_chunked) {
        if (m_bodyLeft > 0 && !m_buffer.isEmpty()) {
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_bodyLeft, m_buffer.size()));
            m_request.body.append(m_buffer.constData(), take);
            m_buffer.remove(0, take);
            m_bodyLeft -= take;
            progressed();
        }
        return m_bodyLeft == 0;
    }
    for (;;) {
        switch (m_chunk) {
        case Chunk::Size: {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0) {
                if (m_buffer.size() > 1024) fail(400, QStringLiteral("Malformed chunk size."));
                progressed();
                return false;
            }
            QByteArray sizeText = m_buffer.left(eol);
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(400, QStringLiteral("Malformed chunk size."));
                return false;
            }
            // The announced size counts, before any of it is read.
            // Refused like an over-large Content-Length: what the client still sends is
            // drained, so that it reads the answer instead of meeting a reset connection.
            if (size > m_bodyLimit - m_request.body.size()) {
                answerNow(HttpResponse::error(413, QStringLiteral("INVALID_ARGUMENT"), tooLarge(m_bodyLimit)));
                return false;
            }
            if (!m_bodyHold.grow(size)) {
                answerBusy();
                return false;
            }
            m_buffer.remove(0, eol + 2);
            m_chunkLeft = size;
            m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            if (m_buffer.isEmpty()) {
                progressed();
                return false;
            }
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_chunkLeft, m_buffer.size()));
            m_request.body.append(m_buffer.constData(), take);
            m_buffer.remove(0, take);
            m_chunkLeft -= take;
            if (m_chunkLeft == 0) m_chunk = Chunk::DataEnd;
            break;
        }
        case Chunk::DataEnd:
            if (m_buffer.size() < 2) {
                progressed();
                return false;
            }
            if (!m_buffer.startsWith("\r\n")) {
                fail(400, QStringLiteral("Malformed chunk."));
                return false;
            }
            m_buffer.remove(0, 2);
            m_chunk = Chunk::Size;
            break;
        case Chunk::Trailer: {
            // Trailer lines (ignored) up to an empty one.
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0) {
                if (m_buffer.size() > m_server->limits().maxHeaderBytes)
                    fail(431, QStringLiteral("The request's trailer is too large."));
                return false;
            }
            m_buffer.remove(0, eol + 2);
            if (eol == 0) return true;
            break;
        }
        }
    }
}

void HttpConnection::dispatch() {
    m_state = State::Handling;
    m_timer.stop();
    const quint64 sequence = ++m_sequence;
    auto state = std::make_shared<HttpResponder::State>();
    state->connection = this;
    state->sequence = sequence;
    const HttpRequest request = std::exchange(m_request, HttpRequest());
    HttpRouter::invoke(*m_route, request, HttpResponder(state));
}

void HttpConnection::respond(quint64 sequence, HttpResponse response) {
    if (sequence != m_sequence || m_state != State::Handling || !m_socket) return;
    m_bodyHold.release();
    writeResponse(response, m_keepAlive);
    if (!m_keepAlive) {
        closeSoon();
        return;
    }
    m_state = State::Head;
    m_waitingSinceMs = monotonicMs();
    armTimer();
    // Requests may wait in the buffer behind this one; a handler that answered later is not
    // inside the loop that reads them.
    if (!m_inPump && !m_pumpQueued) {
        m_pumpQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pumpQueued = false;
                pump();
            },
            Qt::QueuedConnection);
    }
}

void HttpConnection::answerNow(HttpResponse response) {
    m_bodyHold.release();
    const bool bodyAnnounced = m_chunked || m_bodyLeft > 0;
    if (!bodyAnnounced) {
        // Nothing to skip: the connection goes on as after any answer.
        m_state = State::Handling;
        const quint64 sequence = ++m_sequence;
        respond(sequence, std::move(response));
        return;
    }
    // The body it announced is not read: the stream is no longer in step, so the connection ends
    // once the answer is out. What the client still sends meanwhile is dropped, so that the
    // client can read the answer before the connection closes.
    writeResponse(response, false);
    m_buffer.clear();
    m_state = State::Draining;
    armTimer();
}

void HttpConnection::writeResponse(const HttpResponse &response, bool keepAlive) {
    if (!m_socket) return;
    // A large body goes out as its own chunk, which the socket keeps shared instead of copying;
    // a small one joins the head in one write (one segment: Nagle is off).
    if (response.body.size() < 64 * 1024) {
        m_socket->write(serialize(response, keepAlive) + response.body);
    } else {
        m_socket->write(serialize(response, keepAlive));
        m_socket->write(response.body);
    }
}

void HttpConnection::fail(int status, const QString &message) {
    // The stream cannot be trusted past a malformed request: answer it and close.
    m_bodyHold.release();
    m_buffer.clear();
    writeResponse(HttpResponse::error(status, QStringLiteral("INVALID_ARGUMENT"), message), false);
    closeSoon();
}

void HttpConnection::answerBusy() {
    HttpResponse busy = HttpResponse::error(
        503, QStringLiteral("UNAVAILABLE"),
        QStringLiteral("The server holds as many unfinished requests as it takes. Try again shortly."));
    busy.setHeader("retry-after", "2");
    answerNow(std::move(busy));
}

void HttpConnection::closeSoon() {
    if (m_closing || !m_socket) return;
    m_closing = true;
    m_timer.start(kCloseGraceMs);  // a client that does not read the last answer is cut off
    m_socket->disconnectFromHost();
}

void HttpConnection::armTimer() {
    if (m_closing) return;
    const HttpLimits &limits = m_server->limits();
    switch (m_state) {
    case State::Head:
        m_timer.start(m_headDeadline.isForever()
                          ? limits.idleTimeoutMs
                          : static_cast<int>(std::max<qint64>(0, m_headDeadline.remainingTime())));
        break;
    case State::Body:
        m_timer.start(static_cast<int>(
            std::max<qint64>(0, std::min(m_lastProgress.remainingTime(), m_bodyDeadline.remainingTime()))));
        break;
    case State::Draining: m_timer.start(kDrainMs); break;
    case State::Handling: m_timer.stop(); break;
    }
}

void HttpConnection::onTimeout() {
    if (!m_socket) return;
    if (m_closing) {
        m_socket->abort();
        return;
    }
    switch (m_state) {
    case State::Head:
        if (m_headDeadline.isForever()) {
            closeSoon();  // kept alive and idle for too long
        } else if (m_buffer.isEmpty() && m_socket->bytesAvailable() == 0) {
            m_socket->abort();  // opened and never said anything
        } else {
            fail(408, QStringLiteral("The request's head did not arrive in time."));
        }
        break;
    case State::Body:
        if (m_lastProgress.hasExpired() || m_bodyDeadline.hasExpired())
            fail(408, QStringLiteral("The request's body did not arrive in time."));
        else armTimer();
        break;
    case State::Draining: closeSoon(); break;
    case State::Handling: break;
    }
}

}  // namespace detail
}  // namespace cloud
