#include "cloud/http/cloud_server.h"

#include <QtCore/QJsonObject>
#include <QtHttpServer/QHttpServer>
#include <QtHttpServer/QHttpServerResponse>

namespace cloud {

CloudServer::CloudServer(CloudOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_http(std::make_unique<QHttpServer>()) {
    addRoutes();
}

CloudServer::~CloudServer() = default;

void CloudServer::addRoutes() {
    m_http->route(QStringLiteral("/healthz"), QHttpServerRequest::Method::Get, [] {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
    });
}

bool CloudServer::listen(const QHostAddress &address, quint16 port, QString *error) {
    const quint16 bound = m_http->listen(address, port);
    if (bound == 0) {
        if (error)
            *error = QStringLiteral("Cannot listen on %1:%2").arg(address.toString()).arg(port);
        return false;
    }
    m_address = address;
    m_port = bound;
    return true;
}

QUrl CloudServer::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_address.toString());
    url.setPort(m_port);
    return url;
}

}  // namespace cloud
