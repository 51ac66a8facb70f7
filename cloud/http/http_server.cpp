#include "cloud/http/http_server.h"

#include "cloud/http/http_connection.h"

#include <QtCore/QDebug>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

namespace cloud {

namespace {

bool equalsNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool headerHasToken(const QByteArray &value, QByteArrayView token) {
    for (const QByteArray &part : value.split(','))
        if (equalsNoCase(part.trimmed(), token)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// HttpServer

HttpServer::HttpServer(QObject *parent) : QObject(parent) {
    m_webSockets = new QWebSocketServer(QStringLiteral("zentavo-cloud"), QWebSocketServer::NonSecureMode, this);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, &HttpServer::onNewWebSocket);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress &address, quint16 port, QString *error) {
    return startListening(new QTcpServer(this), address, port, error);
}

bool HttpServer::listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &tls,
                           QString *error) {
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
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
    // QSslServer announces a connection once the TLS handshake is done: pendingConnectionAvailable.
    connect(m_tcp, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::onNewConnection);
    return true;
}

quint16 HttpServer::port() const { return m_tcp ? m_tcp->serverPort() : 0; }

void HttpServer::close() {
    if (m_tcp) m_tcp->close();
}

void HttpServer::onNewConnection() {
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket *socket = m_tcp->nextPendingConnection();
        if (!socket) break;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        new detail::HttpConnection(socket, this);
    }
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
    : QObject(server), m_socket(socket), m_server(server) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (m_socket->bytesAvailable() > 0) QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::onReadyRead() {
    if (!m_socket || m_closing) return;
    if (m_buffer.isEmpty() && m_pending.empty() && tryHandOverToWebSocket()) return;
    m_buffer += m_socket->readAll();
    processBuffer();
}

// A WebSocket client's first request is an upgrade. QWebSocketServer reads the handshake from
// the socket itself, so the request is only peeked at here; the socket is handed over untouched.
bool HttpConnection::tryHandOverToWebSocket() {
    const QByteArray head = m_socket->peek(m_server->maxHeaderBytes());
    if (!head.startsWith("GET ")) return false;
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) return false;  // read normally; an upgrade split over packets is retried below
    QByteArray copy = head.left(end + 4);
    std::swap(copy, m_buffer);
    HttpRequest request;
    bool keepAlive = true;
    m_peeking = true;
    const Parse parsed = parseRequest(&request, &keepAlive);
    m_peeking = false;
    std::swap(copy, m_buffer);
    if (parsed != Parse::Done) return false;
    if (!headerHasToken(request.header("upgrade"), "websocket") || !headerHasToken(request.header("connection"), "upgrade"))
        return false;
    if (!m_server->router().webSocketRoute(request)) return false;
    disconnect(m_socket, nullptr, this, nullptr);
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    m_server->handOver(socket);
    deleteLater();
    return true;
}

HttpConnection::Parse HttpConnection::parseRequest(HttpRequest *request, bool *keepAlive) {
    const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (m_buffer.size() > m_server->maxHeaderBytes()) {
            fail(431, QStringLiteral("The request's header is too large."));
            return Parse::Failed;
        }
        return Parse::Incomplete;
    }
    if (headerEnd > m_server->maxHeaderBytes()) {
        fail(431, QStringLiteral("The request's header is too large."));
        return Parse::Failed;
    }
    const QByteArray head = m_buffer.left(headerEnd);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/')) {
        fail(400, QStringLiteral("Malformed request line."));
        return Parse::Failed;
    }
    const QByteArray &version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(505, QStringLiteral("Only HTTP/1.0 and HTTP/1.1 are served."));
        return Parse::Failed;
    }
    request->method = requestLine[0].toUpper();
    request->target = requestLine[1];
    const qsizetype q = request->target.indexOf('?');
    request->rawPath = q < 0 ? request->target : request->target.left(q);
    request->query = q < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(request->target.mid(q + 1)));
    request->headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t') {
            fail(400, QStringLiteral("Malformed header line."));
            return Parse::Failed;
        }
        request->headers.push_back({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray connection = request->header("connection");
    *keepAlive = version == "HTTP/1.1" ? !headerHasToken(connection, "close") : headerHasToken(connection, "keep-alive");

    const qsizetype bodyStart = headerEnd + 4;
    const bool chunked = headerHasToken(request->header("transfer-encoding"), "chunked");
    const QByteArray lengthText = request->header("content-length");
    if (chunked && !lengthText.isEmpty()) {
        fail(400, QStringLiteral("Both Content-Length and chunked encoding were sent."));
        return Parse::Failed;
    }
    auto askForBody = [&] {
        if (!m_peeking && !m_sentContinue && equalsNoCase(request->header("expect"), "100-continue")) {
            m_sentContinue = true;
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return Parse::Incomplete;
    };
    if (chunked) {
        QByteArray body;
        qsizetype pos = bodyStart;
        while (true) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n", pos);
            if (lineEnd < 0) return askForBody();
            QByteArray sizeText = m_buffer.mid(pos, lineEnd - pos);
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(400, QStringLiteral("Malformed chunk size."));
                return Parse::Failed;
            }
            if (body.size() + size > m_server->maxBodyBytes()) {
                fail(413, QStringLiteral("The request's body is too large."));
                return Parse::Failed;
            }
            pos = lineEnd + 2;
            if (size == 0) {
                // Trailers up to an empty line.
                const qsizetype trailerEnd = m_buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0) return askForBody();
                if (trailerEnd != pos) {
                    const qsizetype end = m_buffer.indexOf("\r\n\r\n", pos);
                    if (end < 0) return askForBody();
                    pos = end + 4;
                } else {
                    pos += 2;
                }
                break;
            }
            if (m_buffer.size() < pos + size + 2) return askForBody();
            body += m_buffer.mid(pos, size);
            pos += size + 2;
        }
        request->body = std::move(body);
        m_buffer.remove(0, pos);
    } else {
        qlonglong length = 0;
        if (!lengthText.isEmpty()) {
            bool ok = false;
            length = lengthText.toLongLong(&ok);
            if (!ok || length < 0) {
                fail(400, QStringLiteral("Malformed Content-Length."));
                return Parse::Failed;
            }
        }
        if (length > m_server->maxBodyBytes()) {
            fail(413, QStringLiteral("The request's body is too large."));
            return Parse::Failed;
        }
        if (m_buffer.size() < bodyStart + length) return askForBody();
        request->body = m_buffer.mid(bodyStart, length);
        m_buffer.remove(0, bodyStart + length);
    }
    m_sentContinue = false;
    return Parse::Done;
}

