#include "cloud/http/cloud_server.h"

#include "cloud/auth/auth_part.h"
#include "cloud/functions/function_host.h"
#include "cloud/media/media_worker.h"
#include "cloud/records/client_records_keeper.h"
#include "cloud/rules/rules_part.h"
#include "cloud/store/documents_service.h"

#include <QtCore/QJsonObject>

namespace cloud {

CloudServer::CloudServer(CloudOptions options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_http(new HttpServer(this)),
      m_context(m_options, m_http->router()) {
    m_http->setLimits(m_options.http);
    addRoutes();
    try {
        addParts();
    } catch (const std::exception &e) {
        m_startError = QString::fromUtf8(e.what());
    }
}

CloudServer::~CloudServer() {
    // Later parts build on earlier ones: take them down in reverse, once the work that runs on
    // the documents' workers (document requests and server functions, which use the parts
    // after it) is over.
    m_http->close();
    if (auto *documents = part<DocumentsService>()) documents->workers().waitForDone();
    while (!m_context.m_parts.empty()) m_context.m_parts.pop_back();
}

void CloudServer::addParts() {
    // One line per part, in this order: documents, authentication, rules, server functions, media.
    addPart<DocumentsService>();
    addPart<AuthPart>();
    addPart<FunctionHost>();
    addPart<MediaWorker>();
    addPart<ClientRecordsKeeper>();
    addPart<RulesPart>();  // last: it puts the access check into the parts above
}

void CloudServer::addRoutes() {
    // Both answer from what the server knows, never waiting for the database: /healthz that the
    // server runs (and whether its database answers), /readyz 503 while the database is away.
    m_http->router().add("GET", QStringLiteral("/healthz"), [this](const HttpRequest &) {
        return HttpResponse::json(
            QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("database"), databaseState()}});
    });
    m_http->router().add("GET", QStringLiteral("/readyz"), [this](const HttpRequest &) {
        const QString state = databaseState();
        return HttpResponse::json(
            QJsonObject{{QStringLiteral("ok"), state == QLatin1String("ok")}, {QStringLiteral("database"), state}},
            state == QLatin1String("ok") ? 200 : 503);
    });
}

QString CloudServer::databaseState() const {
    auto *documents = const_cast<CloudServer *>(this)->part<DocumentsService>();
    if (!documents) return QStringLiteral("ok");
    return documents->store().isDatabaseReachable() ? QStringLiteral("ok") : QStringLiteral("unavailable");
}

bool CloudServer::listen(const QHostAddress &address, quint16 port, QString *error) {
    if (!m_startError.isEmpty()) {
        if (error) *error = m_startError;
        return false;
    }
    if (!m_http->listen(address, port, error)) return false;
    m_address = address;
    m_port = m_http->port();
    return true;
}

bool CloudServer::listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &tls, QString *error) {
    if (!m_startError.isEmpty()) {
        if (error) *error = m_startError;
        return false;
    }
    if (!m_http->listenTls(address, port, tls, error)) return false;
    m_address = address;
    m_port = m_http->port();
    m_tls = true;
    return true;
}

QUrl CloudServer::baseUrl() const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_address.toString());
    url.setPort(m_port);
    return url;
}

}  // namespace cloud
