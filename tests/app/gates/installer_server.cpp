#include "installer_server.h"

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>

#include <QtCore/QTimer>

namespace gatestest {

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, made for these tests only.
const QByteArray kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBmzCCAUGgAwIBAgIUNIhBibtar5tHI9NinOmZ6MFdSYUwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTA1NTc1NFoYDzIxMjYxMTIx
MDU1NzU0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQcEmjZadravfWTXTQPUQD8XXhFWZ4aoRwMuOGd0MpKG5IvKYk3WW4A
dKR5p0EiIMAno09a5fFrd5zXOuVuxUFUo28wbTAdBgNVHQ4EFgQUrgT8fA7+Y4gR
bhr6c60W3eEG+ikwHwYDVR0jBBgwFoAUrgT8fA7+Y4gRbhr6c60W3eEG+ikwGgYD
VR0RBBMwEYcEfwAAAYIJbG9jYWxob3N0MA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZI
zj0EAwIDSAAwRQIgTy6LfHotvrV4hUWw1caa1GpIVi3Qd4rmjas89QNeQXUCIQDH
iKernPegPUnUU8Bo0l02GjT+YxOOngUKRPbK9oqabg==
-----END CERTIFICATE-----
)";
const QByteArray kKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg/AA7xERfjU+/dweJ
Is7Dq/64oxDMShUNaCUnLakIO/qhRANCAAQcEmjZadravfWTXTQPUQD8XXhFWZ4a
oRwMuOGd0MpKG5IvKYk3WW4AdKR5p0EiIMAno09a5fFrd5zXOuVuxUFU
-----END PRIVATE KEY-----
)";

}  // namespace

InstallerServer::InstallerServer() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(kCertificate, QSsl::Pem));
    tls.setPrivateKey(QSslKey(kKey, QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &InstallerServer::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

InstallerServer::~InstallerServer() = default;

void InstallerServer::trust() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(QSslCertificate(kCertificate, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(config);
}

QString InstallerServer::url(const QString &path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void InstallerServer::answer(int status, const QByteArray &body, bool announceLength) {
    m_response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/octet-stream\r\n";
    if (announceLength) m_response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    m_response += "Connection: close\r\n\r\n" + body;
    m_cut = false;
}

void InstallerServer::answerCut(const QByteArray &body, qint64 announced) {
    m_response = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(announced) + "\r\n\r\n" + body;
    m_cut = true;
}

void InstallerServer::onConnection() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            if (!received->contains("\r\n\r\n")) return;
            received->clear();
            ++m_requests;
            if (m_cut) {
                socket->write(m_response);
                socket->flush();
                socket->abort();
                return;
            }
            // Two parts a moment apart, so that the client sees the download progress even on
            // a busy machine that would otherwise read it all at once.
            const qsizetype half = m_response.size() / 2;
            socket->write(m_response.left(half));
            socket->flush();
            QTimer::singleShot(30, socket, [socket, rest = m_response.mid(half)] {
                socket->write(rest);
                socket->disconnectFromHost();
            });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace gatestest
