/*
 * Keeps locally patched views of backend documents for listeners and carries reads and commits
 * over HTTP. Listeners of the same query or document share one target, whose serverDocs hold what
 * the listen channel last reported; local writes wait in m_batches and are laid over that state by
 * overlay(). A change marks targets dirty, and a zero-delay timer then runs flush(), which
 * recomputes the views and calls the listeners. Request coroutines are static and hold a
 * shared_ptr, so the client survives their suspensions. None of this state is locked, so it must
 * be used from one thread.
 */
#include "platform/docs/firestore_client.h"

#include "platform/net/backend_addresses.h"

#include "platform/docs/listen_connection.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/query_answer_reader.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"
#include "platform/docs/model/rest_json_reader.h"
#include "platform/net/keep_alive_http_client.h"
#include "platform/net/network_texts.h"
#include "platform/tasks/task_failures.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>

namespace docs::detail {

namespace {

// Named so that no request awaits a method name converted inside the call.
const QByteArray kGet = QByteArrayLiteral("GET");
const QByteArray kPost = QByteArrayLiteral("POST");

// The path is split before it is encoded, so the separators stay while a slash-free name is
// escaped: "users/a b" becomes "users/a%20b".
QByteArray encodeSegments(const QString &path) {
    QByteArray out;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (!out.isEmpty()) out += '/';
        out += QUrl::toPercentEncoding(segment);
    }
    return out;
}

// Unreadable answers get the code "internal", which sets them apart from "unavailable", the code
// for a backend that gave no answer.
DocsError protocolError(const QString &what) {
    return DocsError(QStringLiteral("internal"),
                     QStringLiteral("The backend's answer could not be read: %1").arg(what));
}

// A document answer (GET) read straight from the bytes.
Document readDocumentAnswer(const QByteArray &bytes, const QString &root) {
    RestJsonReader reader(bytes);
    auto doc = reader.readDocument(root);
    if (!doc || !reader.finish()) throw protocolError(reader.error());
    return std::move(*doc);
}

QJsonValue parseJson(const QByteArray &bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) throw protocolError(error.errorString());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

}  // namespace

namespace {

// Keeps the host and port of the base and replaces its path: an https base on port 8787 gives a
// wss URL on port 8787 with the path /v1/listen.
QUrl listenUrlOf(const QUrl &base) {
    QUrl url = base;
    url.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/v1/listen"));
    return url;
}

// What may be sent again to another server without doing anything twice.
bool isRead(const QByteArray &method, const QByteArray &restPath) {
    // Queries and batch gets are POST requests, so the method alone does not tell. A commit is
    // left out because it may have been applied even though its answer was lost.
    return method == "GET" || restPath.endsWith(":runQuery") || restPath.endsWith(":batchGet");
}

}  // namespace

// m_root and m_http are built from the members, because the parameters have been moved from by
// then. Members are initialised in the order of their declaration, so m_baseUrl and m_projectId
// must stay declared ahead of them.
FirestoreClient::FirestoreClient(QUrl baseUrl, QString projectId)
    : m_baseUrl(std::move(baseUrl)),
      m_projectId(std::move(projectId)),
      m_root(RestCodec::databaseRoot(m_projectId)),
      m_http(new platform::KeepAliveHttpClient(m_baseUrl, this)) {
    m_listen = new ListenConnection(listenUrlOf(m_baseUrl), this);
    connect(m_listen, &ListenConnection::unreachable, this, [this] {
        // Each failed try is reported, even within one outage, while m_liveLost below keeps the
        // signal to one per outage until onListenConnected() clears it.
        if (m_addresses) m_addresses->reportUnreachable(m_baseUrl);
        if (m_liveLost) return;
        m_liveLost = true;
        emit liveUpdatesLost();
    });
    connect(m_listen, &ListenConnection::connected, this, &FirestoreClient::onListenConnected);
    connect(m_listen, &ListenConnection::disconnected, this, &FirestoreClient::onListenDisconnected);
    connect(m_listen, &ListenConnection::messageReceived, this, &FirestoreClient::onListenMessage);
}

FirestoreClient::~FirestoreClient() = default;

void FirestoreClient::setAddresses(platform::BackendAddresses *addresses) {
    // Without this, a replaced address list could still move the client to its own servers.
    if (m_addresses) m_addresses->disconnect(this);
    m_addresses = addresses;
    if (!addresses) return;
    connect(addresses, &platform::BackendAddresses::moved, this, &FirestoreClient::moveTo);
    // The moved signal tells only of later changes, so a difference that exists already is caught
    // up with here.
    if (addresses->current() != m_baseUrl) moveTo(addresses->current());
}

void FirestoreClient::moveTo(const QUrl &base) {
    // Moving to the same address would replace the HTTP client and move the listen channel for
    // nothing.
    if (base == m_baseUrl) return;
    m_baseUrl = base;
    // The old client stays (a child) while requests it carries finish.
    m_http = new platform::KeepAliveHttpClient(m_baseUrl, this);
    // The targets are added anew on the new server once the channel is there.
    m_listen->moveTo(listenUrlOf(m_baseUrl));
}

// The order matters: the channel is told the token first, and only then are the targets that
// waited for it added again. Targets that are not waiting are left alone.
void FirestoreClient::setIdToken(const QString &token) {
    m_token = token;
    m_listen->setAuthorization(token);
    // Without a connection there is nothing to send: onListenConnected() adds every target,
    // waiting or not.
    if (token.isEmpty() || !m_listen->isConnected()) return;
    for (auto &[id, target] : m_targets) {
        if (!target.awaitingAuth) continue;
        target.awaitingAuth = false;
        sendAddTarget(target);
    }
}

namespace {
// Renewals that follow one another without a message between wait this much longer each time.
constexpr int kFirstRenewDelayMs = 1000;
constexpr int kMaxRenewDelayMs = 30000;
const QString kRenewing = QStringLiteral("Renewing the live updates' sign-in");
}  // namespace

// Starts at most one token fetch at a time: several targets whose sign-in lapsed together share
// it. m_renewing stays set through the delay and the fetch, and fetchFreshToken() clears it.
void FirestoreClient::renewSignIn() {
    if (m_renewing || !m_tokenProvider) return;
    m_renewing = true;
    const int delay = m_renewDelayMs;
    // The delay for the next call is set now, after this call's own was taken. Starting from 0,
    // the waits are 0, 1, 2, 4, 8 and 16 seconds, then 30 each time, until a good message for a
    // target sets it back to 0.
    m_renewDelayMs = std::clamp(m_renewDelayMs * 2, kFirstRenewDelayMs, kMaxRenewDelayMs);
    // Only a weak pointer goes into the timer and the task, so a waiting renewal does not keep the
    // client alive.
    const std::weak_ptr<FirestoreClient> weak = weak_from_this();
    if (delay == 0) {
        platform::startDetached(fetchFreshToken(weak), kRenewing);
        return;
    }
    QTimer::singleShot(delay, this, [weak] { platform::startDetached(fetchFreshToken(weak), kRenewing); });
}

// Runs the provider without owning the client, then locks it again to deliver the outcome. If the
// client went meanwhile, the result is dropped.
QCoro::Task<> FirestoreClient::fetchFreshToken(std::weak_ptr<FirestoreClient> weak) {
    std::shared_ptr<FirestoreClient> self = weak.lock();
    if (!self) co_return;
    // A copy of the provider, since the member may be replaced or destroyed with the client while
    // this coroutine is suspended.
    const std::function<QCoro::Task<QString>()> provider = self->m_tokenProvider;
    self.reset();  // the client may go while the token is fetched
    QString token;
    std::optional<DocsError> failure;
    try {
        QCoro::Task<QString> fetching = provider();
        token = co_await std::move(fetching);
    } catch (const DocsError &e) {
        failure = e;
    } catch (const std::exception &e) {
        // Other exceptions count as "unavailable", which onNoFreshToken() answers with another try
        // rather than by failing the targets.
        failure = DocsError(QStringLiteral("unavailable"), QString::fromUtf8(e.what()));
    }
    self = weak.lock();
    if (!self) co_return;
    // Cleared before the outcome is handled: onNoFreshToken() may call renewSignIn(), which would
    // return at once while the flag is set, and the retry would be lost.
    self->m_renewing = false;
    if (failure) self->onNoFreshToken(*failure);
    else self->onFreshToken(token);
}

