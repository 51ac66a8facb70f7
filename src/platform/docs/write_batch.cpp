/*
 * Buffers writes to several documents and sends them in one request when commit() is called. The
 * set, update and remove methods append in call order and return the batch for chaining. Every one
 * of them, like commit(), first passes checkOpen(), so a committed batch accepts nothing more.
 */
#include "platform/docs/write_batch.h"

#include "platform/docs/firestore_client.h"
#include "platform/docs/model/write_builder.h"

namespace docs {

namespace {
QCoro::Task<> commitBatch(std::shared_ptr<detail::FirestoreClient> client, QList<Write> writes) {
    if (writes.isEmpty()) co_return;
    co_await detail::FirestoreClient::write(std::move(client), std::move(writes), true);
}
}  // namespace

WriteBatch::WriteBatch(std::shared_ptr<detail::FirestoreClient> client) : m_client(std::move(client)) {}

void WriteBatch::checkOpen() const {
    if (m_committed)
        throw DocsError(QStringLiteral("failed-precondition"),
                        QStringLiteral("A write batch can only be committed once."));
}

WriteBatch &WriteBatch::set(const DocumentReference &ref, const QVariantMap &data, SetOptions options) {
    checkOpen();
    // The write is built before it is appended, so data the builder rejects leaves the batch as it
    // was.
    m_writes.push_back(options.merge ? WriteBuilder::merge(ref.path(), data) : WriteBuilder::set(ref.path(), data));
    return *this;
}

WriteBatch &WriteBatch::update(const DocumentReference &ref, const QVariantMap &dottedFields) {
    checkOpen();
    m_writes.push_back(WriteBuilder::update(ref.path(), dottedFields));
    return *this;
}

WriteBatch &WriteBatch::update(const DocumentReference &ref, const QList<QPair<FieldPath, QVariant>> &fields) {
    checkOpen();
    m_writes.push_back(WriteBuilder::update(ref.path(), fields));
    return *this;
}

WriteBatch &WriteBatch::remove(const DocumentReference &ref) {
    checkOpen();
    m_writes.push_back(WriteBuilder::remove(ref.path()));
    return *this;
}

QCoro::Task<> WriteBatch::commit() {
    checkOpen();
    // Set before sending, so a failed or empty commit also closes the batch. The coroutine gets
    // its own copies and does not need the batch while it runs.
    m_committed = true;
    return commitBatch(m_client, m_writes);
}

}  // namespace docs
