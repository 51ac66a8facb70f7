#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <memory>

class QHttpServer;

namespace cloud {

struct CloudOptions {
    QString dataDir;                               // where the backend keeps its files
    QString projectId = QStringLiteral("zentavo-local");
};

// The backend's HTTP front: every address of the backend is served from one origin.
class CloudServer : public QObject {
    Q_OBJECT
public:
    explicit CloudServer(CloudOptions options, QObject *parent = nullptr);
    ~CloudServer() override;

    // The backend's parts are made here, in this order, and each adds its addresses:
    //   documents (store, REST, live updates), authentication, rules, server functions, media.
    // Binds the address and port (0 = any free port). On failure returns false and sets `error`.
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;
    const CloudOptions &options() const { return m_options; }

private:
    void addRoutes();

    CloudOptions m_options;
    std::unique_ptr<QHttpServer> m_http;
    QHostAddress m_address;
    quint16 m_port = 0;
};

}  // namespace cloud
