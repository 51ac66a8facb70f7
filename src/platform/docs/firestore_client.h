#pragma once

// The engine behind Firestore and its references: HTTP requests to the backend, the commit
// queue, the documents that live listeners hold, local writes shown over them, and the
// listeners themselves.
//
// Local writes: every write is kept as a pending batch from the moment it is made until the
// views no longer need it. It is laid over the backend's state of each document it touches
// (with the same write semantics the backend uses), so listeners and cache reads show it at
// once with hasPendingWrites. When the backend confirms it the batch carries its commit time and
// is left out of any state that has seen that commit; once every listening target has caught up
// it is dropped. When the backend refuses it, it is dropped at once and the views go back to the
// backend's state.

#include "platform/docs/document_reference.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write.h"
#include "platform/docs/query.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <list>
#include <map>
#include <memory>
#include <optional>

namespace platform {
class BackendAddresses;
class KeepAliveHttpClient;
}  // namespace platform

namespace docs::detail {

class ListenConnection;

struct CommitAnswer {
    Timestamp commitTime;
    QList<std::optional<Timestamp>> updateTimes;
};

class FirestoreClient : public QObject, public std::enable_shared_from_this<FirestoreClient> {
    Q_OBJECT
public:
    FirestoreClient(QUrl baseUrl, QString projectId);
    ~FirestoreClient() override;

    const QUrl &baseUrl() const { return m_baseUrl; }
    const QString &projectId() const { return m_projectId; }
    const QString &root() const { return m_root; }

    void setIdToken(const QString &token);
    void setAddresses(platform::BackendAddresses *addresses);
    void setIdTokenProvider(std::function<QCoro::Task<QString>()> provider);
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

    static QCoro::Task<DocumentSnapshot> getDocument(std::shared_ptr<FirestoreClient> self, QString path,
                                                     Source source);
    static QCoro::Task<QuerySnapshot> getQuery(std::shared_ptr<FirestoreClient> self, StructuredQuery query,
                                               Source source);
    // The backend's state of one document, nothing laid over it (transactions read this way).
    static QCoro::Task<std::optional<Document>> fetch(std::shared_ptr<FirestoreClient> self, QString path);
    // Commits in call order. With `compensate` the writes show locally at once.
    static QCoro::Task<CommitAnswer> write(std::shared_ptr<FirestoreClient> self, QList<Write> writes, bool compensate);

    quint64 listenDocument(const QString &path, DocumentListener onNext, ErrorListener onError, bool includeMetadata);
    quint64 listenQuery(const StructuredQuery &query, QueryListener onNext, ErrorListener onError,
                        bool includeMetadata);
    void removeListener(quint64 id);
    bool isListenerActive(quint64 id) const;

signals:
    void commitTurnChanged();
    void liveUpdatesLost();
    void liveUpdatesBack();

private:
    struct LocalDoc {
        Document doc;
        bool pending = false;
    };
    struct Batch {
        quint64 id = 0;
        QList<Write> writes;
        bool acknowledged = false;
        Timestamp commitTime;
        quint64 ackSequence = 0;
    };
    // What a base state has already seen, to decide which confirmed batches it includes.
    struct Seen {
        std::optional<Timestamp> readTime;  // a listen target: every commit up to then
        quint64 ackSequence = 0;            // a read sent after this many confirmations
        bool fromRead = false;
    };
    struct Target {
        qint64 id = 0;
        QString key;
        bool isQuery = false;
        QString documentPath;
        StructuredQuery query;
        std::map<QString, Document> serverDocs;
        // The parts of a snapshot still coming (see the backend's listen channel).
        std::map<QString, Document> snapshotParts;
        bool receivingSnapshot = false;
        bool synced = false;  // has had a snapshot
        // Ended by the server because the sign-in lapsed: added again with the next token.
        bool awaitingAuth = false;
        // Added again from its read time (the backend sends only what changed since); off for
        // one add after the backend named a document this client lacks.
        bool resumable = true;
        int lapsedAnswers = 0;  // such ends since its last snapshot
        bool current = false;   // holds the backend's state since the last (re)connection
        Timestamp readTime;
        QList<quint64> listeners;
        // The result with local writes as last delivered, and what changed since.
        QList<LocalDoc> view;
        bool viewValid = false;
        quint64 viewVersion = 0;
        QSet<QString> changedPaths;
    };
    struct Listener {
        quint64 id = 0;
        qint64 targetId = 0;
        DocumentListener onDocument;
        QueryListener onQuery;
        ErrorListener onError;
        bool includeMetadata = false;
        bool delivered = false;
        bool failed = false;
        QList<LocalDoc> last;
        quint64 seenVersion = 0;  // the target's view version `last` is
        SnapshotMetadata lastMetadata;
    };

