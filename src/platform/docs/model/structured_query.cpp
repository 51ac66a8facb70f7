#include "platform/docs/model/structured_query.h"

#include "platform/docs/model/resource_path.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace docs {

namespace {

int typeRank(const QVariant &v) {
    switch (valueType(v)) {
    case ValueType::Timestamp:
    case ValueType::DateTime: return static_cast<int>(ValueType::Timestamp);
    default: return static_cast<int>(valueType(v));
    }
}

QString opName(FieldFilter::Op op) {
    switch (op) {
    case FieldFilter::Op::LessThan: return QStringLiteral("<");
    case FieldFilter::Op::LessThanOrEqual: return QStringLiteral("<=");
    case FieldFilter::Op::GreaterThan: return QStringLiteral(">");
    case FieldFilter::Op::GreaterThanOrEqual: return QStringLiteral(">=");
    case FieldFilter::Op::Equal: return QStringLiteral("==");
    case FieldFilter::Op::NotEqual: return QStringLiteral("!=");
    case FieldFilter::Op::ArrayContains: return QStringLiteral("array-contains");
    case FieldFilter::Op::In: return QStringLiteral("in");
    }
    return {};
}

// A stable text for a value, for canonical ids only.
QString valueText(const QVariant &v) {
    switch (valueType(v)) {
    case ValueType::Null: return QStringLiteral("null");
    case ValueType::Boolean: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ValueType::Number:
        return isInteger(v) ? QStringLiteral("i") + QString::number(v.toLongLong())
                            : QStringLiteral("d") + QString::number(v.toDouble(), 'g', 17);
    case ValueType::Timestamp: {
        const Timestamp t = v.value<Timestamp>();
        return QStringLiteral("t%1.%2").arg(t.seconds).arg(t.nanoseconds);
    }
    case ValueType::DateTime: {
        const Timestamp t = Timestamp::fromDateTime(v.toDateTime());
        return QStringLiteral("t%1.%2").arg(t.seconds).arg(t.nanoseconds);
    }
    case ValueType::String:
        return QString::fromUtf8(QJsonDocument(QJsonArray{v.toString()}).toJson(QJsonDocument::Compact));
    case ValueType::Reference: return QStringLiteral("r") + v.value<DocumentRef>().name;
    case ValueType::GeoPoint: {
        const GeoPoint g = v.value<GeoPoint>();
        return QStringLiteral("g%1,%2").arg(g.latitude, 0, 'g', 17).arg(g.longitude, 0, 'g', 17);
    }
    case ValueType::Array: {
        QStringList parts;
        for (const QVariant &e : v.toList()) parts << valueText(e);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case ValueType::Map: {
        QStringList parts;
        const QVariantMap m = v.toMap();
        for (auto it = m.constKeyValueBegin(); it != m.constKeyValueEnd(); ++it)
            parts << valueText(it->first) + QLatin1Char(':') + valueText(it->second);
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    default: return QStringLiteral("?");
    }
}

QVariant orderValue(const Document &d, const FieldPath &field) {
    if (field.isDocumentId()) return d.path;
    return valueAt(d.fields, field);
}

}  // namespace

bool FieldFilter::isInequality() const {
    switch (op) {
    case Op::LessThan:
    case Op::LessThanOrEqual:
    case Op::GreaterThan:
    case Op::GreaterThanOrEqual:
    case Op::NotEqual: return true;
    default: return false;
    }
}

bool operator==(const FieldFilter &a, const FieldFilter &b) {
    return a.field == b.field && a.op == b.op && identicalValues(a.value, b.value);
}

bool filterMatches(const FieldFilter &f, const QVariant &v) {
    if (!v.isValid()) return false;  // a missing field matches no filter
    switch (f.op) {
    case FieldFilter::Op::Equal: return valuesEqual(v, f.value);
    case FieldFilter::Op::NotEqual: return !isNull(v) && !valuesEqual(v, f.value);
    case FieldFilter::Op::ArrayContains:
        if (valueType(v) != ValueType::Array) return false;
        for (const QVariant &e : v.toList())
            if (valuesEqual(e, f.value)) return true;
        return false;
    case FieldFilter::Op::In:
        for (const QVariant &e : f.value.toList())
            if (valuesEqual(v, e)) return true;
        return false;
    default: break;
    }
    if (typeRank(v) != typeRank(f.value)) return false;
    const int c = compareValues(v, f.value);
    switch (f.op) {
    case FieldFilter::Op::LessThan: return c < 0;
    case FieldFilter::Op::LessThanOrEqual: return c <= 0;
    case FieldFilter::Op::GreaterThan: return c > 0;
    case FieldFilter::Op::GreaterThanOrEqual: return c >= 0;
    default: return false;
    }
}

QString StructuredQuery::collectionPath() const {
    return parent.isEmpty() ? collectionId : parent + QLatin1Char('/') + collectionId;
}

QString StructuredQuery::validate() const {
    QString why;
    if (!ResourcePath::isValidSegment(collectionId, &why)) return QStringLiteral("Invalid collection id: %1.").arg(why);
    if (!parent.isEmpty() && !ResourcePath::parseDocument(parent, &why)) return why;
    for (const FieldFilter &f : filters) {
        if (f.field.isEmpty()) return QStringLiteral("A filter needs a field.");
        if (f.field.isDocumentId()) return QStringLiteral("Filters on the document name are not supported.");
        if (!f.value.isValid())
            return QStringLiteral("The filter on \"%1\" has no value.").arg(f.field.toServerFormat());
        if (f.op == FieldFilter::Op::In) {
            if (valueType(f.value) != ValueType::Array || f.value.toList().isEmpty())
                return QStringLiteral("An \"in\" filter needs a non-empty list of values.");
            if (f.value.toList().size() > 30) return QStringLiteral("An \"in\" filter takes at most 30 values.");
        }
    }
    for (const OrderBy &o : orderBy)
        if (o.field.isEmpty()) return QStringLiteral("An order needs a field.");
    if (limit && *limit < 0) return QStringLiteral("The limit must not be negative.");
    return {};
}

QList<OrderBy> StructuredQuery::effectiveOrder() const {
    QList<OrderBy> order = orderBy;
    auto has = [&](const FieldPath &p) {
        for (const OrderBy &o : order)
            if (o.field == p) return true;
        return false;
    };
    QList<FieldPath> inequalities;
    for (const FieldFilter &f : filters)
        if (f.isInequality() && !has(f.field) && !inequalities.contains(f.field)) inequalities.push_back(f.field);
    std::sort(inequalities.begin(), inequalities.end());
    const bool lastDescending = order.isEmpty() ? false : order.last().descending;
    for (const FieldPath &p : inequalities) order.push_back({p, lastDescending});
    if (!has(FieldPath::documentId()))
        order.push_back({FieldPath::documentId(), order.isEmpty() ? false : order.last().descending});
    return order;
}

bool StructuredQuery::matches(const Document &d) const {
    if (parentPathOf(d.path) != collectionPath()) return false;
    for (const FieldFilter &f : filters)
        if (!filterMatches(f, valueAt(d.fields, f.field))) return false;
    for (const OrderBy &o : orderBy)
        if (!o.field.isDocumentId() && !valueAt(d.fields, o.field).isValid()) return false;
    return true;
}

int StructuredQuery::compare(const Document &a, const Document &b) const { return compareBy(effectiveOrder(), a, b); }

int StructuredQuery::compareBy(const QList<OrderBy> &order, const Document &a, const Document &b) {
    for (const OrderBy &o : order) {
        int c = o.field.isDocumentId() ? compareDocumentPaths(a.path, b.path)
                                       : compareValues(orderValue(a, o.field), orderValue(b, o.field));
        if (o.descending) c = -c;
        if (c != 0) return c;
    }
    return 0;
}

void StructuredQuery::sortAndLimit(QList<Document> &documents) const {
    const QList<OrderBy> order = effectiveOrder();
    std::stable_sort(documents.begin(), documents.end(),
                     [&](const Document &a, const Document &b) { return compareBy(order, a, b) < 0; });
    if (limit && documents.size() > *limit) documents.resize(*limit);
}

QString StructuredQuery::canonicalId() const {
    QString id = collectionPath() + QStringLiteral("|f:");
    for (const FieldFilter &f : filters)
        id += f.field.toServerFormat() + opName(f.op) + valueText(f.value) + QLatin1Char(',');
    id += QStringLiteral("|o:");
    for (const OrderBy &o : orderBy)
        id += o.field.toServerFormat() + (o.descending ? QStringLiteral(" desc,") : QStringLiteral(" asc,"));
    if (limit) id += QStringLiteral("|l:") + QString::number(*limit);
    return id;
}

}  // namespace docs