void FirestoreClient::onFreshToken(const QString &token) {
    // An empty token means signed out. It goes the failure way with "unauthenticated", which is
    // not retried, so the waiting targets end with an error.
    if (token.isEmpty()) {
        onNoFreshToken(DocsError(QStringLiteral("unauthenticated"), QStringLiteral("The sign-in has ended.")));
        return;
    }
    // The server holds the targets until it hears a token, even the one it had.
    if (token == m_token) m_listen->resendAuthorization();
    // For a new token this also tells the channel. For an unchanged one the resend above did that,
    // and this call still adds the waiting targets again.
    setIdToken(token);
}

void FirestoreClient::onNoFreshToken(const DocsError &error) {
    if (error.code() == QLatin1String("unavailable") || error.code() == QLatin1String("deadline-exceeded")) {
        renewSignIn();  // the sign-in service is out of reach for now: later, less often
        return;
    }
    // The ids are collected first because failTarget() erases from m_targets and runs error
    // callbacks, which may add or remove listeners; either would break a loop over the map.
    std::vector<qint64> waiting;
    for (const auto &[id, target] : m_targets)
        if (target.awaitingAuth) waiting.push_back(id);
    for (qint64 id : waiting) failTarget(id, error);
}

void FirestoreClient::setIdTokenProvider(std::function<QCoro::Task<QString>()> provider) {
    m_tokenProvider = std::move(provider);
}

QByteArray FirestoreClient::databaseUrlPath() const {
    return "/v1/projects/" + QUrl::toPercentEncoding(m_projectId) + "/databases/(default)/documents";
}

QByteArray FirestoreClient::documentUrlPath(const QString &path) const {
    return databaseUrlPath() + '/' + encodeSegments(path);
}

// ---------------------------------------------------------------------------------------------
// HTTP

QCoro::Task<QByteArray> FirestoreClient::send(std::shared_ptr<FirestoreClient> self, QByteArray method,
                                              QByteArray restPath, QByteArray body) {
    // Asks the provider, when there is one, before each request. A token that differs is stored
    // through setIdToken(), so the listen channel and the waiting targets get it as well.
    QString token = self->m_token;
    if (self->m_tokenProvider) {
        token = co_await self->m_tokenProvider();
        if (token != self->m_token) self->setIdToken(token);
    }
    platform::HttpHeaders headers{{"Content-Type", "application/json; charset=utf-8"}};
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
    platform::HttpResponse response;
    // A read that met no answer goes once more to the next server, when there is one.
    for (int attempt = 0;; ++attempt) {
        // A copy of the address, because reportUnreachable() may lead to moveTo(), which changes
        // m_baseUrl. The comparison below then tells whether there is another server to try.
        const QUrl tried = self->m_baseUrl;
        bool timedOut = false;
        QString failure;
        try {
            // Read anew on each attempt, since moveTo() replaces m_http. The old client would send
            // the second attempt to the old server again.
            platform::KeepAliveHttpClient *http = self->m_http;
            response = co_await http->send(method, restPath, headers, body, self->m_requestTimeoutMs);
            break;
        } catch (const platform::HttpTimeoutError &) {
            timedOut = true;
        } catch (const platform::NetworkError &e) {
            failure = e.message();
        }
        if (self->m_addresses) self->m_addresses->reportUnreachable(tried);
        // Suppose a read fails on server A and the report moves the client to B: attempt 0
        // continues and attempt 1 goes to B. If B fails too, attempt is 1 and the error is thrown.
        // A commit is not repeated, whatever the report did.
        if (attempt == 0 && self->m_baseUrl != tried && isRead(method, restPath)) continue;
        if (timedOut) throw DocsError(QStringLiteral("deadline-exceeded"), platform::backendNoAnswerText());
        qInfo().noquote() << "documents: the backend cannot be reached:" << failure;
        throw DocsError(QStringLiteral("unavailable"), platform::backendUnreachableText());
    }
    const int status = response.status;
    const QByteArray data = std::move(response.body);
    if (status >= 400) {
        // A body that is not JSON, such as a proxy's error page, yields empty objects and strings
        // here instead of an exception. The code then comes from the HTTP status and the text
        // becomes, for example, "The backend answered 503."
        const QJsonObject error = QJsonDocument::fromJson(data).object().value(QLatin1String("error")).toObject();
        const QString statusName = error.value(QLatin1String("status")).toString();
        const QString code =
            statusName.isEmpty() ? DocsError::codeForHttpStatus(status) : DocsError::codeForStatusName(statusName);
        QString message = error.value(QLatin1String("message")).toString();
        if (message.isEmpty()) message = QStringLiteral("The backend answered %1.").arg(status);
        throw DocsError(code, message);
    }
    co_return data;
}

// ---------------------------------------------------------------------------------------------
// Local writes laid over the backend's state

bool FirestoreClient::batchIncluded(const Batch &batch, const std::optional<Document> &base, const Seen &seen) const {
    // Tells whether `base` already contains the batch, in which case laying it over again would be
    // wrong. An unconfirmed batch has no commit time to compare, so it counts as not included.
    if (!batch.acknowledged) return false;
    // For a live target the read time decides: a commit at time 10 is in a state read at 10 or 12
    // but not in one read at 9.
    if (seen.readTime) return batch.commitTime <= *seen.readTime;
    if (seen.fromRead) {
        // For a single read, Seen holds the number of confirmations at the moment it was sent.
        // With 3 noted, batches confirmed as 1 to 3 are included, while the one confirmed as 4
        // during the request needs the check below.
        if (batch.ackSequence <= seen.ackSequence) return true;
        // The document's own update time settles the doubtful case. A missing base proves nothing,
        // so the batch is laid over it.
        return base && base->updateTime >= batch.commitTime;
    }
    return false;
}

// Replays, in the order they were made, the batches that `base` does not contain yet. `pending`
// becomes true when such a batch names the path, even if its write has no effect. `known` false
// means that the document's state cannot be told, because a partial write met a base nobody has;
// callers must then ignore the returned document.
std::optional<Document> FirestoreClient::overlay(const QString &path, std::optional<Document> base, bool baseKnown,
                                                 const Seen &seen, bool *pending, bool *known) const {
    std::optional<Document> doc = base;
    bool isKnown = baseKnown;
    bool touched = false;
    for (const Batch &batch : m_batches) {
        bool mine = false;
        for (const Write &w : batch.writes)
            if (w.path == path) {
                mine = true;
                break;
            }
        // The test gets the untouched `base` rather than `doc`, because only the backend's update
        // time can be compared with a commit time.
        if (!mine || batchIncluded(batch, base, seen)) continue;
        touched = true;
        for (const Write &w : batch.writes) {
            if (w.path != path) continue;
            if (!isKnown) {
                // Only a whole-document write tells what the document is without its base.
                if (w.kind == Write::Kind::Delete || (w.kind == Write::Kind::Update && !w.mask)) {
                    // A delete or a whole write fixes the starting point, so later partial writes
                    // to the same path apply as well.
                    isKnown = true;
                    doc.reset();
                } else {
                    continue;
                }
            }
            try {
                // Server times are filled with a null value here, which is what readers see until
                // the backend has answered.
                doc = applyWrite(doc, w, nullValue(), Timestamp::now()).document;
            } catch (const DocsError &) {
                // The backend will refuse it too (say, an update of a missing document): until
                // it answers, the document stays as it is.
            }
        }
    }
    if (pending) *pending = touched;
    if (known) *known = isKnown;
    return doc;
}

