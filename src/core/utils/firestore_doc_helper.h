#pragma once

// Write conventions for documents whose map fields keep a display order in a separate id list:
// the metadata stamp merged into every write, and the upkeep of those id lists.

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace docs {
class DocumentReference;
}

namespace core {

class FirestoreDocHelper {
public:
    // {"version": 1, "updatedAt": <server time>}, to merge into a write.
    static QVariantMap metaUpdate();
    // One set of `data` with merge: fields not in `data` keep their stored values (nested maps
    // merge field by field).
    static QCoro::Task<> setMerge(docs::DocumentReference ref, QVariantMap data);

    // A copy of `order` with `id` appended when it is not already there.
    static QStringList ensureInOrder(const QStringList &order, const QString &id);
    // A copy of `order` without any element equal to `id`.
    static QStringList removeFromOrder(const QStringList &order, const QString &id);
    // Every key of `map` exactly once: those named in `order` first, in that order, then the
    // others in the map's own order; ids of `order` that are not keys are dropped.
    static QStringList cleanupOrder(const QVariantMap &map, const QStringList &order);
};

}  // namespace core
