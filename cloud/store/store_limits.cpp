/*
 * Measures writes and queries against the maxima in StoreLimits and throws DocsError
 * "invalid-argument" at the first one exceeded. checkWrite and checkQuery are put together from
 * the path and field checks, while the number of writes is checked apart, by checkWriteCount.
 * Field values are walked by checkMap and checkValue, which call each other and hand down the
 * depth reached and the field name for the message.
 */
#include "cloud/store/store_limits.h"

#include "platform/docs/model/docs_error.h"

namespace cloud {

namespace {

[[noreturn]] void refuse(const QString &message) { throw docs::DocsError(QStringLiteral("invalid-argument"), message); }

qsizetype utf8Bytes(const QString &text) {
    // Most names are ASCII: their length is their size.
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is two units of 2, together the 4 bytes it takes in UTF-8; "é" counts 2
        // and "€" 3.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (c.isSurrogate() ? 2 : 3);
    }
    return bytes;
}

QString shortened(const QString &text) { return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text; }

void checkValue(const QVariant &value, int depth, const QString &field);

void checkMap(const QVariantMap &map, int depth, const QString &field) {
    // Tested before the entries are visited, so the recursion ends at the first level too deep,
    // however deep the value goes.
    if (depth > StoreLimits::kMaxFieldDepth)
        refuse(QStringLiteral("Field \"%1\" nests maps and lists deeper than the limit of %2 levels.")
                   .arg(shortened(field))
                   .arg(StoreLimits::kMaxFieldDepth));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (const qsizetype bytes = utf8Bytes(it.key()); bytes > StoreLimits::kMaxFieldNameBytes)
            refuse(QStringLiteral("A field name of %1 bytes is longer than the limit of %2 bytes (\"%3\").")
                       .arg(bytes)
                       .arg(StoreLimits::kMaxFieldNameBytes)
                       .arg(shortened(it.key())));
        // The name is set at the top map and kept below it: for {a: {b: …}} a nesting error names
        // "a".
        checkValue(it.value(), depth, field.isEmpty() ? it.key() : field);
    }
}

void checkValue(const QVariant &value, int depth, const QString &field) {
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap) {
        checkMap(value.toMap(), depth + 1, field);
    } else if (type == QMetaType::QVariantList) {
        // A list is a level of its own, as a map is, even when it is empty or holds plain values.
        if (depth + 1 > StoreLimits::kMaxFieldDepth)
            refuse(QStringLiteral("Field \"%1\" nests maps and lists deeper than the limit of %2 levels.")
                       .arg(shortened(field))
                       .arg(StoreLimits::kMaxFieldDepth));
        // In {a: [{b: 1}]} the outer map is level 1, the list 2 and the inner map 3.
        for (const QVariant &element : value.toList()) checkValue(element, depth + 1, field);
    }
}

}  // namespace

void StoreLimits::checkWriteCount(qsizetype writes) {
    if (writes > kMaxWritesPerCommit)
        refuse(QStringLiteral("A commit of %1 writes is larger than the limit of %2 writes.")
                   .arg(writes)
                   .arg(kMaxWritesPerCommit));
}

void StoreLimits::checkPath(const QString &path) {
    if (const qsizetype bytes = utf8Bytes(path); bytes > kMaxDocumentNameBytes)
        refuse(QStringLiteral("A path of %1 bytes is longer than the limit of %2 bytes.")
                   .arg(bytes)
                   .arg(kMaxDocumentNameBytes));
    qsizetype start = 0;
    // The <= lets an empty path or an empty last segment have its turn; after the last segment
    // start is size + 1, which ends the loop.
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0) end = path.size();
        const qsizetype bytes = utf8Bytes(path.mid(start, end - start));
        if (bytes > kMaxIdBytes)
            refuse(QStringLiteral(
                       "An id of %1 bytes is longer than the limit of %2 bytes for document and collection ids.")
                       .arg(bytes)
                       .arg(kMaxIdBytes));
        start = end + 1;
    }
}

void StoreLimits::checkFieldPath(const docs::FieldPath &path) {
    // The document id is no field of the document, so the field limits don't apply.
    if (path.isDocumentId()) return;
    if (path.size() > kMaxFieldDepth)
        refuse(QStringLiteral("A field path of %1 segments is deeper than the limit of %2 levels.")
                   .arg(path.size())
                   .arg(kMaxFieldDepth));
    const qsizetype bytes = utf8Bytes(path.toServerFormat());
    if (bytes > kMaxFieldPathBytes)
        refuse(QStringLiteral("A field path of %1 bytes is longer than the limit of %2 bytes.")
                   .arg(bytes)
                   .arg(kMaxFieldPathBytes));
}

// Depth starts at 1 because the document's own map counts as the first level.
void StoreLimits::checkFields(const QVariantMap &fields) { checkMap(fields, 1, QString()); }

void StoreLimits::checkWrite(const docs::Write &write) {
    checkPath(write.path);
    checkFields(write.fields);
    if (write.mask)
        for (const docs::FieldPath &p : *write.mask) checkFieldPath(p);
    for (const docs::FieldTransform &t : write.transforms) {
        checkFieldPath(t.path);
        // The operand is checked as if it stood at its path: for a.b the depth starts at 2, so a
        // list there is level 3, the same as in {a: {b: […]}}.
        checkValue(t.operand, static_cast<int>(t.path.size()), t.path.toServerFormat());
    }
}

void StoreLimits::checkQuery(const docs::StructuredQuery &query) {
    checkPath(query.collectionPath());
    // Filtering or sorting by document id passes, since checkFieldPath returns early for it.
    for (const docs::FieldFilter &f : query.filters) checkFieldPath(f.field);
    for (const docs::OrderBy &o : query.orderBy) checkFieldPath(o.field);
}

}  // namespace cloud
