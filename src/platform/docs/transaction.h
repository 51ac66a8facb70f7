#pragma once

#include "platform/docs/document_reference.h"
#include "platform/docs/model/write.h"

#include <QtCore/QHash>

#include <memory>
#include <optional>

namespace docs {

// The reads and writes of one attempt of Firestore::runTransaction. Reads come first and always
// ask the backend; the writes are sent together at the end, each guarded by the update time it
// read (or by "still missing"), and documents read but not written are checked too. A document
// changed by someone else meanwhile makes the attempt fail and the transaction run again.
class Transaction {
public:
    explicit Transaction(std::shared_ptr<detail::FirestoreClient> client);

    QCoro::Task<DocumentSnapshot> get(DocumentReference ref);
    Transaction &set(const DocumentReference &ref, const QVariantMap &data, SetOptions options = {});
    Transaction &update(const DocumentReference &ref, const QVariantMap &dottedFields);
    Transaction &update(const DocumentReference &ref, const QList<QPair<FieldPath, QVariant>> &fields);
    Transaction &remove(const DocumentReference &ref);

    // The writes to commit: the buffered writes, then a check for every document read but not
    // written.
    QList<Write> commitWrites() const;

private:
    void add(Write write);

    std::shared_ptr<detail::FirestoreClient> m_client;
    // Per document read: its update time, or nullopt when it did not exist.
    QHash<QString, std::optional<Timestamp>> m_reads;
    QList<Write> m_writes;
};

}  // namespace docs
