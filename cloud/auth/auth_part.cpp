#include "cloud/auth/auth_part.h"

#include "cloud/http/cloud_server.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <stdexcept>

namespace cloud {

namespace {

HttpResponse toHttp(const AuthReply &reply) {
    return HttpResponse(reply.status, reply.contentType, reply.body);
}

// Verification links point at the address the client reached us by: the request's Host, if
// it is a plain host and port (it goes into a file a person opens, so nothing else passes).
QUrl linkBaseOf(const HttpRequest &request) {
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("host")).trimmed();
    if (host.isEmpty() || !plainHost.match(host).hasMatch()) return {};
    const QUrl url(QStringLiteral("http://") + host);
    return url.isValid() ? url : QUrl();
}

}  // namespace

AuthPart::AuthPart(CloudContext &context) : m_anchor(std::make_unique<QObject>()) {
    const CloudOptions &options = context.options();
    AccountsOptions accountsOptions;
    accountsOptions.folder = QDir(options.dataDir).filePath(QStringLiteral("auth"));
    accountsOptions.outboxFolder = QDir(options.dataDir).filePath(QStringLiteral("outbox"));
    accountsOptions.projectId = options.projectId;
    accountsOptions.passwordCost =
        options.weakPasswordHashing ? PasswordHasher::Cost::Minimal : PasswordHasher::Cost::Interactive;
    m_accounts = std::make_unique<Accounts>(accountsOptions);
    QString error;
    bool inUse = false;
    if (!m_accounts->open(&error, &inUse)) {
        if (inUse)
            throw std::runtime_error(QStringLiteral("The data folder %1 is in use by another zentavo-cloud "
                                                    "process; stop it or choose another folder with --data.")
                                         .arg(options.dataDir)
                                         .toStdString());
        throw std::runtime_error(QStringLiteral("Cannot open the accounts: %1").arg(error).toStdString());
    }
    m_endpoints = std::make_unique<AuthEndpoints>(*m_accounts);
    m_hashing.setMaxThreadCount(2);
    addRoutes(context.router());
    AuthEndpoints *endpoints = m_endpoints.get();
    context.setCallerResolver([endpoints](const QString &token) {
        CallerResolution resolution;
        resolution.caller = endpoints->resolveToken(token, &resolution.error);
        return resolution;
    });
}

AuthPart::~AuthPart() {
    m_hashing.waitForDone();
}

void AuthPart::addRoutes(HttpRouter &router) {
    AuthEndpoints *endpoints = m_endpoints.get();
    QThreadPool *pool = &m_hashing;
    QObject *anchor = m_anchor.get();
    router.addAsync("POST", AuthEndpoints::identityToolkitPrefix() + QStringLiteral("{method}"),
                    [endpoints, pool, anchor](const HttpRequest &request, HttpResponder responder) {
                        const QString segment = request.captures.value(0);
                        if (!segment.startsWith(QLatin1String("accounts:"))) {
                            responder.send(HttpResponse::notFound());
                            return;
                        }
                        const QString method = segment.mid(9);
                        const QByteArray body = request.body;
                        const QUrl linkBase = linkBaseOf(request);
                        if (method != QLatin1String("signUp") && method != QLatin1String("signInWithPassword")) {
                            responder.send(toHttp(endpoints->accounts(method, body, linkBase)));
                            return;
                        }
                        pool->start([endpoints, anchor, responder, method, body, linkBase] {
                            const AuthReply reply = endpoints->accounts(method, body, linkBase);
                            QMetaObject::invokeMethod(
                                anchor, [responder, reply] { responder.send(toHttp(reply)); }, Qt::QueuedConnection);
                        });
                    });
    router.add("POST", AuthEndpoints::tokenPath(), [endpoints](const HttpRequest &request) {
        return toHttp(endpoints->token(request.body, request.header("content-type")));
    });
    router.add("GET", AuthEndpoints::actionPath(), [endpoints](const HttpRequest &request) {
        return toHttp(endpoints->action(request.query));
    });
}

}  // namespace cloud
