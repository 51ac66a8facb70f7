/*
 * Checks application data and turns it into writes that applyWrite can carry out. Values are
 * brought to their stored types, while sentinels are taken out of the maps and become transforms
 * or, for a delete, mask entries. One recursive walk serves set, merge and update; its mode
 * decides which paths enter the mask and whether a delete marker is allowed. The walk fills its
 * transform and mask lists as it goes, so they are read only after it has finished.
 */
#include "platform/docs/model/write_builder.h"

#include "platform/docs/model/docs_error.h"

#include <QtCore/QDateTime>

namespace docs {

namespace {

// Being marked as never returning lets callers end a branch, or a whole function such as
// normalizeAt, with this call and no return value.
[[noreturn]] void invalid(const QString &message) { throw DocsError(QStringLiteral("invalid-argument"), message); }

// Serves error messages only: a field named "a.b" and the path from a to b read the same here.
QString describe(const FieldPath &p) {
    return p.isEmpty() ? QStringLiteral("(document)") : p.segments().join(QLatin1Char('.'));
}

QString sentinelName(FieldValue::Kind k) {
    switch (k) {
    case FieldValue::Kind::ServerTimestamp: return QStringLiteral("FieldValue.serverTimestamp()");
    case FieldValue::Kind::Delete: return QStringLiteral("FieldValue.delete()");
    case FieldValue::Kind::Increment: return QStringLiteral("FieldValue.increment()");
    case FieldValue::Kind::ArrayUnion: return QStringLiteral("FieldValue.arrayUnion()");
    case FieldValue::Kind::ArrayRemove: return QStringLiteral("FieldValue.arrayRemove()");
    }
    return QStringLiteral("FieldValue");
}

QVariant normalizeAt(const QVariant &v, const FieldPath &where, bool insideArray);

// insideArray says that this list is itself an element of another list. Elements are passed on
// with true, so [[1]] is refused, while a map resets it to false and [{"a": [1]}] is accepted.
// Elements have no path of their own, so errors name the list's path.
QVariantList normalizeList(const QVariantList &list, const FieldPath &where, bool insideArray) {
    if (insideArray)
        invalid(
            QStringLiteral("Invalid data at \"%1\": a list cannot directly hold another list.").arg(describe(where)));
    QVariantList out;
    out.reserve(list.size());
    for (const QVariant &e : list) out.push_back(normalizeAt(e, where, true));
    return out;
}

QVariant normalizeAt(const QVariant &v, const FieldPath &where, bool insideArray) {
    switch (valueType(v)) {
    case ValueType::Null:
    case ValueType::Boolean:
    case ValueType::String:
    case ValueType::Bytes:
    case ValueType::Timestamp:
    case ValueType::GeoPoint:
    case ValueType::Reference: return v;
    // Numbers are brought down to two types, qint64 and double, so an int 5 is stored as a qint64
    // 5.
    case ValueType::Number:
        if (isInteger(v))
            return v.metaType().id() == QMetaType::LongLong ? v : QVariant::fromValue<qint64>(v.toLongLong());
        return v.metaType().id() == QMetaType::Double ? v : QVariant(v.toDouble());
    case ValueType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            invalid(QStringLiteral("Invalid data at \"%1\": an invalid date-time.").arg(describe(where)));
        return QVariant::fromValue(Timestamp::fromDateTime(dt));
    }
    case ValueType::Array: {
        if (v.metaType().id() == QMetaType::QStringList) {
            // Called with an empty list only for its error: a string list inside another list is
            // refused like any nested list.
            if (insideArray) normalizeList({}, where, true);
            QVariantList out;
            for (const QString &s : v.toStringList()) out.push_back(s);
            return out;
        }
        return normalizeList(v.toList(), where, insideArray);
    }
    case ValueType::Map: {
        QVariantMap out;
        const QVariantMap m = v.toMap();
        for (auto it = m.constKeyValueBegin(); it != m.constKeyValueEnd(); ++it) {
            if (it->first.isEmpty())
                invalid(QStringLiteral("Invalid data at \"%1\": a field name is empty.").arg(describe(where)));
            out.insert(it->first, normalizeAt(it->second, where.child(it->first), false));
        }
        return out;
    }
    // parse takes sentinels out of maps before values get here, so this refuses those within
    // lists, in the elements of a list sentinel, or given to normalize.
    case ValueType::Sentinel:
        invalid(QStringLiteral("%1 cannot be used at \"%2\"%3.")
                    .arg(sentinelName(v.value<FieldValue>().kind), describe(where),
                         insideArray ? QStringLiteral(" inside a list") : QString()));
    case ValueType::Invalid: break;
    }
    invalid(QStringLiteral("Invalid data at \"%1\": unsupported value of type %2.")
                .arg(describe(where), QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "none")));
}

