/*
 * Collects the reads and writes of one transaction attempt so that they can be committed as a
 * single guarded list. get() fetches a document and records its update time, or that it was
 * missing. The set, update and remove methods build a write and hand it to add(), which ties the
 * first write of a read document to that record. commitWrites() then adds checks for documents
 * that were read but never written. Reads have to come before the first write.
 */
#include "platform/docs/transaction.h"

#include "platform/docs/firestore.h"
#include "platform/docs/firestore_client.h"
#include "platform/docs/model/write_builder.h"

namespace docs {

namespace detail {

bool isContention(const DocsError &e) {
    return e.code() == QLatin1String("aborted") || e.code() == QLatin1String("failed-precondition") ||
           e.code() == QLatin1String("already-exists");
}

QCoro::Task<> commitTransaction(std::shared_ptr<FirestoreClient> client, QList<Write> writes) {
    // A list from commitWrites() is empty only when the attempt neither read nor wrote, so there
    // is nothing to send or check.
    if (writes.isEmpty()) co_return;
    co_await FirestoreClient::write(std::move(client), std::move(writes), false);
}

}  // namespace detail

Transaction::Transaction(std::shared_ptr<detail::FirestoreClient> client) : m_client(std::move(client)) {}

QCoro::Task<DocumentSnapshot> Transaction::get(DocumentReference ref) {
    // Thrown inside a coroutine, so the caller meets this error when awaiting the task, not at the
    // call itself.
    if (!m_writes.isEmpty())
        throw DocsError(QStringLiteral("invalid-argument"),
                        QStringLiteral("A transaction reads every document before it writes any."));
    const std::optional<Document> doc = co_await detail::FirestoreClient::fetch(m_client, ref.path());
    // The first read of a document is the one the commit is checked against.
    if (!m_reads.contains(ref.path()))
        m_reads.insert(ref.path(), doc ? std::optional<Timestamp>(doc->updateTime) : std::nullopt);
    co_return DocumentSnapshot(m_client, ref.path(), doc, SnapshotMetadata{false, false});
}

void Transaction::add(Write write) {
    bool earlier = false;
    for (const Write &w : m_writes)
        if (w.path == write.path) earlier = true;
    auto read = m_reads.constFind(write.path);
    // The first write to a document read in this transaction is guarded by what was read, so
    // that a change meanwhile fails the commit; later writes to it follow the first in order.
    if (!earlier && read != m_reads.constEnd()) {
        // The document was read as missing, so an update that needs it to exist is refused here,
        // before anything is buffered.
        if (write.precondition.kind == Precondition::Kind::Exists && write.precondition.exists && !*read)
            throw DocsError(QStringLiteral("not-found"), QStringLiteral("No document to update: %1").arg(write.path));
        // Replaces the builder's own precondition: a document read at update time T must still be
        // at T, and one read as missing must still be missing, so a set() then only creates it.
        write.precondition = *read ? Precondition::updatedAt(**read) : Precondition::mustExist(false);
    }
    m_writes.push_back(std::move(write));
}

Transaction &Transaction::set(const DocumentReference &ref, const QVariantMap &data, SetOptions options) {
    add(options.merge ? WriteBuilder::merge(ref.path(), data) : WriteBuilder::set(ref.path(), data));
    return *this;
}

Transaction &Transaction::update(const DocumentReference &ref, const QVariantMap &dottedFields) {
    add(WriteBuilder::update(ref.path(), dottedFields));
    return *this;
}

Transaction &Transaction::update(const DocumentReference &ref, const QList<QPair<FieldPath, QVariant>> &fields) {
    add(WriteBuilder::update(ref.path(), fields));
    return *this;
}

Transaction &Transaction::remove(const DocumentReference &ref) {
    add(WriteBuilder::remove(ref.path()));
    return *this;
}

QList<Write> Transaction::commitWrites() const {
    QList<Write> out = m_writes;
    for (auto it = m_reads.constBegin(); it != m_reads.constEnd(); ++it) {
        bool written = false;
        for (const Write &w : m_writes)
            if (w.path == it.key()) written = true;
        // Its first write already carries the guard from add(). Reading a and b, then writing b
        // and c, gives the writes b and c followed by a check of a.
        if (written) continue;
        Write verify;
        verify.kind = Write::Kind::Verify;
        verify.path = it.key();
        verify.precondition = *it ? Precondition::updatedAt(**it) : Precondition::mustExist(false);
        out.push_back(verify);
    }
    return out;
}

}  // namespace docs
