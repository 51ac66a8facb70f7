/*
 * Converts values, documents, writes and queries to the JSON of the REST interface and back.
 * Encoding builds the JSON objects directly, with encodeValue and encodeFields calling each other
 * for nested lists and maps. Decoding of values, field maps and documents goes through
 * RestJsonReader by way of readWrapped, while writes, filters, preconditions and queries are taken
 * apart here key by key. A decoder stops at the first fault, gives nullopt or false, and puts the
 * reason in the error text when the caller passed one. Nothing is kept between calls.
 */
#include "platform/docs/model/rest_codec.h"

#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_json_reader.h"

#include <QtCore/QJsonDocument>

#include <cmath>
#include <limits>

namespace docs {

namespace {

// T cannot be deduced from the arguments, so each call names the type whose empty optional it
// returns. A null error is allowed and drops the reason.
template <class T>
std::optional<T> fail(QString *error, const QString &why) {
    if (error) *error = why;
    return std::nullopt;
}

// The QJsonValue forms go through the text reader, the one decoder of the value shapes.
QByteArray wrapped(const QJsonValue &json) { return QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact); }

// The value is put in a one-element array because a QJsonDocument takes only an array or an object
// at its top, while a value may be a bare string or number. The reader is then moved past the
// opening bracket to that element before read is called. The text is a named local so that its
// bytes last as long as the reader.
template <class T, class Read>
std::optional<T> readWrapped(const QJsonValue &json, QString *error, Read read) {
    const QByteArray text = wrapped(json);
    RestJsonReader reader(text);
    reader.beginArray();
    reader.nextElement();
    std::optional<T> out = read(reader);
    if (!out && error) *error = reader.error();
    return out;
}

// A missing key arrives as an undefined value, which is not a string, so it fails here like a
// value of the wrong type.
std::optional<FieldPath> decodeFieldPath(const QJsonValue &v, QString *error) {
    if (!v.isString()) return fail<FieldPath>(error, QStringLiteral("Invalid field path: expected text."));
    return FieldPath::parseServerFormat(v.toString(), error);
}

std::optional<FieldPath> decodeFieldReference(const QJsonValue &v, QString *error) {
    if (!v.isObject()) return fail<FieldPath>(error, QStringLiteral("Invalid field reference."));
    return decodeFieldPath(v.toObject().value(QLatin1String("fieldPath")), error);
}

// An absent or empty object means no condition. More than one key is refused before either is
// looked at, so {"exists": true, "updateTime": T} fails instead of having one of its conditions
// silently dropped.
std::optional<Precondition> decodePrecondition(const QJsonValue &v, QString *error) {
    if (v.isUndefined()) return Precondition::none();
    if (!v.isObject()) return fail<Precondition>(error, QStringLiteral("Invalid currentDocument."));
    const QJsonObject o = v.toObject();
    if (o.isEmpty()) return Precondition::none();
    if (o.size() != 1)
        return fail<Precondition>(error, QStringLiteral("Invalid currentDocument: give exists or updateTime."));
    if (o.contains(QLatin1String("exists"))) {
        if (!o.value(QLatin1String("exists")).isBool())
            return fail<Precondition>(error, QStringLiteral("Invalid currentDocument.exists."));
        return Precondition::mustExist(o.value(QLatin1String("exists")).toBool());
    }
    if (o.contains(QLatin1String("updateTime"))) {
        // The time comes back cut to whole microseconds, so the condition compares at that
        // precision and not at the one the text was written in.
        auto t = RestCodec::decodeTimestamp(o.value(QLatin1String("updateTime")), error);
        if (!t) return std::nullopt;
        return Precondition::updatedAt(*t);
    }
    return fail<Precondition>(error, QStringLiteral("Invalid currentDocument: unknown condition."));
}

// The operand must fit the kind: a number for the three arithmetic kinds, a list for the two array
// kinds. ServerTime does not use it.
QJsonObject encodeTransform(const FieldTransform &t) {
    QJsonObject o{{QStringLiteral("fieldPath"), t.path.toServerFormat()}};
    switch (t.kind) {
    case FieldTransform::Kind::ServerTime:
        o.insert(QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME"));
        break;
    case FieldTransform::Kind::Increment:
        o.insert(QStringLiteral("increment"), RestCodec::encodeValue(t.operand));
        break;
    case FieldTransform::Kind::Maximum: o.insert(QStringLiteral("maximum"), RestCodec::encodeValue(t.operand)); break;
    case FieldTransform::Kind::Minimum: o.insert(QStringLiteral("minimum"), RestCodec::encodeValue(t.operand)); break;
    case FieldTransform::Kind::AppendMissing:
        // encodeValue gives {"arrayValue": {"values": [...]}}, but these two keys take the inner
        // object alone, so the outer layer is taken off. decodeTransform puts it back before
        // decoding.
        o.insert(QStringLiteral("appendMissingElements"),
                 RestCodec::encodeValue(t.operand).value(QLatin1String("arrayValue")));
        break;
    case FieldTransform::Kind::RemoveAll:
        o.insert(QStringLiteral("removeAllFromArray"),
                 RestCodec::encodeValue(t.operand).value(QLatin1String("arrayValue")));
        break;
    }
    return o;
}

std::optional<FieldTransform> decodeTransform(const QJsonValue &v, QString *error) {
    if (!v.isObject()) return fail<FieldTransform>(error, QStringLiteral("Invalid field transform."));
    const QJsonObject o = v.toObject();
    auto path = decodeFieldPath(o.value(QLatin1String("fieldPath")), error);
    if (!path) return std::nullopt;
    FieldTransform t;
    t.path = *path;
    // One key is the path and the other the transform, as in {"fieldPath": "n", "increment":
    // {"integerValue": "1"}}. With the path already found, a size of two leaves exactly one
    // further key, so the order of the tests below cannot hide a second transform.
    if (o.size() != 2)
        return fail<FieldTransform>(error, QStringLiteral("Invalid field transform: give exactly one transform."));
    if (o.contains(QLatin1String("setToServerValue"))) {
        if (o.value(QLatin1String("setToServerValue")).toString() != QLatin1String("REQUEST_TIME"))
            return fail<FieldTransform>(error, QStringLiteral("Invalid setToServerValue: only REQUEST_TIME is known."));
        t.kind = FieldTransform::Kind::ServerTime;
        return t;
    }
    for (const auto &[key, kind] : {std::pair{QStringLiteral("increment"), FieldTransform::Kind::Increment},
                                    std::pair{QStringLiteral("maximum"), FieldTransform::Kind::Maximum},
                                    std::pair{QStringLiteral("minimum"), FieldTransform::Kind::Minimum}}) {
        if (!o.contains(key)) continue;
        auto operand = RestCodec::decodeValue(o.value(key), error);
        if (!operand) return std::nullopt;
        // A value can decode well and still be no operand: {"stringValue": "5"} is refused here,
        // since no arithmetic is defined on text.
        if (!isInteger(*operand) && !isDouble(*operand))
            return fail<FieldTransform>(error, QStringLiteral("Invalid %1: the operand must be a number.").arg(key));
        t.kind = kind;
        t.operand = *operand;
        return t;
    }
    for (const auto &[key, kind] :
         {std::pair{QStringLiteral("appendMissingElements"), FieldTransform::Kind::AppendMissing},
          std::pair{QStringLiteral("removeAllFromArray"), FieldTransform::Kind::RemoveAll}}) {
        if (!o.contains(key)) continue;
        // The key holds a bare array value, {"values": [...]}, without its type tag. Adding the
        // tag lets the common value decoder read it and makes the operand a list, the form
        // encodeTransform expects.
        auto operand = RestCodec::decodeValue(QJsonObject{{QStringLiteral("arrayValue"), o.value(key)}}, error);
        if (!operand) return std::nullopt;
        t.kind = kind;
        t.operand = *operand;
        return t;
    }
    return fail<FieldTransform>(error, QStringLiteral("Invalid field transform: unknown transform."));
}

struct OpName {
    FieldFilter::Op op;
    const char *name;
};
// Read in both directions, by encodeFilter from operator to name and by decodeFilter from name to
// operator. A new operator needs its row here, or it would be written with an empty name and
// refused when read.
constexpr OpName kOps[] = {
    {FieldFilter::Op::LessThan, "LESS_THAN"},
    {FieldFilter::Op::LessThanOrEqual, "LESS_THAN_OR_EQUAL"},
    {FieldFilter::Op::GreaterThan, "GREATER_THAN"},
    {FieldFilter::Op::GreaterThanOrEqual, "GREATER_THAN_OR_EQUAL"},
    {FieldFilter::Op::Equal, "EQUAL"},
    {FieldFilter::Op::NotEqual, "NOT_EQUAL"},
    {FieldFilter::Op::ArrayContains, "ARRAY_CONTAINS"},
    {FieldFilter::Op::In, "IN"},
};

// Comparisons with null and NaN are written in this form too, with the value spelled out; the
// unaryFilter form is only ever read.
QJsonObject encodeFilter(const FieldFilter &f) {
    QString op;
    for (const auto &row : kOps)
        if (row.op == f.op) op = QString::fromLatin1(row.name);
    return QJsonObject{
        {QStringLiteral("fieldFilter"),
         QJsonObject{{QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), f.field.toServerFormat()}}},
                     {QStringLiteral("op"), op},
                     {QStringLiteral("value"), RestCodec::encodeValue(f.value)}}}};
}