// For a query target the write's parent collection decides, not whether the document matches: a
// write may move a document into or out of the result. Writes in deeper subcollections have
// another parent and do not count.
bool FirestoreClient::touches(const Batch &batch, const Target &target) const {
    for (const Write &w : batch.writes) {
        if (target.isQuery ? parentPathOf(w.path) == target.query.collectionPath() : w.path == target.documentPath)
            return true;
    }
    return false;
}

// Decides on its own whether one path belongs in a query's view: finds the best base for it, lays
// the local writes over that and applies the filters. Order and limit need the other documents too
// and are left to the callers.
std::optional<FirestoreClient::LocalDoc> FirestoreClient::queryDocOf(const Target &target, const QString &path) const {
    const StructuredQuery &q = target.query;
    // Without filters, order or limit a document missing from the result does not exist.
    const bool completeCollection = q.filters.isEmpty() && q.orderBy.isEmpty() && !q.limit;
    auto it = target.serverDocs.find(path);
    std::optional<Document> base;
    // In a complete collection, absence is knowledge: a local merge on a path that is not held can
    // be shown as a new document.
    bool baseKnown = it != target.serverDocs.end() || completeCollection;
    Seen docSeen{target.readTime, 0, false};
    if (it != target.serverDocs.end()) {
        base = it->second;
    } else if (const Target *holder = currentTargetHolding(path); holder && !holder->isQuery) {
        // A current document target answers for its path even when it holds nothing, as that means
        // the document does not exist. Its own read time then decides which batches are included,
        // not the query's.
        auto h = holder->serverDocs.find(path);
        if (h != holder->serverDocs.end()) base = h->second;
        baseKnown = true;
        docSeen = Seen{holder->readTime, 0, false};
    }
    bool pending = false, known = false;
    auto doc = overlay(path, base, baseKnown, docSeen, &pending, &known);
    // Suppose a query filters on a status and a local merge sets only the name of a document
    // outside the result. Its status is unknown, so it stays out until the backend reports it.
    if (!known || !doc || !q.matches(*doc)) return std::nullopt;
    return LocalDoc{std::move(*doc), pending};
}

// Computes a target's whole view from its server state and the local writes. The result of a
// document target has one entry, or none when the document does not exist.
QList<FirestoreClient::LocalDoc> FirestoreClient::viewOf(const Target &target, bool *anyPending) const {
    QList<LocalDoc> out;
    if (!target.isQuery) {
        const Seen seen{target.readTime, 0, false};
        auto it = target.serverDocs.find(target.documentPath);
        bool pending = false;
        const auto doc = overlay(target.documentPath,
                                 it == target.serverDocs.end() ? std::nullopt : std::optional<Document>(it->second),
                                 true, seen, &pending, nullptr);
        if (doc) out.push_back({*doc, pending});
        // Taken from overlay() and not from `out`, because a document deleted locally has no entry
        // left that could carry the flag.
        if (anyPending) *anyPending = pending;
        return out;
    }
    const StructuredQuery &q = target.query;
    const QString collection = q.collectionPath();
    QSet<QString> candidates;
    for (const auto &[path, doc] : target.serverDocs) candidates.insert(path);
    // Written paths join the candidates even when the server has not sent them, so that a document
    // created locally shows up at once.
    for (const Batch &batch : m_batches)
        for (const Write &w : batch.writes)
            if (parentPathOf(w.path) == collection) candidates.insert(w.path);
    out.reserve(candidates.size());
    for (const QString &path : candidates)
        if (auto d = queryDocOf(target, path)) out.push_back(std::move(*d));
    const QList<OrderBy> order = q.effectiveOrder();
    std::stable_sort(out.begin(), out.end(), [&](const LocalDoc &a, const LocalDoc &b) {
        return StructuredQuery::compareBy(order, a.doc, b.doc) < 0;
    });
    // Cut after the local writes are in. With limit 2 and A, B from the server, a local C that
    // sorts first gives C, A. A local delete of A leaves only B, since nothing here knows the
    // document that would follow.
    if (q.limit && out.size() > *q.limit) out.resize(*q.limit);
    if (anyPending) *anyPending = std::any_of(out.begin(), out.end(), [](const LocalDoc &d) { return d.pending; });
    return out;
}

// Requires target.view to be sorted by the query's order, and keeps it so. Paths in neither the
// old nor the new result have no effect.
QList<FirestoreClient::LocalDoc> FirestoreClient::updatedView(const Target &target, const QSet<QString> &paths) const {
    // Without a limit each document is in the result or not on its own: only the changed ones
    // need to be looked at again, each put back at its place by the query's order.
    QList<LocalDoc> view = target.view;
    const QList<OrderBy> order = target.query.effectiveOrder();
    for (const QString &path : paths) {
        // The old entry goes out before the new one is placed. A document that no longer matches
        // thus disappears, and one whose sort value changed moves instead of appearing twice.
        for (qsizetype i = 0; i < view.size(); ++i)
            if (view.at(i).doc.path == path) {
                view.removeAt(i);
                break;
            }
        auto d = queryDocOf(target, path);
        if (!d) continue;
        auto at = std::lower_bound(view.begin(), view.end(), *d, [&](const LocalDoc &a, const LocalDoc &b) {
            return StructuredQuery::compareBy(order, a.doc, b.doc) < 0;
        });
        view.insert(at, std::move(*d));
    }
    return view;
}

// Forgets confirmed batches that no target needs any more. It has to run whenever a read time
// advances, a target goes away or a commit is confirmed, as each of these can free a batch.
void FirestoreClient::releaseBatches() {
    for (auto it = m_batches.begin(); it != m_batches.end();) {
        bool needed = !it->acknowledged;
        for (const auto &[id, target] : m_targets) {
            if (needed) break;
            // With a commit at time 10, a touched target at read time 8 keeps the batch, or its
            // view would fall back to the old data until the change arrives. At read time 10 it
            // lets go. A target that is not current keeps it in either case.
            if (touches(*it, target) && !(target.current && target.readTime >= it->commitTime)) needed = true;
        }
        if (needed) {
            ++it;
            continue;
        }
        // Marked while the batch still exists, since its writes name the paths. The flush runs
        // later from the timer and finds the batch gone, so the pending flags are cleared then.
        for (const Write &w : it->writes) markDirty(w.path);
        it = m_batches.erase(it);
    }
}

// Records both which targets need a flush and which paths to look at again. The paths add up until
// flush() takes them, so several writes before one flush are all covered.
void FirestoreClient::markDirty(const QString &path) {
    const QString collection = parentPathOf(path);
    for (auto &[id, target] : m_targets) {
        if (target.isQuery ? target.query.collectionPath() == collection : target.documentPath == path) {
            m_dirty.insert(id);
            target.changedPaths.insert(path);
        }
    }
    scheduleFlush();
}

void FirestoreClient::markAllDirty() {
    for (auto &[id, target] : m_targets) {
        m_dirty.insert(id);
        // Makes flush() compute the view afresh instead of patching the changed paths.
        target.viewValid = false;
    }
    scheduleFlush();
}

// Any number of changes before the timer fires end in a single flush, and listeners are not called
// from inside the method that made the change.
void FirestoreClient::scheduleFlush() {
    if (m_flushScheduled || m_dirty.isEmpty()) return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &FirestoreClient::flush);
}

