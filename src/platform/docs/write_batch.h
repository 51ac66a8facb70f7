#pragma once

#include "platform/docs/document_reference.h"
#include "platform/docs/model/write.h"

#include <memory>

namespace docs {

// Writes to several documents applied atomically: all or none. Local listeners show the writes
// at once when commit() is called. A batch is committed at most once.
class WriteBatch {
public:
    explicit WriteBatch(std::shared_ptr<detail::FirestoreClient> client);

    // Each throws DocsError "invalid-argument" for data the store cannot hold, and
    // "failed-precondition" once the batch was committed.
    WriteBatch &set(const DocumentReference &ref, const QVariantMap &data, SetOptions options = {});
    WriteBatch &update(const DocumentReference &ref, const QVariantMap &dottedFields);
    WriteBatch &update(const DocumentReference &ref, const QList<QPair<FieldPath, QVariant>> &fields);
    WriteBatch &remove(const DocumentReference &ref);

    QCoro::Task<> commit();
    qsizetype size() const { return m_writes.size(); }

private:
    void checkOpen() const;
    std::shared_ptr<detail::FirestoreClient> m_client;
    QList<Write> m_writes;
    bool m_committed = false;
};

}  // namespace docs