// Appends the conditions of a filter tree to one flat list, in the order they are met: a AND (b
// AND c) gives a, b, c. The outermost filter has depth 0 and depth 8 is the last accepted, which
// bounds the recursion at nine levels. On failure the list may already hold some conditions, so
// the caller must discard it.
bool decodeFilter(const QJsonValue &v, QList<FieldFilter> *out, QString *error, int depth = 0) {
    if (!v.isObject() || depth > 8) {
        if (error) *error = QStringLiteral("Invalid filter.");
        return false;
    }
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("compositeFilter"))) {
        const QJsonObject c = o.value(QLatin1String("compositeFilter")).toObject();
        // The flat list can only mean that all its conditions hold, so nesting can be dropped for
        // AND but an OR would change its meaning.
        if (c.value(QLatin1String("op")).toString() != QLatin1String("AND")) {
            if (error) *error = QStringLiteral("Invalid compositeFilter: only AND is supported.");
            return false;
        }
        for (const QJsonValue &f : c.value(QLatin1String("filters")).toArray())
            if (!decodeFilter(f, out, error, depth + 1)) return false;
        return true;
    }
    if (o.contains(QLatin1String("fieldFilter"))) {
        const QJsonObject f = o.value(QLatin1String("fieldFilter")).toObject();
        auto field = decodeFieldReference(f.value(QLatin1String("field")), error);
        if (!field) return false;
        const QString opText = f.value(QLatin1String("op")).toString();
        std::optional<FieldFilter::Op> op;
        // The match is exact and case-sensitive; a missing or non-text operator becomes an empty
        // string, which matches no row.
        for (const auto &row : kOps)
            if (opText == QLatin1String(row.name)) op = row.op;
        if (!op) {
            if (error) *error = QStringLiteral("Invalid filter operator \"%1\".").arg(opText);
            return false;
        }
        auto value = RestCodec::decodeValue(f.value(QLatin1String("value")), error);
        if (!value) return false;
        out->push_back({*field, *op, *value});
        return true;
    }
    if (o.contains(QLatin1String("unaryFilter"))) {
        const QJsonObject f = o.value(QLatin1String("unaryFilter")).toObject();
        auto field = decodeFieldReference(f.value(QLatin1String("field")), error);
        if (!field) return false;
        const QString opText = f.value(QLatin1String("op")).toString();
        // The unary operators have no kind of their own in FieldFilter: they become Equal or
        // NotEqual against null or NaN. Code that applies such a filter must therefore treat NaN
        // as equal to NaN, unlike the plain comparison of doubles.
        const QVariant nan(std::numeric_limits<double>::quiet_NaN());
        if (opText == QLatin1String("IS_NULL")) out->push_back({*field, FieldFilter::Op::Equal, nullValue()});
        else if (opText == QLatin1String("IS_NOT_NULL"))
            out->push_back({*field, FieldFilter::Op::NotEqual, nullValue()});
        else if (opText == QLatin1String("IS_NAN")) out->push_back({*field, FieldFilter::Op::Equal, nan});
        else if (opText == QLatin1String("IS_NOT_NAN")) out->push_back({*field, FieldFilter::Op::NotEqual, nan});
        else {
            if (error) *error = QStringLiteral("Invalid unary filter operator \"%1\".").arg(opText);
            return false;
        }
        return true;
    }
    if (error) *error = QStringLiteral("Invalid filter: unknown kind.");
    return false;
}

}  // namespace