// Finds a current target able to answer for the path. A document target wins at once, even if it
// holds no document. A query counts only if it has the path in serverDocs, since a path missing
// there may merely be filtered out. The pointer refers into m_targets and must not be kept across
// a suspension or a removal.
const FirestoreClient::Target *FirestoreClient::currentTargetHolding(const QString &path) const {
    const Target *queryHolder = nullptr;
    for (const auto &[id, target] : m_targets) {
        if (!target.current) continue;
        if (!target.isQuery && target.documentPath == path) return &target;
        if (target.isQuery && !queryHolder && target.serverDocs.count(path)) queryHolder = &target;
    }
    return queryHolder;
}

// ---------------------------------------------------------------------------------------------
// Listeners

void FirestoreClient::flush() {
    // The flag is cleared and m_dirty emptied before any work, so that changes made by the
    // callbacks below schedule a flush of their own.
    m_flushScheduled = false;
    const QSet<qint64> dirty = std::exchange(m_dirty, {});
    // Callbacks are collected and run after the loops. They may add or remove listeners, which
    // would otherwise change the maps and the listener list under iteration.
    std::vector<std::function<void()>> calls;
    // Held until the last callback has returned, in case one of them releases the last other
    // reference to the client.
    std::shared_ptr<FirestoreClient> self = shared_from_this();
    for (qint64 id : dirty) {
        auto t = m_targets.find(id);
        // A target without its first snapshot is skipped here; the message that brings the
        // snapshot marks it dirty again.
        if (t == m_targets.end() || !t->second.synced) continue;  // no state yet
        Target &target = t->second;
        // The view is kept from one delivery to the next; a change looks again only at the
        // documents it touched (and at those of pending writes, which a newer read time may
        // now include), unless the whole state is new or a limit ties the documents together.
        const QList<LocalDoc> previous = target.view;
        const quint64 previousVersion = target.viewVersion;
        bool pending = false;
        std::optional<QSet<QString>> lookedAt;  // set when only these can differ from `previous`
        if (target.isQuery && target.viewValid && !target.query.limit) {
            QSet<QString> paths = std::exchange(target.changedPaths, {});
            const QString collection = target.query.collectionPath();
            for (const Batch &batch : m_batches)
                for (const Write &w : batch.writes)
                    if (parentPathOf(w.path) == collection) paths.insert(w.path);
            target.view = updatedView(target, paths);
            lookedAt = std::move(paths);
            pending = std::any_of(target.view.begin(), target.view.end(), [](const LocalDoc &d) { return d.pending; });
        } else {
            target.changedPaths.clear();
            target.view = viewOf(target, &pending);  // a document removed locally is pending too
            target.viewValid = true;
        }
        // Counted up on each flush of the target. A listener whose seenVersion equals
        // previousVersion holds exactly `previous`, which is what allows the computed changes to
        // be shared.
        ++target.viewVersion;
        const QList<LocalDoc> &view = target.view;
        const SnapshotMetadata metadata{pending, !target.current};
        auto snap = [&](const LocalDoc &d) {
            return DocumentSnapshot(self, d.doc.path, d.doc, SnapshotMetadata{d.pending, !target.current});
        };
        // The same for every listener of the target: made once, on first need.
        std::optional<QList<DocumentSnapshot>> viewDocs;
        std::optional<QList<OrderBy>> order;
        // Changes against the previous view, shared by every listener that saw it (one per
        // includeMetadata).
        std::optional<QList<DocumentChange>> sharedChanges[2];
        // The changes from `last` to the view. With `only` (the documents looked at again since
        // `last`, which then is the previous view) just those are compared; otherwise all are.
        auto changesAgainst = [&](const QList<LocalDoc> &last, bool includeMetadata, const QSet<QString> *only) {
            if (!order) order = target.query.effectiveOrder();
            QList<int> removed, added, kept;  // indices into last, view, view; ascending
            QList<int> keptFrom;              // for each kept: its index in last
            if (only) {
                auto indexOf = [](const QList<LocalDoc> &list, const QString &path) {
                    for (int i = 0; i < list.size(); ++i)
                        if (list.at(i).doc.path == path) return i;
                    return -1;
                };
                std::vector<std::pair<int, int>> both;
                // A path in the old view only was removed, in the new view only was added, and in
                // both may be modified. One in neither was looked at without ever being part of
                // the result.
                for (const QString &path : *only) {
                    const int o = indexOf(last, path), n = indexOf(view, path);
                    if (o >= 0 && n < 0) removed.push_back(o);
                    else if (o < 0 && n >= 0) added.push_back(n);
                    else if (o >= 0) both.emplace_back(n, o);
                }
                // The set has no order, so the indices are sorted to give the same sequence of
                // changes as the full comparison below.
                std::sort(removed.begin(), removed.end());
                std::sort(added.begin(), added.end());
                std::sort(both.begin(), both.end());
                for (const auto &[n, o] : both) {
                    kept.push_back(n);
                    keptFrom.push_back(o);
                }
            } else {
                QHash<QString, int> oldIndex, newIndex;
                oldIndex.reserve(last.size());
                newIndex.reserve(view.size());
                for (int i = 0; i < last.size(); ++i) oldIndex.insert(last[i].doc.path, i);
                for (int i = 0; i < view.size(); ++i) newIndex.insert(view[i].doc.path, i);
                for (int i = 0; i < last.size(); ++i)
                    if (!newIndex.contains(last[i].doc.path)) removed.push_back(i);
                for (int i = 0; i < view.size(); ++i) {
                    auto o = oldIndex.constFind(view[i].doc.path);
                    if (o == oldIndex.constEnd()) {
                        added.push_back(i);
                    } else {
                        kept.push_back(i);
                        keptFrom.push_back(*o);
                    }
                }
            }
            auto sameDoc = [](const LocalDoc &a, const LocalDoc &b) {
                return identicalMaps(a.doc.fields, b.doc.fields);
            };
            // Applied one after another: removals, then additions, then modifications.
            QList<DocumentChange> changes;
            QList<Document> working;
            working.reserve(last.size() + added.size());
            for (const LocalDoc &d : last) working.push_back(d.doc);
            // Binary search in the running list, which therefore has to stay sorted after each
            // step.
            auto positionFor = [&](const Document &d) {
                return int(std::lower_bound(working.begin(), working.end(), d,
                                            [&](const Document &a, const Document &b) {
                                                return StructuredQuery::compareBy(*order, a, b) < 0;
                                            }) -
                           working.begin());
            };
            auto indexIn = [&](const QString &path) {
                for (int i = 0; i < working.size(); ++i)
                    if (working[i].path == path) return i;
                return -1;
            };
            // Each index refers to the list as the earlier changes left it. From A, B, C to B, D:
            // A is removed at 0, then C at 1 and not 2, since A is gone, and D is added at 1. A
            // consumer that applies the changes in order ends with the new view.
            for (int i : removed) {
                const LocalDoc &d = last[i];
                const int at = indexIn(d.doc.path);
                working.removeAt(at);
                changes.push_back({DocumentChange::Type::Removed, snap(d), at, -1});
            }
            for (int i : added) {
                const LocalDoc &d = view[i];
                const int at = positionFor(d.doc);
                working.insert(at, d.doc);
                changes.push_back({DocumentChange::Type::Added, snap(d), -1, at});
            }
            for (qsizetype k = 0; k < kept.size(); ++k) {
                const LocalDoc &d = view[kept[k]];
                const LocalDoc &before = last[keptFrom[k]];
                // A change of the pending flag alone counts only for listeners that asked for
                // metadata, which is why the shared changes exist in two versions.
                const bool changed = !sameDoc(before, d) || (includeMetadata && before.pending != d.pending);
                if (!changed) continue;
                const int from = indexIn(d.doc.path);
                // The old version must be out of the list before the new position is searched. If
                // "a" in a, m is renamed to "z", `from` is 0 and `to` is 1; with an unchanged sort
                // value both are equal.
                working.removeAt(from);
                const int to = positionFor(d.doc);
                working.insert(to, d.doc);
                changes.push_back({DocumentChange::Type::Modified, snap(d), from, to});
            }
            return changes;
        };
        for (quint64 listenerId : target.listeners) {
            auto l = m_listeners.find(listenerId);
            if (l == m_listeners.end() || l->second.failed) continue;
            Listener &listener = l->second;
            const bool first = !listener.delivered;
            const bool sawPrevious = !first && listener.seenVersion == previousVersion;
            // Updated even when nothing is delivered below, together with listener.last, so that
            // the two describe the same view.
            listener.seenVersion = target.viewVersion;
            if (!target.isQuery) {
                auto sameDoc = [](const LocalDoc &a, const LocalDoc &b) {
                    return identicalMaps(a.doc.fields, b.doc.fields);
                };
                const bool existsNow = !view.isEmpty(), existed = !listener.last.isEmpty();
                // Existence is compared first, because first() may be called only on a list that
                // has an entry.
                const bool dataChanged =
                    existsNow != existed || (existsNow && !sameDoc(view.first(), listener.last.first()));
                const bool metadataChanged = metadata != listener.lastMetadata;
                listener.last = view;
                // The first snapshot goes out even for a missing document. When a metadata change
                // is held back here, lastMetadata keeps the value delivered last, so later
                // comparisons are made against what the listener knows.
                if (!first && !dataChanged && !(metadataChanged && listener.includeMetadata)) continue;
                listener.delivered = true;
                listener.lastMetadata = metadata;
                DocumentSnapshot snapshot(self, target.documentPath,
                                          existsNow ? std::optional<Document>(view.first().doc) : std::nullopt,
                                          metadata);
                calls.push_back([self, listenerId, snapshot] {
                    // Looked up again at call time, because an earlier callback of this same flush
                    // may have removed the listener or made it fail.
                    auto it = self->m_listeners.find(listenerId);
                    if (it != self->m_listeners.end() && !it->second.failed && it->second.onDocument)
                        it->second.onDocument(snapshot);
                });
                continue;
            }
            // Query: the changes against what this listener saw last.
            QList<DocumentChange> changes;
            // A new listener gets the whole view as additions. With three documents the new
            // indices are 0, 1 and 2, and the old index is -1 for each.
            if (first) {
                for (int i = 0; i < view.size(); ++i)
                    changes.push_back({DocumentChange::Type::Added, snap(view[i]), -1, i});
            } else if (sawPrevious) {
                auto &shared = sharedChanges[listener.includeMetadata ? 1 : 0];
                if (!shared)
                    shared = changesAgainst(previous, listener.includeMetadata, lookedAt ? &*lookedAt : nullptr);
                changes = *shared;
            } else {
                // Without the previous view in common, this listener's own last view is compared
                // in full.
                changes = changesAgainst(listener.last, listener.includeMetadata, nullptr);
            }
            const bool metadataChanged = metadata != listener.lastMetadata;
            listener.last = view;
            listener.lastMetadata = metadata;
            // An empty result is delivered the first time, so that the listener learns there is
            // nothing. After that, a flush that changed nothing for it stays silent.
            if (!first && changes.isEmpty() && !(metadataChanged && listener.includeMetadata)) continue;
            listener.delivered = true;
            if (!viewDocs) {
                viewDocs.emplace();
                viewDocs->reserve(view.size());
                for (const LocalDoc &d : view) viewDocs->push_back(snap(d));
            }
            QuerySnapshot snapshot(*viewDocs, changes, metadata);
            calls.push_back([self, listenerId, snapshot] {
                auto it = self->m_listeners.find(listenerId);
                if (it != self->m_listeners.end() && !it->second.failed && it->second.onQuery)
                    it->second.onQuery(snapshot);
            });
        }
    }
    for (const auto &call : calls) call();
}

