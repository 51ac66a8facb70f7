#pragma once

#include "platform/docs/model/document.h"
#include "platform/docs/model/field_path.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace docs {

struct FieldFilter {
    enum class Op { LessThan, LessThanOrEqual, GreaterThan, GreaterThanOrEqual, Equal, NotEqual, ArrayContains, In };
    FieldPath field;
    Op op = Op::Equal;
    QVariant value;  // for In: the list of values
    bool isInequality() const;
    friend bool operator==(const FieldFilter &a, const FieldFilter &b);
};

struct OrderBy {
    FieldPath field;
    bool descending = false;
    friend bool operator==(const OrderBy &, const OrderBy &) = default;
};

// A query over one collection (the documents directly in it): filters joined by AND, order,
// limit. Matching and ordering follow the public semantics: a document without an ordered or
// filtered field is not in the result; a range filter compares only values of the same kind;
// after the explicit order come the range-filtered fields and then the document name.
struct StructuredQuery {
    QString parent;  // the document the collection is under; empty for a top-level one
    QString collectionId;
    QList<FieldFilter> filters;
    QList<OrderBy> orderBy;
    std::optional<int> limit;

    QString collectionPath() const;
    // Null when the query is well-formed, else the reason (for "invalid-argument").
    QString validate() const;
    // The full order, with the implied entries appended.
    QList<OrderBy> effectiveOrder() const;
    bool matches(const Document &document) const;
    // <0, 0, >0 by the effective order (which always ends with the document name).
    int compare(const Document &a, const Document &b) const;
    // The same with the effective order made once by the caller (for many comparisons).
    static int compareBy(const QList<OrderBy> &effectiveOrder, const Document &a, const Document &b);
    // Sorts matching documents and cuts to the limit.
    void sortAndLimit(QList<Document> &documents) const;
    // A text that is equal for equal queries (to share one listen between listeners).
    QString canonicalId() const;

    friend bool operator==(const StructuredQuery &, const StructuredQuery &) = default;
};

bool filterMatches(const FieldFilter &filter, const QVariant &fieldValue);

}  // namespace docs