QString RestCodec::databaseRoot(const QString &projectId) {
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(projectId);
}

QString RestCodec::documentName(const QString &root, const QString &path) { return root + QLatin1Char('/') + path; }

// Takes off the root and the slash after it: with root R, "R/a/b" gives "a/b". The slash is tested
// separately because a plain prefix test would also accept a longer name such as "Rx/a/b". The
// length test comes first, so at() stays inside the name, and it also refuses an empty name.
std::optional<QString> RestCodec::documentPath(const QString &root, const QString &name, QString *error) {
    if (name.size() <= root.size() || !name.startsWith(root) || name.at(root.size()) != QLatin1Char('/'))
        return fail<QString>(error,
                             QStringLiteral("Invalid document name \"%1\": it is not under %2.").arg(name, root));
    QString path = name.mid(root.size() + 1);
    // The first test accepts a good path without allocating its segments. Only a refused path goes
    // on to parseDocument, which finds the fault again and words the error, so the two must agree
    // on what they accept.
    if (!ResourcePath::isDocumentPath(path) && !ResourcePath::parseDocument(path, error)) return std::nullopt;
    return path;
}

// Gives an object with a single key, the type tag, holding the value. The tag is what keeps types
// apart that look the same in JSON, such as a string and a timestamp.
QJsonObject RestCodec::encodeValue(const QVariant &v) {
    switch (valueType(v)) {
    case ValueType::Null: return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    case ValueType::Boolean: return {{QStringLiteral("booleanValue"), v.toBool()}};
    case ValueType::Number:
        // Integers travel as text, because a JSON number read as a double is exact only up to
        // 2^53: 9007199254740993 would come back as 9007199254740992.
        if (isInteger(v)) return {{QStringLiteral("integerValue"), QString::number(v.toLongLong())}};
        {
            const double d = v.toDouble();
            // JSON has no number for NaN or the infinities, so they are written as text under the
            // same tag as other doubles.
            if (std::isnan(d)) return {{QStringLiteral("doubleValue"), QStringLiteral("NaN")}};
            if (std::isinf(d))
                return {
                    {QStringLiteral("doubleValue"), d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")}};
            // QJsonDocument writes -0.0 as 0; the text form of the number keeps the sign.
            if (d == 0 && std::signbit(d)) return {{QStringLiteral("doubleValue"), QStringLiteral("-0")}};
            return {{QStringLiteral("doubleValue"), d}};
        }
    case ValueType::Timestamp: return {{QStringLiteral("timestampValue"), v.value<Timestamp>().toRfc3339()}};
    // Shares its tag with Timestamp, so the wire does not tell which of the two types the value
    // had.
    case ValueType::DateTime:
        return {{QStringLiteral("timestampValue"), Timestamp::fromDateTime(v.toDateTime()).toRfc3339()}};
    case ValueType::String: return {{QStringLiteral("stringValue"), v.toString()}};
    case ValueType::Reference: return {{QStringLiteral("referenceValue"), v.value<DocumentRef>().name}};
    case ValueType::Bytes: return {{QStringLiteral("bytesValue"), QString::fromLatin1(v.toByteArray().toBase64())}};
    case ValueType::GeoPoint: {
        const GeoPoint g = v.value<GeoPoint>();
        return {{QStringLiteral("geoPointValue"),
                 QJsonObject{{QStringLiteral("latitude"), g.latitude}, {QStringLiteral("longitude"), g.longitude}}}};
    }
    case ValueType::Array: {
        QJsonArray a;
        // Each element gets its own tag, so a list may mix types and nest to whatever depth the
        // value has.
        for (const QVariant &e : v.toList()) a.push_back(encodeValue(e));
        // An empty list is written as {"arrayValue": {}}, without a "values" key; the tag alone
        // still tells it from null. Empty maps below follow the same pattern with "fields".
        return {
            {QStringLiteral("arrayValue"), a.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("values"), a}}}};
    }
    case ValueType::Map: {
        const QVariantMap m = v.toMap();
        return {{QStringLiteral("mapValue"),
                 m.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("fields"), encodeFields(m)}}}};
    }
    default: return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    }
}