quint64 FirestoreClient::addListener(Listener listener, bool isQuery, const QString &documentPath,
                                     const StructuredQuery &query) {
    // The prefixes keep queries and documents apart in one map. Equal keys share a target, so a
    // second listener causes no further request and starts from the state already held.
    const QString key = isQuery ? QStringLiteral("q:") + query.canonicalId() : QStringLiteral("d:") + documentPath;
    qint64 targetId = m_targetByKey.value(key, 0);
    if (!targetId) {
        Target target;
        target.id = targetId = m_nextTarget++;
        target.key = key;
        target.isQuery = isQuery;
        target.documentPath = documentPath;
        target.query = query;
        m_targets.emplace(targetId, target);
        m_targetByKey.insert(key, targetId);
        // When the channel is not connected yet, nothing is sent here, as onListenConnected() adds
        // all targets once it is.
        if (m_listen->isConnected()) sendAddTarget(m_targets.at(targetId));
        m_listen->open();
    }
    listener.id = m_nextListener++;
    listener.targetId = targetId;
    m_targets.at(targetId).listeners.push_back(listener.id);
    const quint64 id = listener.id;
    m_listeners.emplace(id, std::move(listener));
    // Gives a listener that joins a synced target its first snapshot. As the flush runs from a
    // timer, the caller has the returned id before any callback comes.
    m_dirty.insert(targetId);
    scheduleFlush();
    return id;
}

quint64 FirestoreClient::listenDocument(const QString &path, DocumentListener onNext, ErrorListener onError,
                                        bool includeMetadata) {
    Listener l;
    l.onDocument = std::move(onNext);
    l.onError = std::move(onError);
    l.includeMetadata = includeMetadata;
    return addListener(std::move(l), false, path, {});
}

quint64 FirestoreClient::listenQuery(const StructuredQuery &query, QueryListener onNext, ErrorListener onError,
                                     bool includeMetadata) {
    const QString why = query.validate();
    // Thrown before a listener or target is made, so a refused query leaves nothing behind.
    if (!why.isEmpty()) throw DocsError(QStringLiteral("invalid-argument"), why);
    Listener l;
    l.onQuery = std::move(onNext);
    l.onError = std::move(onError);
    l.includeMetadata = includeMetadata;
    return addListener(std::move(l), true, {}, query);
}

void FirestoreClient::removeListener(quint64 id) {
    auto l = m_listeners.find(id);
    // An unknown id is ignored, so removing twice does no harm.
    if (l == m_listeners.end()) return;
    const qint64 targetId = l->second.targetId;
    m_listeners.erase(l);
    auto t = m_targets.find(targetId);
    // After failTarget() the target is gone while its listeners are still registered; for those
    // the work ends here.
    if (t == m_targets.end()) return;
    t->second.listeners.removeAll(id);
    // The target stays as long as one listener is left; only the last one to leave tells the
    // backend to stop.
    if (!t->second.listeners.isEmpty()) return;
    m_listen->send(QJsonObject{{QStringLiteral("removeTarget"), targetId}});
    m_targetByKey.remove(t->second.key);
    m_targets.erase(t);
    // The removed target may have been the one still holding back a confirmed batch.
    releaseBatches();
}

bool FirestoreClient::isListenerActive(quint64 id) const {
    auto l = m_listeners.find(id);
    return l != m_listeners.end() && !l->second.failed;
}

void FirestoreClient::sendAddTarget(Target &target) {
    QJsonObject spec{{QStringLiteral("targetId"), target.id}};
    // What it holds is the backend's state as of its read time, unless a limit may have let in
    // a document it never saw.
    if (target.synced && target.resumable && !(target.isQuery && target.query.limit)) {
        QByteArray readTime;
        target.readTime.appendRfc3339(readTime);
        spec.insert(QStringLiteral("readTime"), QString::fromLatin1(readTime));
    }
    // Set back after the decision above, so a refusal to resume holds for one request only. The
    // next reconnection may send the read time again.
    target.resumable = true;
    if (target.isQuery) {
        // An empty parent stands for a top-level collection, whose parent is the database root
        // itself.
        const QString parent =
            target.query.parent.isEmpty() ? m_root : RestCodec::documentName(m_root, target.query.parent);
        spec.insert(QStringLiteral("query"),
                    QJsonObject{{QStringLiteral("parent"), parent},
                                {QStringLiteral("structuredQuery"), RestCodec::encodeQuery(target.query)}});
    } else {
        spec.insert(QStringLiteral("document"), RestCodec::documentName(m_root, target.documentPath));
    }
    m_listen->send(QJsonObject{{QStringLiteral("addTarget"), spec}});
}

