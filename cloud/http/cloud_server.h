#pragma once

#include "cloud/http/cloud_part.h"
#include "cloud/http/http_server.h"
#include "cloud/store/store_business.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <memory>

class QSslConfiguration;

namespace cloud {

struct CloudOptions {
    QString dataDir;  // where the backend keeps its files
    // Empty: documents, accounts and sign-in counts in LevelDB below dataDir (one server).
    // "postgresql://…": in that database, which any number of servers share.
    QString storeUrl{};
    // A file holding the secret that signs ID tokens and upload addresses; every server of one
    // database reads the same one. Empty: a key of this data folder's own, made on first start.
    QString signingKeyFile{};
    // Where uploaded pictures are kept (several servers: one folder they all reach). Empty:
    // "media" below dataDir.
    QString mediaDir{};
    QString projectId = QStringLiteral("zentavo-local");
    // The zone in which the server functions read a booking's days and times of day (an IANA
    // name such as "Europe/Sarajevo"): the business's, whatever the machine's. Empty: the
    // process's local zone.
    QString timeZone{};
    // Tests only: passwords hashed with the smallest cost, because tests make many accounts.
    bool weakPasswordHashing = false;
    // Tests of other parts only: false lets every caller read and write every document.
    bool accessRules = true;
    // Tests only: ID tokens that expire after this many seconds (0 = the usual hour).
    qint64 idTokenLifetimeSeconds = 0;
    // How long a live-updates channel whose ID token expired keeps its targets, silent, waiting
    // for a fresh token (a laptop asleep over the expiry); after that they end as
    // "unauthenticated" and the client adds them again.
    int listenGraceSeconds = 600;
    // Whether the server keeps the client records' figures and history with the reservations
    // (off only in tests of other matters that compare whole documents).
    bool keepClientRecords = true;
    // What a client may hold of the server, and for how long (see HttpLimits).
    HttpLimits http{};
    // With storeUrl: how long a business unused stays in memory, and what the businesses in
    // memory may weigh (see DocumentStore).
    BusinessHoldLimits businessHold{};
};

// The backend's HTTP front: every address of the backend is served from one origin.
// Everything it makes lives on the thread that constructs it (the embedded backend runs it on a
// thread of its own: CloudThread).
class CloudServer : public QObject {
    Q_OBJECT
public:
    explicit CloudServer(CloudOptions options, QObject *parent = nullptr);
    ~CloudServer() override;

    // Binds the address and port (0 = any free port). On failure returns false and sets `error`
    // (also when a part could not start, for example a data folder that another server holds).
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    bool listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &tls, QString *error = nullptr);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;
    const CloudOptions &options() const { return m_options; }

    // Why the backend's parts could not start; empty when they did.
    const QString &startError() const { return m_startError; }

    CloudContext &context() { return m_context; }
    HttpRouter &router() { return m_http->router(); }
    const HttpServer &http() const { return *m_http; }
    template <class T>
    T *part() const {
        return m_context.part<T>();
    }

private:
    void addRoutes();
    // "ok", or "unavailable" while a shared database does not answer.
    QString databaseState() const;
    void addParts();
    template <class T>
    void addPart() {
        m_context.m_parts.push_back(std::make_unique<T>(m_context));
    }

    CloudOptions m_options;
    HttpServer *m_http;
    CloudContext m_context;
    QString m_startError;
    QHostAddress m_address;
    quint16 m_port = 0;
    bool m_tls = false;
};

}  // namespace cloud
