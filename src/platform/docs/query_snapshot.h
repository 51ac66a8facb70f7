#pragma once

#include "platform/docs/document_snapshot.h"

#include <QtCore/QList>

namespace docs {

struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    DocumentSnapshot doc;
    // Positions as if the changes were applied one after another, in this order:
    // oldIndex -1 for an added document, newIndex -1 for a removed one.
    int oldIndex = -1;
    int newIndex = -1;
};

class QuerySnapshot {
public:
    QuerySnapshot() = default;
    QuerySnapshot(QList<DocumentSnapshot> docs, QList<DocumentChange> changes, SnapshotMetadata metadata)
        : m_docs(std::move(docs)), m_changes(std::move(changes)), m_metadata(metadata) {}
    QuerySnapshot(const QuerySnapshot &) = default;
    QuerySnapshot(QuerySnapshot &&) noexcept = default;
    // By value, so that the result it replaces goes through the destructor below.
    QuerySnapshot &operator=(QuerySnapshot other) noexcept;
    // The last copy of a large result frees its documents on a pool thread.
    ~QuerySnapshot();

    const QList<DocumentSnapshot> &docs() const { return m_docs; }
    // Against the listener's previous snapshot; for the first one (and for a get()) every
    // document is "added".
    const QList<DocumentChange> &docChanges() const { return m_changes; }
    qsizetype size() const { return m_docs.size(); }
    bool isEmpty() const { return m_docs.isEmpty(); }
    SnapshotMetadata metadata() const { return m_metadata; }

private:
    QList<DocumentSnapshot> m_docs;
    QList<DocumentChange> m_changes;
    SnapshotMetadata m_metadata;
};

}  // namespace docs
