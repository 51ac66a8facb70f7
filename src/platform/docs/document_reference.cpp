/*
 * Turns operations on one document address into calls on the shared client. The constructor
 * validates the path once, so the methods hand it on as it is. The four mutations build a single
 * Write and pass it through writeOne(), and report a building error or an empty reference through
 * the returned task; get() and addSnapshotListener() throw for an empty reference from the call
 * itself.
 */
#include "platform/docs/document_reference.h"

#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore_client.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/write_builder.h"

namespace docs {

namespace {

QCoro::Task<> writeOne(std::shared_ptr<detail::FirestoreClient> client, Write one) {
    QList<Write> writes;
    writes.push_back(std::move(one));
    // The true is the compensate flag: listeners see the change before the backend answers, and it
    // is taken back if the commit fails.
    co_await detail::FirestoreClient::write(std::move(client), std::move(writes), true);
}

std::shared_ptr<detail::FirestoreClient> checked(const std::shared_ptr<detail::FirestoreClient> &client) {
    if (!client)
        throw DocsError(QStringLiteral("failed-precondition"), QStringLiteral("The document reference is empty."));
    return client;
}

// Errors of building a write surface when the task is awaited, as the other failures do.
QCoro::Task<> failed(DocsError error) {
    // The unreachable co_return below makes this function a coroutine, so the exception is stored
    // in the task instead of leaving the call.
    throw error;
    co_return;
}

}  // namespace

DocumentReference::DocumentReference(std::shared_ptr<detail::FirestoreClient> client, QString path)
    : m_client(std::move(client)), m_path(std::move(path)) {
    QString why;
    if (!ResourcePath::parseDocument(m_path, &why)) throw DocsError(QStringLiteral("invalid-argument"), why);
}

QString DocumentReference::id() const { return m_path.section(QLatin1Char('/'), -1); }

CollectionReference DocumentReference::parent() const { return CollectionReference(m_client, parentPathOf(m_path)); }

CollectionReference DocumentReference::collection(const QString &relativePath) const {
    // The constructor checks the joined path: "users/u1" with "pets" gives "users/u1/pets", while
    // "pets/p1" would name a document and throw.
    return CollectionReference(m_client, m_path + QLatin1Char('/') + relativePath);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const {
    return detail::FirestoreClient::getDocument(checked(m_client), m_path, source);
}

QCoro::Task<> DocumentReference::set(const QVariantMap &data, SetOptions options) const {
    try {
        // Both builders run before writeOne() is entered, which is why their errors reach the
        // catch here.
        return writeOne(checked(m_client),
                        options.merge ? WriteBuilder::merge(m_path, data) : WriteBuilder::set(m_path, data));
    } catch (const DocsError &e) {
        return failed(e);
    }
}

QCoro::Task<> DocumentReference::update(const QVariantMap &dottedFields) const {
    try {
        return writeOne(checked(m_client), WriteBuilder::update(m_path, dottedFields));
    } catch (const DocsError &e) {
        return failed(e);
    }
}

QCoro::Task<> DocumentReference::update(const QList<QPair<FieldPath, QVariant>> &fields) const {
    try {
        return writeOne(checked(m_client), WriteBuilder::update(m_path, fields));
    } catch (const DocsError &e) {
        return failed(e);
    }
}

QCoro::Task<> DocumentReference::remove() const {
    try {
        return writeOne(checked(m_client), WriteBuilder::remove(m_path));
    } catch (const DocsError &e) {
        return failed(e);
    }
}

ListenerRegistration DocumentReference::addSnapshotListener(DocumentListener onNext, ErrorListener onError,
                                                            MetadataChanges metadata) const {
    auto client = checked(m_client);
    const quint64 id =
        client->listenDocument(m_path, std::move(onNext), std::move(onError), metadata == MetadataChanges::Include);
    return ListenerRegistration(client, id);
}

}  // namespace docs
