#include "platform/docs/query_snapshot.h"

#include <QtCore/QThreadPool>

#include <memory>
#include <vector>

namespace docs {

namespace {

// Below this the documents are freed where the result is dropped.
constexpr qsizetype kDocumentsFreedAside = 500;

}  // namespace

QuerySnapshot &QuerySnapshot::operator=(QuerySnapshot other) noexcept {
    m_docs.swap(other.m_docs);
    m_changes.swap(other.m_changes);
    std::swap(m_metadata, other.m_metadata);
    return *this;
}

QuerySnapshot::~QuerySnapshot() {
    if (m_docs.size() < kDocumentsFreedAside || !m_docs.isDetached() || !m_changes.isDetached()) return;
    // A two-week answer's trees take the UI thread over ten milliseconds to free. They are plain
    // values (no client, no object), so a pool thread frees them; whatever shares a document's
    // fields keeps them.
    auto documents = std::make_shared<std::vector<Document>>();
    documents->reserve(size_t(m_docs.size() + m_changes.size()));
    for (DocumentSnapshot &d : m_docs)
        if (d.m_document) documents->push_back(std::move(*d.m_document));
    for (DocumentChange &c : m_changes)
        if (c.doc.m_document) documents->push_back(std::move(*c.doc.m_document));
    QThreadPool::globalInstance()->start([documents] { documents->clear(); });
}

}  // namespace docs
