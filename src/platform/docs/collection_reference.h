#pragma once

#include "platform/docs/query.h"

namespace docs {

class CollectionReference : public Query {
public:
    CollectionReference() = default;
    // Throws DocsError "invalid-argument" unless `path` names a collection.
    CollectionReference(std::shared_ptr<detail::FirestoreClient> client, QString path);

    QString id() const { return m_query.collectionId; }
    QString path() const { return m_query.collectionPath(); }
    // The document the collection is under (invalid for a top-level collection).
    DocumentReference parent() const;
    // A new document with a generated 20-character id; nothing is written.
    DocumentReference doc() const;
    DocumentReference doc(const QString &relativePath) const;
    // Writes `data` as a new document with a generated id.
    QCoro::Task<DocumentReference> add(const QVariantMap &data) const;

    // 20 letters and digits from a cryptographic source.
    static QString generateId();
};

}  // namespace docs
