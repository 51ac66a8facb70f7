#pragma once

#include "platform/docs/document_reference.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/query_snapshot.h"

namespace docs {

using QueryListener = std::function<void(const QuerySnapshot &)>;

// A query over one collection: where (==, !=, <, <=, >, >=, in, array-contains), orderBy, limit.
// Builders return a new query; a bad operator or value throws DocsError "invalid-argument".
class Query {
public:
    Query() = default;
    Query(std::shared_ptr<detail::FirestoreClient> client, StructuredQuery query);

    // `op` is one of "==", "!=", "<", "<=", ">", ">=", "in", "array-contains".
    Query where(const QString &dottedField, const QString &op, const QVariant &value) const;
    Query where(const FieldPath &field, const QString &op, const QVariant &value) const;
    Query where(const FieldPath &field, FieldFilter::Op op, const QVariant &value) const;
    Query orderBy(const QString &dottedField, bool descending = false) const;
    Query orderBy(const FieldPath &field, bool descending = false) const;
    Query limit(int count) const;

    // The backend's result (Default and Server alike), with local writes shown on top.
    QCoro::Task<QuerySnapshot> get(Source source = Source::Default) const;
    ListenerRegistration addSnapshotListener(QueryListener onNext, ErrorListener onError = {},
                                             MetadataChanges metadata = MetadataChanges::Exclude) const;

    const StructuredQuery &structuredQuery() const { return m_query; }
    std::shared_ptr<detail::FirestoreClient> client() const { return m_client; }

protected:
    std::shared_ptr<detail::FirestoreClient> m_client;
    StructuredQuery m_query;
};

}  // namespace docs
