#include "cloud/store/documents_service.h"

#include "cloud/http/cloud_server.h"
#include "cloud/store/commit_scope.h"
#include "cloud/store/document_blob.h"
#include "cloud/store/listen_channel.h"
#include "cloud/store/store_limits.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <algorithm>
#include <stdexcept>

namespace cloud {

namespace {

[[noreturn]] void invalid(const QString &message) {
    throw docs::DocsError(QStringLiteral("invalid-argument"), message);
}

// QJsonDocument keeps an integral double as an integer, so a doubleValue of -0.0 would arrive as 0.
// Such a number is turned into the text form the value reader also takes ("-0"), which keeps the
// sign; nothing else of the body changes.
QByteArray withSignedZeros(const QByteArray &body) {
    static const QByteArrayView kKey = "\"doubleValue\"";
    QByteArray out;
    qsizetype copied = 0, lastKeyEnd = -1;
    bool afterKeyColon = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (c == '"') {
            const qsizetype start = i;
            for (++i; i < body.size() && body.at(i) != '"'; ++i)
                if (body.at(i) == '\\') ++i;
            lastKeyEnd = QByteArrayView(body).sliced(start, std::min(i + 1, body.size()) - start) == kKey ? i + 1 : -1;
            afterKeyColon = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == ':') {
            afterKeyColon = lastKeyEnd >= 0;
            continue;
        }
        if (c == '-' && afterKeyColon) {
            qsizetype end = i + 1;
            bool zero = true;
            while (end < body.size() && QByteArrayView("0123456789.eE+-").contains(body.at(end))) {
                const char d = body.at(end);
                if (d == 'e' || d == 'E') {  // an exponent does not change a zero
                    while (end < body.size() && QByteArrayView("0123456789eE+-").contains(body.at(end))) ++end;
                    break;
                }
                if (d >= '1' && d <= '9') zero = false;
                ++end;
            }
            if (zero && end > i + 1) {
                out += QByteArrayView(body).sliced(copied, i - copied);
                out += "\"-0\"";
                copied = end;
            }
            i = end - 1;
        }
        lastKeyEnd = -1;
        afterKeyColon = false;
    }
    if (copied == 0) return body;
    out += QByteArrayView(body).sliced(copied);
    return out;
}

QJsonObject bodyObject(const HttpRequest &request) {
    QString error;
    if (request.body.contains("-0")) {
        HttpRequest signedZeros = request;
        signedZeros.body = withSignedZeros(request.body);
        auto object = signedZeros.jsonObject(&error);
        if (!object) invalid(error);
        return *object;
    }
    auto object = request.jsonObject(&error);
    if (!object) invalid(error);
    return *object;
}

// A read's options that this backend does not implement are refused by name: answering without
// them would look as if they had been applied (a page that is the whole list, fields not masked).
void refuseUnsupportedParameters(const HttpRequest &request, bool isDocument) {
    static const char *const kDocument[] = {"mask.fieldPaths", "transaction", "readTime"};
    static const char *const kList[] = {"pageSize",    "pageToken",   "orderBy", "mask.fieldPaths",
                                        "showMissing", "transaction", "readTime"};
    const auto check = [&](const auto &names) {
        for (const char *name : names)
            if (request.query.hasQueryItem(QLatin1String(name)))
                invalid(QStringLiteral("\"%1\" is not supported in %2 here.")
                            .arg(QLatin1String(name), isDocument ? QStringLiteral("a document read")
                                                                 : QStringLiteral("a list of documents")));
    };
    if (isDocument) check(kDocument);
    else check(kList);
}

// The path below the database root from encoded segments: every segment is checked, so that an
// encoded "/" inside an id or a "." / ".." segment never reaches the store.
QString checkedPath(const QByteArray &encoded) {
    if (encoded.isEmpty()) return {};
    QString error;
    const auto path = docs::ResourcePath::fromSegments(HttpRequest::splitPath(encoded), &error);
    if (!path) invalid(error);
    return path->toString();
}

// The one commit scope a write request writes to, when it names one (only what the request's
// own answer will check again: anything unclear is left to run alone).
std::optional<QString> writeScopeOf(const HttpRequest &request, const QString &root) {
    try {
        if (request.method == "PATCH" || request.method == "DELETE") {
            if (!request.rest.startsWith("documents/") || request.rest.contains(':')) return std::nullopt;
            const QString path = checkedPath(request.rest.mid(10));
            if (path.isEmpty()) return std::nullopt;
            return CommitScope::of(path);
        }
        if (request.method != "POST" || request.rest != "documents:commit") return std::nullopt;
        const QJsonArray writes =
            QJsonDocument::fromJson(request.body).object().value(QLatin1String("writes")).toArray();
        const QString prefix = root + QLatin1Char('/');
        std::optional<QString> scope;
        for (const QJsonValue &value : writes) {
            const QJsonObject write = value.toObject();
            QString name;
            if (write.contains(QLatin1String("update")))
                name = write.value(QLatin1String("update")).toObject().value(QLatin1String("name")).toString();
            else if (write.contains(QLatin1String("delete"))) name = write.value(QLatin1String("delete")).toString();
            else if (write.contains(QLatin1String("transform")))
                name = write.value(QLatin1String("transform")).toObject().value(QLatin1String("document")).toString();
            else if (write.contains(QLatin1String("verify"))) name = write.value(QLatin1String("verify")).toString();
            if (!name.startsWith(prefix)) return std::nullopt;
            const QString of = CommitScope::of(name.mid(prefix.size()));
            if (scope && *scope != of) return std::nullopt;
            scope = of;
        }
        return scope;
    } catch (const docs::DocsError &) {
        return std::nullopt;
    }
}

docs::Precondition preconditionFromQuery(const HttpRequest &request) {
    const QString exists = request.query.queryItemValue(QStringLiteral("currentDocument.exists"), QUrl::FullyDecoded);
    const QString updateTime =
        request.query.queryItemValue(QStringLiteral("currentDocument.updateTime"), QUrl::FullyDecoded);
    if (!exists.isEmpty() && !updateTime.isEmpty())
        invalid(QStringLiteral("Give currentDocument.exists or currentDocument.updateTime, not both."));
    if (!exists.isEmpty()) {
        if (exists != QLatin1String("true") && exists != QLatin1String("false"))
            invalid(QStringLiteral("Invalid currentDocument.exists."));
        return docs::Precondition::mustExist(exists == QLatin1String("true"));
    }
    if (!updateTime.isEmpty()) {
        QString error;
        auto t = docs::RestCodec::decodeTimestamp(QJsonValue(updateTime), &error);
        if (!t) invalid(error);
        return docs::Precondition::updatedAt(*t);
    }
    return docs::Precondition::none();
}

QByteArray timeJson(const docs::Timestamp &t) {
    QByteArray out = "\"";
    t.appendRfc3339(out);
    out += '"';
    return out;
}

// A refused token is 401; a token nobody could check (the accounts' database away) is 503, so
// that the client waits and tries again instead of ending its sign-in.
HttpResponse refusalOf(const CallerResolution &who) {
    if (!who.unavailable) return HttpResponse::error(401, QStringLiteral("UNAUTHENTICATED"), who.error);
    HttpResponse busy = HttpResponse::error(503, QStringLiteral("UNAVAILABLE"), who.error);
    busy.setHeader("Retry-After", "2");
    return busy;
}

}  // namespace

