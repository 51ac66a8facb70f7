/*
 * Creates one shared FirestoreClient and forwards settings, signals and new references to it. A
 * DocumentReference made here shares ownership of that client, so the client can outlive this
 * object.
 */
#include "platform/docs/firestore.h"

#include "platform/docs/firestore_client.h"

#include <QtCore/QPointer>

namespace docs {

Firestore::Firestore(const QUrl &baseUrl, const QString &projectId, QObject *parent)
    : QObject(parent), m_client(std::make_shared<detail::FirestoreClient>(baseUrl, projectId)) {
    // Signal to signal: the client's outage notices are passed on unchanged, and Qt drops the
    // connection when either object is destroyed.
    connect(m_client.get(), &detail::FirestoreClient::liveUpdatesLost, this, &Firestore::liveUpdatesLost);
    connect(m_client.get(), &detail::FirestoreClient::liveUpdatesBack, this, &Firestore::liveUpdatesBack);
}

Firestore::~Firestore() = default;

QUrl Firestore::baseUrl() const { return m_client->baseUrl(); }

QString Firestore::projectId() const { return m_client->projectId(); }

CollectionReference Firestore::collection(const QString &path) const { return CollectionReference(m_client, path); }

DocumentReference Firestore::doc(const QString &path) const { return DocumentReference(m_client, path); }

WriteBatch Firestore::batch() const { return WriteBatch(m_client); }

void Firestore::setIdToken(const QString &token) { m_client->setIdToken(token); }

void Firestore::setAddresses(platform::BackendAddresses *addresses) { m_client->setAddresses(addresses); }

void Firestore::setIdTokenProvider(std::function<QCoro::Task<QString>()> provider) {
    m_client->setIdTokenProvider(std::move(provider));
}

void Firestore::setRequestTimeout(std::chrono::milliseconds timeout) {
    // The count is narrowed to int milliseconds, so the longest timeout that fits is 2147483647
    // ms, a little under 25 days.
    m_client->setRequestTimeout(static_cast<int>(timeout.count()));
}

DocsError Firestore::tooMuchContention() {
    return DocsError(QStringLiteral("aborted"),
                     QStringLiteral("Too much contention on these documents. Please try again."));
}

}  // namespace docs
