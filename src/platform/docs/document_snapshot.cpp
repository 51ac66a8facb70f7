/*
 * Gives access to one read document by id, reference and field; a document that was absent answers
 * every field read with an invalid QVariant.
 */
#include "platform/docs/document_snapshot.h"

#include "platform/docs/document_reference.h"

namespace docs {

DocumentSnapshot::DocumentSnapshot(std::shared_ptr<detail::FirestoreClient> client, QString path,
                                   std::optional<Document> document, SnapshotMetadata metadata)
    : m_client(std::move(client)), m_path(std::move(path)), m_document(std::move(document)), m_metadata(metadata) {}

QString DocumentSnapshot::id() const { return m_path.section(QLatin1Char('/'), -1); }

DocumentReference DocumentSnapshot::reference() const { return DocumentReference(m_client, m_path); }

QVariant DocumentSnapshot::get(const QString &dottedField) const {
    // Text that does not parse as a dotted path reads as absent, with no error raised.
    const auto path = FieldPath::fromDotted(dottedField);
    return path ? get(*path) : QVariant();
}

QVariant DocumentSnapshot::get(const FieldPath &field) const {
    return m_document ? valueAt(m_document->fields, field) : QVariant();
}

}  // namespace docs