std::optional<QVariant> RestCodec::decodeValue(const QJsonValue &json, QString *error) {
    return readWrapped<QVariant>(json, error, [](RestJsonReader &r) { return r.readValue(); });
}

// The keys are single field names and not paths, so a name with a dot is written as it stands,
// without the backquotes that toServerFormat would add.
QJsonObject RestCodec::encodeFields(const QVariantMap &fields) {
    QJsonObject o;
    for (auto it = fields.constKeyValueBegin(); it != fields.constKeyValueEnd(); ++it)
        o.insert(it->first, encodeValue(it->second));
    return o;
}

std::optional<QVariantMap> RestCodec::decodeFields(const QJsonValue &json, QString *error) {
    // An absent map of fields counts as an empty one and is not an error; this is settled before
    // the reader, which needs a real value to read.
    if (json.isUndefined()) return QVariantMap();
    return readWrapped<QVariantMap>(json, error, [](RestJsonReader &r) { return r.readFields(); });
}

QJsonObject RestCodec::encodeDocument(const Document &d, const QString &root) {
    QJsonObject o{{QStringLiteral("name"), documentName(root, d.path)},
                  {QStringLiteral("fields"), encodeFields(d.fields)}};
    // A default Timestamp stands for a time that is not set, so the key is left out and no made-up
    // date is sent.
    if (d.createTime != Timestamp()) o.insert(QStringLiteral("createTime"), d.createTime.toRfc3339());
    if (d.updateTime != Timestamp()) o.insert(QStringLiteral("updateTime"), d.updateTime.toRfc3339());
    return o;
}

