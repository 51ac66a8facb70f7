/*
 * Serves one prepared response over TLS on the loopback address. answer() and answerCut() store
 * the bytes and the way to end the connection, and onConnection() sends whatever is stored when a
 * request's headers are complete, so the response has to be set before the client asks.
 */
#include "installer_server.h"

#include "support/test_certificate.h"

#include <QtNetwork/QSslSocket>

#include <QtCore/QTimer>

namespace gatestest {

InstallerServer::InstallerServer() {
    m_server.setSslConfiguration(testsupport::testServerTlsConfiguration());
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &InstallerServer::onConnection);
    // Port 0 lets the system pick a free port; url() reads the chosen one back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

InstallerServer::~InstallerServer() = default;

void InstallerServer::trust() { testsupport::trustTestCertificate(); }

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
            // Headers may arrive in several pieces, so they are gathered per socket until the
            // blank line that ends them.
            if (!received->contains("\r\n\r\n")) return;
            received->clear();
            ++m_requests;
            if (m_cut) {
                socket->write(m_response);
                // abort() discards unsent data, so the bytes are pushed out first.
                socket->flush();
                socket->abort();
                return;
            }
            // Two parts a moment apart, so that the client sees the download progress even on
            // a busy machine that would otherwise read it all at once.
            const qsizetype half = m_response.size() / 2;
            socket->write(m_response.left(half));
            socket->flush();
            // The rest is copied into the timer's lambda, so a later answer() cannot change a
            // reply that is half sent. With the socket as context, the timer does nothing once the
            // socket is gone.
            QTimer::singleShot(30, socket, [socket, rest = m_response.mid(half)] {
                socket->write(rest);
                socket->disconnectFromHost();
            });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace gatestest