void FirestoreClient::onListenConnected() {
    if (m_liveLost) {
        m_liveLost = false;
        emit liveUpdatesBack();
    }
    for (auto &[id, target] : m_targets) {
        // All targets go out on the new connection, so none has to be added again when a token
        // arrives.
        target.awaitingAuth = false;
        sendAddTarget(target);
    }
}

void FirestoreClient::onListenDisconnected() {
    for (auto &[id, target] : m_targets) {
        // serverDocs and `synced` are left as they are: listeners keep the data, now marked as
        // from cache, and the target can resume from its read time.
        target.current = false;
        // The new connection sends the whole snapshot again.
        target.receivingSnapshot = false;
        target.snapshotParts.clear();
    }
    markAllDirty();
}

// Ends a target with an error for all its listeners. The backend is not told, unlike in
// removeListener().
void FirestoreClient::failTarget(qint64 targetId, const DocsError &error) {
    auto t = m_targets.find(targetId);
    if (t == m_targets.end()) return;
    // A copy, since the target that owns the list is erased two lines further on.
    const QList<quint64> listeners = t->second.listeners;
    m_targetByKey.remove(t->second.key);
    m_targets.erase(t);
    std::vector<ErrorListener> callbacks;
    for (quint64 id : listeners) {
        auto l = m_listeners.find(id);
        if (l == m_listeners.end()) continue;
        // The entry stays in m_listeners, marked as failed, until removeListener() is called with
        // its id. Callbacks already queued by a flush see the mark and do nothing.
        l->second.failed = true;
        if (l->second.onError) callbacks.push_back(l->second.onError);
    }
    releaseBatches();
    // Runs last, when the target and its key are gone: a callback that listens again gets a new
    // target and not the one that failed.
    for (const auto &cb : callbacks) cb(error);
}

// Parses the whole message before it changes a target, so one that breaks off halfway has no
// effect. After that come errors, then the parts of a large snapshot, and finally the step that
// applies a snapshot or changes and marks the target for a flush.
void FirestoreClient::onListenMessage(const QByteArray &text) {
    // {"targetId": N, "snapshot" | "changes": {"documents": [...], "removed": [...], "readTime": T}}
    // or {"targetId": N, "error": {...}} or {"error": {...}}; see the backend's listen channel.
    struct Body {
        bool present = false;
        std::optional<Timestamp> readTime;
        QString readTimeError = QStringLiteral("Invalid timestamp: expected RFC 3339 text.");
        std::vector<Document> documents;
        QStringList removed;
        std::optional<QStringList> kept;  // a resumed snapshot's documents the client has
        bool more = false;                // a part of a snapshot that others follow
    };
    RestJsonReader reader(text);
    std::optional<qint64> targetId;
    std::optional<QJsonObject> error;
    Body bodies[2];  // snapshot, changes
    auto readBody = [&](Body &body) {
        // Starts afresh, so if a key is repeated the last occurrence counts. A body that is no
        // object counts as present but has no read time, and is dropped further down.
        body = Body();
        body.present = true;
        if (reader.peek() != RestJsonReader::Kind::Object) {
            reader.skipValue();
            return;
        }
        reader.beginObject();
        while (reader.nextKey()) {
            if (reader.keyIs(QLatin1StringView("readTime"))) {
                body.readTime = reader.readTimestamp();
            } else if (reader.keyIs(QLatin1StringView("more")) && reader.peek() == RestJsonReader::Kind::Bool) {
                body.more = reader.readJson().toBool();
            } else if (reader.keyIs(QLatin1StringView("documents")) && reader.peek() == RestJsonReader::Kind::Array) {
                body.documents.clear();
                reader.beginArray();
                while (reader.nextElement()) {
                    QString why;
                    auto doc = reader.readDocument(m_root, &why);
                    // One unreadable document is logged and left out while the rest still counts.
                    // If the reader itself has failed, finish() reports it and the whole message
                    // is dropped.
                    if (doc) body.documents.push_back(std::move(*doc));
                    else if (!reader.failed())
                        qWarning().noquote() << "documents: live updates: unreadable document:" << why;
                }
            } else if ((reader.keyIs(QLatin1StringView("removed")) || reader.keyIs(QLatin1StringView("kept"))) &&
                       reader.peek() == RestJsonReader::Kind::Array) {
                QStringList names;
                const bool isKept = reader.keyIs(QLatin1StringView("kept"));
                reader.beginArray();
                while (reader.nextElement()) {
                    if (reader.peek() == RestJsonReader::Kind::String) {
                        if (auto name = reader.readString()) names.push_back(*name);
                    } else {
                        reader.skipValue();
                    }
                }
                if (isKept) body.kept = std::move(names);
                else body.removed = std::move(names);
            } else {
                reader.skipValue();
            }
        }
    };
    if (reader.beginObject()) {
        while (reader.nextKey()) {
            if (reader.keyIs(QLatin1StringView("targetId"))) {
                // Anything but a number leaves 0, the value addListener() uses for "no target", so
                // the lookup below fails and the message is ignored.
                targetId = 0;
                if (reader.peek() == RestJsonReader::Kind::Number) {
                    if (auto n = reader.readNumber()) targetId = static_cast<qint64>(*n);
                } else {
                    reader.skipValue();
                }
                // The backend names the target first: a message for a target removed meanwhile is
                // not worth reading further.
                if (!m_targets.count(*targetId)) return;
            } else if (reader.keyIs(QLatin1StringView("error"))) {
                error = reader.readJson().toObject();
            } else if (reader.keyIs(QLatin1StringView("snapshot"))) {
                readBody(bodies[0]);
            } else if (reader.keyIs(QLatin1StringView("changes"))) {
                readBody(bodies[1]);
            } else {
                reader.skipValue();
            }
        }
    }
    if (!reader.finish()) {
        qWarning().noquote() << "documents: live updates: unreadable message:" << reader.error();
        return;
    }
    const auto codeOf = [](const QJsonObject &e) {
        return DocsError::codeForStatusName(e.value(QLatin1String("status")).toString());
    };
    // Without a target the error concerns the whole connection. A lapsed sign-in leads to a
    // renewal, and other errors are only logged.
    if (!targetId) {
        if (!error) return;
        if (codeOf(*error) == QLatin1String("unauthenticated") && m_tokenProvider) renewSignIn();
        else qWarning().noquote() << "documents: live updates:" << error->value(QLatin1String("message")).toString();
        return;
    }
    const qint64 id = *targetId;
    auto t = m_targets.find(id);
    if (t == m_targets.end()) return;  // removed meanwhile
    Target &target = t->second;
    if (error) {
        const QString code = codeOf(*error);
        // Ended only because the sign-in lapsed: added again with a fresh token. A server that
        // keeps refusing the fresh one too is believed after a few tries.
        constexpr int kLapsedAnswersBelieved = 3;
        if (code == QLatin1String("unauthenticated") && m_tokenProvider &&
            target.lapsedAnswers < kLapsedAnswersBelieved) {
            // Counted up to 3 and reset by a complete snapshot. The first three lapsed answers in
            // a row each ask for a new token, while the fourth ends the target through
            // failTarget().
            ++target.lapsedAnswers;
            target.awaitingAuth = true;
            target.current = false;
            target.receivingSnapshot = false;
            target.snapshotParts.clear();
            // Not for new data: the flush tells the listeners that want metadata that the state is
            // no longer current.
            m_dirty.insert(id);
            scheduleFlush();
            renewSignIn();
            return;
        }
        failTarget(id, DocsError(code, error->value(QLatin1String("message")).toString()));
        return;
    }
    // A message that is no error shows that the sign-in works, so the next renewal starts without
    // a delay.
    m_renewDelayMs = 0;
    const bool snapshot = bodies[0].present;
    Body &body = bodies[snapshot ? 0 : 1];
    // A large snapshot comes in parts; only the last one (with the read time) makes it the
    // target's result, all parts together.
    if (snapshot && body.more) {
        // The first part clears leftovers. serverDocs stays untouched while parts come in, so the
        // views keep showing the old result until the last part is there.
        if (!target.receivingSnapshot) target.snapshotParts.clear();
        target.receivingSnapshot = true;
        for (Document &doc : body.documents) {
            const QString docPath = doc.path;
            target.snapshotParts.insert_or_assign(docPath, std::move(doc));
        }
        return;
    }
    if (!body.readTime) {
        qWarning().noquote() << "documents: live updates: unreadable message:" << body.readTimeError;
        return;
    }
    const Timestamp readTime = *body.readTime;
    if (snapshot && body.kept) {
        // Resumed: the unchanged documents are the ones held already.
        std::map<QString, Document> kept;
        QString why;
        for (const QString &name : std::as_const(*body.kept)) {
            const auto path = RestCodec::documentPath(m_root, name, &why);
            const auto held = path ? target.serverDocs.find(*path) : target.serverDocs.end();
            if (held == target.serverDocs.end()) {
                // Not held after all: the whole result, once more.
                target.receivingSnapshot = false;
                // Suppose the backend lists X as kept but X is not held. The parts are dropped and
                // the target is added again without a read time, which asks for the full result.
                // serverDocs has not been changed at this point.
                target.snapshotParts.clear();
                target.resumable = false;
                sendAddTarget(target);
                return;
            }
            kept.insert(*held);
        }
        // Held documents missing from the kept list leave the result, unless this message or an
        // earlier part brings them anew.
        for (const auto &[path, doc] : target.serverDocs)
            if (!kept.count(path)) target.changedPaths.insert(path);
        if (!target.receivingSnapshot) target.snapshotParts.clear();
        // try_emplace leaves a version that came in an earlier part in place, so it is not
        // overwritten by the older one held here.
        for (auto &[path, doc] : kept) target.snapshotParts.try_emplace(path, std::move(doc));
        target.receivingSnapshot = true;
    }
    if (snapshot) {
        // Worked through for a resumed target that holds A, B, C: with A and B kept and D sent,
        // the parts are A and B, they become serverDocs, and the loop below adds D. C is gone.
        target.serverDocs.clear();
        if (target.receivingSnapshot) {
            for (auto &[path, doc] : target.snapshotParts) target.changedPaths.insert(path);
            target.serverDocs = std::move(target.snapshotParts);
            target.snapshotParts.clear();
            target.receivingSnapshot = false;
        }
        target.viewValid = false;
    }
    for (Document &doc : body.documents) {
        const QString docPath = doc.path;
        target.changedPaths.insert(docPath);
        target.serverDocs.insert_or_assign(docPath, std::move(doc));
    }
    QString why;
    // Removals come after the documents, so a path named in both ends up removed.
    for (const QString &name : body.removed) {
        if (auto path = RestCodec::documentPath(m_root, name, &why)) {
            target.changedPaths.insert(*path);
            target.serverDocs.erase(*path);
        }
    }
    // Changes can only advance the read time: after 12, changes read at 11 leave it at 12. A
    // snapshot replaces the whole state, so below its own time is taken as it is, even if it is
    // earlier.
    target.readTime = std::max(target.readTime, readTime);
    if (snapshot) {
        target.readTime = readTime;
        target.current = true;
        target.synced = true;
        target.lapsedAnswers = 0;
    }
    m_dirty.insert(id);
    // Has to follow the new read time, which is what shows that confirmed batches are now part of
    // the server's state.
    releaseBatches();
    scheduleFlush();
}

