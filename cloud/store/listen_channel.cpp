#include "cloud/store/listen_channel.h"

#include "cloud/store/document_blob.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtWebSockets/QWebSocket>

namespace cloud {

namespace {

QByteArray timeJson(const docs::Timestamp &t) {
    QByteArray out = "\"";
    t.appendRfc3339(out);
    out += '"';
    return out;
}

}  // namespace

ListenChannel::ListenChannel(CloudContext &context, DocumentStore &store, QString databaseRoot)
    : m_context(context), m_store(store), m_root(std::move(databaseRoot)) {
    context.router().addWebSocket(QStringLiteral("/v1/listen"),
                                  [this](QWebSocket *socket, const HttpRequest &request) { accept(socket, request); });
    m_observer = m_store.addObserver([this](const CommitEvent &event) {
        // Commits made on another thread are announced here in order, on the channel's thread.
        if (QThread::currentThread() == thread()) onCommit(event);
        else QMetaObject::invokeMethod(this, [this, event] { onCommit(event); }, Qt::QueuedConnection);
    });
}

ListenChannel::~ListenChannel() {
    m_store.removeObserver(m_observer);
    for (auto &[socket, connection] : m_connections) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void ListenChannel::accept(QWebSocket *socket, const HttpRequest &request) {
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    Connection *c = connection.get();
    m_connections.emplace(socket, std::move(connection));
    const CallerResolution who = m_context.resolveCaller(request);
    if (who.ok()) c->caller = who.caller;
    else sendError(c, QStringLiteral("unauthenticated"), who.error);
    connect(socket, &QWebSocket::textMessageReceived, this, [this, c](const QString &text) { onMessage(c, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_connections.erase(socket);
        socket->deleteLater();
    });
}

void ListenChannel::sendError(Connection *connection, const QString &code, const QString &message) {
    const QJsonObject error{{QStringLiteral("code"), docs::DocsError::httpStatusForCode(code)},
                            {QStringLiteral("status"), docs::DocsError::statusNameForCode(code)},
                            {QStringLiteral("message"), message}};
    connection->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact)));
}

void ListenChannel::sendTargetError(Connection *connection, qint64 id, const QString &code, const QString &message) {
    const QJsonObject error{{QStringLiteral("code"), docs::DocsError::httpStatusForCode(code)},
                            {QStringLiteral("status"), docs::DocsError::statusNameForCode(code)},
                            {QStringLiteral("message"), message}};
    connection->socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("targetId"), id}, {QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact)));
    connection->targets.erase(id);
}

void ListenChannel::onMessage(Connection *connection, const QString &text) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!doc.isObject()) {
        sendError(connection, QStringLiteral("invalid-argument"), QStringLiteral("Invalid message: expected a JSON object."));
        return;
    }
    const QJsonObject m = doc.object();
    if (m.contains(QLatin1String("auth"))) {
        const CallerResolution who = m_context.resolveToken(m.value(QLatin1String("auth")).toString());
        if (who.ok()) connection->caller = who.caller;
        else sendError(connection, QStringLiteral("unauthenticated"), who.error);
    } else if (m.contains(QLatin1String("addTarget"))) {
        addTarget(connection, m.value(QLatin1String("addTarget")).toObject());
    } else if (m.contains(QLatin1String("removeTarget"))) {
        removeTarget(connection, static_cast<qint64>(m.value(QLatin1String("removeTarget")).toDouble()));
    } else {
        sendError(connection, QStringLiteral("invalid-argument"), QStringLiteral("Invalid message: unknown kind."));
    }
}

void ListenChannel::removeTarget(Connection *connection, qint64 id) { connection->targets.erase(id); }

void ListenChannel::addTarget(Connection *connection, const QJsonObject &spec) {
    const QJsonValue idValue = spec.value(QLatin1String("targetId"));
    if (!idValue.isDouble()) {
        sendError(connection, QStringLiteral("invalid-argument"), QStringLiteral("Invalid addTarget: it needs a numeric targetId."));
        return;
    }
    Target target;
    target.id = static_cast<qint64>(idValue.toDouble());
    connection->targets.erase(target.id);
    QList<StoredDocument> documents;
    try {
        QString error;
        if (spec.contains(QLatin1String("document"))) {
            auto path = docs::RestCodec::documentPath(m_root, spec.value(QLatin1String("document")).toString(), &error);
            if (!path) throw docs::DocsError(QStringLiteral("invalid-argument"), error);
            target.documentPath = *path;
            if (auto stored = m_store.getStored(connection->caller, *path)) documents.push_back(*stored);
        } else if (spec.contains(QLatin1String("query"))) {
            const QJsonObject q = spec.value(QLatin1String("query")).toObject();
            const QString parentName = q.value(QLatin1String("parent")).toString();
            QString parent;
            if (parentName != m_root) {
                auto p = docs::RestCodec::documentPath(m_root, parentName, &error);
                if (!p) throw docs::DocsError(QStringLiteral("invalid-argument"), error);
                parent = *p;
            }
            auto query = docs::RestCodec::decodeQuery(q.value(QLatin1String("structuredQuery")).toObject(), parent, &error);
            if (!query) throw docs::DocsError(QStringLiteral("invalid-argument"), error);
            target.isQuery = true;
            target.query = *query;
            documents = m_store.queryStored(connection->caller, *query);
        } else {
            throw docs::DocsError(QStringLiteral("invalid-argument"), QStringLiteral("Invalid addTarget: give a document or a query."));
        }
    } catch (const docs::DocsError &e) {
        sendTargetError(connection, target.id, e.code(), e.message());
        return;
    }
    QByteArray out = "{\"targetId\":" + QByteArray::number(target.id) + ",\"snapshot\":{\"documents\":[";
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (i) out += ',';
        documents.at(i).appendRestJson(out, m_root);
        target.result.emplace(documents.at(i).path, documents.at(i).updateTime);
    }
    out += "],\"readTime\":" + timeJson(m_store.lastCommitTime()) + "}}";
    connection->targets.emplace(target.id, std::move(target));
    connection->socket->sendTextMessage(QString::fromUtf8(out));
}

