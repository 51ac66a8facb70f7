/*
 * Works out what a document becomes when one write is applied to it, without touching storage: the
 * current state comes in and the new state goes out. The precondition is checked first, so a
 * refused write throws before anything is computed. The fields are then built from the write and
 * its mask, the transforms run on that result, and the outcome is compared with the old fields to
 * tell a real change from none. The size count at the end is separate and keeps no state either.
 */
#include "platform/docs/model/write.h"

#include "platform/docs/model/docs_error.h"

#include <cmath>
#include <limits>

namespace docs {

namespace {

// Two integers stay an integer and stop at the qint64 limits instead of wrapping; any double makes
// the sum a double, so 2 + 0.5 gives 2.5.
QVariant addNumbers(const QVariant &current, const QVariant &operand) {
    if (!isInteger(current) && !isDouble(current)) return operand;  // missing or not a number
    if (isInteger(current) && isInteger(operand)) {
        const qint64 a = current.toLongLong(), b = operand.toLongLong();
        qint64 sum = 0;
        // A sum overflows only when both numbers have the same sign, so the sign of b tells which
        // limit was passed.
        if (__builtin_add_overflow(a, b, &sum))
            sum = b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return QVariant::fromValue<qint64>(sum);
    }
    return QVariant(current.toDouble() + operand.toDouble());
}

// A NaN on either side is the result for maximum and minimum alike, and is settled before the
// comparison. Otherwise the sign of the comparison decides: for current 5 and operand 7, c is
// above 0, so maximum takes 7 and minimum keeps 5.
QVariant extreme(const QVariant &current, const QVariant &operand, bool maximum) {
    if (!isInteger(current) && !isDouble(current)) return operand;
    const bool nanCurrent = isDouble(current) && std::isnan(current.toDouble());
    const bool nanOperand = isDouble(operand) && std::isnan(operand.toDouble());
    if (nanCurrent) return current;
    if (nanOperand) return operand;
    const int c = compareValues(operand, current);
    if (c == 0) return current;  // 3 and 3.0: the field stays as it is
    return (maximum ? c > 0 : c < 0) ? operand : current;
}

QVariant applyTransform(const QVariant &current, const FieldTransform &t, const QVariant &serverTime) {
    switch (t.kind) {
    case FieldTransform::Kind::ServerTime: return serverTime;
    case FieldTransform::Kind::Increment: return addNumbers(current, t.operand);
    case FieldTransform::Kind::Maximum: return extreme(current, t.operand, true);
    case FieldTransform::Kind::Minimum: return extreme(current, t.operand, false);
    case FieldTransform::Kind::AppendMissing: {
        QVariantList list = valueType(current) == ValueType::Array ? current.toList() : QVariantList();
        for (const QVariant &e : t.operand.toList()) {
            bool present = false;
            // The search covers elements appended in this same loop, so duplicates in the operand
            // go in once: [1] with operand [2, 2] gives [1, 2].
            for (const QVariant &have : list)
                if (valuesEqual(have, e)) {
                    present = true;
                    break;
                }
            if (!present) list.push_back(e);
        }
        return list;
    }
    case FieldTransform::Kind::RemoveAll: {
        // A missing field or one that is not a list counts as empty, so it becomes an empty list.
        QVariantList list = valueType(current) == ValueType::Array ? current.toList() : QVariantList();
        const QVariantList remove = t.operand.toList();
        QVariantList kept;
        for (const QVariant &have : list) {
            bool drop = false;
            for (const QVariant &e : remove)
                if (valuesEqual(have, e)) {
                    drop = true;
                    break;
                }
            if (!drop) kept.push_back(have);
        }
        return kept;
    }
    }
    return current;
}

// Text counts its UTF-8 bytes plus one, and containers add up their contents, so an empty list or
// map is 0. The map {"ab": true} counts 2 + 1 + 1 = 4.
qint64 valueSize(const QVariant &v) {
    switch (valueType(v)) {
    case ValueType::String: return v.toString().toUtf8().size() + 1;
    case ValueType::Bytes: return v.toByteArray().size();
    case ValueType::Reference: return v.value<DocumentRef>().name.toUtf8().size() + 1;
    case ValueType::Null:
    case ValueType::Boolean: return 1;
    case ValueType::Number:
    case ValueType::Timestamp:
    case ValueType::DateTime: return 8;
    case ValueType::GeoPoint: return 16;
    case ValueType::Array: {
        qint64 n = 0;
        for (const QVariant &e : v.toList()) n += valueSize(e);
        return n;
    }
    case ValueType::Map: {
        qint64 n = 0;
        const QVariantMap m = v.toMap();
        for (auto it = m.constKeyValueBegin(); it != m.constKeyValueEnd(); ++it)
            n += it->first.toUtf8().size() + 1 + valueSize(it->second);
        return n;
    }
    default: return 0;
    }
}

}  // namespace

void checkPrecondition(const std::optional<Document> &current, const Write &write) {
    const Precondition &p = write.precondition;
    switch (p.kind) {
    case Precondition::Kind::None: return;
    case Precondition::Kind::Exists:
        if (p.exists && !current) {
            throw DocsError(QStringLiteral("not-found"),
                            write.kind == Write::Kind::Update
                                ? QStringLiteral("No document to update: %1").arg(write.path)
                                : QStringLiteral("No document found: %1").arg(write.path));
        }
        if (!p.exists && current)
            throw DocsError(QStringLiteral("already-exists"),
                            QStringLiteral("Document already exists: %1").arg(write.path));
        return;
    case Precondition::Kind::UpdateTime:
        // A missing document fails here too; testing that first keeps the time from being read out
        // of an empty optional.
        if (!current || current->updateTime != p.updateTime)
            throw DocsError(QStringLiteral("failed-precondition"),
                            QStringLiteral("The document %1 was changed since it was read.").arg(write.path));
        return;
    }
}

WriteOutcome applyWrite(const std::optional<Document> &current, const Write &write, const QVariant &serverTime,
                        Timestamp commitTime) {
    checkPrecondition(current, write);
    WriteOutcome out;
    switch (write.kind) {
    case Write::Kind::Verify: out.document = current; return out;
    // The outcome's document stays empty, and deleting what does not exist is no error but reports
    // no change.
    case Write::Kind::Delete: out.changed = current.has_value(); return out;
    case Write::Kind::Update: break;
    }
    QVariantMap fields;
    if (!write.mask) {
        fields = write.fields;
    } else {
        if (current) fields = current->fields;
        for (const FieldPath &p : *write.mask) {
            const QVariant v = valueAt(write.fields, p);
            if (v.isValid()) setValueAt(fields, p, v);
            else removeValueAt(fields, p);  // in the mask but not in the fields: removed
        }
    }
    // Transforms run after the mask and each sees the result of the one before, so two increments
    // by 1 on the same path add 2.
    for (const FieldTransform &t : write.transforms) {
        const QVariant next = applyTransform(valueAt(fields, t.path), t, serverTime);
        setValueAt(fields, t.path, next);
        const bool listResult =
            t.kind == FieldTransform::Kind::AppendMissing || t.kind == FieldTransform::Kind::RemoveAll;
        out.transformResults.push_back(listResult ? nullValue() : next);
    }
    // Only an existing document can count as unchanged. A write with no fields to a missing one
    // goes on and creates it empty.
    if (current && identicalMaps(current->fields, fields)) {
        out.document = current;
        return out;
    }
    Document doc;
    doc.path = write.path;
    doc.fields = std::move(fields);
    doc.createTime = current ? current->createTime : commitTime;
    doc.updateTime = commitTime;
    out.document = std::move(doc);
    out.changed = true;
    return out;
}

// A path "a/b" with one field "n" holding 5 counts 3 + 16 for the path, 1 + 1 + 8 for the field
// and 32 on top: 61.
qint64 documentSize(const Document &document) {
    qint64 n = document.path.toUtf8().size() + 16;
    for (auto it = document.fields.constKeyValueBegin(); it != document.fields.constKeyValueEnd(); ++it)
        n += it->first.toUtf8().size() + 1 + valueSize(it->second);
    return n + 32;
}

}  // namespace docs
