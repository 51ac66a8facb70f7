#pragma once

// The JSON of the public document-store REST API (v1): typed values, documents, commit writes
// and structured queries. Decoders are strict: on bad input they return nullopt and a reason
// fit for an "invalid-argument" answer.

#include "platform/docs/model/document.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <optional>

namespace docs {

class RestCodec {
public:
    // "projects/{projectId}/databases/(default)/documents"
    static QString databaseRoot(const QString &projectId);
    static QString documentName(const QString &root, const QString &path);
    // The document path of a full name under `root` (checked: an even number of valid segments).
    static std::optional<QString> documentPath(const QString &root, const QString &name, QString *error);

    static QJsonObject encodeValue(const QVariant &value);
    static std::optional<QVariant> decodeValue(const QJsonValue &json, QString *error);
    static QJsonObject encodeFields(const QVariantMap &fields);
    static std::optional<QVariantMap> decodeFields(const QJsonValue &json, QString *error);

    static QJsonObject encodeDocument(const Document &document, const QString &root);
    static std::optional<Document> decodeDocument(const QJsonObject &json, const QString &root, QString *error);

    static QJsonObject encodePrecondition(const Precondition &p);
    static QJsonObject encodeWrite(const Write &write, const QString &root);
    static std::optional<Write> decodeWrite(const QJsonObject &json, const QString &root, QString *error);

    // The "structuredQuery" object (the parent goes in the address).
    static QJsonObject encodeQuery(const StructuredQuery &query);
    static std::optional<StructuredQuery> decodeQuery(const QJsonObject &structuredQuery, const QString &parent,
                                                      QString *error);

    static QString encodeTimestamp(const Timestamp &t) { return t.toRfc3339(); }
    // Cut to microseconds, as the store keeps them.
    static std::optional<Timestamp> decodeTimestamp(const QJsonValue &json, QString *error);
};

}  // namespace docs