void ListenChannel::onCommit(const CommitEvent &event) {
    if (m_connections.empty()) return;
    QSet<QString> writtenDocs, writtenCollections;
    for (const QString &p : event.written) {
        writtenDocs.insert(p);
        writtenCollections.insert(docs::parentPathOf(p));
    }
    // Each changed document's JSON, made once for every target that sends it.
    QHash<QString, QByteArray> jsonOf;
    auto documentJson = [&](const docs::Document &d) -> const QByteArray & {
        auto it = jsonOf.find(d.path);
        if (it == jsonOf.end()) {
            QByteArray out;
            StoredDocument{d.path, DocumentBlob::encode(d.fields), d.createTime, d.updateTime}.appendRestJson(out, m_root);
            it = jsonOf.insert(d.path, out);
        }
        return *it;
    };
    const QByteArray readTime = timeJson(event.commitTime);
    for (auto &[socket, connection] : m_connections) {
        struct Failure {
            qint64 id;
            QString code, message;
        };
        std::vector<Failure> failures;
        for (auto &[id, target] : connection->targets) {
            const bool covered = target.isQuery ? writtenCollections.contains(target.query.collectionPath())
                                                : writtenDocs.contains(target.documentPath);
            if (!covered) continue;
            QByteArray documents, removed;
            auto addDocument = [&](const QByteArray &json) {
                if (!documents.isEmpty()) documents += ',';
                documents += json;
            };
            auto addRemoved = [&](const QString &path) {
                if (!removed.isEmpty()) removed += ',';
                appendJsonString(removed, docs::RestCodec::documentName(m_root, path).toUtf8());
            };
            try {
                if (!target.isQuery) {
                    for (const CommitEvent::Change &c : event.changes) {
                        if (c.path != target.documentPath) continue;
                        m_store.checkAccess(connection->caller, AccessRequest::Operation::Get, c.path, c.after ? &*c.after : nullptr);
                        if (c.after) {
                            addDocument(documentJson(*c.after));
                            target.result[c.path] = c.after->updateTime;
                        } else if (target.result.erase(c.path)) {
                            addRemoved(c.path);
                        }
                    }
                } else if (!target.query.limit) {
                    m_store.checkAccess(connection->caller, AccessRequest::Operation::List, target.query.collectionPath(), nullptr);
                    for (const CommitEvent::Change &c : event.changes) {
                        if (docs::parentPathOf(c.path) != target.query.collectionPath()) continue;
                        if (c.after && target.query.matches(*c.after)) {
                            addDocument(documentJson(*c.after));
                            target.result[c.path] = c.after->updateTime;
                        } else if (target.result.erase(c.path)) {
                            addRemoved(c.path);
                        }
                    }
                } else {
                    // With a limit a document that leaves can pull in another: run it again.
                    const QList<StoredDocument> now = m_store.queryStored(connection->caller, target.query);
                    std::map<QString, docs::Timestamp> next;
                    for (const StoredDocument &d : now) {
                        next.emplace(d.path, d.updateTime);
                        auto was = target.result.find(d.path);
                        if (was == target.result.end() || was->second != d.updateTime) {
                            QByteArray json;
                            d.appendRestJson(json, m_root);
                            addDocument(json);
                        }
                    }
                    for (const auto &[path, time] : target.result)
                        if (!next.count(path)) addRemoved(path);
                    target.result = std::move(next);
                }
            } catch (const docs::DocsError &e) {
                failures.push_back({id, e.code(), e.message()});
                continue;
            }
            socket->sendTextMessage(QString::fromUtf8("{\"targetId\":" + QByteArray::number(id) + ",\"changes\":{\"documents\":["
                                                      + documents + "],\"removed\":[" + removed + "],\"readTime\":" + readTime + "}}"));
        }
        for (const Failure &f : failures) sendTargetError(connection.get(), f.id, f.code, f.message);
    }
}

}  // namespace cloud
