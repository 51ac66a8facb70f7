/*
 * Serves live listeners on the /v1/listen WebSocket: a client adds document or query targets, gets
 * a snapshot of each, and then a message for each later commit that touches it. Incoming texts
 * wait in a connection's inbox and are handled one per event-loop turn; token checks that take
 * time and query reads go to workers, whose answers find their connection again by socket and
 * their target by id and generation. Outgoing messages and snapshots share one outbox, which pump
 * empties as the socket takes bytes, so their order is kept. A target's seenUpTo time decides
 * which commits it still needs, and its result map records what the client holds. A connection
 * that lets too much pile up is cut off.
 */
#include "cloud/store/listen_channel.h"

#include "cloud/http/cloud_server.h"
#include "cloud/http/ordered_workers.h"
#include "cloud/http/request_text.h"
#include "cloud/store/document_blob.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWebSockets/QWebSocket>

#include <cmath>
#include <limits>

namespace cloud {

namespace {

// What one document of a waiting snapshot holds: its bytes, its path, and the list's share.
qint64 documentWeight(const StoredDocument &d) {
    // QString::size counts UTF-16 units, so a 20-character path adds 40 bytes. Result,
    // queueSnapshot and pump must all use this same sum: what is added to snapshotBytes is later
    // taken off one document at a time, and another formula would make the total drift.
    return d.blob.size() + d.path.size() * qint64(sizeof(QChar)) + qint64(sizeof(StoredDocument));
}

// The quotes are part of the result, so it can be pasted straight into the JSON that is put
// together by hand below.
QByteArray timeJson(const docs::Timestamp &t) {
    QByteArray out = "\"";
    t.appendRfc3339(out);
    out += '"';
    return out;
}

// Used both for errors of the whole channel and for errors of one target, so a client can read the
// two the same way.
QJsonObject errorJson(const QString &code, const QString &message) {
    return QJsonObject{{QStringLiteral("code"), docs::DocsError::httpStatusForCode(code)},
                       {QStringLiteral("status"), docs::DocsError::statusNameForCode(code)},
                       {QStringLiteral("message"), message}};
}

// A target id: a JSON number that is a 32-bit integer.
std::optional<qint64> targetIdOf(const QJsonValue &value) {
    // A number sent as a string, such as "5", is refused and not converted.
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // JSON numbers arrive as doubles: 3.0 passes as 3, while 3.5 fails the floor test and
    // 2147483648 the upper bound. The range is tested before the cast, because casting a double
    // that does not fit is undefined behaviour.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<qint32>::min() ||
        d > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint64>(d);
}

// What follows this prefix in a document path is compared with a caller's email in onCommit, to
// find whose access a commit may have changed.
const QString kOwnersPrefix = QStringLiteral("owners/");
// Every read of a target is a live one: it goes on with every later change.
constexpr AccessRequest::Reach kLive = AccessRequest::Reach::Live;

}  // namespace

ListenChannel::ListenChannel(CloudContext &context, DocumentStore &store, OrderedWorkers &workers, QString databaseRoot)
    : m_context(context), m_store(store), m_workers(workers), m_root(std::move(databaseRoot)) {
    context.router().addWebSocket(QStringLiteral("/v1/listen"),
                                  [this](QWebSocket *socket, const HttpRequest &request) { accept(socket, request); });
    // Called on this object's thread, in commit order (the store's rule for observers).
    m_observer = m_store.addObserver(this, [this](const CommitEvent &event) { onCommit(event); });
    // This listener and the store observer both capture this, so the destructor has to take both
    // back.
    m_accountListener = context.addAccountListener([this](const QString &uid) { onAccountChanged(uid); });
}

ListenChannel::~ListenChannel() {
    // The callbacks go first, so that no commit or account change walks the connections while they
    // are being taken down.
    m_store.removeObserver(m_observer);
    m_context.removeAccountListener(m_accountListener);
    for (auto &[socket, connection] : m_connections) {
        // Cut before the abort: a disconnected signal would otherwise run the handler from accept,
        // which queues more work on an object that is being destroyed.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// Handlers that run later hold only the socket's address and come through here. The pointer is
// compared as a key and not followed, so asking about a socket that is already gone is fine and
// gives nullptr.
ListenChannel::Connection *ListenChannel::find(QWebSocket *socket) const {
    const auto it = m_connections.find(socket);
    return it == m_connections.end() ? nullptr : it->second.get();
}

void ListenChannel::accept(QWebSocket *socket, const HttpRequest &request) {
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    // A client that asks for it gets its messages as UTF-8 in binary frames: the same JSON,
    // without a text frame's turn through UTF-16 on either end (megabytes for a large snapshot).
    connection->binaryFrames = request.header("x-zentavo-listen-frames").trimmed().toLower() == "binary";
    connection->expiry.setSingleShot(true);
    connection->grace.setSingleShot(true);
    // The map owns the connection through a unique_ptr, so this address stays the same while other
    // connections come and go.
    Connection *c = connection.get();
    m_connections.emplace(socket, std::move(connection));
    // Both timers are members of the connection and end with it, so the captured pointer cannot
    // outlive what it points to.
    connect(&c->expiry, &QTimer::timeout, this, [this, c] { hold(c); });
    connect(&c->grace, &QTimer::timeout, this, [this, c] { endGrace(c); });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { onReceived(socket, text); });
    // Binary frames are an option for sending only. A client that sends one gets an error, and its
    // channel stays open.
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray &) {
        if (Connection *found = find(socket))
            sendError(found, QStringLiteral("invalid-argument"),
                      QStringLiteral("Invalid message: expected JSON text."));
    });
    // This is what starts pump again after it stopped at the high-water mark; without it the rest
    // of the outbox would wait for the next message to be queued.
    connect(socket, &QWebSocket::bytesWritten, this, [this, socket] {
        if (Connection *found = find(socket)) pump(found);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // It may go while the connections are being walked: it is taken out on the next turn.
        if (Connection *gone = find(socket)) {
            // Until the queued removal runs the entry is still in the map. The flag makes commits,
            // messages and sends pass it by, and the stopped timers cannot start a hold or end a
            // grace period on it.
            gone->closing = true;
            gone->expiry.stop();
            gone->grace.stop();
        }
        QMetaObject::invokeMethod(
            this,
            [this, socket] {
                // Erasing destroys the Connection with its targets and timers; the socket is
                // released only after nothing in the map refers to it.
                m_connections.erase(socket);
                socket->deleteLater();
            },
            Qt::QueuedConnection);
    });
    // The first sign-in comes from the upgrade request itself. Messages that arrive before it is
    // resolved stay in the inbox, so an early addTarget is judged by the right caller.
    const QString token = request.bearerToken();
    askCaller(c, token, [this, token](Connection *c, const CallerResolution &who) { setCaller(c, token, who); });
}

