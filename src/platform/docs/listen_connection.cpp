/*
 * Keeps one WebSocket to the backend alive for as long as it is wanted, and passes text and binary
 * frames on alike, as bytes. open() starts the cycle: connectNow() makes a socket, the end of that
 * socket leads to onDisconnected(), and this arms the retry timer, which calls connectNow() again.
 * Messages given to send() while the channel is down are dropped, not queued, so callers must send
 * them again after connected().
 */
#include "platform/docs/listen_connection.h"

#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

namespace docs::detail {

namespace {
constexpr int kFirstDelayMs = 200;
constexpr int kMaxDelayMs = 5000;
}  // namespace

ListenConnection::ListenConnection(QUrl url, QObject *parent) : QObject(parent), m_url(std::move(url)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ListenConnection::connectNow);
}

ListenConnection::~ListenConnection() {
    m_wanted = false;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

void ListenConnection::setAuthorization(const QString &token) {
    if (token == m_token) return;
    m_token = token;
    if (m_connected) send(QJsonObject{{QStringLiteral("auth"), token}});
}

void ListenConnection::resendAuthorization() {
    if (m_connected && !m_token.isEmpty()) send(QJsonObject{{QStringLiteral("auth"), m_token}});
}

void ListenConnection::moveTo(const QUrl &url) {
    if (url == m_url) return;
    m_url = url;
    // Not wanted yet: the new address is only stored, and the next open() uses it.
    if (!m_wanted) return;
    // close() clears the wish to stay connected, so it is kept here and put back before
    // connecting.
    const bool wanted = m_wanted;
    close();
    m_wanted = wanted;
    m_delayMs = kFirstDelayMs;
    connectNow();
}

void ListenConnection::open() {
    m_wanted = true;
    if (m_socket || m_retry.isActive()) return;
    connectNow();
}

void ListenConnection::close() {
    m_wanted = false;
    m_retry.stop();
    if (m_socket) {
        QWebSocket *s = m_socket;
        m_socket = nullptr;
        // Signals are cut before abort(), so the loss is reported once, by the emit below.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (m_connected) {
        m_connected = false;
        emit disconnected();
    }
}

void ListenConnection::connectNow() {
    if (!m_wanted || m_socket) return;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_everConnected = false;
    connect(m_socket, &QWebSocket::connected, this, [this] {
        m_connected = true;
        m_everConnected = true;
        m_delayMs = kFirstDelayMs;
        // The request header holds the token known when the socket was opened; one set since then
        // goes out here, ahead of whatever the handlers of connected() send.
        if (!m_token.isEmpty()) send(QJsonObject{{QStringLiteral("auth"), m_token}});
        emit connected();
    });
    // A refused connection never reports "disconnected"; the state change covers both.
    connect(m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // Queued, so that the socket is not torn down from inside its own signal.
        if (state == QAbstractSocket::UnconnectedState)
            QMetaObject::invokeMethod(this, &ListenConnection::onDisconnected, Qt::QueuedConnection);
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { emit messageReceived(text.toUtf8()); });
    // Asked for below; a backend that does not know the header goes on sending text frames.
    connect(m_socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray &bytes) { emit messageReceived(bytes); });
    QNetworkRequest request(m_url);
    request.setRawHeader("X-Zentavo-Listen-Frames", "binary");
    if (!m_token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    m_socket->open(request);
}

void ListenConnection::onDisconnected() {
    // This call was queued, so a newer socket may be in place by now; one that is opening or open
    // is left alone.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) return;
    if (!m_socket && !m_connected) return;  // already handled
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    const bool was = m_connected;
    const bool reached = m_everConnected;
    m_connected = false;
    if (was) emit disconnected();
    if (!m_wanted) return;
    if (!reached) {
        emit unreachable();
        // Moved to another server meanwhile: that connection is under way already.
        if (m_socket || !m_wanted) return;
    }
    // Failed attempts wait 200, 400, 800, 1600, 3200 and then 5000 ms; a successful connection
    // starts over at 200.
    m_retry.start(m_delayMs);
    m_delayMs = std::min(m_delayMs * 2, kMaxDelayMs);
}

void ListenConnection::send(const QJsonObject &message) {
    if (m_socket && m_connected)
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

}  // namespace docs::detail