DocumentsService::DocumentsService(CloudContext &context)
    : m_context(context),
      m_store(std::make_unique<DocumentStore>(context.options().dataDir, context.options().storeUrl)),
      // On one server writes run one at a time anyway; more threads let reads and the JSON of
      // large answers go on side by side. On a shared database the threads mostly wait for it,
      // and writes of different businesses run side by side: more of them.
      m_workers(context.options().storeUrl.isEmpty() ? std::clamp(QThread::idealThreadCount(), 2, 4)
                                                     : std::clamp(QThread::idealThreadCount() * 2, 4, 16)) {
    QString error;
    m_store->setHoldLimits(context.options().businessHold);
    if (!m_store->open(&error)) throw std::runtime_error(error.toStdString());
    if (m_store->isShared()) {
        // Often enough that a business goes soon after its idle time, on a worker: letting go
        // waits for a commit in progress.
        m_letGo = std::make_unique<QTimer>();
        m_letGo->setInterval(
            static_cast<int>(std::clamp<qint64>(context.options().businessHold.idleMs / 4, 1000, 60000)));
        QObject::connect(m_letGo.get(), &QTimer::timeout, [this] {
            DocumentStore *store = m_store.get();
            m_workers.add(false, [store]() -> std::function<void()> {
                store->letGoIdleBusinesses();
                return {};
            });
        });
        m_letGo->start();
    }
    // A refused token is answered before the body is read; a signed-in caller may send what the
    // public store takes in one request, anybody else only the server's small limit.
    auto admit = [this](const HttpRequest &head) {
        const QString token = head.bearerToken();
        // Without the access rules (tests of other matters) nobody is a stranger.
        if (token.isEmpty())
            return m_context.options().accessRules ? Admission{} : Admission::upTo(StoreLimits::kMaxRequestBytes);
        const CallerResolution who = m_context.resolveTokenAtOnce(token);
        if (!who.ok()) return Admission::refuse(refusalOf(who));
        // A well-signed token whose account is still to be read is decided with the request.
        return Admission::upTo(StoreLimits::kMaxRequestBytes, who.caller);
    };
    context.router().addAsync(
        "*", QStringLiteral("/v1/projects/{project}/databases/{database}/*"),
        [this](const HttpRequest &r, HttpResponder responder) { serve(r, responder); }, admit);
    m_listen = std::make_unique<ListenChannel>(context, *m_store, m_workers, databaseRoot());
}

