/*
 * Builds queries step by step and hands them to the client to run or listen to, and addresses the
 * collections and documents they work on. Each builder step copies the query, changes the copy and
 * returns it, so a query can be shared and extended in several directions. Text forms of fields
 * and operators are parsed first and end in the same typed overloads. A query made without a
 * client can still be built up, but fetching or listening throws.
 */
#include "platform/docs/query.h"

#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore_client.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/write_builder.h"

#include <QtCore/QRandomGenerator>

namespace docs {

namespace {

[[noreturn]] void invalid(const QString &message) { throw DocsError(QStringLiteral("invalid-argument"), message); }

FieldPath dotted(const QString &field) {
    QString why;
    auto p = FieldPath::fromDotted(field, &why);
    if (!p) invalid(why);
    return *p;
}

// The text must match exactly, so "IN" is refused. The table is built once, on the first call.
FieldFilter::Op opFromText(const QString &op) {
    using Op = FieldFilter::Op;
    static const QHash<QString, Op> ops = {
        {QStringLiteral("=="), Op::Equal},      {QStringLiteral("!="), Op::NotEqual},
        {QStringLiteral("<"), Op::LessThan},    {QStringLiteral("<="), Op::LessThanOrEqual},
        {QStringLiteral(">"), Op::GreaterThan}, {QStringLiteral(">="), Op::GreaterThanOrEqual},
        {QStringLiteral("in"), Op::In},         {QStringLiteral("array-contains"), Op::ArrayContains},
    };
    auto it = ops.constFind(op);
    if (it == ops.constEnd()) invalid(QStringLiteral("Unknown query operator \"%1\".").arg(op));
    return *it;
}

}  // namespace

Query::Query(std::shared_ptr<detail::FirestoreClient> client, StructuredQuery query)
    : m_client(std::move(client)), m_query(std::move(query)) {}

Query Query::where(const QString &dottedField, const QString &op, const QVariant &value) const {
    return where(dotted(dottedField), opFromText(op), value);
}

Query Query::where(const FieldPath &field, const QString &op, const QVariant &value) const {
    return where(field, opFromText(op), value);
}

// All the where overloads end here. The value is normalized as written data is, so an int 5 is
// compared as a qint64 and a sentinel is refused.
Query Query::where(const FieldPath &field, FieldFilter::Op op, const QVariant &value) const {
    if (op == FieldFilter::Op::In && valueType(value) != ValueType::Array)
        invalid(QStringLiteral("An \"in\" filter needs a list of values."));
    Query q = *this;
    q.m_query.filters.push_back({field, op, WriteBuilder::normalize(value)});
    // The query is validated as a whole, with its earlier filters, on the copy: when this throws,
    // the query it was called on is unchanged.
    const QString why = q.m_query.validate();
    if (!why.isEmpty()) invalid(why);
    return q;
}

Query Query::orderBy(const QString &dottedField, bool descending) const {
    return orderBy(dotted(dottedField), descending);
}

Query Query::orderBy(const FieldPath &field, bool descending) const {
    Query q = *this;
    q.m_query.orderBy.push_back({field, descending});
    return q;
}

Query Query::limit(int count) const {
    // Zero is accepted and stored as given.
    if (count < 0) invalid(QStringLiteral("The limit must not be negative."));
    Query q = *this;
    q.m_query.limit = count;
    return q;
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const {
    // This function is not itself a coroutine, so an empty query throws at the call, before there
    // is a task to await.
    if (!m_client) throw DocsError(QStringLiteral("failed-precondition"), QStringLiteral("The query is empty."));
    return detail::FirestoreClient::getQuery(m_client, m_query, source);
}

ListenerRegistration Query::addSnapshotListener(QueryListener onNext, ErrorListener onError,
                                                MetadataChanges metadata) const {
    if (!m_client) throw DocsError(QStringLiteral("failed-precondition"), QStringLiteral("The query is empty."));
    // The client knows the listener by this id; the registration returned holds both.
    const quint64 id =
        m_client->listenQuery(m_query, std::move(onNext), std::move(onError), metadata == MetadataChanges::Include);
    return ListenerRegistration(m_client, id);
}

// ---------------------------------------------------------------------------------------------

CollectionReference::CollectionReference(std::shared_ptr<detail::FirestoreClient> client, QString path) {
    QString why;
    // The path is parsed before any member is set. For "rooms/r1/messages" the parent is
    // "rooms/r1" and the collection id "messages".
    const auto p = ResourcePath::parseCollection(path, &why);
    if (!p) invalid(why);
    m_client = std::move(client);
    m_query.parent = p->parent().toString();
    m_query.collectionId = p->lastSegment();
}

DocumentReference CollectionReference::parent() const {
    // A collection at the root has no document above it, so the reference returned is an empty
    // one.
    if (m_query.parent.isEmpty()) return {};
    return DocumentReference(m_client, m_query.parent);
}

DocumentReference CollectionReference::doc() const {
    return DocumentReference(m_client, path() + QLatin1Char('/') + generateId());
}

// The path may go deeper than one document: "r1/messages/m1" in "rooms" gives
// "rooms/r1/messages/m1".
DocumentReference CollectionReference::doc(const QString &relativePath) const {
    return DocumentReference(m_client, path() + QLatin1Char('/') + relativePath);
}

namespace {
// Both parameters are taken by value so that the coroutine owns them. The map that add receives by
// reference may be gone by the time the write finishes.
QCoro::Task<DocumentReference> addDocument(DocumentReference ref, QVariantMap data) {
    co_await ref.set(data);
    co_return ref;
}
}  // namespace

QCoro::Task<DocumentReference> CollectionReference::add(const QVariantMap &data) const {
    return addDocument(doc(), data);
}

// The id is made locally, without asking the store whether it is taken; 62 characters in 20 places
// give about 7 × 10^35 ids, so a clash is very unlikely.
QString CollectionReference::generateId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    auto *random = QRandomGenerator::system();
    // The bound is exclusive, so the index runs from 0 to 61 and never reaches the terminating
    // zero of the array.
    for (int i = 0; i < 20; ++i) id += QLatin1Char(alphabet[random->bounded(62)]);
    return id;
}

}  // namespace docs
