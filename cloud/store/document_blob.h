#pragma once

// The compact binary form of a document's fields, as the store keeps them in memory and on disk.
// Strings are UTF-8; maps and lists carry their byte length so that a reader can skip them, which
// lets queries pick single fields out of a document without decoding the rest, and lets answers
// be written as REST JSON straight from the bytes.
//
//   blob   := version(1) map-body
//   value  := tag(1) payload
//     0 null | 1 false | 2 true | 3 int64 (8, little-endian) | 4 double (8)
//     5 timestamp (int64 seconds, int32 nanoseconds) | 6 string (varint length, UTF-8)
//     7 bytes (varint length, raw) | 8 geo point (two doubles)
//     9 array (varint body length, varint count, values)
//    10 map (varint body length, map-body)
//   map-body := varint count, then per field: varint name length, UTF-8 name, value

#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QVariantMap>

#include <optional>

namespace cloud {

class DocumentBlob {
public:
    static QByteArray encode(const QVariantMap &fields);
    // nullopt when the bytes are not a blob of this version (damaged storage).
    static std::optional<QVariantMap> decode(QByteArrayView blob);
    // The value at `path` (absent -> QVariant()), decoding nothing else.
    static QVariant extract(QByteArrayView blob, const docs::FieldPath &path);
    // The fields at the given paths only, as a map (what a query needs to match and order).
    static QVariantMap project(QByteArrayView blob, const QList<docs::FieldPath> &paths);
    // The values of the top-level fields named (UTF-8) in `names`, in that order (an absent field
    // gives an invalid QVariant), read in one pass that decodes no other field; nullopt when the
    // bytes are damaged. For readers of many documents that need a few fields of each. A field
    // given `columns` (at its index) that holds a list reads as a list of rows: each map in it as
    // the values of those columns, in that order; its other elements are left out.
    static std::optional<QVariantList> decodeFields(QByteArrayView blob, const QList<QByteArray> &names,
                                                    const QList<QList<QByteArray>> &columns = {});
    // Appends the REST JSON "fields" object of the blob to `out`.
    static bool appendRestFields(QByteArrayView blob, QByteArray &out);
    // Appends a whole document's REST JSON ({"name", "fields", "createTime", "updateTime"}).
    static void appendRestDocument(QByteArray &out, QStringView root, QStringView path, QByteArrayView blob,
                                   const docs::Timestamp &createTime, const docs::Timestamp &updateTime);
};

// Appends `text` as a JSON string (quoted, escaped).
void appendJsonString(QByteArray &out, QByteArrayView utf8);

}  // namespace cloud
