#include "cloud/auth/auth_part.h"

#include "cloud/http/cloud_server.h"
#include "cloud/store/document_store.h"
#include "cloud/store/documents_service.h"
#include "cloud/store/pg_listener.h"

#include "platform/docs/model/write_builder.h"

#include <QtCore/QDir>

#include <algorithm>

#include <stdexcept>

namespace cloud {

namespace {

HttpResponse toHttp(const AuthReply &reply) { return HttpResponse(reply.status, reply.contentType, reply.body); }

HttpResponse busy() {
    return toHttp(AuthEndpoints::failure(
        429,
        QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER : The server is busy with other sign-ins. Try again shortly.")));
}

// Verification links point at the address the client reached us by: the request's Host, if
// it is a plain host and port (it goes into a file a person opens, so nothing else passes).
QUrl linkBaseOf(const HttpRequest &request) {
    const QString origin = request.origin(QString());
    if (origin.endsWith(QLatin1String("://"))) return {};
    const QUrl url(origin);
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
    if (options.idTokenLifetimeSeconds > 0) accountsOptions.idTokenLifetimeSeconds = options.idTokenLifetimeSeconds;
    accountsOptions.storeUrl = options.storeUrl;
    accountsOptions.signingKeyFile = options.signingKeyFile;
    // A server of a key of its own would hand out tokens and upload addresses that the others
    // refuse, and refuse theirs.
    if (!options.storeUrl.isEmpty() && options.signingKeyFile.isEmpty())
        throw std::runtime_error(
            "Servers of one database sign with one secret: give each the same --signing-key-file.");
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
    if (!options.storeUrl.isEmpty()) {
        if (!m_addressThrottle.share(options.storeUrl, QStringLiteral("address"), &error) ||
            !m_networkThrottle.share(options.storeUrl, QStringLiteral("network"), &error))
            throw std::runtime_error(error.toStdString());
    }
    m_endpoints = std::make_unique<AuthEndpoints>(*m_accounts);
    // A deleted account takes its owner access record along, as the desk's own deletion does,
    // but only an account that has proved its address: anybody may sign up with the address of a
    // person an owner has added who has no account yet, and must not take that access away.
    if (auto *documents = context.part<DocumentsService>()) {
        DocumentStore *store = &documents->store();
        m_accounts->setDeletionHook([store](const Account &account) {
            if (account.email.isEmpty() || !account.emailVerified) return;
            store->commit(Caller::system(), {docs::WriteBuilder::remove(QStringLiteral("owners/") + account.email)});
        });
    }
    m_hashing.setMaxThreadCount(kHashingThreads);
    addRoutes(context.router());
    AuthEndpoints *endpoints = m_endpoints.get();
    // Whoever holds a caller of a deleted or disabled account hears of it on the server's thread.
    QObject *anchor = m_anchor.get();
    CloudContext *cloud = &context;
    m_accounts->setChangeListener([anchor, cloud](const QString &uid) {
        QMetaObject::invokeMethod(
            anchor, [cloud, uid] { cloud->notifyAccountChanged(uid); }, Qt::AutoConnection);
    });
    // Another server's change of an account reaches this one's holders of its callers too.
    Accounts *accounts = m_accounts.get();
    if (!options.storeUrl.isEmpty())
        m_accountChanges = std::make_unique<PgListener>(
            options.storeUrl, QStringList{QString::fromLatin1(AccountStore::kChangesChannel)},
            [anchor, cloud, accounts](const QString &channel, const QString &uid) {
                // Before the holders of its callers ask again.
                if (channel.isEmpty() && uid == QLatin1String(PgListener::kConnected)) accounts->forget({});
                if (channel.isEmpty() || uid.isEmpty()) return;
                accounts->forget(uid);
                QMetaObject::invokeMethod(
                    anchor, [cloud, uid] { cloud->notifyAccountChanged(uid); }, Qt::QueuedConnection);
            });
    context.setCallerResolver([endpoints](const QString &token, bool mayWait) {
        CallerResolution resolution;
        resolution.caller = endpoints->resolveToken(token, &resolution.error, &resolution.unavailable,
                                                    mayWait ? nullptr : &resolution.pending);
        return resolution;
    });
}

AuthPart::~AuthPart() {
    m_accountChanges.reset();
    m_hashing.waitForDone();
    m_accountWork.waitForDone();
}

void AuthPart::addRoutes(HttpRouter &router) {
    AuthEndpoints *endpoints = m_endpoints.get();
    router.addAsync(
        "POST", AuthEndpoints::identityToolkitPrefix() + QStringLiteral("{method}"),
        [this](const HttpRequest &request, HttpResponder responder) { accountsRequest(request, responder); });
    ResponseWorkers *work = &m_accountWork;
    router.addAsync("POST", AuthEndpoints::tokenPath(),
                    [endpoints, work](const HttpRequest &request, const HttpResponder &responder) {
                        work->run(
                            [endpoints, body = request.body, type = request.header("content-type")] {
                                return toHttp(endpoints->token(body, type));
                            },
                            responder);
                    });
    router.addAsync("GET", AuthEndpoints::actionPath(),
                    [endpoints, work](const HttpRequest &request, const HttpResponder &responder) {
                        work->run([endpoints, query = request.query] { return toHttp(endpoints->action(query)); },
                                  responder);
                    });
}

void AuthPart::accountsRequest(const HttpRequest &request, const HttpResponder &responder) {
    const QString segment = request.captures.value(0);
    if (!segment.startsWith(QLatin1String("accounts:"))) {
        responder.send(HttpResponse::notFound());
        return;
    }
    const QString method = segment.mid(9);
    const QByteArray body = request.body;
    const QUrl linkBase = linkBaseOf(request);
    AuthEndpoints *endpoints = m_endpoints.get();
    if (method != QLatin1String("signUp") && method != QLatin1String("signInWithPassword")) {
        m_accountWork.run(
            [endpoints, method, body, linkBase] { return toHttp(endpoints->accounts(method, body, linkBase)); },
            responder);
        return;
    }
    const QString address = request.clientAddress();
    const QString network = SignInThrottle::networkOf(address);
    // A flood that would make a real user wait behind it for the hashing threads meets a
    // refusal here; the throttles (which may ask the database) are asked on those threads.
    if (m_hashingByAddress.value(address) >= kMaxHashingPerAddress || !makeRoomFor(address, network)) {
        responder.send(busy());
        return;
    }
    ++m_hashingByAddress[address];
    ++m_hashingByNetwork[network];
    m_waiting.push_back(HashingJob{method, body, linkBase, address, network, responder});
    runWaiting();
}

int AuthPart::failuresOf(const QString &network, qint64 nowMs) const {
    const auto it = m_failures.constFind(network);
    if (it == m_failures.cend() || nowMs - it->sinceMs > SignInThrottle::kPerClientNetwork.windowMs) return 0;
    return it->count;
}

void AuthPart::noteFailure(const QString &network, qint64 nowMs) {
    // Guessing from ever new networks must not grow the table without bound.
    if (m_failures.size() > 10000)
        for (auto it = m_failures.begin(); it != m_failures.end();)
            it =
                nowMs - it->sinceMs > SignInThrottle::kPerClientNetwork.windowMs ? m_failures.erase(it) : std::next(it);
    Failures &f = m_failures[network];
    if (f.count == 0 || nowMs - f.sinceMs > SignInThrottle::kPerClientNetwork.windowMs) f = {0, nowMs};
    ++f.count;
}

// A full queue gives up first the requests of the networks that fail most: a newcomer takes
// the place of the latest waiting request of a network with more wrong passwords than its own,
// the one with the most. A request is never given up for one from a network that fails more,
// so a sign-in from a network that does not fail gets its place whatever a flood of failing
// ones does. Among networks that fail alike, the queue is shared: a newcomer from a network
// that holds fewer places than another takes the place of the latest waiting request of that
// network's address that holds the most; failing that, one from an address that holds fewer
// places than another of its own network takes that one's latest. The request whose place is
// taken is refused instead. (Before, a flood from many failing networks, each holding one
// place, pushed out every real user that came in between.)
bool AuthPart::makeRoomFor(const QString &address, const QString &network) {
    if (hashingJobs() < kMaxHashing) return true;
    const qint64 now = m_accounts->nowMs();
    const int mine = failuresOf(network, now);
    auto victim = m_waiting.end();
    int mostFailures = mine;
    for (auto it = m_waiting.end(); it != m_waiting.begin();) {
        --it;
        const int failures = failuresOf(it->network, now);
        if (failures > mostFailures) {
            mostFailures = failures;
            victim = it;
        }
    }
    if (victim == m_waiting.end()) {
        QString from;
        int mostByNetwork = m_hashingByNetwork.value(network);
        for (const HashingJob &job : m_waiting) {
            const int held = m_hashingByNetwork.value(job.network);
            if (job.network != network && held > mostByNetwork && failuresOf(job.network, now) == mine) {
                mostByNetwork = held;
                from = job.network;
            }
        }
        const bool ownNetwork = from.isEmpty();
        if (ownNetwork) from = network;
        int mostByAddress = ownNetwork ? m_hashingByAddress.value(address) : 0;
        for (auto it = m_waiting.end(); it != m_waiting.begin();) {
            --it;
            if (it->network != from) continue;
            const int held = m_hashingByAddress.value(it->address);
            if (held > mostByAddress) {
                mostByAddress = held;
                victim = it;
            }
        }
    }
    if (victim == m_waiting.end()) return false;
    const HashingJob refused = *victim;
    m_waiting.erase(victim);
    release(refused);
    refused.responder.send(busy());
    return true;
}

void AuthPart::runWaiting() {
    const qint64 now = m_accounts->nowMs();
    while (m_running < kHashingThreads && !m_waiting.empty()) {
        // The network that fails least goes first; alike, in the order they came.
        const auto next =
            std::min_element(m_waiting.begin(), m_waiting.end(), [&](const HashingJob &a, const HashingJob &b) {
                return failuresOf(a.network, now) < failuresOf(b.network, now);
            });
        const HashingJob job = *next;
        m_waiting.erase(next);
        ++m_running;
        QObject *anchor = m_anchor.get();
        m_hashing.start([this, anchor, job] {
            const AuthReply reply = signInOrUp(job);
            QMetaObject::invokeMethod(
                anchor, [this, job, reply] { hashed(job, reply); }, Qt::QueuedConnection);
        });
    }
}

AuthReply AuthPart::signInOrUp(const HashingJob &job) {
    // One password tried against many accounts from one place meets a refusal too, and so do
    // tries spread over the addresses of one network.
    const bool signIn = job.method == QLatin1String("signInWithPassword");
    if (signIn) {
        const qint64 now = m_accounts->nowMs();
        if (m_addressThrottle.isLocked(job.address, now))
            return AuthEndpoints::failure(429, QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER : Too many failed sign-ins "
                                                              "from this address. Try again in a few minutes."));
        if (m_networkThrottle.isLocked(job.network, now))
            return AuthEndpoints::failure(429, QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER : Too many failed sign-ins "
                                                              "from this network. Try again in a few minutes."));
    }
    AuthReply reply = m_endpoints->accounts(job.method, job.body, job.linkBase);
    if (signIn && reply.errorCode == QLatin1String("INVALID_LOGIN_CREDENTIALS")) {
        const qint64 now = m_accounts->nowMs();
        m_addressThrottle.recordFailure(job.address, now);
        m_networkThrottle.recordFailure(job.network, now);
    }
    return reply;
}

void AuthPart::release(const HashingJob &job) {
    if (auto it = m_hashingByAddress.find(job.address); it != m_hashingByAddress.end() && --*it <= 0)
        m_hashingByAddress.erase(it);
    if (auto it = m_hashingByNetwork.find(job.network); it != m_hashingByNetwork.end() && --*it <= 0)
        m_hashingByNetwork.erase(it);
}

void AuthPart::hashed(const HashingJob &job, const AuthReply &reply) {
    --m_running;
    release(job);
    if (job.method == QLatin1String("signInWithPassword") &&
        reply.errorCode == QLatin1String("INVALID_LOGIN_CREDENTIALS"))
        noteFailure(job.network, m_accounts->nowMs());
    runWaiting();
    job.responder.send(toHttp(reply));
}

}  // namespace cloud