DocumentsService::~DocumentsService() {
    // The workers use the store and the channel; answers still queued are dropped.
    m_workers.waitForDone();
}

QString DocumentsService::databaseRoot() const { return docs::RestCodec::databaseRoot(m_context.options().projectId); }

void DocumentsService::serve(const HttpRequest &request, const HttpResponder &responder) {
    if (request.captures.value(0) != m_context.options().projectId ||
        request.captures.value(1) != QLatin1String("(default)")) {
        responder.send(HttpResponse::error(404, QStringLiteral("NOT_FOUND"),
                                           QStringLiteral("The database projects/%1/databases/%2 is not served here.")
                                               .arg(request.captures.value(0), request.captures.value(1))));
        return;
    }
    const CallerResolution who = m_context.resolveTokenAtOnce(request.bearerToken());
    if (!who.ok()) {
        responder.send(refusalOf(who));
        return;
    }
    // Reads name their kind in the address; anything else may write.
    const bool reads =
        request.method == "GET" || request.rest.endsWith(":runQuery") || request.rest.endsWith(":batchGet");
    // A shared database orders commits per business: a write to one runs beside those of others.
    const std::optional<QString> scope =
        !reads && m_store->isShared() ? writeScopeOf(request, databaseRoot()) : std::nullopt;
    OrderedWorkers::Work work;
    if (who.pending) {
        // An account this server has not read yet: the worker asks the database, the network
        // thread goes on.
        work = [this, request] {
            const CallerResolution asked = m_context.resolveCaller(request);
            return asked.ok() ? answer(asked.caller, request) : refusalOf(asked);
        };
    } else {
        work = [this, caller = who.caller, request] { return answer(caller, request); };
    }
    if (scope) m_workers.addWrite(*scope, std::move(work), responder);
    else m_workers.add(!reads, std::move(work), responder);
}

HttpResponse DocumentsService::answer(const Caller &caller, const HttpRequest &request) {
    try {
        return handle(caller, request);
    } catch (const docs::DocsError &e) {
        return HttpResponse::fromError(e);
    } catch (const std::exception &e) {
        qWarning().noquote() << "cloud: request" << request.method << request.path() << "failed:" << e.what();
        return HttpResponse::error(500, QStringLiteral("INTERNAL"), QStringLiteral("Internal error."));
    }
}