// Finds out what a token stands for and passes the answer to `then`, either before this call
// returns or later, after a worker has asked. Callers must be ready for both, and `then` may cut
// the connection off.
void ListenChannel::askCaller(Connection *c, const QString &token,
                              std::function<void(Connection *, const CallerResolution &)> then) {
    const CallerResolution who = m_context.resolveTokenAtOnce(token);
    if (!who.pending) {
        then(c, who);
        return;
    }
    // Holds the inbox back while the question is open: an addTarget sent right after an auth
    // message must not be read under the previous caller.
    c->resolving = true;
    QWebSocket *socket = c->socket;  // only a key: looked up again when the answer is there
    m_workers.add(false, [this, token, socket, then = std::move(then)]() -> std::function<void()> {
        const CallerResolution asked = m_context.resolveToken(token);
        // This second function touches the connections, so it belongs on this object's thread;
        // only the resolveToken call above is the worker's part.
        return [this, socket, asked, then] {
            Connection *c = find(socket);
            if (!c) return;
            c->resolving = false;
            if (c->closing) return;
            then(c, asked);
            // Looked up afresh because `then` may have closed the connection. Messages that came
            // in during the wait did not schedule themselves, so the inbox is started here.
            if ((c = find(socket)) && !c->closing) scheduleInbox(c);
        };
    });
}

