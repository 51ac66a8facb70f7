#pragma once

// An update of a document by explicit field paths (each path a list of segments, so that keys
// holding "|", ":" or "." stay one segment). A later value for the same path replaces the
// earlier one, as the store applies an update.

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <algorithm>
#include <utility>

namespace calendar {

class FieldPathUpdate {
public:
    using Entry = std::pair<QStringList, QVariant>;

    void set(const QStringList &path, const QVariant &value) {
        const auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.first == path; });
        if (it != m_entries.end()) it->second = value;
        else m_entries.append({path, value});
    }
    const QList<Entry> &entries() const { return m_entries; }
    bool contains(const QStringList &path) const {
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.first == path; });
    }
    QVariant value(const QStringList &path) const {
        for (const Entry &e : m_entries) {
            if (e.first == path) return e.second;
        }
        return {};
    }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<Entry> m_entries;
};

// How an edit writes the used-slots document: a set with merge when the document does not
// exist, otherwise an update by field paths.
struct UsedSlotsWrite {
    bool createWithMerge = false;
    QVariantMap mergeData;
    FieldPathUpdate update;
};

}  // namespace calendar
