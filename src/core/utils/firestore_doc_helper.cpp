/*
 * Builds the metadata stamp and the merging write for documents, and keeps id lists in step with
 * the maps they order. The list functions work on copies, so a caller has to store the returned
 * list itself.
 */
#include "core/utils/firestore_doc_helper.h"

#include "platform/docs/document_reference.h"
#include "platform/docs/model/value.h"

#include <QtCore/QSet>

namespace core {

QVariantMap FirestoreDocHelper::metaUpdate() {
    return QVariantMap{
        {QStringLiteral("version"), QVariant::fromValue<qint64>(1)},
        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()},
    };
}

// Both parameters are taken by value, so they live in the coroutine's frame until the write has
// finished.
QCoro::Task<> FirestoreDocHelper::setMerge(docs::DocumentReference ref, QVariantMap data) {
    const docs::SetOptions merge{.merge = true};
    co_await ref.set(data, merge);
}

QStringList FirestoreDocHelper::ensureInOrder(const QStringList &order, const QString &id) {
    QStringList out = order;
    if (!out.contains(id)) out.append(id);
    return out;
}

QStringList FirestoreDocHelper::removeFromOrder(const QStringList &order, const QString &id) {
    QStringList out = order;
    out.removeAll(id);
    return out;
}

// With keys a, b, c and the order [c, x, c, a], the first loop keeps c and a, and the second
// appends b.
QStringList FirestoreDocHelper::cleanupOrder(const QVariantMap &map, const QStringList &order) {
    QStringList out;
    QSet<QString> seen;
    for (const QString &id : order) {
        if (!map.contains(id) || seen.contains(id)) continue;
        seen.insert(id);
        out.append(id);
    }
    for (auto it = map.keyBegin(); it != map.keyEnd(); ++it) {
        if (seen.contains(*it)) continue;
        seen.insert(*it);
        out.append(*it);
    }
    return out;
}

}  // namespace core