std::optional<Document> RestCodec::decodeDocument(const QJsonObject &json, const QString &root, QString *error) {
    return readWrapped<Document>(json, error, [&](RestJsonReader &r) { return r.readDocument(root); });
}

// With no condition the result is an empty object, which decodePrecondition reads back as none.
QJsonObject RestCodec::encodePrecondition(const Precondition &p) {
    switch (p.kind) {
    case Precondition::Kind::Exists: return {{QStringLiteral("exists"), p.exists}};
    case Precondition::Kind::UpdateTime: return {{QStringLiteral("updateTime"), p.updateTime.toRfc3339()}};
    case Precondition::Kind::None: break;
    }
    return {};
}

// Exactly one of delete, verify and update is written, as decodeWrite demands. The mask and
// transforms go out for an update only, while the precondition goes with any kind.
QJsonObject RestCodec::encodeWrite(const Write &w, const QString &root) {
    QJsonObject o;
    const QString name = documentName(root, w.path);
    switch (w.kind) {
    case Write::Kind::Delete: o.insert(QStringLiteral("delete"), name); break;
    case Write::Kind::Verify: o.insert(QStringLiteral("verify"), name); break;
    case Write::Kind::Update: {
        o.insert(QStringLiteral("update"),
                 QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("fields"), encodeFields(w.fields)}});
        // A mask that is present but empty is written as well, as {"updateMask": {"fieldPaths":
        // []}}, because it differs from having no mask. Testing for emptiness here would lose that
        // difference.
        if (w.mask) {
            QJsonArray paths;
            for (const FieldPath &p : *w.mask) paths.push_back(p.toServerFormat());
            o.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), paths}});
        }
        if (!w.transforms.isEmpty()) {
            QJsonArray transforms;
            for (const FieldTransform &t : w.transforms) transforms.push_back(encodeTransform(t));
            o.insert(QStringLiteral("updateTransforms"), transforms);
        }
        break;
    }
    }
    if (!w.precondition.isNone()) o.insert(QStringLiteral("currentDocument"), encodePrecondition(w.precondition));
    return o;
}

