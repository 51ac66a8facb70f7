#pragma once

// Live updates over a WebSocket at /v1/listen. One connection carries any number of targets;
// each message is one JSON text.
//
// Client to server:
//   {"auth": "<ID token>"}
//       who the connection acts as from now on (the handshake's "Authorization: Bearer" header
//       sets it first; send this again after the token was refreshed)
//   {"addTarget": {"targetId": 7, "document": "projects/P/databases/(default)/documents/a/b"}}
//   {"addTarget": {"targetId": 8, "query": {"parent": "projects/P/databases/(default)/documents[/doc]",
//                                           "structuredQuery": {...}}}}
//       (a target id already in use is replaced)
//   {"removeTarget": 7}
//
// Server to client:
//   {"targetId": 7, "snapshot": {"documents": [Document...], "readTime": T}}
//       the whole current result, first after addTarget (a document target has zero or one
//       document; a query's documents are in the query's order)
//   {"targetId": 7, "changes": {"documents": [Document...], "removed": [name...], "readTime": T}}
//       after every commit that wrote a document the target covers (its document, or any
//       document of the query's collection): the documents that are now in the result and are
//       new or changed, and the names that left it. Either list may be empty: the message then
//       says only that the target has seen every commit up to T.
//   {"targetId": 7, "error": {"code": 403, "status": "PERMISSION_DENIED", "message": "..."}}
//       the target failed (refused, malformed) and is gone
//   {"error": {...}}
//       a message that could not be understood, or a refused token
//
// Documents use the REST JSON shape; T is an RFC 3339 time. Changes are sent after the commit
// is durable, in commit order.

#include "cloud/http/cloud_part.h"
#include "cloud/store/document_store.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <map>
#include <memory>

class QWebSocket;

namespace cloud {

class ListenChannel : public QObject {
    Q_OBJECT
public:
    ListenChannel(CloudContext &context, DocumentStore &store, QString databaseRoot);
    ~ListenChannel() override;

    int connectionCount() const { return static_cast<int>(m_connections.size()); }

private:
    struct Target {
        qint64 id = 0;
        bool isQuery = false;
        QString documentPath;
        docs::StructuredQuery query;
        std::map<QString, docs::Timestamp> result;  // path -> update time, as last sent
    };
    struct Connection {
        QWebSocket *socket = nullptr;
        Caller caller;
        std::map<qint64, Target> targets;
    };

    void accept(QWebSocket *socket, const HttpRequest &request);
    void onMessage(Connection *connection, const QString &text);
    void addTarget(Connection *connection, const QJsonObject &spec);
    void removeTarget(Connection *connection, qint64 id);
    void onCommit(const CommitEvent &event);
    void sendTargetError(Connection *connection, qint64 id, const QString &code, const QString &message);
    void sendError(Connection *connection, const QString &code, const QString &message);

    CloudContext &m_context;
    DocumentStore &m_store;
    QString m_root;
    int m_observer = 0;
    std::map<QWebSocket *, std::unique_ptr<Connection>> m_connections;
};

}  // namespace cloud
