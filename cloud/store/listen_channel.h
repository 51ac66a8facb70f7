#pragma once

// Live updates over a WebSocket at /v1/listen. One connection carries any number of targets (up
// to kMaxTargets); each message is one JSON text.
//
// Client to server:
//   {"auth": "<ID token>"}
//       who the connection acts as from now on (the handshake's "Authorization: Bearer" header
//       sets it first; send this again after the token was refreshed, before it expires; ""
//       signs the connection out)
//   {"addTarget": {"targetId": 7, "document": "projects/P/databases/(default)/documents/a/b"}}
//   {"addTarget": {"targetId": 8, "query": {"parent": "projects/P/databases/(default)/documents[/doc]",
//                                           "structuredQuery": {...}}}}
//       (a target id is a 32-bit integer; one already in use is replaced)
//   {"addTarget": {"targetId": 7, ..., "readTime": T}}
//       added again by a client that holds the target's result as of T (after a lost
//       connection): its snapshot carries only the documents changed since T, and in "kept" the
//       names of the result's other documents, which the client has already; a client that
//       lacks one of them adds the target again without "readTime"
//   {"removeTarget": 7}
//
// Server to client:
//   {"targetId": 7, "snapshot": {"documents": [Document...], "more": true}}   (zero or more parts)
//   {"targetId": 7, "snapshot": {"documents": [Document...], "readTime": T[, "kept": [name...]]}}
//       the whole current result, first after addTarget (a document target has zero or one
//       document; a query's documents are in the query's order; a query is read on the
//       documents' workers, in line with the document requests, and the commits made meanwhile
//       follow its snapshot as changes, each once). A large result comes in parts,
//       written as the client reads them: every part but the last says "more"; the last one
//       carries the read time, and only then is the result complete.
//   {"targetId": 7, "changes": {"documents": [Document...], "removed": [name...], "readTime": T}}
//       after every commit that wrote a document the target covers (its document, or any
//       document of the query's collection): the documents that are now in the result and are
//       new or changed, and the names that left it. Either list may be empty: the message then
//       says only that the target has seen every commit up to T.
//   {"targetId": 7, "error": {"code": 403, "status": "PERMISSION_DENIED", "message": "..."}}
//       the target failed (refused, malformed) and is gone
//   {"error": {...}}
//       a message that could not be understood, or a refused or expired token
//
// Documents use the REST JSON shape; T is an RFC 3339 time. Changes are sent after the commit
// is durable, in commit order.
//
// A connection's caller is checked again when its account is deleted or disabled, when its owner
// record changes, and when it sends another token: targets it may no longer see end with
// "permission-denied". A token that expires (unless a fresh one came) is not a loss of access: the
// connection is told "unauthenticated" and its targets are held, silent, for the grace time
// (CloudOptions::listenGraceSeconds); a fresh token within it resumes each of them with one
// "changes" message from what it was last sent, and after it they end as "unauthenticated" (add
// them again). A connection whose sign-in lapsed adds no target until it sends a fresh token. A client that does not
// read what it is sent is cut off once more than kMaxBacklogBytes wait for it.

#include "cloud/http/cloud_part.h"
#include "cloud/store/document_store.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWebSocket;

namespace cloud {

class OrderedWorkers;

class ListenChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTargets = 100;
    // Written while less than this waits in the socket; the rest waits its turn.
    static constexpr qint64 kHighWaterBytes = 1024 * 1024;
    // Messages waiting for a client beyond this, and the client is cut off.
    static constexpr qint64 kMaxBacklogBytes = 32 * 1024 * 1024;
    // A snapshot's part holds documents up to about this much JSON.
    static constexpr qsizetype kSnapshotPartBytes = 256 * 1024;
    // Messages received and not yet handled; more, and the client is cut off.
    static constexpr int kMaxInbox = 256;

    ListenChannel(CloudContext &context, DocumentStore &store, OrderedWorkers &workers, QString databaseRoot);
    ~ListenChannel() override;