// Reads in a fixed order: the number of operations, the precondition they share, then the branch
// of the one operation found. A write that fails halfway is dropped whole.
std::optional<Write> RestCodec::decodeWrite(const QJsonObject &json, const QString &root, QString *error) {
    Write w;
    int kinds = 0;
    for (const char *k : {"update", "delete", "verify", "transform"})
        if (json.contains(QLatin1String(k))) ++kinds;
    // After this test the branches below exclude one another, so their order does not matter and
    // the last one can take "update" for granted.
    if (kinds != 1)
        return fail<Write>(error,
                           QStringLiteral("Invalid write: give exactly one of update, delete, verify or transform."));
    auto precondition = decodePrecondition(json.value(QLatin1String("currentDocument")), error);
    if (!precondition) return std::nullopt;
    w.precondition = *precondition;
    // Shared by the list beside an update and the one inside a transform. An absent list is fine
    // and adds nothing; otherwise the transforms are appended in their order in the JSON, and the
    // first bad one fails the write.
    auto decodeTransforms = [&](const QJsonValue &v) -> bool {
        if (v.isUndefined()) return true;
        if (!v.isArray()) {
            if (error) *error = QStringLiteral("Invalid updateTransforms: expected a list.");
            return false;
        }
        for (const QJsonValue &t : v.toArray()) {
            auto transform = decodeTransform(t, error);
            if (!transform) return false;
            w.transforms.push_back(*transform);
        }
        return true;
    };
    if (json.contains(QLatin1String("delete")) || json.contains(QLatin1String("verify"))) {
        const bool del = json.contains(QLatin1String("delete"));
        w.kind = del ? Write::Kind::Delete : Write::Kind::Verify;
        // A name that is not text becomes an empty string, which documentPath refuses, so no type
        // test is needed here.
        auto path = documentPath(root, json.value(QLatin1String(del ? "delete" : "verify")).toString(), error);
        if (!path) return std::nullopt;
        w.path = *path;
        // These keys are refused and not skipped, so a sender is not left believing they had an
        // effect.
        if (json.contains(QLatin1String("updateMask")) || json.contains(QLatin1String("updateTransforms")))
            return fail<Write>(error, QStringLiteral("Invalid write: a delete takes no mask or transforms."));
        return w;
    }
    if (json.contains(QLatin1String("transform"))) {
        const QJsonObject t = json.value(QLatin1String("transform")).toObject();
        auto path = documentPath(root, t.value(QLatin1String("document")).toString(), error);
        if (!path) return std::nullopt;
        w.path = *path;
        // A bare transform carries no fields of its own. The empty mask records that, where no
        // mask would make it look like an update with an empty document; encodeWrite then sends it
        // in the update form.
        w.mask = QList<FieldPath>();
        if (!decodeTransforms(t.value(QLatin1String("fieldTransforms")))) return std::nullopt;
        return w;
    }
    const QJsonValue update = json.value(QLatin1String("update"));
    if (!update.isObject()) return fail<Write>(error, QStringLiteral("Invalid update: expected a document."));
    auto doc = decodeDocument(update.toObject(), root, error);
    if (!doc) return std::nullopt;
    // Only the path and the fields are taken over; any create or update time in the sent document
    // is ignored. A condition on the time belongs in "currentDocument".
    w.path = doc->path;
    w.fields = std::move(doc->fields);
    // The presence of the key decides whether there is a mask. One without "fieldPaths" gives an
    // empty mask and not a missing one, since toArray() of an undefined value is empty.
    if (json.contains(QLatin1String("updateMask"))) {
        const QJsonValue paths = json.value(QLatin1String("updateMask")).toObject().value(QLatin1String("fieldPaths"));
        if (!paths.isUndefined() && !paths.isArray()) return fail<Write>(error, QStringLiteral("Invalid updateMask."));
        QList<FieldPath> mask;
        for (const QJsonValue &p : paths.toArray()) {
            auto fp = decodeFieldPath(p, error);
            if (!fp) return std::nullopt;
            mask.push_back(*fp);
        }
        w.mask = mask;
    }
    if (!decodeTransforms(json.value(QLatin1String("updateTransforms")))) return std::nullopt;
    return w;
}

// The parent path is not part of the body, so whoever sends the query must convey it separately;
// decodeQuery takes it as an argument for the same reason.
QJsonObject RestCodec::encodeQuery(const StructuredQuery &q) {
    QJsonObject o{{QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"), q.collectionId}}}}};
    // A single condition goes out bare and several under one AND. decodeFilter flattens both, so
    // either form reads back as the same list.
    if (q.filters.size() == 1) {
        o.insert(QStringLiteral("where"), encodeFilter(q.filters.first()));
    } else if (q.filters.size() > 1) {
        QJsonArray filters;
        for (const FieldFilter &f : q.filters) filters.push_back(encodeFilter(f));
        o.insert(QStringLiteral("where"), QJsonObject{{QStringLiteral("compositeFilter"),
                                                       QJsonObject{{QStringLiteral("op"), QStringLiteral("AND")},
                                                                   {QStringLiteral("filters"), filters}}}});
    }
    if (!q.orderBy.isEmpty()) {
        QJsonArray order;
        for (const OrderBy &ob : q.orderBy)
            order.push_back(QJsonObject{
                {QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), ob.field.toServerFormat()}}},
                {QStringLiteral("direction"),
                 ob.descending ? QStringLiteral("DESCENDING") : QStringLiteral("ASCENDING")}});
        o.insert(QStringLiteral("orderBy"), order);
    }
    // Tests whether a limit is set and not its value, so a limit of 0 is written too.
    if (q.limit) o.insert(QStringLiteral("limit"), *q.limit);
    return o;
}

