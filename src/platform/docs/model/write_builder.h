#pragma once

#include "platform/docs/model/field_path.h"
#include "platform/docs/model/write.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QVariantMap>

namespace docs {

// Turns the application's writes (maps with FieldValue sentinels anywhere inside) into store
// writes. Throws DocsError "invalid-argument" for data the store cannot hold.
//
//   set      the data replaces the document; sentinels become transforms
//   merge    only the data's leaf paths are written: nested maps merge key by key, an empty map
//            or a list replaces what is there, a delete marker removes its path
//   update   each top-level key is a path (dotted, or given as segments) whose value replaces
//            what is at that path; the document must exist
//
// A map key inside a value is always one field name, even when it holds a ".".
class WriteBuilder {
public:
    static Write set(const QString &path, const QVariantMap &data);
    static Write merge(const QString &path, const QVariantMap &data);
    static Write update(const QString &path, const QVariantMap &dottedFields);
    static Write update(const QString &path, const QList<QPair<FieldPath, QVariant>> &fields);
    static Write remove(const QString &path);

    // The stored form of an application value: integers as qint64, QDateTime as Timestamp,
    // QStringList as a list, QVariantHash as a map. Sentinels are refused here.
    static QVariant normalize(const QVariant &value);
};

}  // namespace docs
