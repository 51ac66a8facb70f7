/*
 * Sends HTTP/1.1 requests to one origin and keeps finished connections for later requests. send()
 * builds the request as one byte array, gets an idle or new socket from takeConnection() and hands
 * both to an HttpExchange, which follows the socket's signals until it emits finished(). Incoming
 * bytes go from onReadyRead() to parse(), which reads the head first and then the body in the way
 * the head calls for. Afterwards send() takes the socket back and either parks it in m_idle
 * through keepIdle() or disposes of it. An exchange ends once, in finish() or fail(), and m_done
 * makes it ignore later signals.
 */
#include "platform/net/keep_alive_http_client.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QTimer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <memory>

namespace platform {

namespace detail {

// One request and its answer on one connection. Reads the status line and headers, then the
// body by Content-Length, by chunks, or up to the close of the connection.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(QTcpSocket *socket, QByteArray request, bool headRequest, int timeoutMs)
        : m_socket(socket), m_request(std::move(request)), m_head(headRequest) {
        connect(socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
        connect(socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::onClosed);
        // Over TLS the request has to wait for encrypted(), since connected() already comes before
        // the handshake.
        if (auto *ssl = qobject_cast<QSslSocket *>(socket))
            connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::writeRequest);
        else connect(socket, &QTcpSocket::connected, this, &HttpExchange::writeRequest);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Set before fail(), because the code waiting for finished() reads it to tell a
            // timeout from a broken connection.
            m_timedOut = true;
            fail(QStringLiteral("no answer in time"));
        });
        // Runs from here, so connecting and the TLS handshake count towards the limit too. Zero or
        // less means no limit.
        if (timeoutMs > 0) m_timer.start(timeoutMs);
        // A reused socket is already connected or encrypted and will not signal that again, so its
        // request is written at once.
        const bool ready = qobject_cast<QSslSocket *>(socket) ? static_cast<QSslSocket *>(socket)->isEncrypted()
                                                              : socket->state() == QAbstractSocket::ConnectedState;
        if (ready) writeRequest();
    }

    bool done() const { return m_done; }
    // The text doubles as the failure flag, so fail() must be given a text that is not empty.
    bool failed() const { return !m_error.isEmpty(); }
    bool timedOut() const { return m_timedOut; }
    bool answerStarted() const { return m_answerStarted; }
    // Bytes left over after the answer rule out reuse: they would be taken for the start of the
    // next answer.
    bool reusable() const { return m_done && !failed() && m_keepAlive && m_buffer.size() == m_offset; }
    const QString &error() const { return m_error; }
    HttpResponse takeResponse() { return std::move(m_response); }
    // Hands the connection back, no longer followed by this exchange.
    QTcpSocket *releaseSocket() {
        if (m_socket) disconnect(m_socket, nullptr, this, nullptr);
        return std::exchange(m_socket, nullptr);
    }

signals:
    void finished();

