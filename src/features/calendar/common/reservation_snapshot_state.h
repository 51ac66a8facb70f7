#pragma once

// What the live reservation listener keeps between snapshots: every parsed document, the
// active ones and their calendar blocks. A snapshot re-parses only the changed documents and
// updates the sorted lists in place; a reader that kept a list keeps its own unchanged copy
// (implicit sharing), and `isSharedWith` tells it cheaply whether a list changed since.

#include "features/calendar/common/global_reservation_doc.h"
#include "features/calendar/common/reservation_block.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

// One document change of a query snapshot.
struct ReservationDocChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    QString id;
    std::optional<QVariantMap> data;  // none: the document has no data
};

class ReservationSnapshotState {
public:
    void clear();
    // Applies the changes in order.
    void apply(const QList<ReservationDocChange> &changes, const std::optional<QDate> &startDay);

    // By `sortAt`, ties by document id.
    const QList<GlobalReservationDoc> &activeDocs() const { return m_activeDocs; }
    const QList<GlobalReservationDoc> &allDocs() const { return m_allDocs; }
    // By start, ties by document id (a document's own blocks in cutting order).
    const QList<ReservationBlock> &blocks() const { return m_blocks; }
    const QHash<QString, QVariantMap> &activeDataById() const { return m_activeDataById; }

private:
    void remove(const QString &id);
    void insertDoc(QList<GlobalReservationDoc> &list, const GlobalReservationDoc &doc, qint64 sortMs);
    void removeDoc(QList<GlobalReservationDoc> &list, const QString &id, qint64 sortMs);

    struct Entry {
        qint64 sortMs = 0;
        bool active = false;
        QList<qint64> blockStarts;  // start of each block, in cutting order
    };
    QHash<QString, Entry> m_entries;

    QList<GlobalReservationDoc> m_activeDocs;
    QList<GlobalReservationDoc> m_allDocs;
    QList<ReservationBlock> m_blocks;
    QHash<QString, QVariantMap> m_activeDataById;
};

}  // namespace calendar
