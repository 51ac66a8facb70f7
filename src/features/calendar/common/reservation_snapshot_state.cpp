/*
 * Keeps sorted lists of reservation documents and calendar blocks in step with a stream of
 * document changes. Each change first takes out whatever the document contributed before, then
 * parses it again and puts the results in by binary search. The entry kept per document records
 * the sort keys it was inserted under, which is how the old items are found again. A large first
 * snapshot is appended unsorted and sorted at the end.
 */
#include "features/calendar/common/reservation_snapshot_state.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <exception>

namespace calendar {

namespace {

// Position of (ms, id) in a list sorted by (ms, id).
template <typename List, typename MsOf, typename IdOf>
qsizetype lowerBound(const List &list, qint64 ms, const QString &id, MsOf msOf, IdOf idOf) {
    // The searched key is the captured pair (ms, id), so the 0 is only a placeholder that the
    // comparison ignores. The result is the first element not below the pair, or the list size if
    // there is none.
    const auto it = std::lower_bound(list.cbegin(), list.cend(), 0, [&](const auto &e, int) {
        const qint64 m = msOf(e);
        return m != ms ? m < ms : idOf(e) < id;
    });
    return it - list.cbegin();
}

qint64 docMs(const GlobalReservationDoc &d) { return d.sortAt.toMSecsSinceEpoch(); }
const QString &docId(const GlobalReservationDoc &d) { return d.id; }
qint64 blockMs(const ReservationBlock &b) { return b.start.toMSecsSinceEpoch(); }
const QString &blockDocId(const ReservationBlock &b) { return b.docId; }

}  // namespace

void ReservationSnapshotState::clear() {
    m_entries.clear();
    m_activeDocs = {};
    m_allDocs = {};
    m_blocks = {};
    m_activeDataById = {};
}

void ReservationSnapshotState::insertDoc(QList<GlobalReservationDoc> &list, const GlobalReservationDoc &doc,
                                         qint64 sortMs) {
    list.insert(lowerBound(list, sortMs, doc.id, docMs, docId), doc);
}

// Needs the sort time the document was inserted under, not a newly parsed one, because the search
// looks only at that place. The id check leaves the list alone when another document sits there.
void ReservationSnapshotState::removeDoc(QList<GlobalReservationDoc> &list, const QString &id, qint64 sortMs) {
    const qsizetype i = lowerBound(list, sortMs, id, docMs, docId);
    if (i < list.size() && list[i].id == id) list.removeAt(i);
}

void ReservationSnapshotState::remove(const QString &id) {
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend()) return;
    removeDoc(m_allDocs, id, it->sortMs);
    if (it->active) {
        removeDoc(m_activeDocs, id, it->sortMs);
        m_activeDataById.remove(id);
        // One block is removed per recorded start. Two blocks of one document with equal starts
        // are listed twice here, and each pass removes the first one left.
        for (const qint64 start : it->blockStarts) {
            qsizetype i = lowerBound(m_blocks, start, id, blockMs, blockDocId);
            if (i < m_blocks.size() && m_blocks[i].docId == id) m_blocks.removeAt(i);
        }
    }
    // Erased last, because the steps above still read the sort time and block starts through this
    // iterator.
    m_entries.erase(it);
}

void ReservationSnapshotState::apply(const QList<ReservationDocChange> &changes, const std::optional<QDate> &startDay) {
    std::optional<qint64> midnight;
    if (startDay) midnight = QDateTime(*startDay, QTime(0, 0)).toMSecsSinceEpoch();

    // A first snapshot fills empty lists: append, then sort once.
    const bool bulk = m_entries.isEmpty() && changes.size() > 64;

    for (const ReservationDocChange &change : changes) {
        // Done for every type of change, so a modified document, or one added again, replaces its
        // old items instead of doubling them. A document that no longer parses to a result also
        // disappears this way.
        remove(change.id);
        if (change.type == ReservationDocChange::Type::Removed) continue;
        // One unreadable document must not hide the others.
        try {
            auto doc = detail::parseDocFromMidnight(change.id, change.data, midnight);
            if (!doc) continue;
            Entry entry;
            entry.sortMs = doc->sortAt.toMSecsSinceEpoch();
            // An inactive document is kept in the list of all documents only; it gets no blocks
            // and no entry in the active data.
            entry.active = ActiveReservationStatuses::contains(doc->status);
            if (entry.active) {
                QList<ReservationBlock> blocks = ReservationBlock::fromDocMany(doc->id, doc->data);
                for (ReservationBlock &b : blocks) {
                    const qint64 start = b.start.toMSecsSinceEpoch();
                    entry.blockStarts.append(start);
                    if (bulk) {
                        m_blocks.append(std::move(b));
                    } else {
                        // After the document's earlier blocks of the same start.
                        qsizetype i = lowerBound(m_blocks, start, doc->id, blockMs, blockDocId);
                        while (i < m_blocks.size() && m_blocks[i].docId == doc->id && blockMs(m_blocks[i]) == start)
                            ++i;
                        m_blocks.insert(i, std::move(b));
                    }
                }
                m_activeDataById.insert(doc->id, doc->data);
                if (bulk) m_activeDocs.append(*doc);
                else insertDoc(m_activeDocs, *doc, entry.sortMs);
            }
            // Copied out first, because the entry is moved into the hash on the next line and the
            // insertion below still needs the value.
            const qint64 sortMs = entry.sortMs;
            m_entries.insert(doc->id, std::move(entry));
            if (bulk) m_allDocs.append(std::move(*doc));
            else insertDoc(m_allDocs, *doc, sortMs);
        } catch (const std::exception &e) {
            remove(change.id);
            qWarning().noquote() << "Reservation skipped:" << change.id << e.what();
        }
    }

    if (bulk) {
        // Must order exactly as lowerBound searches, since later snapshots insert and remove by
        // binary search in these lists.
        const auto byDoc = [](const GlobalReservationDoc &a, const GlobalReservationDoc &b) {
            const qint64 x = docMs(a), y = docMs(b);
            return x != y ? x < y : a.id < b.id;
        };
        std::sort(m_allDocs.begin(), m_allDocs.end(), byDoc);
        std::sort(m_activeDocs.begin(), m_activeDocs.end(), byDoc);
        // Stable, because blocks of one document with the same start compare equal and must keep
        // their cutting order.
        std::stable_sort(m_blocks.begin(), m_blocks.end(), [](const ReservationBlock &a, const ReservationBlock &b) {
            const qint64 x = blockMs(a), y = blockMs(b);
            return x != y ? x < y : a.docId < b.docId;
        });
    }
}

}  // namespace calendar
