#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtNetwork/QSslServer>

#include <memory>

namespace gatestest {

// A local HTTPS server that answers every request with the bytes it is given, for downloads
// that end in every way a real one can: a status, a body with or without its length, a
// connection cut in the middle of the body. The client trusts its certificate once trust()
// has run.
class InstallerServer : public QObject {
    Q_OBJECT
public:
    InstallerServer();
    ~InstallerServer() override;

    // The certificate becomes a trusted root of this process's default TLS configuration.
    static void trust();

    QString url(const QString &path = QStringLiteral("/downloads/setup.exe")) const;
    int requests() const { return m_requests; }

    // A complete answer: the status line, Content-Length unless `announceLength` is false (then
    // the connection's end closes the body).
    void answer(int status, const QByteArray &body, bool announceLength = true);
    // A 200 that announces `announced` bytes and then drops the connection after `body`.
    void answerCut(const QByteArray &body, qint64 announced);

private:
    void onConnection();

    QSslServer m_server;
    QByteArray m_response;
    bool m_cut = false;
    int m_requests = 0;
};

}  // namespace gatestest