    static QCoro::Task<QByteArray> send(std::shared_ptr<FirestoreClient> self, QByteArray method, QByteArray restPath,
                                        QByteArray body);
    QByteArray documentUrlPath(const QString &path) const;
    QByteArray databaseUrlPath() const;

    // Lays the pending batches over a base state; nullopt in `known` when the base is unknown
    // and no batch makes it known.
    std::optional<Document> overlay(const QString &path, std::optional<Document> base, bool baseKnown, const Seen &seen,
                                    bool *pending, bool *known) const;
    bool batchIncluded(const Batch &batch, const std::optional<Document> &base, const Seen &seen) const;
    // The target's result with local writes; *pending also counts a document removed locally.
    QList<LocalDoc> viewOf(const Target &target, bool *pending = nullptr) const;
    // One document of a query target's view, or nullopt when it is not in the result.
    std::optional<LocalDoc> queryDocOf(const Target &target, const QString &path) const;
    // The target's kept view with the given documents looked at again (no limit).
    QList<LocalDoc> updatedView(const Target &target, const QSet<QString> &paths) const;
    bool touches(const Batch &batch, const Target &target) const;
    void releaseBatches();
    void markDirty(const QString &path);
    void markAllDirty();
    void scheduleFlush();
    void flush();
    void deliver(Listener &listener, const Target &target, const QList<LocalDoc> &view);

    quint64 addListener(Listener listener, bool isQuery, const QString &documentPath, const StructuredQuery &query);
    void sendAddTarget(Target &target);
    void onListenMessage(const QByteArray &text);
    void onListenConnected();
    void onListenDisconnected();
    // Requests and the live channel go to `base` from now on.
    void moveTo(const QUrl &base);
    void failTarget(qint64 targetId, const DocsError &error);
    // The channel's sign-in lapsed (a laptop asleep over the token's end): a fresh token is
    // fetched and sent, and the targets the server ended for it are added again. The listeners
    // are not told: nothing is lost, they are only late.
    void renewSignIn();
    static QCoro::Task<> fetchFreshToken(std::weak_ptr<FirestoreClient> weak);
    void onFreshToken(const QString &token);
    void onNoFreshToken(const DocsError &error);
    const Target *currentTargetHolding(const QString &path) const;

    QUrl m_baseUrl;
    QPointer<platform::BackendAddresses> m_addresses;
    QString m_projectId;
    QString m_root;
    platform::KeepAliveHttpClient *m_http;
    ListenConnection *m_listen;
    QString m_token;
    std::function<QCoro::Task<QString>()> m_tokenProvider;
    int m_requestTimeoutMs = 60000;

    std::list<Batch> m_batches;
    quint64 m_nextBatch = 1;
    quint64 m_ackSequence = 0;
    quint64 m_nextTicket = 0;
    quint64 m_servingTicket = 0;

    std::map<qint64, Target> m_targets;
    QHash<QString, qint64> m_targetByKey;
    qint64 m_nextTarget = 1;
    std::map<quint64, Listener> m_listeners;
    quint64 m_nextListener = 1;
    QSet<qint64> m_dirty;
    bool m_flushScheduled = false;
    bool m_renewing = false;
    bool m_liveLost = false;
    int m_renewDelayMs = 0;  // grows while renewals follow one another without a message between
};

}  // namespace docs::detail
