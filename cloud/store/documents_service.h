#pragma once

#include "cloud/http/cloud_part.h"
#include "cloud/http/ordered_workers.h"
#include "cloud/store/document_store.h"

#include <QtCore/QTimer>

#include <memory>

namespace cloud {

class ListenChannel;

// The documents part of the backend: the store and its addresses, in the shapes of the public
// REST API (v1) under /v1/projects/{projectId}/databases/(default)/:
//   GET    documents/{path}                 one document (or, for a collection path, its list)
//   PATCH  documents/{path}                 one write (updateMask.fieldPaths, currentDocument.*)
//   DELETE documents/{path}
//   POST   documents:commit                 {"writes": [...]} applied atomically and in order
//   POST   documents:batchGet               {"documents": [names]}
//   POST   documents[/{parent}]:runQuery    {"structuredQuery": {...}}
// and the live-updates channel, WebSocket /v1/listen (see ListenChannel).
// Every request is made as the caller that the context resolves from its bearer token.
//
// The caller is resolved on the server's thread; reading the body, the store's work and the
// answer's JSON happen on worker threads (the store takes reads and commits from any thread), so
// that a large commit or query keeps nobody else waiting for the server. The requests still take
// effect in the order they came, as on one thread: reads run side by side, a request that may
// write runs alone after those before it. Observers hear of a commit on their own threads before
// its answer goes out. The server functions take their turns in the same line (workers()), so
// that documents and functions see each other's writes in the order the requests came.
class DocumentsService : public CloudPart {
public:
    // Throws std::runtime_error when the store cannot open its data folder.
    explicit DocumentsService(CloudContext &context);
    ~DocumentsService() override;

    DocumentStore &store() { return *m_store; }
    ListenChannel &listenChannel() { return *m_listen; }
    OrderedWorkers &workers() { return m_workers; }
    QString databaseRoot() const;

private:
    void serve(const HttpRequest &request, const HttpResponder &responder);
    // On a worker thread; errors become their answers.
    HttpResponse answer(const Caller &caller, const HttpRequest &request);
    HttpResponse handle(const Caller &caller, const HttpRequest &request);
    HttpResponse getDocument(const Caller &caller, const QString &path);
    HttpResponse listDocuments(const Caller &caller, const QString &collectionPath);
    HttpResponse patchDocument(const Caller &caller, const QString &path, const HttpRequest &request);
    HttpResponse deleteDocument(const Caller &caller, const QString &path, const HttpRequest &request);
    HttpResponse commit(const Caller &caller, const HttpRequest &request);
    HttpResponse batchGet(const Caller &caller, const HttpRequest &request);
    HttpResponse runQuery(const Caller &caller, const QString &parent, const HttpRequest &request);

    CloudContext &m_context;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<ListenChannel> m_listen;
    std::unique_ptr<QTimer> m_letGo;  // lets idle businesses go (a shared database)
    OrderedWorkers m_workers;         // last: it goes first, waiting for what uses the store
};

}  // namespace cloud