private:
    enum class Body { None, Length, Chunked, UntilClose };

    // Runs at most once, whether called by the constructor or by a socket signal.
    void writeRequest() {
        if (m_written || !m_socket) return;
        m_written = true;
        m_socket->write(m_request);
        m_request.clear();
    }

    void onReadyRead() {
        if (m_done || !m_socket) return;
        // By now parse() has moved any body bytes that came with the headers out of m_buffer, so
        // reading straight into the body keeps the order.
        if (m_headersDone && m_body == Body::Length) {
            // The common large case: read straight into the room reserved for the body, with no
            // block of its own in between.
            const qint64 available = m_socket->bytesAvailable();
            if (available <= 0) return;
            const qsizetype at = m_response.body.size();
            m_response.body.resize(at + available);
            const qint64 got = m_socket->read(m_response.body.data() + at, available);
            m_response.body.resize(at + std::max<qint64>(got, 0));
            if (got <= 0) return;
        } else {
            const QByteArray chunk = m_socket->readAll();
            if (chunk.isEmpty()) return;
            m_buffer.append(chunk);
        }
        m_answerStarted = true;
        // start() begins the full interval again. An inactive timer means that no limit was asked
        // for, and it must stay off.
        if (m_timer.isActive()) m_timer.start();  // the limit is for silence, not for a long answer
        parse();
    }

    // Serves both disconnected and errorOccurred. A close completes a body that has no announced
    // end; in the other cases the answer is cut short and the exchange fails.
    void onClosed() {
        if (m_done) return;
        if (m_headersDone && m_body == Body::UntilClose) {
            // Everything before m_offset is the head, already read; the rest of the buffer is the
            // whole body.
            m_buffer.remove(0, m_offset);
            m_response.body.append(m_buffer);
            m_buffer.clear();
            m_offset = 0;
            m_keepAlive = false;
            finish();
            return;
        }
        fail(m_socket && m_socket->error() != QAbstractSocket::RemoteHostClosedError &&
                     !m_socket->errorString().isEmpty()
                 ? m_socket->errorString()
                 : QStringLiteral("the connection was closed before the answer was complete"));
    }

    void parse() {
        // False means that the head is incomplete or that the exchange has just failed; either way
        // there is no body to read yet.
        if (!m_headersDone && !parseHead()) return;
        switch (m_body) {
        case Body::None: finish(); return;
        case Body::Length:
            if (m_offset < m_buffer.size()) {
                m_response.body.append(m_buffer.constData() + m_offset, m_buffer.size() - m_offset);
                m_buffer.clear();
                m_offset = 0;
            }
            // With 10 bytes announced and 12 received, the body is cut to 10 and the connection is
            // given up.
            if (m_response.body.size() >= m_length) {
                if (m_response.body.size() > m_length) {
                    // More than announced: the connection cannot carry another request.
                    m_response.body.truncate(m_length);
                    m_keepAlive = false;
                }
                finish();
            }
            return;
        case Body::Chunked: parseChunks(); return;
        case Body::UntilClose: return;
        }
    }

    // The status line and headers, once they are all in; false while they are not.
    bool parseHead() {
        // Loops to step over interim answers. "HTTP/1.1 100 Continue" and its empty line take 25
        // bytes: end is 21, m_offset becomes 25, and the next round looks for the real head from
        // there.
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n", m_offset);
            if (end < 0) {
                // Bounds the buffer while the empty line that ends the headers has not come.
                if (m_buffer.size() - m_offset > 64 * 1024) fail(QStringLiteral("the answer's headers are too long"));
                return false;
            }
            // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
            // removes.
            const QList<QByteArray> lines = m_buffer.mid(m_offset, end - m_offset).split('\n');
            m_offset = end + 4;
            const QList<QByteArray> status = lines.first().trimmed().split(' ');
            bool ok = false;
            const int code = status.size() >= 2 ? status.at(1).toInt(&ok) : 0;
            if (!ok || !status.first().startsWith("HTTP/1.")) {
                fail(QStringLiteral("the answer is not HTTP"));
                return false;
            }
            if (code >= 100 && code < 200) continue;  // an interim answer; the real one follows
            m_response.status = code;
            // HTTP/1.1 keeps connections open unless told otherwise, HTTP/1.0 does not; a
            // Connection header below overrides this.
            m_keepAlive = status.first() == "HTTP/1.1";
            qint64 length = -1;
            bool chunked = false;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                m_response.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
                else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
                    chunked = value.toLower().contains("chunked");
                else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
                    const QByteArray v = value.toLower();
                    if (v.contains("close")) m_keepAlive = false;
                    else if (v.contains("keep-alive")) m_keepAlive = true;
                }
            }
            m_headersDone = true;
            // The order matters. An answer to HEAD may announce the length of a body that never
            // follows, so waiting for it would end in a timeout; and chunked coding takes
            // precedence over a Content-Length.
            if (m_head || code == 204 || code == 304) m_body = Body::None;
            else if (chunked) m_body = Body::Chunked;
            else if (length >= 0) {
                m_body = length == 0 ? Body::None : Body::Length;
                m_length = length;
                m_response.body.reserve(length);
            } else {
                // With neither a length nor chunks, only the close marks the end of the body, so
                // the connection cannot serve again.
                m_body = Body::UntilClose;
                m_keepAlive = false;
            }
            return true;
        }
    }

    // Alternates between a size line and its data, and leaves the loop when more bytes are needed.
    // For "5\r\nhello\r\n0\r\n\r\n" the size line moves m_offset to 3, the data and its line end
    // move it to 10, and the last chunk with its empty line to 15, the buffer's end, so the
    // connection stays reusable.
    void parseChunks() {
        for (;;) {
            if (m_chunkLeft < 0) {
                const qsizetype lineStart = m_offset;
                const qsizetype eol = m_buffer.indexOf("\r\n", m_offset);
                if (eol < 0) break;
                QByteArray sizeText = m_buffer.mid(m_offset, eol - m_offset);
                // Drops a chunk extension: "1a;x=y" leaves "1a", which is 26 bytes.
                if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
                bool ok = false;
                const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    fail(QStringLiteral("the answer's chunks cannot be read"));
                    return;
                }
                if (size == 0) {
                    // The last chunk; trailers (ignored) end with an empty line.
                    const qsizetype after = eol + 2;
                    // Without trailers the empty line follows directly; with them, the end is the
                    // first empty line after the trailers.
                    qsizetype end = -1;
                    if (m_buffer.mid(after, 2) == "\r\n") end = after + 2;
                    else if (const qsizetype t = m_buffer.indexOf("\r\n\r\n", after); t >= 0) end = t + 4;
                    if (end < 0) {
                        m_offset = lineStart;  // read the last chunk again when the rest is in
                        break;
                    }
                    m_offset = end;
                    finish();
                    return;
                }
                m_offset = eol + 2;
                m_chunkLeft = size;
            }
            const qint64 available = m_buffer.size() - m_offset;
            // A chunk is copied only when it is complete with its line end (the 2). Until then
            // m_chunkLeft keeps its size, and the next call goes on from here.
            if (available < m_chunkLeft + 2) break;
            m_response.body.append(m_buffer.constData() + m_offset, m_chunkLeft);
            m_offset += m_chunkLeft + 2;
            m_chunkLeft = -1;
        }
        // Read bytes are dropped only once they exceed 1 MiB, so that the rest of the buffer is
        // not moved after every read.
        if (m_offset > 1024 * 1024) {
            m_buffer.remove(0, m_offset);
            m_offset = 0;
        }
    }

    void finish() {
        if (m_done) return;
        m_done = true;
        m_timer.stop();
        // Must stay the last step: the waiting coroutine may go on inside the signal and destroy
        // this exchange.
        emit finished();
    }

    void fail(const QString &why) {
        if (m_done) return;
        // Set before abort(), whose signals lead back into onClosed().
        m_done = true;
        m_error = why;
        m_keepAlive = false;
        m_timer.stop();
        if (m_socket) m_socket->abort();  // its signals find this exchange done
        emit finished();
    }

    QTcpSocket *m_socket;
    QByteArray m_request;
    bool m_head;
    bool m_written = false;
    QTimer m_timer;
    QByteArray m_buffer;
    // Where the unread part of m_buffer begins.
    qsizetype m_offset = 0;
    bool m_headersDone = false;
    Body m_body = Body::None;
    qint64 m_length = 0;
    // Size of the chunk whose data is awaited; -1 when a size line comes next.
    qint64 m_chunkLeft = -1;
    bool m_keepAlive = true;
    bool m_done = false;
    bool m_timedOut = false;
    bool m_answerStarted = false;
    QString m_error;
    HttpResponse m_response;
};

}  // namespace detail