// ---------------------------------------------------------------------------------------------
// Reads

QCoro::Task<DocumentSnapshot> FirestoreClient::getDocument(std::shared_ptr<FirestoreClient> self, QString path,
                                                           Source source) {
    QString why;
    if (!ResourcePath::parseDocument(path, &why)) throw DocsError(QStringLiteral("invalid-argument"), why);
    if (source != Source::Server) {
        // The holder is used up before any co_await, as the target could be removed during one.
        if (const Target *holder = self->currentTargetHolding(path)) {
            auto it = holder->serverDocs.find(path);
            bool pending = false;
            const auto doc =
                self->overlay(path, it == holder->serverDocs.end() ? std::nullopt : std::optional<Document>(it->second),
                              true, Seen{holder->readTime, 0, false}, &pending, nullptr);
            // Marked as from cache although the target is current, because the backend was not
            // asked for this read.
            co_return DocumentSnapshot(self, path, doc, SnapshotMetadata{pending, true});
        }
        if (source == Source::Cache)
            throw DocsError(QStringLiteral("unavailable"),
                            QStringLiteral("The document %1 is not held locally.").arg(path));
    }
    // Noted before the request leaves. Only batches confirmed by now are certain to be in the
    // answer; a count taken afterwards would include ones the backend may not have had yet when it
    // read.
    const quint64 seenAcks = self->m_ackSequence;
    std::optional<Document> base;
    const QByteArray getPath = self->documentUrlPath(path);
    const QByteArray noBody;
    try {
        const QByteArray bytes = co_await send(self, kGet, getPath, noBody);
        base = readDocumentAnswer(bytes, self->m_root);
    } catch (const DocsError &e) {
        // A missing document is a result and not a failure: `base` stays empty, and a local write
        // may still supply the document.
        if (e.code() != QLatin1String("not-found")) throw;
    }
    bool pending = false;
    // Laid over after the wait, so writes made while the request was under way are shown too.
    const auto doc = self->overlay(path, base, true, Seen{std::nullopt, seenAcks, true}, &pending, nullptr);
    co_return DocumentSnapshot(self, path, doc, SnapshotMetadata{pending, false});
}

// Returns the backend's document as it stands: it neither looks at live targets nor lays local
// writes over the answer. A missing document gives nullopt, and other failures are thrown.
QCoro::Task<std::optional<Document>> FirestoreClient::fetch(std::shared_ptr<FirestoreClient> self, QString path) {
    QString why;
    if (!ResourcePath::parseDocument(path, &why)) throw DocsError(QStringLiteral("invalid-argument"), why);
    const QByteArray getPath = self->documentUrlPath(path);
    const QByteArray noBody;
    try {
        const QByteArray bytes = co_await send(self, kGet, getPath, noBody);
        co_return readDocumentAnswer(bytes, self->m_root);
    } catch (const DocsError &e) {
        if (e.code() != QLatin1String("not-found")) throw;
    }
    co_return std::nullopt;
}