// Keeps at most one handleNext on its way per connection; the flag is cleared when that turn
// begins.
void ListenChannel::scheduleInbox(Connection *c) {
    if (c->inboxScheduled || c->inbox.empty()) return;
    c->inboxScheduled = true;
    // The QPointer turns null when the socket is deleted before the turn comes, and the turn then
    // does nothing.
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QWebSocket>(c->socket)] {
            if (guard) handleNext(guard);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Credentials

void ListenChannel::setCaller(Connection *c, const QString &token, const CallerResolution &who) {
    // Both timers belong to the previous sign-in. Left running, they could put a freshly signed-in
    // connection on hold or drop its targets.
    c->expiry.stop();
    c->grace.stop();
    if (who.unavailable) {
        // Nobody can tell now what the token stands for: the client connects again shortly
        // and keeps its sign-in, instead of being told it has none.
        cutOff(c, QStringLiteral("unavailable"));
        return;
    }
    // Remembered before it is cleared, because resuming has to wait until the targets have been
    // checked against the new caller.
    const bool wasHeld = c->held;
    c->held = false;
    // A refused token leaves the channel open as an anonymous caller. Targets that an anonymous
    // caller may see live on, the others end with an error, and addTarget refuses new ones while
    // lapsed is set.
    if (!who.ok()) {
        c->token.clear();
        c->caller = Caller::anonymous();
        c->lapsed = true;
        sendError(c, QStringLiteral("unauthenticated"), who.error);
        recheckTargets(c);
        return;
    }
    c->token = token;
    c->caller = who.caller;
    c->lapsed = false;
    if (c->caller.isUser() && c->caller.tokenExpiresAtS > 0) {
        // With an expiry at second 1000 and a clock at 997,500 ms the timer runs 2,500 ms and then
        // calls hold. A time already past gives 0, so it fires on the next turn, and a distant one
        // is capped at what an int can hold.
        const qint64 leftMs = c->caller.tokenExpiresAtS * 1000 - QDateTime::currentMSecsSinceEpoch();
        c->expiry.start(static_cast<int>(std::clamp<qint64>(leftMs, 0, std::numeric_limits<int>::max())));
    }
    // Another user (or nobody) may see less than the previous one.
    recheckTargets(c);
    // Targets refused by the recheck are gone by now, so only those the new caller may see are
    // read again.
    if (wasHeld) resumeHeld(c);
}

// Runs when the token's time is up. Unlike lapse it keeps the targets unchecked but silent:
// onCommit only notes that they missed something. A good token within the grace time brings them
// up to date through setCaller and resumeHeld; otherwise endGrace drops them.
void ListenChannel::hold(Connection *c) {
    c->expiry.stop();
    c->token.clear();
    c->caller = Caller::anonymous();
    c->lapsed = true;
    c->held = true;
    // A negative setting counts as 0, which ends the grace time on the next turn of the event
    // loop.
    c->grace.start(std::max(0, m_context.options().listenGraceSeconds) * 1000);
    sendError(c, QStringLiteral("unauthenticated"),
              QStringLiteral("The ID token has expired: send a fresh one ({\"auth\": token})."));
}

void ListenChannel::endGrace(Connection *c) {
    if (!c->held) return;
    c->held = false;
    // The ids are copied first because sendTargetError erases from the map this loop would be
    // walking.
    std::vector<qint64> ids;
    for (const auto &[id, target] : c->targets) ids.push_back(id);
    for (qint64 id : ids)
        sendTargetError(
            c, id, QStringLiteral("unauthenticated"),
            QStringLiteral(
                "The channel's sign-in lapsed and no fresh ID token came in time: send one, then add the target again."));
}

// Brings each target that missed a commit during the hold up to date with one message. Messages
// and refusals are gathered first: sending can cut the connection off, which clears the targets,
// and a refusal erases its target.
void ListenChannel::resumeHeld(Connection *c) {
    std::vector<QByteArray> messages;
    std::vector<std::pair<qint64, docs::DocsError>> refused;
    for (auto &[id, target] : c->targets) {
        // A target that missed nothing needs no read. One whose first read is still with a worker
        // has its commits in its own list, and queryRead sends them.
        if (!target.missedWhileHeld || target.reading) continue;
        target.missedWhileHeld = false;
        try {
            messages.push_back(resumeMessage(c, target));
        } catch (const docs::DocsError &e) {
            refused.emplace_back(id, e);
        }
    }
    for (QByteArray &m : messages) enqueue(c, std::move(m));
    for (const auto &[id, e] : refused) sendTargetError(c, id, e.code(), e.message());
}

// Reads the target's present state and words the difference as an ordinary changes message, so the
// client needs no special case for it. It also moves the target's result forward, so the message
// must be sent. Throws DocsError when the read is refused.
QByteArray ListenChannel::resumeMessage(const Connection *c, Target &target) {
    docs::Timestamp seen;
    QList<StoredDocument> now;
    // A document that no longer exists leaves the list empty, and the comparison then reports it
    // as removed if the client held it.
    if (target.isQuery) {
        now = m_store.queryStored(c->caller, target.query, &seen, kLive);
    } else if (auto stored = m_store.getStored(c->caller, target.documentPath, &seen, kLive)) {
        now.push_back(*stored);
    }
    // Against what the target was last sent: the client holds exactly that.
    QByteArray documents, removed;
    diffAgainstResult(
        target, now,
        [&documents](const QByteArray &json) {
            if (!documents.isEmpty()) documents += ',';
            documents += json;
        },
        removed);
    // Taking the larger time keeps seenUpTo from moving back; otherwise a commit already covered
    // could be sent again.
    target.seenUpTo = std::max(target.seenUpTo, seen);
    return "{\"targetId\":" + QByteArray::number(target.id) + ",\"changes\":{\"documents\":[" + documents +
           "],\"removed\":[" + removed + "],\"readTime\":" + timeJson(target.seenUpTo) + "}}";
}

// For a token that an account change has made invalid: there is no grace time, and the targets are
// checked at once as an anonymous caller's.
void ListenChannel::lapse(Connection *c, const QString &reason) {
    c->expiry.stop();
    c->token.clear();
    c->caller = Caller::anonymous();
    c->lapsed = true;
    sendError(c, QStringLiteral("unauthenticated"), reason);
    recheckTargets(c);
}

void ListenChannel::onAccountChanged(const QString &uid) {
    for (auto &[socket, connection] : m_connections) {
        Connection *c = connection.get();
        // Connections on hold are passed over too, because hold has already made their caller
        // anonymous.
        if (!c->caller.isUser() || c->caller.uid != uid) continue;
        // Deleted, disabled, or its address changed: ask again what the token stands for.
        const QString token = c->token;
        // The answer may arrive after the client has sent another token. Comparing the tokens
        // drops such a late answer, so it cannot overwrite the newer sign-in.
        askCaller(c, token, [this, token](Connection *c, const CallerResolution &who) {
            if (who.unavailable || c->token != token) return;  // asked again on the next change or token
            if (!who.ok()) lapse(c, who.error);
            else setCaller(c, token, who);
        });
    }
}

// Asks the access rules again for each target under the connection's present caller and ends those
// it may not see. Refusals are sent after the loop, since sending one erases its target.
void ListenChannel::recheckTargets(Connection *c) {
    std::vector<std::pair<qint64, docs::DocsError>> refused;
    for (auto &[id, target] : c->targets) {
        try {
            if (target.isQuery) {
                // Cleared before the question, so the cached permission is set again only by a
                // check that passed. changesFor relies on it to avoid asking on each commit.
                target.listAllowed = false;
                m_store.checkAccess(c->caller, AccessRequest::Operation::List, target.query.collectionPath(), nullptr,
                                    &target.query, kLive);
                target.listAllowed = true;
            } else {
                // Read as the system caller, because the check is given the document itself and
                // this caller may not be allowed to read it. A document that does not exist is
                // passed as nullptr.
                const std::optional<docs::Document> now = m_store.get(Caller::system(), target.documentPath);
                m_store.checkAccess(c->caller, AccessRequest::Operation::Get, target.documentPath,
                                    now ? &*now : nullptr, nullptr, kLive);
            }
        } catch (const docs::DocsError &e) {
            refused.emplace_back(id, e);
        }
    }
    for (const auto &[id, e] : refused) sendTargetError(c, id, e.code(), e.message());
}

// ---------------------------------------------------------------------------------------------
// Receiving: one message per turn of the event loop, so that one client's burst of targets does
// not keep the others waiting.

void ListenChannel::onReceived(QWebSocket *socket, const QString &text) {
    Connection *c = find(socket);
    if (!c || c->closing) return;
    // The message that finds the inbox full is not stored: the whole connection is cut off, so
    // that no request is dropped silently.
    if (static_cast<int>(c->inbox.size()) >= kMaxInbox) {
        cutOff(c, QStringLiteral("Too many messages at once."));
        return;
    }
    c->inbox.push_back(text);
    // While a token is being resolved the message only waits; askCaller starts the inbox when the
    // answer is there.
    if (!c->resolving) scheduleInbox(c);
}

void ListenChannel::handleNext(QWebSocket *socket) {
    Connection *c = find(socket);
    if (!c) return;
    // Cleared before any return, or scheduleInbox would believe a turn is still coming and the
    // inbox would stand still.
    c->inboxScheduled = false;
    if (c->closing || c->resolving || c->inbox.empty()) return;
    // Taken out before it is handled, because handling it may cut the connection off and clear the
    // inbox.
    const QString text = std::move(c->inbox.front());
    c->inbox.pop_front();
    onMessage(c, text);
    // Looked up again, as the message may have closed the connection.
    c = find(socket);
    if (!c || c->closing || c->inbox.empty()) return;
    // If the message was an auth that a worker is still resolving, the turn queued here returns
    // without taking anything, and askCaller schedules the next one.
    c->inboxScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QWebSocket>(socket)] {
            if (guard) handleNext(guard);
        },
        Qt::QueuedConnection);
}

