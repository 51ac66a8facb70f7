#pragma once

// The desk's end of the backend's live-updates channel (the protocol is described in
// cloud/store/listen_channel.h): one WebSocket, opened on demand, reopened with a growing pause
// (0.2 s doubling up to 5 s) whenever it is lost, until close() is called.

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

class QWebSocket;

namespace docs::detail {

class ListenConnection : public QObject {
    Q_OBJECT
public:
    explicit ListenConnection(QUrl url, QObject *parent = nullptr);
    ~ListenConnection() override;

    void open();   // connects (again) unless already open or opening
    void close();  // stops and does not reconnect
    bool isConnected() const { return m_connected; }
    void send(const QJsonObject &message);
    // Sent first on every (re)connection.
    void setAuthorization(const QString &token);
    // Sends the token again now (the server said the one it has lapsed).
    void resendAuthorization();
    // Another server: the connection (if any) is dropped and made there at once.
    void moveTo(const QUrl &url);

signals:
    void connected();
    void disconnected();
    // A connection could not be made (nothing answered): another server may be tried.
    void unreachable();
    void messageReceived(const QByteArray &message);  // one JSON text, UTF-8

private:
    void connectNow();
    void onDisconnected();

    QUrl m_url;
    QWebSocket *m_socket = nullptr;
    QTimer m_retry;
    int m_delayMs = 200;
    bool m_wanted = false;
    bool m_connected = false;
    bool m_everConnected = false;  // the current socket reached the server
    QString m_token;
};

}  // namespace docs::detail