QCoro::Task<QuerySnapshot> FirestoreClient::getQuery(std::shared_ptr<FirestoreClient> self, StructuredQuery query,
                                                     Source source) {
    const QString why = query.validate();
    if (!why.isEmpty()) throw DocsError(QStringLiteral("invalid-argument"), why);
    // A single read has no earlier view to compare with, so every document is reported as added at
    // its own index.
    auto allAdded = [&](const QList<LocalDoc> &view, bool fromCache) {
        QList<DocumentSnapshot> docs;
        QList<DocumentChange> changes;
        bool anyPending = false;
        for (int i = 0; i < view.size(); ++i) {
            docs.push_back(
                DocumentSnapshot(self, view[i].doc.path, view[i].doc, SnapshotMetadata{view[i].pending, fromCache}));
            changes.push_back({DocumentChange::Type::Added, docs.last(), -1, i});
            anyPending = anyPending || view[i].pending;
        }
        return QuerySnapshot(docs, changes, SnapshotMetadata{anyPending, fromCache});
    };
    if (source != Source::Server) {
        // Only a live target with the same canonical id can answer. A wider query that happens to
        // hold the same documents is not consulted.
        const qint64 id = self->m_targetByKey.value(QStringLiteral("q:") + query.canonicalId(), 0);
        auto t = self->m_targets.find(id);
        if (t != self->m_targets.end() && t->second.current) co_return allAdded(self->viewOf(t->second), true);
        if (source == Source::Cache)
            throw DocsError(QStringLiteral("unavailable"), QStringLiteral("The query is not held locally."));
    }
    const quint64 seenAcks = self->m_ackSequence;
    const QByteArray parentPath =
        query.parent.isEmpty() ? self->databaseUrlPath() : self->documentUrlPath(query.parent);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("structuredQuery"), RestCodec::encodeQuery(query)}})
            .toJson(QJsonDocument::Compact);
    const QByteArray queryPath = parentPath + ":runQuery";
    const QByteArray bytes = co_await send(self, kPost, queryPath, body);
    // In the query's order, as the backend sorted them; a large answer is read on a few threads.
    QString readError;
    std::optional<std::vector<Document>> read = readQueryAnswer(bytes, self->m_root, &readError);
    if (!read) throw protocolError(readError);
    std::vector<Document> arrived = std::move(*read);
    const QString collection = query.collectionPath();
    bool localWrites = false;
    // Checked after the answer has arrived, so writes made while the query was running are noticed
    // as well.
    for (const Batch &batch : self->m_batches)
        for (const Write &w : batch.writes)
            if (parentPathOf(w.path) == collection) localWrites = true;
    QList<LocalDoc> view;
    if (!localWrites) {
        // Nothing of ours to lay over it: the backend's answer is the result (matched, ordered
        // and cut by the same model).
        view.reserve(qsizetype(arrived.size()));
        for (Document &d : arrived) view.push_back({std::move(d), false});
        co_return allAdded(view, false);
    }
    // The result as a temporary target's state, so that local writes are laid over it the
    // same way; a read sent after a confirmation includes it.
    std::map<QString, Document> serverDocs;
    for (Document &d : arrived) {
        const QString docPath = d.path;
        serverDocs.emplace(docPath, std::move(d));
    }
    {
        QSet<QString> candidates;
        for (const auto &[path, doc] : serverDocs) candidates.insert(path);
        for (const Batch &batch : self->m_batches)
            for (const Write &w : batch.writes)
                if (parentPathOf(w.path) == collection) candidates.insert(w.path);
        const bool completeCollection = query.filters.isEmpty() && query.orderBy.isEmpty() && !query.limit;
        QList<Document> matched;
        // The flags are kept by path, because sorting and cutting move the documents and a
        // Document has no place for them.
        QHash<QString, bool> pendingOf;
        for (const QString &path : candidates) {
            auto it = serverDocs.find(path);
            const bool inResult = it != serverDocs.end();
            bool pending = false, known = false;
            // The same rule as in queryDocOf(): a path outside the answer is known to be missing
            // only if the query covers its whole collection. Otherwise a partial local write to it
            // cannot be judged, and the document is left out.
            const auto doc =
                self->overlay(path, inResult ? std::optional<Document>(it->second) : std::nullopt,
                              inResult || completeCollection, Seen{std::nullopt, seenAcks, true}, &pending, &known);
            if (!known || !doc || !query.matches(*doc)) continue;
            matched.push_back(*doc);
            pendingOf.insert(path, pending);
        }
        // Done again after the local writes, since they may add documents, drop them or change
        // their sort values.
        query.sortAndLimit(matched);
        for (const Document &d : matched) view.push_back({d, pendingOf.value(d.path)});
    }
    co_return allAdded(view, false);
}

// ---------------------------------------------------------------------------------------------
// Writes

QCoro::Task<CommitAnswer> FirestoreClient::write(std::shared_ptr<FirestoreClient> self, QList<Write> writes,
                                                 bool compensate) {
    // 0 means that no batch was made, so the steps for rolling back and confirming are skipped.
    quint64 batchId = 0;
    if (compensate && !writes.isEmpty()) {
        batchId = self->m_nextBatch++;
        // Added before this commit waits for its turn: listeners see the write at once, even while
        // earlier commits are still under way.
        self->m_batches.push_back(Batch{batchId, writes, false, {}, 0});
        for (const Write &w : writes) self->markDirty(w.path);
    }
    // Commits go out one at a time, in the order they were made.
    const quint64 ticket = self->m_nextTicket++;
    while (self->m_servingTicket != ticket) co_await qCoro(self.get(), &FirestoreClient::commitTurnChanged);
    // The turn is passed on by a destructor, so a commit that throws also lets the next one go.
    // When ticket 4 is done the counter becomes 5, all waiting commits wake up, and only the one
    // with ticket 5 leaves its loop.
    struct Turn {
        std::shared_ptr<FirestoreClient> client;
        ~Turn() {
            // Raised before the signal, because a waiting commit compares its ticket with the new
            // value when it wakes up.
            ++client->m_servingTicket;
            emit client->commitTurnChanged();
        }
    } turn{self};
    // The batch is searched by id, since others may have been added or released during the request
    // and an iterator or index from before would not hold.
    auto dropBatch = [&] {
        for (auto it = self->m_batches.begin(); it != self->m_batches.end(); ++it)
            if (it->id == batchId) {
                for (const Write &w : it->writes) self->markDirty(w.path);
                self->m_batches.erase(it);
                return;
            }
    };
    CommitAnswer answer;
    try {
        QJsonArray list;
        for (const Write &w : writes) list.push_back(RestCodec::encodeWrite(w, self->m_root));
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("writes"), list}}).toJson(QJsonDocument::Compact);
        const QByteArray commitPath = self->databaseUrlPath() + ":commit";
        const QByteArray answerBytes = co_await send(self, kPost, commitPath, body);
        const QJsonObject result = parseJson(answerBytes).toObject();
        QString error;
        const auto commitTime = RestCodec::decodeTimestamp(result.value(QLatin1String("commitTime")), &error);
        if (!commitTime) throw protocolError(error);
        answer.commitTime = *commitTime;
        for (const QJsonValue &v : result.value(QLatin1String("writeResults")).toArray()) {
            const QJsonValue t = v.toObject().value(QLatin1String("updateTime"));
            // One entry for each result, in the same order. A result without an update time gives
            // nullopt, so the positions still match.
            answer.updateTimes.push_back(t.isUndefined() ? std::nullopt : RestCodec::decodeTimestamp(t, &error));
        }
    } catch (...) {
        if (batchId) dropBatch();  // rolled back: the views go back to the backend's state
        // Passed on after the rollback, so whoever awaits the task learns why the write was
        // undone.
        throw;
    }
    if (batchId) {
        for (Batch &b : self->m_batches)
            if (b.id == batchId) {
                // Confirmed does not mean removed: the batch stays over the views until the
                // targets it touches have reached its commit time. Otherwise they would show the
                // old data between this answer and the live update.
                b.acknowledged = true;
                b.commitTime = answer.commitTime;
                // Numbers the confirmations. A read sent from now on notes this number or a higher
                // one and so counts the batch as included.
                b.ackSequence = ++self->m_ackSequence;
                for (const Write &w : b.writes) self->markDirty(w.path);
            }
        // If no target touches the written documents, the batch is dropped right here.
        self->releaseBatches();
    }
    co_return answer;
}

}  // namespace docs::detail