// Walks a written map: sentinels become transforms (or, for delete, mask entries) and leave the
// map; in a merge the leaf paths are collected as the mask.
struct Parser {
    enum class Mode { Set, Merge, Update };
    Mode mode;
    QList<FieldTransform> transforms;
    QList<FieldPath> mask;

    // Returns the stored value of `v` without its sentinels, or QVariant() when `v` is itself a
    // sentinel.
    QVariant parse(const QVariant &v, const FieldPath &where) {
        if (isSentinel(v)) {
            sentinel(v.value<FieldValue>(), where);
            return QVariant();
        }
        if (valueType(v) == ValueType::Map) {
            const QVariantMap m = v.toMap();
            // An empty map has no leaf to put in the mask, so its own path goes in, or a merge
            // would not write it. The root is left out: merging {} gives an empty mask, which
            // keeps all existing fields but still creates a missing document.
            if (m.isEmpty() && mode == Mode::Merge && !where.isEmpty()) mask.push_back(where);
            QVariantMap out;
            for (auto it = m.constKeyValueBegin(); it != m.constKeyValueEnd(); ++it) {
                if (it->first.isEmpty())
                    invalid(QStringLiteral("Invalid data at \"%1\": a field name is empty.").arg(describe(where)));
                const QVariant child = parse(it->second, where.child(it->first));
                // A sentinel leaves no value, but the map around it stays: {"a": {"b": delete}}
                // leaves an empty "a" in the fields. In a merge the mask holds only a.b, so that
                // empty map does not replace the existing "a".
                if (child.isValid()) out.insert(it->first, child);
            }
            return out;
        }
        const QVariant stored = normalizeAt(v, where, false);
        // Lists are not walked into, so each is one leaf: {"a": {"b": 1, "c": [2]}} gives the mask
        // a.b and a.c.
        if (mode == Mode::Merge) mask.push_back(where);
        return stored;
    }

    void sentinel(const FieldValue &fv, const FieldPath &where) {
        switch (fv.kind) {
        case FieldValue::Kind::Delete:
            if (mode == Mode::Set)
                invalid(
                    QStringLiteral("FieldValue.delete() at \"%1\" can only be used with update() and set() with merge.")
                        .arg(describe(where)));
            // applyWrite removes a path that is in the mask but has no value in the fields, so the
            // mask entry alone is the delete. A set has no mask and cannot express this, hence the
            // error above.
            mask.push_back(where);
            return;
        case FieldValue::Kind::ServerTimestamp:
            transforms.push_back({where, FieldTransform::Kind::ServerTime, {}});
            return;
        case FieldValue::Kind::Increment:
            if (!isInteger(fv.operand) && !isDouble(fv.operand))
                invalid(QStringLiteral("FieldValue.increment() at \"%1\" needs a number.").arg(describe(where)));
            transforms.push_back({where, FieldTransform::Kind::Increment, normalizeAt(fv.operand, where, false)});
            return;
        case FieldValue::Kind::ArrayUnion:
        case FieldValue::Kind::ArrayRemove: {
            QVariantList elements;
            // The elements will end up in a stored list, so they are checked as list elements and
            // a list among them is refused.
            for (const QVariant &e : fv.operand.toList()) elements.push_back(normalizeAt(e, where, true));
            transforms.push_back({where,
                                  fv.kind == FieldValue::Kind::ArrayUnion ? FieldTransform::Kind::AppendMissing
                                                                          : FieldTransform::Kind::RemoveAll,
                                  elements});
            return;
        }
        }
    }
};