// Turns one text into one action. A bad message is answered with an error and the channel stays
// open.
void ListenChannel::onMessage(Connection *connection, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    if (const auto problem = RequestText::jsonProblem(bytes)) {
        sendError(connection, QStringLiteral("invalid-argument"), *problem);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (!doc.isObject()) {
        sendError(connection, QStringLiteral("invalid-argument"),
                  QStringLiteral("Invalid message: expected a JSON object."));
        return;
    }
    const QJsonObject m = doc.object();
    // The kinds are tried in this order and the first one found wins: a message with both auth and
    // addTarget only signs in. An auth that is no string counts as an empty token.
    if (m.contains(QLatin1String("auth"))) {
        const QString token = m.value(QLatin1String("auth")).toString();
        askCaller(connection, token,
                  [this, token](Connection *c, const CallerResolution &who) { setCaller(c, token, who); });
    } else if (m.contains(QLatin1String("addTarget"))) {
        // A value that is no object becomes an empty one here, and addTarget then refuses it for
        // its targetId.
        addTarget(connection, m.value(QLatin1String("addTarget")).toObject());
    } else if (m.contains(QLatin1String("removeTarget"))) {
        const auto id = targetIdOf(m.value(QLatin1String("removeTarget")));
        if (!id) {
            sendError(connection, QStringLiteral("invalid-argument"),
                      QStringLiteral("Invalid removeTarget: a target id is a 32-bit integer."));
            return;
        }
        removeTarget(connection, *id);
    } else {
        sendError(connection, QStringLiteral("invalid-argument"), QStringLiteral("Invalid message: unknown kind."));
    }
}

// An unknown id is ignored and nothing is answered. A snapshot still queued for the target is
// dropped by pump, and a read that comes back late by queryRead, but changes already queued as
// messages still go out.
void ListenChannel::removeTarget(Connection *connection, qint64 id) { connection->targets.erase(id); }

// Checks the request, then registers the target. A document is read here and its snapshot queued
// at once; a query is registered as reading and handed to a worker. Each refusal after the id is
// known is sent as an error of that target.
void ListenChannel::addTarget(Connection *connection, const QJsonObject &spec) {
    const auto id = targetIdOf(spec.value(QLatin1String("targetId")));
    if (!id) {
        sendError(connection, QStringLiteral("invalid-argument"),
                  QStringLiteral("Invalid addTarget: its targetId must be a 32-bit integer."));
        return;
    }
    Target target;
    target.id = *id;
    // A new number for each addition, even under an id used before: a late read or a queued
    // snapshot of the former target no longer matches and is dropped.
    target.generation = ++m_generation;
    // The former target of this id ends here, even if the new one is refused below. Because it
    // goes before the count is checked, a client at the limit can still replace one of its
    // targets.
    connection->targets.erase(target.id);
    // A time given by a client that still holds an earlier result: queueSnapshot then sends whole
    // only what changed after it.
    if (spec.contains(QLatin1String("readTime"))) {
        target.resumeFrom = docs::Timestamp::parseRfc3339(spec.value(QLatin1String("readTime")).toString());
        if (!target.resumeFrom) {
            sendTargetError(connection, target.id, QStringLiteral("invalid-argument"),
                            QStringLiteral("Invalid addTarget: its readTime must be an RFC 3339 time."));
            return;
        }
    }
    if (connection->lapsed) {
        sendTargetError(
            connection, target.id, QStringLiteral("unauthenticated"),
            QStringLiteral("The channel's sign-in has lapsed: send a fresh ID token before adding targets."));
        return;
    }
    if (static_cast<int>(connection->targets.size()) >= kMaxTargets) {
        sendTargetError(connection, target.id, QStringLiteral("resource-exhausted"),
                        QStringLiteral("A channel listens to at most %1 targets.").arg(kMaxTargets));
        return;
    }
    QList<StoredDocument> documents;
    try {
        QString error;
        if (spec.contains(QLatin1String("document"))) {
            auto path = docs::RestCodec::documentPath(m_root, spec.value(QLatin1String("document")).toString(), &error);
            // Thrown inside the try so that bad names and refused reads end in the same target
            // error below.
            if (!path) throw docs::DocsError(QStringLiteral("invalid-argument"), error);
            target.documentPath = *path;
            // The words "document " and "query " keep the two kinds apart in the key under which
            // CommitView stores access answers.
            target.key = QStringLiteral("document ") + *path;
            target.hold = m_store.holdBusiness(*path);
            // One document is read at once: it costs no more than the lookup.
            if (auto stored = m_store.getStored(connection->caller, *path, &target.seenUpTo, kLive))
                documents.push_back(*stored);
        } else if (spec.contains(QLatin1String("query"))) {
            const QJsonObject q = spec.value(QLatin1String("query")).toObject();
            const QString parentName = q.value(QLatin1String("parent")).toString();
            QString parent;
            // A parent equal to the root means a top-level collection, and the parent path stays
            // empty.
            if (parentName != m_root) {
                auto p = docs::RestCodec::documentPath(m_root, parentName, &error);
                if (!p) throw docs::DocsError(QStringLiteral("invalid-argument"), error);
                parent = *p;
            }
            auto query =
                docs::RestCodec::decodeQuery(q.value(QLatin1String("structuredQuery")).toObject(), parent, &error);
            if (!query) throw docs::DocsError(QStringLiteral("invalid-argument"), error);
            target.isQuery = true;
            target.query = *query;
            target.hold = m_store.holdBusiness(target.query.collectionPath());
            target.key = QStringLiteral("query ") + target.query.canonicalId();
        } else {
            throw docs::DocsError(QStringLiteral("invalid-argument"),
                                  QStringLiteral("Invalid addTarget: give a document or a query."));
        }
    } catch (const docs::DocsError &e) {
        sendTargetError(connection, target.id, e.code(), e.message());
        return;
    }
    if (!target.isQuery) {
        // The snapshot is queued for the stored target and not for the local one, which has been
        // moved from.
        Target &added = connection->targets.emplace(target.id, std::move(target)).first->second;
        // A document that does not exist still gets a snapshot, an empty one, so the client learns
        // that there is nothing.
        queueSnapshot(connection, added, Result(std::move(documents)));
        pump(connection);
        return;
    }
    // A query may cost seconds on a large collection: a worker reads it, as it would a
    // runQuery, while the target hears of the commits that come meanwhile.
    target.reading = true;
    // The worker gets copies, because the connection and its target may change or go away on this
    // thread while the query runs.
    const Caller caller = connection->caller;
    const docs::StructuredQuery query = target.query;
    QWebSocket *socket = connection->socket;  // only a key: looked up again when the read is done
    const qint64 targetId = target.id;
    const quint64 generation = target.generation;
    const std::shared_ptr<std::atomic<bool>> gone = target.gone.flag;
    // Registered before the job is handed over, so a commit arriving from now on lands in the
    // target's missed list. In the other order a commit could fall between the read and the
    // registration.
    connection->targets.emplace(target.id, std::move(target));
    DocumentStore *store = &m_store;
    m_workers.add(false, [this, store, caller, query, socket, targetId, generation, gone]() -> std::function<void()> {
        // The target has ended while the job waited for a worker, so the costly read is skipped
        // and nothing comes back.
        if (*gone) return {};
        auto read = std::make_shared<QueryRead>();
        try {
            // Result also builds the map of update times and adds up the weights, which keeps that
            // work for a large list off the server's thread.
            read->result = Result(store->queryStored(caller, query, &read->seenUpTo, kLive));
        } catch (const docs::DocsError &e) {
            read->failed = true;
            read->code = e.code();
            read->message = e.message();
        } catch (const std::exception &e) {
            // The details go to the log alone; the client is told only that there was an internal
            // error.
            qWarning().noquote() << "cloud: a live query failed:" << e.what();
            read->failed = true;
            read->code = QStringLiteral("internal");
            read->message = QStringLiteral("Internal error.");
        }
        return [this, socket, targetId, generation, read] { queryRead(socket, targetId, generation, *read); };
    });
}

// What one commit wrote, and the JSON of each changed document, made once for every target
// that sends it.
// What one commit makes for every listener, made once however many hear it: each document's
// JSON, the rules' answer for one caller and one target (every desk of one account, every target
// of equal queries), and each message as the sockets take it (the same message to many desks).
struct ListenChannel::CommitView {
    // The view keeps references to the event and the root, so it must not outlive either. A write
    // of "orders/7" puts that path into the first set and its parent "orders" into the second,
    // which lets covers answer with one lookup.
    CommitView(const CommitEvent &e, const QString &root) : event(e), root(root), readTime(timeJson(e.commitTime)) {
        for (const QString &p : e.written) {
            writtenDocs.insert(p);
            writtenCollections.insert(docs::parentPathOf(p));
        }
    }
    // For a query this is true for a write anywhere in its collection, matching or not. Such a
    // target may get a message with two empty lists, whose readTime still tells the client how far
    // it is up to date.
    bool covers(const Target &target) const {
        return target.isQuery ? writtenCollections.contains(target.query.collectionPath())
                              : writtenDocs.contains(target.documentPath);
    }
    // The path alone is the key, which holds as long as a view serves one commit and so one final
    // state of a document. Use the returned reference at once: a later insertion may move the
    // entry.
    const QByteArray &documentJson(const docs::Document &d) {
        auto it = jsonOf.find(d.path);
        if (it == jsonOf.end()) {
            QByteArray out;
            StoredDocument{d.path, DocumentBlob::encode(d.fields), d.createTime, d.updateTime}.appendRestJson(out,
                                                                                                              root);
            it = jsonOf.insert(d.path, out);
        }
        return *it;
    }
    // Throws docs::DocsError when the caller may not see the target (its document, for a
    // document target) as this commit leaves it.
    void checkAccess(const DocumentStore &store, const Caller &caller, const Target &target,
                     const docs::Document *document) {
        // The number keeps kind and verification apart: kind 1 gives 2 unverified and 3 verified.
        // The separators stop "ab" with "c" from looking like "a" with "bc". If the access rules
        // come to depend on anything else about a caller, it has to join this key, or one caller
        // would get another's answer.
        const QString key = QString::number(int(caller.kind) * 2 + int(caller.emailVerified)) + QLatin1Char('\x1f') +
                            caller.uid + QLatin1Char('\x1f') + caller.email + QLatin1Char('\x1f') + target.key;
        auto it = refusals.find(key);
        if (it == refusals.end()) {
            std::optional<docs::DocsError> refusal;
            try {
                if (target.isQuery)
                    store.checkAccess(caller, AccessRequest::Operation::List, target.query.collectionPath(), nullptr,
                                      &target.query, kLive);
                else
                    store.checkAccess(caller, AccessRequest::Operation::Get, target.documentPath, document, nullptr,
                                      kLive);
            } catch (const docs::DocsError &e) {
                refusal = e;
            }
            // Permission is stored as well, as an empty optional, so an allowed caller with many
            // connections is checked only once.
            it = refusals.insert(key, refusal);
        }
        if (*it) throw **it;
    }
    // Keyed by the whole message, so equal messages to many sockets are turned into UTF-16 once.
    // The reference holds only until the next insertion, which is why onCommit takes a copy.
    const QString &textOf(const QByteArray &message) {
        auto it = texts.find(message);
        if (it == texts.end()) it = texts.insert(message, QString::fromUtf8(message));
        return *it;
    }

    const CommitEvent &event;
    const QString &root;
    const QByteArray readTime;
    QSet<QString> writtenDocs, writtenCollections;
    QHash<QString, QByteArray> jsonOf;
    QHash<QString, std::optional<docs::DocsError>> refusals;
    QHash<QByteArray, QString> texts;
};

// Takes a worker's finished query back to its target: first the snapshot goes into the outbox,
// then the commits that came during the read.
void ListenChannel::queryRead(QWebSocket *socket, qint64 id, quint64 generation, QueryRead &read) {
    Connection *c = find(socket);
    if (!c || c->closing) return;
    // A target removed or replaced meanwhile is gone with what it missed (generations are
    // never reused, so a new connection at the same address does not match either).
    const auto it = c->targets.find(id);
    if (it == c->targets.end() || it->second.generation != generation) return;
    Target &target = it->second;
    // The target ends with its error, and the commits gathered for it go with it.
    if (read.failed) {
        sendTargetError(c, id, read.code, read.message);
        return;
    }
    // From here on onCommit serves the target directly; the commits gathered until now are dealt
    // with below, in this same turn.
    target.reading = false;
    target.seenUpTo = read.seenUpTo;
    const std::vector<CommitEvent> missed = std::move(target.missed);
    target.missed.clear();
    queueSnapshot(c, target, std::move(read.result));
    if (c->held) {
        // Read before the sign-in lapsed; what came after waits for a fresh token.
        for (const CommitEvent &event : missed)
            if (event.commitTime > target.seenUpTo) target.missedWhileHeld = true;
        pump(c);
        return;
    }
    // The commits that reached the channel while the query was read and that came after what
    // it saw, in commit order, behind the snapshot.
    qint64 waiting = backlog(c);
    bool tooMuch = false;
    for (const CommitEvent &event : missed) {
        // A commit at or before the time of the read is already in the snapshot. With seenUpTo at
        // 10:00:05 the commit of 10:00:05 is skipped and that of 10:00:06 is sent.
        if (event.commitTime <= target.seenUpTo) continue;
        CommitView view(event, m_root);
        QByteArray message;
        try {
            message = changesFor(c, target, view, waiting, tooMuch);
        } catch (const docs::DocsError &e) {
            sendTargetError(c, id, e.code(), e.message());
            return;
        }
        if (tooMuch) break;
        enqueue(c, std::move(message));
        // enqueue can cut the connection off, which clears the targets; the reference to this one
        // must not be used after that.
        if (c->closing) return;
    }
    if (tooMuch) {
        cutOff(c, QStringLiteral("The client does not read its updates."));
        return;
    }
    pump(c);
}

// Notes each document's update time and the total weight, so that queueSnapshot need not walk the
// list for them.
ListenChannel::Result::Result(QList<StoredDocument> list) : documents(std::move(list)) {
    for (const StoredDocument &d : std::as_const(documents)) {
        updateTimes.emplace(d.path, d.updateTime);
        weight += documentWeight(d);
    }
}

void ListenChannel::queueSnapshot(Connection *connection, Target &target, Result result) {
    // The whole result is recorded, including documents a resuming client is only sent the names
    // of: later changes are compared with all that the client holds.
    target.result = std::move(result.updateTimes);
    Outgoing snapshot;
    if (target.resumeFrom) {
        // The client holds what had not changed by then: only their names go.
        snapshot.resumed = true;
        QList<StoredDocument> changed;
        for (StoredDocument &d : result.documents) {
            // With a resume time of 12:00 a document updated at 12:05 is sent whole, while one
            // updated at 11:00, or at 12:00 exactly, only has its name put into kept.
            if (d.updateTime > *target.resumeFrom) {
                changed.push_back(std::move(d));
                continue;
            }
            if (!snapshot.kept.isEmpty()) snapshot.kept += ',';
            appendJsonString(snapshot.kept, docs::RestCodec::documentName(m_root, d.path).toUtf8());
            // A document that is only named carries no body to wait for, so its weight leaves the
            // total.
            result.weight -= documentWeight(d);
        }
        result.documents = std::move(changed);
        // The resume time counts for this first snapshot only.
        target.resumeFrom.reset();
    }
    // The result as it is now; its JSON is made part by part as the client reads (the list
    // shares the store's bytes, it copies none).
    snapshot.snapshot = true;
    snapshot.targetId = target.id;
    snapshot.generation = target.generation;
    snapshot.documents = std::move(result.documents);
    // Fixed now, together with the documents it belongs to, however late the last part goes out.
    snapshot.readTime = timeJson(target.seenUpTo);
    snapshot.unsentBytes = result.weight;
    // The same amount is kept in the snapshot and in the connection's total; pump takes from both
    // in step, so both reach zero when the snapshot is done or dropped.
    connection->snapshotBytes += snapshot.unsentBytes;
    connection->outbox.push_back(std::move(snapshot));
}

// ---------------------------------------------------------------------------------------------
// Commits

void ListenChannel::onCommit(const CommitEvent &event) {
    // Brings one commit to each connection: those on hold only note what they missed, targets
    // still being read store the event, and the others get a message. Commits must come in order,
    // since a target's result moves forward with each of them.
    if (m_connections.empty()) return;
    QSet<QString> ownerRecords;
    for (const CommitEvent::Change &c : event.changes)
        if (c.path.startsWith(kOwnersPrefix)) ownerRecords.insert(c.path.mid(kOwnersPrefix.size()));
    // A changed owner record can take access away: those callers' targets are checked first.
    if (!ownerRecords.isEmpty())
        for (auto &[socket, connection] : m_connections)
            if (connection->caller.isUser() && ownerRecords.contains(connection->caller.email))
                recheckTargets(connection.get());

    // One view for all connections, so that its stored JSON, access answers and texts are shared
    // among them.
    CommitView view(event, m_root);
    for (auto &[socket, connection] : m_connections) {
        if (connection->closing) continue;
        if (connection->held) {
            // Nothing is sent until a fresh token comes: then each target is brought up to date.
            for (auto &[id, target] : connection->targets) {
                if (!view.covers(target)) continue;
                if (target.reading) target.missed.push_back(event);
                else if (event.commitTime > target.seenUpTo) target.missedWhileHeld = true;
            }
            continue;
        }
        struct Failure {
            qint64 id;
            QString code, message;
        };
        // Kept until the walk over the targets is done, because sendTargetError erases from that
        // map.
        std::vector<Failure> failures;
        std::vector<QByteArray> messages;
        // What would wait for the client with these messages: past the bound it is cut off once
        // they are queued, so they are not made whole (a commit of many large documents would
        // hold the server's thread for seconds to make them).
        qint64 waiting = backlog(connection.get());
        bool tooMuch = false;
        for (auto &[id, target] : connection->targets) {
            if (!view.covers(target)) continue;
            if (target.reading) {
                target.missed.push_back(event);
                continue;
            }
            // The target's snapshot or its last catch-up read already holds this commit.
            if (event.commitTime <= target.seenUpTo) continue;
            QByteArray message;
            try {
                message = changesFor(connection.get(), target, view, waiting, tooMuch);
            } catch (const docs::DocsError &e) {
                failures.push_back({id, e.code(), e.message()});
                continue;
            }
            // The message is incomplete at this point, so it is not kept; the connection is cut
            // off below.
            if (tooMuch) break;
            messages.push_back(std::move(message));
        }
        Connection *c = connection.get();
        if (tooMuch) {
            cutOff(c, QStringLiteral("The client does not read its updates."));
            continue;
        }
        for (QByteArray &m : messages) {
            // Made before the message is moved, since the message is the key it is looked up by.
            QString text = view.textOf(m);
            enqueue(c, std::move(m), std::move(text));
        }
        for (const Failure &f : failures) sendTargetError(c, f.id, f.code, f.message);
    }
}

// Builds one target's message for a commit and updates its result on the way, so the caller must
// either send the message or end the target. Throws DocsError when the caller may no longer see
// it. Once tooMuch is set the message is only partial and must not be sent.
QByteArray ListenChannel::changesFor(const Connection *connection, Target &target, CommitView &view, qint64 &waiting,
                                     bool &tooMuch) {
    const CommitEvent &event = view.event;
    QByteArray documents, removed;
    auto addDocument = [&](const QByteArray &json) {
        if (!documents.isEmpty()) documents += ',';
        documents += json;
        // The extra byte is the comma. waiting runs on across the targets of a connection, so many
        // small messages reach the bound just as one large one does.
        waiting += json.size() + 1;
        tooMuch = tooMuch || waiting > kMaxBacklogBytes;
    };
    auto addRemoved = [&](const QString &path) {
        if (!removed.isEmpty()) removed += ',';
        appendJsonString(removed, docs::RestCodec::documentName(m_root, path).toUtf8());
    };
    if (!target.isQuery) {
        for (const CommitEvent::Change &c : event.changes) {
            if (tooMuch) break;
            if (c.path != target.documentPath) continue;
            // Asked with the document as this commit leaves it, because a change to its content
            // can itself take the access away.
            view.checkAccess(m_store, connection->caller, target, c.after ? &*c.after : nullptr);
            if (c.after) {
                addDocument(view.documentJson(*c.after));
                target.result[c.path] = c.after->updateTime;
            } else if (target.result.erase(c.path)) {
                // Reached only if the client held the document; the deletion of one it never had
                // is not reported.
                addRemoved(c.path);
            }
        }
    } else if (!target.query.limit) {
        // For a query the answer is kept in listAllowed, so the rules are asked again only after
        // recheckTargets has cleared it.
        if (!target.listAllowed) view.checkAccess(m_store, connection->caller, target, nullptr);
        target.listAllowed = true;
        for (const CommitEvent::Change &c : event.changes) {
            if (tooMuch) break;
            if (docs::parentPathOf(c.path) != target.query.collectionPath()) continue;
            // Only the state after the commit counts. For a query on status "open", a document
            // changed to "closed" no longer matches: if it was in the result its name goes to
            // removed, otherwise nothing is said. One that still matches is sent whole again.
            if (c.after && target.query.matches(*c.after)) {
                addDocument(view.documentJson(*c.after));
                target.result[c.path] = c.after->updateTime;
            } else if (target.result.erase(c.path)) {
                addRemoved(c.path);
            }
        }
    } else {
        // With a limit a document that leaves can pull in another: run it again.
        const QList<StoredDocument> now = m_store.queryStored(connection->caller, target.query, nullptr, kLive);
        // Replaces the target's result by the new list and words only the difference, so an
        // unchanged document within the limit is not sent again.
        diffAgainstResult(target, now, addDocument, removed, &tooMuch);
    }
    return "{\"targetId\":" + QByteArray::number(target.id) + ",\"changes\":{\"documents\":[" + documents +
           "],\"removed\":[" + removed + "],\"readTime\":" + view.readTime + "}}";
}

// Compares by update time. With a and b held at time 1 and a list of b at time 2 and c at time 1,
// b and c are sent and a is reported as removed. Afterwards the target's result is exactly the new
// list.
void ListenChannel::diffAgainstResult(Target &target, const QList<StoredDocument> &now,
                                      const std::function<void(const QByteArray &)> &addDocument, QByteArray &removed,
                                      const bool *stop) const {
    std::map<QString, docs::Timestamp> next;
    for (const StoredDocument &d : now) {
        // Stopping early leaves the new result incomplete, and documents not reached may be listed
        // as removed. That is acceptable only because the caller cuts the connection off when the
        // flag is set.
        if (stop && *stop) break;
        next.emplace(d.path, d.updateTime);
        const auto was = target.result.find(d.path);
        if (was != target.result.end() && was->second == d.updateTime) continue;
        QByteArray json;
        d.appendRestJson(json, m_root);
        addDocument(json);
    }
    for (const auto &[path, time] : target.result) {
        if (next.count(path)) continue;
        if (!removed.isEmpty()) removed += ',';
        appendJsonString(removed, docs::RestCodec::documentName(m_root, path).toUtf8());
    }
    target.result = std::move(next);
}

// ---------------------------------------------------------------------------------------------
// Sending

void ListenChannel::enqueue(Connection *c, QByteArray message, QString text) {
    // Queues behind whatever waits already and tries to send at once. That attempt may cut the
    // connection off and clear its targets, so callers must not go on using a reference to one
    // without looking at closing.
    if (c->closing) return;
    c->queuedBytes += message.size();
    Outgoing out;
    out.message = std::move(message);
    out.text = std::move(text);
    c->outbox.push_back(std::move(out));
    pump(c);
}

void ListenChannel::pump(Connection *c) {
    // Above the high-water mark the rest stays in the outbox, where a snapshot is still a list of
    // shared documents and not yet JSON; bytesWritten calls back when there is room.
    while (!c->closing && !c->outbox.empty() && c->socket->bytesToWrite() < kHighWaterBytes) {
        Outgoing &next = c->outbox.front();
        if (!next.snapshot) {
            // Subtracted first, because a message that has been moved from no longer tells its
            // size.
            c->queuedBytes -= next.message.size();
            if (c->binaryFrames) {
                // A null text means that none was handed over with the message; only then is the
                // message itself used.
                const QByteArray bytes = next.text.isNull() ? std::move(next.message) : next.text.toUtf8();
                c->outbox.pop_front();
                c->socket->sendBinaryMessage(bytes);
                continue;
            }
            const QString text = next.text.isNull() ? QString::fromUtf8(next.message) : std::move(next.text);
            c->outbox.pop_front();
            c->socket->sendTextMessage(text);
            continue;
        }
        // A snapshot of a target replaced or removed meanwhile is not sent.
        const auto target = c->targets.find(next.targetId);
        // The outbox is not searched when a target ends, so its snapshot is found here, when its
        // turn comes, and its unsent weight is given back.
        if (target == c->targets.end() || target->second.generation != next.generation) {
            c->snapshotBytes -= next.unsentBytes;
            c->outbox.pop_front();
            continue;
        }
        QByteArray part = "{\"targetId\":" + QByteArray::number(next.targetId) + ",\"snapshot\":{\"documents\":[";
        const qsizetype start = next.next;
        // The size is tested before a document is added, so a part can exceed the bound by one
        // document. With a bound of 1,000 bytes and documents of 600 a part takes two. The first
        // document always goes in, or one larger than the bound would never be sent.
        while (next.next < next.documents.size() && (next.next == start || part.size() < kSnapshotPartBytes)) {
            if (next.next != start) part += ',';
            const StoredDocument &document = next.documents.at(next.next);
            document.appendRestJson(part, m_root);
            const qint64 weight = documentWeight(document);
            next.unsentBytes -= weight;
            c->snapshotBytes -= weight;
            ++next.next;
        }
        // An empty result is complete with its first part, which then holds no documents.
        const bool last = next.next >= next.documents.size();
        // Only the last part carries the readTime, and kept when resuming, so a client does not
        // take half a snapshot for a complete state.
        if (!last) part += "],\"more\":true}}";
        else if (next.resumed) part += "],\"readTime\":" + next.readTime + ",\"kept\":[" + next.kept + "]}}";
        else part += "],\"readTime\":" + next.readTime + "}}";
        if (last) c->outbox.pop_front();
        if (c->binaryFrames) c->socket->sendBinaryMessage(part);
        else c->socket->sendTextMessage(QString::fromUtf8(part));
    }
    // Tested after sending, so that only what the socket would not take is held against the
    // client.
    if (!c->closing && backlog(c) > kMaxBacklogBytes)
        cutOff(c, QStringLiteral("The client does not read its updates."));
}

// The snapshot being sent is written as the client reads, so a client that reads may take a
// result of any size; snapshots waiting behind it are held for a client that may never read
// them (many targets on a large collection held gigabytes), so they count.
qint64 ListenChannel::backlog(const Connection *c) {
    // With 1 MB of messages, 50 MB of snapshots of which 40 MB belong to the one in front, and 1
    // MB in the socket, the backlog is 1 + 50 + 1 - 40 = 12 MB.
    qint64 waiting = c->queuedBytes + c->snapshotBytes + c->socket->bytesToWrite();
    if (!c->outbox.empty() && c->outbox.front().snapshot) waiting -= c->outbox.front().unsentBytes;
    return waiting;
}

void ListenChannel::cutOff(Connection *c, const QString &reason) {
    if (c->closing) return;
    // Set before anything else, so that a call coming back from the socket finds the connection
    // closed and neither sends nor cuts it off a second time.
    c->closing = true;
    // References to targets end here. The Connection itself stays in the map until the socket
    // reports that it is disconnected.
    c->targets.clear();  // reads of theirs still waiting for a worker are skipped
    c->outbox.clear();
    c->inbox.clear();
    c->queuedBytes = 0;
    c->snapshotBytes = 0;
    c->expiry.stop();
    c->grace.stop();
    QWebSocket *socket = c->socket;
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    // A client that reads nothing does not read the close either.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}

// Carries no targetId, which tells the client that the error concerns the channel or its last
// message and not one target. It does not close the channel.
void ListenChannel::sendError(Connection *connection, const QString &code, const QString &message) {
    enqueue(
        connection,
        QJsonDocument(QJsonObject{{QStringLiteral("error"), errorJson(code, message)}}).toJson(QJsonDocument::Compact));
}

void ListenChannel::sendTargetError(Connection *connection, qint64 id, const QString &code, const QString &message) {
    // Erased first, so that a snapshot of this target still in the outbox is skipped and the error
    // is the last thing sent for it. Do not call this while walking the targets or holding a
    // reference to this one.
    connection->targets.erase(id);
    enqueue(connection, QJsonDocument(QJsonObject{{QStringLiteral("targetId"), id},
                                                  {QStringLiteral("error"), errorJson(code, message)}})
                            .toJson(QJsonDocument::Compact));
}

}  // namespace cloud