    int connectionCount() const { return static_cast<int>(m_connections.size()); }

private:
    struct Target {
        qint64 id = 0;
        quint64 generation = 0;
        bool isQuery = false;
        QString documentPath;
        docs::StructuredQuery query;
        QString key;  // equal for targets of one document or of equal queries
        // Its query passed the rules for the connection's caller, who has not changed since
        // (see recheckTargets): a query's answer depends on the caller and the caller's owner
        // record, not on the documents a commit changes.
        bool listAllowed = false;
        std::map<QString, docs::Timestamp> result;  // path -> update time, as last sent
        // The last commit its snapshot has seen: commits made on other threads may still be on
        // their way to the channel, and those up to here are in the snapshot already.
        docs::Timestamp seenUpTo;
        // While its query is read on a worker: the commits it covers that reached the channel
        // meanwhile, to follow the snapshot as far as it has not seen them.
        bool reading = false;
        std::vector<CommitEvent> missed;
        // A commit it covers came while the connection's sign-in was held (see above).
        bool missedWhileHeld = false;
        // Keeps the business it covers in the store's memory while the target lives.
        DocumentStore::BusinessHold hold;
        // Added with "readTime": what the client holds as of then.
        std::optional<docs::Timestamp> resumeFrom;
        // Set when the target goes (removed, replaced, its connection gone): a read that has
        // not started by then is skipped.
        struct Gone {
            std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
            Gone() = default;
            Gone(Gone &&) = default;
            Gone &operator=(Gone &&) = default;
            ~Gone() {
                if (flag) *flag = true;
            }
        } gone;
    };
    // A target's first result: its documents, what the target keeps of them, and what they
    // weigh while they wait to be sent (made on a worker for a query).
    struct Result {
        QList<StoredDocument> documents;
        std::map<QString, docs::Timestamp> updateTimes;
        qint64 weight = 0;
        explicit Result(QList<StoredDocument> documents = {});
    };
    // A query's result as a worker read it (or why it could not).
    struct QueryRead {
        Result result;
        docs::Timestamp seenUpTo;
        bool failed = false;
        QString code, message;
    };
    struct CommitView;
    // A message waiting for the client, or the rest of a snapshot written part by part.
    struct Outgoing {
        QByteArray message;
        QString text;  // the message as the socket takes it, when made already
        bool snapshot = false;
        qint64 targetId = 0;
        quint64 generation = 0;
        QList<StoredDocument> documents;
        qsizetype next = 0;
        QByteArray readTime;
        QByteArray kept;  // a resumed snapshot's "kept" names, as JSON array items
        bool resumed = false;
        qint64 unsentBytes = 0;  // what the documents not yet sent hold
    };
    struct Connection {
        QWebSocket *socket = nullptr;
        QString token;  // the token the caller was resolved from
        Caller caller;
        bool lapsed = false;  // was signed in, and that sign-in no longer holds
        bool held = false;    // lapsed by its token's expiry: targets kept for the grace time
        QTimer expiry;
        QTimer grace;
        std::map<qint64, Target> targets;
        std::deque<Outgoing> outbox;
        qint64 queuedBytes = 0;
        qint64 snapshotBytes = 0;  // the unsent documents of the snapshots in the outbox
        std::deque<QString> inbox;
        bool inboxScheduled = false;
        bool closing = false;
        bool resolving = false;     // its token's account is being read: its messages wait
        bool binaryFrames = false;  // asked for its messages in binary frames
    };

    void accept(QWebSocket *socket, const HttpRequest &request);
    Connection *find(QWebSocket *socket) const;
    void onReceived(QWebSocket *socket, const QString &text);
    void handleNext(QWebSocket *socket);
    void onMessage(Connection *connection, const QString &text);
    void addTarget(Connection *connection, const QJsonObject &spec);
    void removeTarget(Connection *connection, qint64 id);
    void queryRead(QWebSocket *socket, qint64 id, quint64 generation, QueryRead &read);
    void queueSnapshot(Connection *connection, Target &target, Result result);
    void onCommit(const CommitEvent &event);
    // The target's "changes" message for a commit it covers. `waiting` grows by what the
    // message adds; past kMaxBacklogBytes it stops early and sets `tooMuch`. Throws
    // docs::DocsError when the caller may no longer see the target.
    QByteArray changesFor(const Connection *connection, Target &target, CommitView &view, qint64 &waiting,
                          bool &tooMuch);

    // Credentials.
    void setCaller(Connection *connection, const QString &token, const CallerResolution &who);
    // What `token` stands for, then `then` (on this thread): at once when the accounts know, else
    // after a worker has read the account from the database (the connection's messages wait).
    void askCaller(Connection *connection, const QString &token,
                   std::function<void(Connection *, const CallerResolution &)> then);
    void scheduleInbox(Connection *connection);
    void lapse(Connection *connection, const QString &reason);
    // The token expired: the targets wait for a fresh one.
    void hold(Connection *connection);
    void endGrace(Connection *connection);
    void resumeHeld(Connection *connection);
    // The documents of `now` that differ from what the target was last sent, the names it was
    // sent that `now` lacks; `now` becomes what it was sent. Stops early once *stop is set.
    void diffAgainstResult(Target &target, const QList<StoredDocument> &now,
                           const std::function<void(const QByteArray &)> &addDocument, QByteArray &removed,
                           const bool *stop = nullptr) const;
    // Brings a held target up to date with one "changes" message; throws docs::DocsError.
    QByteArray resumeMessage(const Connection *connection, Target &target);
    void onAccountChanged(const QString &uid);
    // Ends the targets the connection's caller may no longer see.
    void recheckTargets(Connection *connection);

    // Sending.
    void enqueue(Connection *connection, QByteArray message, QString text = {});
    void pump(Connection *connection);
    void cutOff(Connection *connection, const QString &reason);
    static qint64 backlog(const Connection *connection);
    void sendTargetError(Connection *connection, qint64 id, const QString &code, const QString &message);
    void sendError(Connection *connection, const QString &code, const QString &message);

    CloudContext &m_context;
    DocumentStore &m_store;
    OrderedWorkers &m_workers;
    QString m_root;
    int m_observer = 0;
    int m_accountListener = 0;
    quint64 m_generation = 0;
    std::map<QWebSocket *, std::unique_ptr<Connection>> m_connections;
};

}  // namespace cloud