// A document path alternates collection and document names, so the number of segments must be
// even: "rooms/r1" passes and "rooms" fails. "rooms/" splits into two segments and is caught by
// the loop, as the second is empty.
void checkDocumentPath(const QString &path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    if (path.isEmpty() || segments.size() % 2 != 0) invalid(QStringLiteral("Invalid document path \"%1\".").arg(path));
    for (const QString &s : segments)
        if (s.isEmpty()) invalid(QStringLiteral("Invalid document path \"%1\": a path segment is empty.").arg(path));
}

}  // namespace

QVariant WriteBuilder::normalize(const QVariant &value) { return normalizeAt(value, FieldPath(), false); }

// Without a mask applyWrite replaces all the fields, and without a precondition the document may
// exist or not.
Write WriteBuilder::set(const QString &path, const QVariantMap &data) {
    checkDocumentPath(path);
    Parser p{Parser::Mode::Set, {}, {}};
    Write w;
    w.path = path;
    w.fields = p.parse(data, FieldPath()).toMap();
    w.transforms = p.transforms;
    return w;
}

Write WriteBuilder::merge(const QString &path, const QVariantMap &data) {
    checkDocumentPath(path);
    Parser p{Parser::Mode::Merge, {}, {}};
    Write w;
    w.path = path;
    w.fields = p.parse(data, FieldPath()).toMap();
    w.mask = p.mask;
    w.transforms = p.transforms;
    return w;
}

// Only these outer keys are split at dots; keys inside the values are taken whole by the walk.
Write WriteBuilder::update(const QString &path, const QVariantMap &dottedFields) {
    QList<QPair<FieldPath, QVariant>> fields;
    for (auto it = dottedFields.constKeyValueBegin(); it != dottedFields.constKeyValueEnd(); ++it) {
        QString error;
        const auto fp = FieldPath::fromDotted(it->first, &error);
        if (!fp) invalid(error);
        fields.push_back({*fp, it->second});
    }
    return update(path, fields);
}

Write WriteBuilder::update(const QString &path, const QList<QPair<FieldPath, QVariant>> &fields) {
    checkDocumentPath(path);
    if (fields.isEmpty()) invalid(QStringLiteral("update() needs at least one field."));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldPath &a = fields.at(i).first;
        if (a.isEmpty()) invalid(QStringLiteral("A field path must not be empty."));
        for (const QString &s : a.segments())
            if (s.isEmpty())
                invalid(QStringLiteral("Invalid field path \"%1\": a field name is empty.").arg(describe(a)));
        // Each path is compared with all earlier ones. With "a" and "a.b" in one update the result
        // would depend on which was applied last, so the pair is refused.
        for (qsizetype j = 0; j < i; ++j) {
            const FieldPath &b = fields.at(j).first;
            if (a.isPrefixOf(b) || b.isPrefixOf(a))
                invalid(QStringLiteral("Field paths \"%1\" and \"%2\" overlap in one update().")
                            .arg(describe(b), describe(a)));
        }
    }
    Parser p{Parser::Mode::Update, {}, {}};
    Write w;
    w.path = path;
    QList<FieldPath> mask;
    for (const auto &[fieldPath, value] : fields) {
        // A sentinel's path must not enter the mask as a written one. applyWrite would find no
        // value for it and remove the field before the transforms run, so an increment on 5 would
        // start from nothing.
        if (isSentinel(value)) {
            p.sentinel(value.value<FieldValue>(), fieldPath);  // delete lands in p.mask
            continue;
        }
        const QVariant stored = p.parse(value, fieldPath);
        setValueAt(w.fields, fieldPath, stored);
        // The path itself goes in, not the leaves below it, so updating "a" with {"b": 1} drops an
        // existing a.c, which a merge would keep.
        mask.push_back(fieldPath);
    }
    // In update mode the walk adds only delete markers to its mask, including those nested in a
    // value.
    mask += p.mask;
    w.mask = mask;
    w.transforms = p.transforms;
    // Without this applyWrite would create a missing document from the given fields.
    w.precondition = Precondition::mustExist(true);
    return w;
}

Write WriteBuilder::remove(const QString &path) {
    checkDocumentPath(path);
    Write w;
    w.kind = Write::Kind::Delete;
    w.path = path;
    return w;
}

}  // namespace docs