KeepAliveHttpClient::KeepAliveHttpClient(const QUrl &origin, QObject *parent)
    : QObject(parent), m_origin(origin), m_tls(origin.scheme() == QLatin1String("https")) {
    const int defaultPort = m_tls ? 443 : 80;
    // The Host header names the port only when it differs from the scheme's default: http on port
    // 8080 gives "host:8080", on port 80 just "host". International names go out in their ASCII
    // form.
    m_hostHeader = QUrl::toAce(origin.host());
    if (origin.port(defaultPort) != defaultPort) m_hostHeader += ':' + QByteArray::number(origin.port());
}

KeepAliveHttpClient::~KeepAliveHttpClient() {
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_idle))
        if (socket) socket->abort();
}

// Prefers the connection parked last and discards unusable ones on the way. A new socket is
// returned while still connecting; the exchange waits for it.
QTcpSocket *KeepAliveHttpClient::takeConnection(bool *reused) {
    while (!m_idle.isEmpty()) {
        QPointer<QTcpSocket> socket = m_idle.takeLast();
        if (!socket) continue;
        // Removes the handler set by keepIdle(), which would otherwise delete the socket when it
        // closes during the coming request.
        disconnect(socket, nullptr, this, nullptr);
        // Unread bytes on an idle connection belong to no request and would be mistaken for the
        // next answer.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
            *reused = true;
            return socket;
        }
        socket->abort();
        socket->deleteLater();
    }
    *reused = false;
    const quint16 port = quint16(m_origin.port(m_tls ? 443 : 80));
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        ssl->connectToHostEncrypted(m_origin.host(), port);
        return ssl;
    }
    auto *socket = new QTcpSocket(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->connectToHost(m_origin.host(), port);
    return socket;
}