HttpResponse DocumentsService::handle(const Caller &caller, const HttpRequest &request) {
    QByteArray rest = request.rest;
    if (!rest.startsWith("documents")) return HttpResponse::notFound();
    rest = rest.mid(9);
    // An action is the text after the last unencoded ":" of the last segment (an id holding a
    // ":" arrives encoded).
    QByteArray action;
    const qsizetype lastSlash = rest.lastIndexOf('/');
    const qsizetype colon = rest.indexOf(':', lastSlash < 0 ? 0 : lastSlash);
    if (colon >= 0) {
        action = rest.mid(colon + 1);
        rest.truncate(colon);
    }
    if (!rest.isEmpty() && !rest.startsWith('/')) return HttpResponse::notFound();
    const QByteArray encodedPath = rest.mid(1);
    if (rest.size() == 1) invalid(QStringLiteral("Invalid path: a path segment is empty."));

    if (!action.isEmpty()) {
        if (request.method != "POST")
            return HttpResponse::error(405, QStringLiteral("INVALID_ARGUMENT"),
                                       QStringLiteral("Use POST for :%1.").arg(QString::fromLatin1(action)));
        const QString path = checkedPath(encodedPath);
        if (action == "runQuery") {
            if (!path.isEmpty() && docs::ResourcePath::parse(path)->isCollection())
                invalid(QStringLiteral("Invalid parent \"%1\": a query's parent is a document or the database root.")
                            .arg(path));
            return runQuery(caller, path, request);
        }
        // The methods of the whole database have no address below a document; any other method
        // (an aggregation, for one) is answered alike at the root and under a parent.
        const bool ofDatabase = action == "commit" || action == "batchGet" || action == "beginTransaction" ||
                                action == "rollback" || action == "batchWrite";
        if (!path.isEmpty() && ofDatabase) return HttpResponse::notFound();
        if (action == "commit") return commit(caller, request);
        if (action == "batchGet") return batchGet(caller, request);
        return HttpResponse::error(
            501, QStringLiteral("UNIMPLEMENTED"),
            QStringLiteral("The method :%1 is not implemented by this backend.").arg(QString::fromLatin1(action)));
    }
    const QString path = checkedPath(encodedPath);
    if (path.isEmpty()) return HttpResponse::notFound();
    const bool isDocument = docs::ResourcePath::parse(path)->isDocument();
    if (request.method == "GET") {
        refuseUnsupportedParameters(request, isDocument);
        return isDocument ? getDocument(caller, path) : listDocuments(caller, path);
    }
    if (!isDocument) invalid(QStringLiteral("Invalid document path \"%1\": it names a collection.").arg(path));
    if (request.method == "PATCH") return patchDocument(caller, path, request);
    if (request.method == "DELETE") return deleteDocument(caller, path, request);
    return HttpResponse::error(405, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Method not allowed here."));
}

HttpResponse DocumentsService::getDocument(const Caller &caller, const QString &path) {
    const auto stored = m_store->getStored(caller, path);
    if (!stored)
        return HttpResponse::error(
            404, QStringLiteral("NOT_FOUND"),
            QStringLiteral("Document \"%1\" not found.").arg(docs::RestCodec::documentName(databaseRoot(), path)));
    QByteArray out;
    stored->appendRestJson(out, databaseRoot());
    return HttpResponse::jsonBytes(std::move(out));
}

HttpResponse DocumentsService::listDocuments(const Caller &caller, const QString &collectionPath) {
    docs::StructuredQuery q;
    q.parent = docs::parentPathOf(collectionPath);
    q.collectionId = collectionPath.section(QLatin1Char('/'), -1);
    QByteArray out = "{\"documents\":[";
    bool first = true;
    for (const StoredDocument &d : m_store->queryStored(caller, q)) {
        if (!first) out += ',';
        first = false;
        d.appendRestJson(out, databaseRoot());
    }
    out += "]}";
    return HttpResponse::jsonBytes(std::move(out));
}

HttpResponse DocumentsService::patchDocument(const Caller &caller, const QString &path, const HttpRequest &request) {
    const QJsonObject body = bodyObject(request);
    QString error;
    auto fields = docs::RestCodec::decodeFields(body.value(QLatin1String("fields")), &error);
    if (!fields) invalid(error);
    docs::Write w;
    w.path = path;
    w.fields = *fields;
    const QStringList maskTexts =
        request.query.allQueryItemValues(QStringLiteral("updateMask.fieldPaths"), QUrl::FullyDecoded);
    if (!maskTexts.isEmpty()) {
        QList<docs::FieldPath> mask;
        for (const QString &m : maskTexts) {
            auto fp = docs::FieldPath::parseServerFormat(m, &error);
            if (!fp) invalid(error);
            mask.push_back(*fp);
        }
        w.mask = mask;
    }
    w.precondition = preconditionFromQuery(request);
    m_store->commit(caller, {w});
    return getDocument(Caller::system(), path);
}

HttpResponse DocumentsService::deleteDocument(const Caller &caller, const QString &path, const HttpRequest &request) {
    docs::Write w;
    w.kind = docs::Write::Kind::Delete;
    w.path = path;
    w.precondition = preconditionFromQuery(request);
    m_store->commit(caller, {w});
    return HttpResponse::jsonBytes("{}");
}

HttpResponse DocumentsService::commit(const Caller &caller, const HttpRequest &request) {
    const QJsonObject body = bodyObject(request);
    if (body.contains(QLatin1String("transaction")))
        invalid(QStringLiteral("Server-side transactions are not kept here; commit with preconditions instead."));
    const QJsonValue writesJson = body.value(QLatin1String("writes"));
    if (!writesJson.isUndefined() && !writesJson.isArray()) invalid(QStringLiteral("Invalid writes: expected a list."));
    QList<docs::Write> writes;
    const QString root = databaseRoot();
    const QJsonArray list = writesJson.toArray();
    StoreLimits::checkWriteCount(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QString error;
        auto w = docs::RestCodec::decodeWrite(list.at(i).toObject(), root, &error);
        if (!w) invalid(QStringLiteral("Write %1: %2").arg(i).arg(error));
        writes.push_back(std::move(*w));
    }
    const CommitResult result = m_store->commit(caller, writes);
    QJsonArray writeResults;
    for (const WriteResult &wr : result.writeResults) {
        QJsonObject o;
        if (wr.updateTime) o.insert(QStringLiteral("updateTime"), wr.updateTime->toRfc3339());
        if (!wr.transformResults.isEmpty()) {
            QJsonArray tr;
            for (const QVariant &v : wr.transformResults) tr.push_back(docs::RestCodec::encodeValue(v));
            o.insert(QStringLiteral("transformResults"), tr);
        }
        writeResults.push_back(o);
    }
    return HttpResponse::json(QJsonObject{{QStringLiteral("writeResults"), writeResults},
                                          {QStringLiteral("commitTime"), result.commitTime.toRfc3339()}});
}

HttpResponse DocumentsService::batchGet(const Caller &caller, const HttpRequest &request) {
    const QJsonObject body = bodyObject(request);
    for (const char *k : {"mask", "transaction", "newTransaction", "readTime"})
        if (body.contains(QLatin1String(k)))
            invalid(QStringLiteral("\"%1\" is not supported in batchGet here.").arg(QLatin1String(k)));
    const QString root = databaseRoot();
    QStringList paths;
    for (const QJsonValue &v : body.value(QLatin1String("documents")).toArray()) {
        QString error;
        auto path = docs::RestCodec::documentPath(root, v.toString(), &error);
        if (!path) invalid(error);
        paths.push_back(*path);
    }
    // One document asked for alone is read as a transaction reads it; several are a batch.
    const AccessRequest::Reach reach = paths.size() > 1 ? AccessRequest::Reach::Many : AccessRequest::Reach::One;
    const QByteArray readTime = timeJson(m_store->lastCommitTime());
    QByteArray out = "[";
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i) out += ',';
        const auto stored = m_store->getStored(caller, paths.at(i), nullptr, reach);
        if (stored) {
            out += "{\"found\":";
            stored->appendRestJson(out, root);
        } else {
            out += "{\"missing\":";
            appendJsonString(out, docs::RestCodec::documentName(root, paths.at(i)).toUtf8());
        }
        out += ",\"readTime\":" + readTime + '}';
    }
    out += ']';
    return HttpResponse::jsonBytes(std::move(out));
}

HttpResponse DocumentsService::runQuery(const Caller &caller, const QString &parent, const HttpRequest &request) {
    const QJsonObject body = bodyObject(request);
    for (const char *k : {"transaction", "newTransaction", "readTime"})
        if (body.contains(QLatin1String(k)))
            invalid(QStringLiteral("\"%1\" is not supported in runQuery here.").arg(QLatin1String(k)));
    if (!body.value(QLatin1String("structuredQuery")).isObject())
        invalid(QStringLiteral("runQuery needs a structuredQuery."));
    QString error;
    auto q = docs::RestCodec::decodeQuery(body.value(QLatin1String("structuredQuery")).toObject(), parent, &error);
    if (!q) invalid(error);
    const QList<StoredDocument> docs = m_store->queryStored(caller, *q);
    const QByteArray readTime = timeJson(m_store->lastCommitTime());
    return HttpResponse::jsonBytes(StoredDocument::restQueryAnswer(docs, databaseRoot(), readTime));
}

}  // namespace cloud
