#pragma once

#include "platform/docs/model/document.h"
#include "platform/docs/model/field_path.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace docs {

class DocumentReference;
namespace detail {
class FirestoreClient;
}

struct SnapshotMetadata {
    bool hasPendingWrites = false;  // shows a local write the backend has not confirmed yet
    bool isFromCache = false;       // not known to be the backend's current state
    friend bool operator==(const SnapshotMetadata &, const SnapshotMetadata &) = default;
};

// One document as read: present or not, its data, where it came from. A pending server time
// reads as null until the backend has answered.
class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(std::shared_ptr<detail::FirestoreClient> client, QString path, std::optional<Document> document,
                     SnapshotMetadata metadata);

    bool exists() const { return m_document.has_value(); }
    QString id() const;
    QString path() const { return m_path; }
    DocumentReference reference() const;
    // The fields; empty when the document does not exist.
    QVariantMap data() const { return m_document ? m_document->fields : QVariantMap(); }
    // One field by dotted path or by segments; absent -> QVariant().
    QVariant get(const QString &dottedField) const;
    QVariant get(const FieldPath &field) const;
    SnapshotMetadata metadata() const { return m_metadata; }
    // The backend's times (unset for a document that exists only as a local write).
    Timestamp updateTime() const { return m_document ? m_document->updateTime : Timestamp(); }
    Timestamp createTime() const { return m_document ? m_document->createTime : Timestamp(); }
    const std::optional<Document> &document() const { return m_document; }

private:
    friend class QuerySnapshot;  // hands a large result's documents to a thread to be freed

    std::shared_ptr<detail::FirestoreClient> m_client;
    QString m_path;
    std::optional<Document> m_document;
    SnapshotMetadata m_metadata;
};

}  // namespace docs