// Limits idle connections only; requests running at the same time may open more than six, and the
// surplus is closed as they finish.
void KeepAliveHttpClient::keepIdle(QTcpSocket *socket) {
    constexpr qsizetype kMaxIdle = 6;
    if (m_idle.size() >= kMaxIdle) {
        socket->disconnectFromHost();
        socket->deleteLater();
        return;
    }
    // An idle connection the backend closes (it stopped, say) is dropped at once.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_idle.removeAll(QPointer<QTcpSocket>(socket));
        socket->deleteLater();
    });
    m_idle.append(socket);
}

QCoro::Task<HttpResponse> KeepAliveHttpClient::send(QByteArray method, QByteArray target, HttpHeaders headers,
                                                    QByteArray body, int timeoutMs) {
    QByteArray request;
    request.reserve(256 + body.size());
    request += method + ' ' + (target.isEmpty() ? QByteArrayLiteral("/") : target) +
               " HTTP/1.1\r\nHost: " + m_hostHeader + "\r\n";
    for (const auto &[name, value] : headers) request += name + ": " + value + "\r\n";
    // A POST, PUT or PATCH without a body announces "Content-Length: 0", so that the server does
    // not wait for one; a GET without a body sends no such header.
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n";
    request += body;
    const bool head = method == "HEAD";

    // The client may be destroyed during the wait below, so its members are touched afterwards
    // only if this is still set.
    QPointer<KeepAliveHttpClient> self(this);
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        QTcpSocket *socket = takeConnection(&reused);
        // Gets its own copy of the request, as a second attempt needs it again.
        auto exchange = std::make_unique<detail::HttpExchange>(socket, request, head, timeoutMs);
        // An exchange that ended inside its constructor has already emitted finished(), and
        // waiting for it would never end.
        if (!exchange->done()) {
            detail::HttpExchange *waited = exchange.get();
            co_await qCoro(waited, &detail::HttpExchange::finished);
        }
        QTcpSocket *released = exchange->releaseSocket();
        if (!exchange->failed()) {
            const bool reusable = exchange->reusable();
            HttpResponse response = exchange->takeResponse();
            if (self && released && reusable && released->state() == QAbstractSocket::ConnectedState) {
                self->keepIdle(released);
            } else if (released) {
                released->abort();
                released->deleteLater();
            }
            co_return response;
        }
        if (released) released->deleteLater();
        // Checked before the retry: a request that met silence is not sent again.
        if (exchange->timedOut()) throw HttpTimeoutError(QStringLiteral("No answer within %1 ms.").arg(timeoutMs));
        // A kept connection may have been closed by the peer just as it was taken.
        if (!(reused && !exchange->answerStarted() && attempt == 0 && self)) throw NetworkError(exchange->error());
    }
}

}  // namespace platform

#include "keep_alive_http_client.moc"
