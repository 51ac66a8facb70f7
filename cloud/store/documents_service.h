#pragma once

#include "cloud/http/cloud_part.h"
#include "cloud/store/document_store.h"

#include <QtCore/QThreadPool>

#include <deque>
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
// its answer goes out.
class DocumentsService : public CloudPart {
public:
    // Throws std::runtime_error when the store cannot open its data folder.
    explicit DocumentsService(CloudContext &context);
    ~DocumentsService() override;

    DocumentStore &store() { return *m_store; }
    ListenChannel &listenChannel() { return *m_listen; }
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
    struct Job {
        bool mayWrite = false;
        Caller caller;
        HttpRequest request;
        HttpResponder responder;
    };
    // Starts what may start now, in order (on the server's thread, like everything below).
    void startJobs();
    void finished(bool mayWrite, const HttpResponder &responder, const HttpResponse &response);

    std::deque<Job> m_waiting;
    int m_readsRunning = 0;
    bool m_writeRunning = false;
    std::unique_ptr<QObject> m_anchor;  // on the server's thread: answers are sent from it
    QThreadPool m_workers;
};

}  // namespace cloud