// Accepts the subset of queries that StructuredQuery can hold and refuses the rest by name.
// Skipping an unknown cursor or offset would give an answer to a different question than the one
// asked.
std::optional<StructuredQuery> RestCodec::decodeQuery(const QJsonObject &json, const QString &parent, QString *error) {
    StructuredQuery q;
    q.parent = parent;
    const QJsonArray from = json.value(QLatin1String("from")).toArray();
    if (from.size() != 1)
        return fail<StructuredQuery>(error, QStringLiteral("Invalid query: name exactly one collection in \"from\"."));
    const QJsonObject source = from.first().toObject();
    if (source.value(QLatin1String("allDescendants")).toBool())
        return fail<StructuredQuery>(error,
                                     QStringLiteral("Invalid query: collection-group queries are not supported."));
    q.collectionId = source.value(QLatin1String("collectionId")).toString();
    for (const char *unsupported : {"startAt", "endAt", "offset", "select", "findNearest"})
        if (json.contains(QLatin1String(unsupported)))
            return fail<StructuredQuery>(
                error, QStringLiteral("Invalid query: \"%1\" is not supported.").arg(QLatin1String(unsupported)));
    if (json.contains(QLatin1String("where")) && !decodeFilter(json.value(QLatin1String("where")), &q.filters, error))
        return std::nullopt;
    for (const QJsonValue &v : json.value(QLatin1String("orderBy")).toArray()) {
        const QJsonObject ob = v.toObject();
        auto field = decodeFieldReference(ob.value(QLatin1String("field")), error);
        if (!field) return std::nullopt;
        const QString dir = ob.value(QLatin1String("direction")).toString();
        // A missing direction is an empty string here and means ascending; other text must match
        // one of the two names exactly.
        if (!dir.isEmpty() && dir != QLatin1String("ASCENDING") && dir != QLatin1String("DESCENDING"))
            return fail<StructuredQuery>(error, QStringLiteral("Invalid order direction \"%1\".").arg(dir));
        q.orderBy.push_back({*field, dir == QLatin1String("DESCENDING")});
    }
    if (json.contains(QLatin1String("limit"))) {
        QJsonValue l = json.value(QLatin1String("limit"));
        if (l.isObject()) l = l.toObject().value(QLatin1String("value"));  // Int32Value wrapper
        // Checked before the cast, so that it is exact: 2.5 differs from its floor of 2 and is
        // refused, as are negative numbers and those above the largest int.
        if (!l.isDouble() || l.toDouble() != std::floor(l.toDouble()) || l.toDouble() < 0 || l.toDouble() > 2147483647)
            return fail<StructuredQuery>(error, QStringLiteral("Invalid limit."));
        q.limit = static_cast<int>(l.toDouble());
    }
    // Runs last, on the assembled query, because it needs all parts in place; an empty text means
    // it has no objection.
    const QString why = q.validate();
    if (!why.isEmpty()) return fail<StructuredQuery>(error, why);
    return q;
}

std::optional<Timestamp> RestCodec::decodeTimestamp(const QJsonValue &json, QString *error) {
    if (!json.isString()) return fail<Timestamp>(error, QStringLiteral("Invalid timestamp: expected RFC 3339 text."));
    auto t = Timestamp::parseRfc3339(json.toString());
    if (!t) return fail<Timestamp>(error, QStringLiteral("Invalid timestamp \"%1\".").arg(json.toString()));
    // Cuts the fraction to whole microseconds without rounding: 123456789 less its remainder 789
    // gives 123456000.
    return Timestamp(t->seconds, t->nanoseconds - t->nanoseconds % 1000);
}

}  // namespace docs