void HttpConnection::processBuffer() {
    while (m_socket && !m_closing && m_pending.empty() && !m_buffer.isEmpty()) {
        HttpRequest request;
        bool keepAlive = true;
        if (parseRequest(&request, &keepAlive) != Parse::Done) return;
        request.peer = m_socket->peerAddress();
        const quint64 sequence = m_nextSequence++;
        m_pending[sequence].keepAlive = keepAlive;
        auto state = std::make_shared<HttpResponder::State>();
        state->connection = this;
        state->sequence = sequence;
        m_server->router().dispatch(request, HttpResponder(state));
    }
}

void HttpConnection::respond(quint64 sequence, HttpResponse response) {
    auto it = m_pending.find(sequence);
    if (it == m_pending.end()) return;
    it->second.ready = true;
    it->second.response = std::move(response);
    flushReady();
    // A handler that answered later may have left further requests waiting in the buffer.
    if (m_pending.empty() && !m_buffer.isEmpty())
        QMetaObject::invokeMethod(this, &HttpConnection::processBuffer, Qt::QueuedConnection);
}

void HttpConnection::flushReady() {
    while (!m_pending.empty()) {
        auto it = m_pending.begin();
        if (it->first != m_nextToWrite || !it->second.ready) return;
        const bool keepAlive = it->second.keepAlive;
        writeResponse(it->second.response, keepAlive);
        m_pending.erase(it);
        ++m_nextToWrite;
        if (!keepAlive) {
            m_closing = true;
            if (m_socket) m_socket->disconnectFromHost();
            return;
        }
    }
}

void HttpConnection::writeResponse(const HttpResponse &response, bool keepAlive) {
    if (!m_socket) return;
    QByteArray out;
    out.reserve(256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        if (name == "content-length" || name == "connection") continue;
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // A large body goes out as its own chunk, which the socket keeps shared instead of copying;
    // a small one joins the head in one write (one segment: Nagle is off).
    if (response.body.size() < 64 * 1024) {
        out += response.body;
        m_socket->write(out);
    } else {
        m_socket->write(out);
        m_socket->write(response.body);
    }
}

void HttpConnection::fail(int status, const QString &message) {
    // The stream cannot be trusted past a malformed request: answer it and close.
    if (m_peeking) return;
    m_buffer.clear();
    const quint64 sequence = m_nextSequence++;
    m_pending[sequence] = Pending{true, false,
                                  HttpResponse::error(status, QStringLiteral("INVALID_ARGUMENT"), message)};
    flushReady();
}

}  // namespace detail
}  // namespace cloud
