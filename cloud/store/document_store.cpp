#include "cloud/store/document_store.h"

#include "cloud/store/document_blob.h"
#include "cloud/store/store_limits.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/in_parts.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QMutexLocker>
#include <QtCore/QReadLocker>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>

namespace cloud {

namespace {

[[noreturn]] void invalid(const QString &message) {
    throw docs::DocsError(QStringLiteral("invalid-argument"), message);
}

void checkDocumentPath(const QString &path) {
    QString error;
    if (!docs::ResourcePath::parseDocument(path, &error)) invalid(error);
    StoreLimits::checkPath(path);
}

int typeRank(const QVariant &v) {
    const docs::ValueType t = docs::valueType(v);
    return t == docs::ValueType::DateTime ? static_cast<int>(docs::ValueType::Timestamp) : static_cast<int>(t);
}

// The smallest value of a value's kind in the store's order.
QVariant kindMinimum(const QVariant &v) {
    using docs::ValueType;
    switch (docs::valueType(v)) {
    case ValueType::Null: return docs::nullValue();
    case ValueType::Boolean: return QVariant(false);
    case ValueType::Number: return QVariant(std::numeric_limits<double>::quiet_NaN());
    case ValueType::Timestamp:
    case ValueType::DateTime: return QVariant::fromValue(docs::Timestamp(std::numeric_limits<qint64>::min() / 2, 0));
    case ValueType::String: return QVariant(QString());
    case ValueType::Bytes: return QVariant(QByteArray());
    case ValueType::Reference: return QVariant::fromValue(docs::DocumentRef{});
    case ValueType::GeoPoint:
        return QVariant::fromValue(
            docs::GeoPoint{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    case ValueType::Array: return QVariant(QVariantList());
    case ValueType::Map: return QVariant(QVariantMap());
    default: return docs::nullValue();
    }
}

bool indexable(const docs::FieldFilter &f) {
    using Op = docs::FieldFilter::Op;
    return f.op != Op::NotEqual && f.op != Op::ArrayContains && !f.field.isDocumentId();
}

int filterPreference(const docs::FieldFilter &f) {
    using Op = docs::FieldFilter::Op;
    switch (f.op) {
    case Op::Equal: return 0;
    case Op::In: return 1;
    default: return 2;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Observers: one mailbox each, filled in commit order under the store's lock and drained on the
// observer's thread.

namespace detail {

struct ObserverMailbox {
    DocumentStore::Observer observer;
    QMutex queueMutex;
    std::deque<std::shared_ptr<const CommitEvent>> queue;  // under queueMutex
    QObject *anchor = nullptr;                             // under queueMutex; null once gone
    bool removed = false;                                  // under queueMutex
    bool drainPosted = false;                              // under queueMutex
    QRecursiveMutex callMutex;                             // held while the observer runs
    bool draining = false;                                 // on the observer's thread only

    // Under the store's lock. True when the observer lives on the calling thread: the caller
    // drains it once the lock is released; other threads get a drain posted.
    bool push(const std::shared_ptr<ObserverMailbox> &self, const std::shared_ptr<const CommitEvent> &event) {
        QMutexLocker lock(&queueMutex);
        if (removed || !anchor) return false;
        queue.push_back(event);
        if (anchor->thread() == QThread::currentThread()) return true;
        if (!drainPosted) {
            drainPosted = true;
            // The anchor cannot go away meanwhile: its destructor takes this lock first.
            QMetaObject::invokeMethod(
                anchor, [self] { self->drain(); }, Qt::QueuedConnection);
        }
        return false;
    }

    void drain() {
        if (draining) return;  // an observer that commits: its commit is taken after it returns
        QMutexLocker call(&callMutex);
        draining = true;
        for (;;) {
            std::shared_ptr<const CommitEvent> event;
            {
                QMutexLocker lock(&queueMutex);
                if (removed || queue.empty()) {
                    drainPosted = false;
                    break;
                }
                event = std::move(queue.front());
                queue.pop_front();
            }
            try {
                observer(*event);
            } catch (const std::exception &e) {
                qWarning().noquote() << "store: a commit observer failed:" << e.what();
            }
        }
        draining = false;
    }

    // After it the observer is not called again; waits for a call in progress on another thread.
    void close() {
        QMutexLocker call(&callMutex);
        QMutexLocker lock(&queueMutex);
        removed = true;
        queue.clear();
    }

    void anchorGone() {
        QMutexLocker lock(&queueMutex);
        removed = true;
        anchor = nullptr;
        queue.clear();
    }

    bool isRemoved() {
        QMutexLocker lock(&queueMutex);
        return removed;
    }
};

}  // namespace detail

namespace {

// A child of the observer's context, on its thread: posted drains go to it, and it closes the
// mailbox when the context goes.
class MailboxAnchor : public QObject {
public:
    MailboxAnchor(QObject *context, std::weak_ptr<detail::ObserverMailbox> mailbox)
        : QObject(context), m_mailbox(std::move(mailbox)) {}
    ~MailboxAnchor() override {
        if (const auto mailbox = m_mailbox.lock()) mailbox->anchorGone();
    }

private:
    std::weak_ptr<detail::ObserverMailbox> m_mailbox;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

docs::Document StoredDocument::decode() const {
    auto fields = DocumentBlob::decode(blob);
    if (!fields)
        throw docs::DocsError(QStringLiteral("data-loss"),
                              QStringLiteral("The stored document %1 is damaged.").arg(path));
    return docs::Document{path, std::move(*fields), createTime, updateTime};
}

void StoredDocument::appendRestJson(QByteArray &out, const QString &root) const {
    DocumentBlob::appendRestDocument(out, root, path, blob, createTime, updateTime);
}

namespace {

// Below this many stored bytes an answer costs more to hand to threads than to write here.
constexpr qsizetype kSmallestAnswerPart = 256 * 1024;

// REST JSON takes up to about twice the stored bytes.
qsizetype expectedAnswerSize(const QList<StoredDocument> &documents, qsizetype begin, qsizetype end,
                             QByteArrayView readTime) {
    qsizetype size = 2;
    for (qsizetype i = begin; i < end; ++i) size += 160 + readTime.size() + documents.at(i).blob.size() * 2;
    return size;
}

void appendAnswerRows(QByteArray &out, const QList<StoredDocument> &documents, qsizetype begin, qsizetype end,
                      const QString &root, QByteArrayView readTime) {
    for (qsizetype i = begin; i < end; ++i) {
        if (i) out += ',';
        out += "{\"document\":";
        documents.at(i).appendRestJson(out, root);
        out.append(",\"readTime\":").append(readTime).append('}');
    }
}

}  // namespace

QByteArray StoredDocument::restQueryAnswer(const QList<StoredDocument> &documents, const QString &root,
                                           QByteArrayView readTime) {
    QByteArray out;
    const qsizetype count = documents.size();
    // One allocation for the whole answer: the parts written aside are appended into it.
    out.reserve(expectedAnswerSize(documents, 0, count, readTime));
    out += '[';
    if (documents.isEmpty()) out.append("{\"readTime\":").append(readTime).append('}');
    qsizetype stored = 0;
    for (const StoredDocument &d : documents) stored += d.blob.size();
    // A two-week answer (megabytes) took the request's thread some 20 ms alone; its rows are
    // plain functions of the stored bytes, so ranges of them are written side by side, each into
    // a buffer of its own, and joined in order: the same bytes as one pass.
    const int parts = count > 1 ? docs::partsFor(stored, kSmallestAnswerPart) : 1;
    if (parts <= 1) {
        appendAnswerRows(out, documents, 0, count, root, readTime);
    } else {
        auto beginOf = [&](int part) { return count * part / parts; };
        std::vector<QByteArray> aside(static_cast<size_t>(parts));
        docs::runInParts(parts, [&](int part) {
            const qsizetype begin = beginOf(part), end = beginOf(part + 1);
            if (part == 0) {
                appendAnswerRows(out, documents, begin, end, root, readTime);
                return;
            }
            QByteArray &mine = aside[size_t(part)];
            mine.reserve(expectedAnswerSize(documents, begin, end, readTime));
            appendAnswerRows(mine, documents, begin, end, root, readTime);
        });
        for (int part = 1; part < parts; ++part) out += aside[size_t(part)];
    }
    out += ']';
    return out;
}

// ---------------------------------------------------------------------------------------------

bool DocumentStore::TextLess::operator()(const QString &a, const QString &b) const {
    return docs::compareText(a, b) < 0;
}

bool DocumentStore::IndexLess::operator()(const IndexKey &a, const IndexKey &b) const {
    if (const int c = docs::compareValues(a.value, b.value)) return c < 0;
    return docs::compareText(a.id, b.id) < 0;
}

DocumentStore::DocumentStore(QString dataDir)
    : m_dataDir(std::move(dataDir)), m_database(StoreDatabase::levelDb(m_dataDir)) {}

DocumentStore::DocumentStore(QString dataDir, const QString &storeUrl)
    : m_dataDir(std::move(dataDir)),
      m_database(storeUrl.isEmpty() ? StoreDatabase::levelDb(m_dataDir) : StoreDatabase::postgres(storeUrl)),
      m_shared(m_database->isShared()),
      m_byBusiness(m_database->loadsByBusiness()) {}

DocumentStore::~DocumentStore() {
    for (auto &[id, mailbox] : m_observers) mailbox->close();
    close();
}

bool DocumentStore::open(QString *error) {
    {
        QWriteLocker alone(&m_gate);
        QMutexLocker lock(&m_mutex);
        if (m_open) return true;
        if (!m_database->open(error)) return false;
        m_collections.clear();
        m_count = 0;
        m_bytes = 0;
        for (auto it = m_businesses.begin(); it != m_businesses.end();) {
            if (it->holds == 0) {
                it = m_businesses.erase(it);
            } else {
                *it = HeldBusiness{false, 0, 0, 0, it->holds};
                ++it;
            }
        }
        // Documents come in key order, a collection's one after another as a rule: the last
        // collection is kept at hand, and each id goes in at the end of its map.
        QString lastCollection;
        Collection *collection = nullptr;
        const auto put = [this, &lastCollection, &collection](const QString &path, StoredRow row) {
            Entry e{std::move(row.blob), row.createTime, row.updateTime};
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            m_bytes += e.blob.size();
            if (!collection || QStringView(path).first(slash) != lastCollection) {
                lastCollection = path.left(slash);
                collection = &m_collections[lastCollection];
            }
            collection->docs.emplace_hint(collection->docs.end(), path.mid(slash + 1), std::move(e));
            ++m_count;
        };
        try {
            // A shared database: only the top scope; each business when named.
            if (m_byBusiness) m_database->loadBusinesses({CommitScope::top()}, put, &m_scopes);
            else m_database->loadAll(put, &m_scopes);
        } catch (const docs::DocsError &e) {
            if (error) *error = e.message();
            m_database->close();
            return false;
        }
        m_lastCommit = {};
        m_lastIssued = {};
        for (const ScopeMark &mark : std::as_const(m_scopes)) m_lastCommit = std::max(m_lastCommit, mark.last);
        m_open = true;
    }
    // Outside the locks: the follower's thread takes them to catch up.
    if (m_shared)
        m_database->follow([this](const QHash<QString, qint64> &heard) {
            try {
                if (!heard.isEmpty()) catchUp(heard);
                else catchUp();
            } catch (const docs::DocsError &e) {
                qWarning().noquote() << "store: cannot catch up with the database:" << e.message();
            }
        });
    return true;
}

void DocumentStore::close() {
    // First the follower (it may wait for the gate), then the database.
    m_database->stopFollowing();
    QWriteLocker alone(&m_gate);
    QMutexLocker lock(&m_mutex);
    if (!m_open) return;
    m_open = false;
    m_database->close();
}

void DocumentStore::setAccessPolicy(AccessPolicy policy) {
    QMutexLocker lock(&m_mutex);
    m_policy = std::move(policy);
}

const DocumentStore::Entry *DocumentStore::findLocked(const QString &path) const {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    auto c = m_collections.constFind(path.left(slash));
    if (c == m_collections.constEnd()) return nullptr;
    auto it = c->docs.find(path.mid(slash + 1));
    return it == c->docs.end() ? nullptr : &it->second;
}

std::optional<docs::Document> DocumentStore::decodedLocked(const QString &path) const {
    const Entry *e = findLocked(path);
    if (!e) return std::nullopt;
    return StoredDocument{path, e->blob, e->createTime, e->updateTime}.decode();
}

std::optional<docs::Document> DocumentStore::decodedWhileCommitting(const QString &path) const {
    std::optional<Entry> entry;
    const QString business = CommitScope::of(path);
    {
        QMutexLocker lock(&m_mutex);
        if (!heldLocked(business)) {
            // A commit loads its scopes before its turn; the access rules may read others.
            lock.unlock();
            const_cast<DocumentStore *>(this)->loadBusinessWhileCommitting(business);
            lock.relock();
        }
        if (const Entry *e = findLocked(path)) entry = *e;
    }
    if (!entry) return std::nullopt;
    return StoredDocument{path, entry->blob, entry->createTime, entry->updateTime}.decode();
}

namespace {

void askPolicy(const AccessPolicy &policy, const Caller &caller, AccessRequest::Operation operation,
               const QString &path, const docs::Document *existing, const docs::Document *incoming,
               const docs::StructuredQuery *query, AccessRequest::Reach reach,
               const std::function<std::optional<docs::Document>(const QString &)> &read) {
    if (caller.isSystem() || !policy) return;
    AccessRequest request;
    request.operation = operation;
    request.reach = reach;
    request.path = path;
    request.existing = existing;
    request.incoming = incoming;
    request.query = query;
    request.read = [&read](const QString &p) -> std::optional<docs::Document> {
        if (!docs::ResourcePath::parseDocument(p)) return std::nullopt;
        return read(p);
    };
    if (const auto refusal = policy(caller, request))
        throw docs::DocsError(QStringLiteral("permission-denied"),
                              refusal->isEmpty() ? QStringLiteral("Missing or insufficient permissions.") : *refusal);
}

}  // namespace

void DocumentStore::checkAccessLocked(const Caller &caller, AccessRequest::Operation operation, const QString &path,
                                      const docs::Document *existing, const docs::Document *incoming,
                                      const docs::StructuredQuery *query, AccessRequest::Reach reach) const {
    askPolicy(m_policy, caller, operation, path, existing, incoming, query, reach,
              [this](const QString &p) { return decodedLocked(p); });
}

void DocumentStore::checkAccess(const Caller &caller, AccessRequest::Operation operation, const QString &path,
                                const docs::Document *existing, const docs::StructuredQuery *query,
                                AccessRequest::Reach reach) const {
    QMutexLocker lock(&m_mutex);
    checkAccessLocked(caller, operation, path, existing, nullptr, query, reach);
}

std::optional<StoredDocument> DocumentStore::getStored(const Caller &caller, const QString &path,
                                                       docs::Timestamp *readTime, AccessRequest::Reach reach) const {
    checkDocumentPath(path);
    const QStringList scopes = readScopes(CommitScope::of(path));
    catchUpIfBehind(scopes);
    QMutexLocker lock(&m_mutex);
    const QString business = CommitScope::of(path);
    // A caller refused is refused before anything is loaded for it (reads of a business never
    // depend on the document read).
    if (!caller.isSystem() && m_policy && !heldLocked(business))
        checkAccessLocked(caller, AccessRequest::Operation::Get, path, nullptr, nullptr, nullptr, reach);
    ensureHeldLocked(lock, business);
    if (readTime) *readTime = readTimeLocked(scopes);
    const Entry *e = findLocked(path);
    if (!caller.isSystem() && m_policy) {
        const std::optional<docs::Document> existing = decodedLocked(path);
        checkAccessLocked(caller, AccessRequest::Operation::Get, path, existing ? &*existing : nullptr, nullptr,
                          nullptr, reach);
    }
    if (!e) return std::nullopt;
    return StoredDocument{path, e->blob, e->createTime, e->updateTime};
}

std::optional<docs::Document> DocumentStore::get(const Caller &caller, const QString &path) const {
    auto stored = getStored(caller, path);
    if (!stored) return std::nullopt;
    return stored->decode();
}

DocumentStore::FieldIndex &DocumentStore::indexLocked(const Collection &collection,
                                                      const docs::FieldPath &field) const {
    auto it = collection.indexes.find(field);
    if (it != collection.indexes.end()) return it->second;
    FieldIndex &index = collection.indexes[field];
    for (const auto &[id, entry] : collection.docs) {
        QVariant v = DocumentBlob::extract(entry.blob, field);
        if (v.isValid()) index.insert({std::move(v), id});
    }
    return index;
}

std::vector<DocumentStore::Candidate> DocumentStore::candidatesLocked(const Caller &caller,
                                                                      const docs::StructuredQuery &q,
                                                                      std::optional<docs::FieldPath> *orderedBy,
                                                                      AccessRequest::Reach reach) const {
    orderedBy->reset();
    const QString why = q.validate();
    if (!why.isEmpty()) invalid(why);
    StoreLimits::checkQuery(q);
    const QString collectionPath = q.collectionPath();
    checkAccessLocked(caller, AccessRequest::Operation::List, collectionPath, nullptr, nullptr, &q, reach);
    auto c = m_collections.constFind(collectionPath);
    if (c == m_collections.constEnd()) return {};
    const Collection &collection = *c;

    // Candidates: from the field index of the most selective usable filter, else every document.
    std::vector<const IndexKey *> candidates;
    const docs::FieldFilter *indexed = nullptr;
    if (static_cast<qsizetype>(collection.docs.size()) > kIndexThreshold) {
        for (const docs::FieldFilter &f : q.filters)
            if (indexable(f) && (!indexed || filterPreference(f) < filterPreference(*indexed))) indexed = &f;
    }
    if (indexed) {
        using Op = docs::FieldFilter::Op;
        const FieldIndex &index = indexLocked(collection, indexed->field);
        auto scan = [&](const QVariant &from, const std::function<bool(const QVariant &)> &keepGoing) {
            for (auto it = index.lower_bound({from, QString()}); it != index.end() && keepGoing(it->value); ++it)
                candidates.push_back(&*it);
        };
        const QVariant &value = indexed->value;
        switch (indexed->op) {
        case Op::Equal:
            // Equal values: the index gives them by id.
            scan(value, [&](const QVariant &v) { return docs::compareValues(v, value) == 0; });
            *orderedBy = docs::FieldPath::documentId();
            break;
        case Op::In: {
            for (const QVariant &e : value.toList())
                scan(e, [&](const QVariant &v) { return docs::compareValues(v, e) == 0; });
            // One candidate per document, in id order (a document has one value in the index).
            std::sort(candidates.begin(), candidates.end(),
                      [](const IndexKey *a, const IndexKey *b) { return a->id < b->id; });
            candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                         [](const IndexKey *a, const IndexKey *b) { return a->id == b->id; }),
                             candidates.end());
            break;
        }
        case Op::GreaterThan:
        case Op::GreaterThanOrEqual:
        case Op::LessThan:
        case Op::LessThanOrEqual: {
            // Every bound on this field narrows the scan, so that a time window costs what it
            // holds and not everything after its start. Bounds of another kind match nothing
            // of this kind and are left to the matching below (the scan stays a superset).
            const int rank = typeRank(value);
            std::optional<QVariant> lower, upper;
            for (const docs::FieldFilter &f : q.filters) {
                if (!(f.field == indexed->field) || typeRank(f.value) != rank) continue;
                if (f.op == Op::GreaterThan || f.op == Op::GreaterThanOrEqual) {
                    if (!lower || docs::compareValues(f.value, *lower) > 0) lower = f.value;
                } else if (f.op == Op::LessThan || f.op == Op::LessThanOrEqual) {
                    if (!upper || docs::compareValues(f.value, *upper) < 0) upper = f.value;
                }
            }
            scan(lower ? *lower : kindMinimum(value), [&](const QVariant &v) {
                return typeRank(v) == rank && (!upper || docs::compareValues(v, *upper) <= 0);
            });
            *orderedBy = indexed->field;  // by value, then id: the order such a query asks for
            break;
        }
        default: break;
        }
    } else {
        std::vector<Candidate> all;
        all.reserve(collection.docs.size());
        for (const auto &[id, entry] : collection.docs) all.push_back({id, entry, {}});
        *orderedBy = docs::FieldPath::documentId();
        return all;
    }
    // The entries are copied (their bytes are shared, not copied): the matching and ordering
    // that follow need no lock.
    std::vector<Candidate> out;
    out.reserve(candidates.size());
    for (const IndexKey *key : candidates) {
        auto it = collection.docs.find(key->id);
        if (it != collection.docs.end()) out.push_back({key->id, it->second, key->value});
    }
    return out;
}

QList<StoredDocument> DocumentStore::finishQuery(const docs::StructuredQuery &q, std::vector<Candidate> candidates,
                                                 const std::optional<docs::FieldPath> &orderedBy) {
    const QString collectionPath = q.collectionPath();
    // Match and order on just the fields the query looks at.
    QList<docs::FieldPath> needed;
    for (const docs::FieldFilter &f : q.filters)
        if (!needed.contains(f.field)) needed.push_back(f.field);
    for (const docs::OrderBy &o : q.orderBy)
        if (!o.field.isDocumentId() && !needed.contains(o.field)) needed.push_back(o.field);
    struct Hit {
        docs::Document projected;
        const Entry *entry;
    };
    std::vector<Hit> hits;
    const QString prefix = collectionPath + QLatin1Char('/');
    const QList<docs::OrderBy> order = q.effectiveOrder();
    // The candidates came in the query's order already when it asks for the order they came in:
    // by id alone, or by the indexed field and then id (a time window), one direction for both.
    bool inOrder = false;
    if (orderedBy && orderedBy->isDocumentId()) {
        inOrder = order.size() == 1 && order.first().field.isDocumentId();
    } else if (orderedBy) {
        inOrder = order.size() == 2 && order.first().field == *orderedBy && order.last().field.isDocumentId() &&
                  order.first().descending == order.last().descending;
    }
    // A time window on an indexed field, ordered by that field: the index gave each candidate's
    // value and the order, so neither the documents' bytes nor a projection of them is read
    // (a projection costs allocations per document, on the path of every large query).
    if (inOrder && !orderedBy->isDocumentId() &&
        std::all_of(q.filters.begin(), q.filters.end(),
                    [&](const docs::FieldFilter &f) { return f.field == *orderedBy; })) {
        QList<StoredDocument> out;
        out.reserve(static_cast<qsizetype>(candidates.size()));
        for (const Candidate &c : candidates) {
            if (!std::all_of(q.filters.begin(), q.filters.end(),
                             [&](const docs::FieldFilter &f) { return docs::filterMatches(f, c.indexed); }))
                continue;
            out.push_back({prefix + c.id, c.entry.blob, c.entry.createTime, c.entry.updateTime});
        }
        if (order.first().descending) std::reverse(out.begin(), out.end());
        if (q.limit && out.size() > *q.limit) out.resize(*q.limit);
        return out;
    }
    for (const Candidate &candidate : candidates) {
        docs::Document d{prefix + candidate.id, DocumentBlob::project(candidate.entry.blob, needed), {}, {}};
        if (q.matches(d)) hits.push_back({std::move(d), &candidate.entry});
    }
    // The order ends with the document id, so no two documents tie: a limited query needs only
    // its first documents in order.
    const auto before = [&](const Hit &a, const Hit &b) {
        return docs::StructuredQuery::compareBy(order, a.projected, b.projected) < 0;
    };
    if (inOrder) {
        if (order.first().descending) std::reverse(hits.begin(), hits.end());
        if (q.limit && static_cast<qsizetype>(hits.size()) > *q.limit) hits.resize(*q.limit);
    } else if (q.limit && static_cast<qsizetype>(hits.size()) > *q.limit) {
        std::partial_sort(hits.begin(), hits.begin() + *q.limit, hits.end(), before);
        hits.resize(*q.limit);
    } else {
        std::stable_sort(hits.begin(), hits.end(), before);
    }
    QList<StoredDocument> out;
    out.reserve(static_cast<qsizetype>(hits.size()));
    for (const Hit &h : hits)
        out.push_back({h.projected.path, h.entry->blob, h.entry->createTime, h.entry->updateTime});
    return out;
}

QList<StoredDocument> DocumentStore::queryStored(const Caller &caller, const docs::StructuredQuery &q,
                                                 docs::Timestamp *readTime, AccessRequest::Reach reach) const {
    std::vector<Candidate> candidates;
    std::optional<docs::FieldPath> orderedBy;
    const QStringList scopes = queryScopes(q);
    catchUpIfBehind(scopes);
    {
        QMutexLocker lock(&m_mutex);
        if (scopes.isEmpty() && m_byBusiness) {
            lock.unlock();
            candidates = cityCandidates(caller, q, reach);
            orderedBy = docs::FieldPath::documentId();
            if (readTime) *readTime = {};
            return finishQuery(q, std::move(candidates), orderedBy);
        }
        // A query of many businesses on a store that holds every business names none.
        const QString business = scopes.isEmpty() ? QString() : scopes.first();
        if (!caller.isSystem() && m_policy && !heldLocked(business)) {
            // Refused before anything is loaded for it, in the order candidatesLocked checks.
            const QString why = q.validate();
            if (!why.isEmpty()) invalid(why);
            StoreLimits::checkQuery(q);
            checkAccessLocked(caller, AccessRequest::Operation::List, q.collectionPath(), nullptr, nullptr, &q, reach);
        }
        ensureHeldLocked(lock, business);
        if (readTime) *readTime = readTimeLocked(scopes);
        candidates = candidatesLocked(caller, q, &orderedBy, reach);
    }
    return finishQuery(q, std::move(candidates), orderedBy);
}

QList<docs::Document> DocumentStore::query(const Caller &caller, const docs::StructuredQuery &q) const {
    QList<docs::Document> out;
    for (const StoredDocument &s : queryStored(caller, q)) out.push_back(s.decode());
    return out;
}

docs::Timestamp DocumentStore::nextCommitTimeLocked() {
    // Microseconds, as the store keeps time, and strictly increasing so that an update time
    // names one commit (the optimistic transactions rely on that).
    qint64 us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Commits of different scopes run at once: the last one given out counts, applied or not.
    const qint64 last = std::max(m_lastCommit, m_lastIssued).toMicros();
    if (us <= last) us = last + 1;
    m_lastIssued = docs::Timestamp::fromMicros(us);
    return m_lastIssued;
}

void DocumentStore::putLocked(const QString &path, std::optional<Entry> entry) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString collectionPath = path.left(slash), id = path.mid(slash + 1);
    Collection &c = m_collections[collectionPath];
    auto it = c.docs.find(id);
    for (auto &[field, index] : c.indexes) {
        if (it != c.docs.end()) {
            const QVariant old = DocumentBlob::extract(it->second.blob, field);
            if (old.isValid()) index.erase({old, id});
        }
        if (entry) {
            QVariant now = DocumentBlob::extract(entry->blob, field);
            if (now.isValid()) index.insert({std::move(now), id});
        }
    }
    qint64 *businessBytes = nullptr;
    if (m_byBusiness) {
        const QString business = CommitScope::of(path);
        if (!business.isEmpty()) businessBytes = &m_businesses[business].bytes;
    }
    if (it != c.docs.end()) {
        m_bytes -= it->second.blob.size();
        if (businessBytes) *businessBytes -= it->second.blob.size();
        --m_count;
        if (!entry) c.docs.erase(it);
    }
    if (entry) {
        m_bytes += entry->blob.size();
        if (businessBytes) *businessBytes += entry->blob.size();
        ++m_count;
        c.docs.insert_or_assign(id, std::move(*entry));
    } else if (c.docs.empty()) {
        m_collections.remove(collectionPath);
    }
}

void DocumentStore::CommitTurn::finish(const QList<StoredCommit> &parts) {
    const std::unique_ptr<StoreDatabase::OpenCommit> commit = std::move(m_commit);
    commit->finish(parts);
}

DocumentStore::CommitLock::CommitLock(QReadWriteLock &gate, bool alone) : m_gate(&gate) {
    if (alone) gate.lockForWrite();
    else gate.lockForRead();
}

void DocumentStore::CommitLock::unlock() {
    scopes = ScopeLocks::Held();
    if (QReadWriteLock *gate = std::exchange(m_gate, nullptr)) gate->unlock();
}

void DocumentStore::lockForCommit(CommitLock &lock, const QStringList &scopes) const {
    // One server orders all its commits by time: one at a time. Several order each scope apart;
    // the top scope, which every commit's access rules read, only when written (catching up
    // with it beside this commit applies each commit once).
    if (m_shared) lock.scopes = m_scopeLocks.take(scopes);
}

DocumentStore::CommitTurn DocumentStore::takeTurn(const QStringList &scopes,
                                                  std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere) {
    docs::Timestamp databaseLast;
    ScopeMarks known;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &scope : scopes + QStringList{CommitScope::top()})
            if (const auto it = m_scopes.constFind(scope); it != m_scopes.constEnd()) known.insert(scope, *it);
    }
    std::unique_ptr<StoreDatabase::OpenCommit> commit = m_database->beginCommit(scopes, known);
    databaseLast = commit->lastCommit;
    std::optional<QList<StoredCommit>> others = std::move(commit->others);
    CommitTurn turn(std::move(commit));
    catchUpWhileCommitting(std::move(others), scopes + QStringList{CommitScope::top()}, drainHere);
    QMutexLocker lock(&m_mutex);
    if (m_lastCommit < databaseLast) m_lastCommit = databaseLast;
    return turn;
}

QList<StoredCommit> DocumentStore::partsLocked(const StoredCommit &whole) const {
    QHash<QString, qsizetype> index;
    QList<StoredCommit> parts;
    const auto partOf = [&](const QString &path) -> StoredCommit & {
        const QString scope = CommitScope::of(path);
        auto it = index.constFind(scope);
        if (it == index.constEnd()) {
            StoredCommit part;
            part.scope = scope;
            part.sequence = m_scopes.value(scope).sequence + 1;
            part.commitTime = whole.commitTime;
            parts.push_back(std::move(part));
            it = index.insert(scope, parts.size() - 1);
        }
        return parts[*it];
    };
    for (const QString &path : whole.written) partOf(path).written.push_back(path);
    for (const StoredCommit::Change &change : whole.changes) partOf(change.path).changes.push_back(change);
    std::sort(parts.begin(), parts.end(),
              [](const StoredCommit &a, const StoredCommit &b) { return a.scope < b.scope; });
    return parts;
}

QSet<QString> DocumentStore::toldLocked(const QList<StoredCommit> &parts) const {
    QSet<QString> told;
    for (const StoredCommit &part : parts)
        if (appliesLocked(part.scope) && m_scopes.value(part.scope).sequence >= part.sequence) told.insert(part.scope);
    return told;
}

void DocumentStore::markLocked(const StoredCommit &part) {
    if (!appliesLocked(part.scope)) return;  // read with the business when it is loaded
    ScopeMark &mark = m_scopes[part.scope];
    mark.sequence = part.sequence;
    mark.last = std::max(mark.last, part.commitTime);
}

QStringList DocumentStore::readScopes(const QString &scope) {
    if (scope.isEmpty()) return {CommitScope::top()};
    return {scope, CommitScope::top()};
}

QStringList DocumentStore::queryScopes(const docs::StructuredQuery &query) {
    bool many = false;
    const QString scope = CommitScope::ofQuery(query.parent, query.collectionId, &many);
    return many ? QStringList{} : readScopes(scope);
}

docs::Timestamp DocumentStore::readTimeLocked(const QStringList &scopes) const {
    // One server orders every commit by its time. Several order each scope's commits apart:
    // a read of several scopes is as of no time at all (its listeners may hear a commit it
    // had seen again, never miss one).
    if (!m_shared) return m_lastCommit;
    if (scopes.isEmpty()) return {};
    return m_scopes.value(scopes.first()).last;
}

namespace {
// The store whose commitAlone() runs its `prepare` on this thread (in its scopes' turn): its
// reads need no catching up (nothing commits to those scopes meanwhile, and the top one was
// caught up when the turn was taken), and a commit from it would wait for itself.
thread_local const DocumentStore *preparingAlone = nullptr;
}  // namespace

CommitResult DocumentStore::commit(const Caller &caller, const QList<docs::Write> &writes) {
    return commitWith(caller, &writes, nullptr);
}

CommitResult DocumentStore::commitAlone(const Caller &caller, const std::function<QList<docs::Write>()> &prepare) {
    return commitWith(caller, nullptr, &prepare);
}

CommitResult DocumentStore::commitWith(const Caller &caller, const QList<docs::Write> *given,
                                       const std::function<QList<docs::Write>()> *prepare) {
    if (preparingAlone == this)
        throw docs::DocsError(QStringLiteral("internal"), QStringLiteral("A commit inside a commit's preparation."));
    if (given)
        for (const docs::Write &w : *given) StoreLimits::checkWrite(w);
    CommitResult result;
    std::vector<std::shared_ptr<detail::ObserverMailbox>> drainHere;
    {
        // One commit of a scope at a time, from its first read to its announcement. Only a
        // commit changes what is stored, so while it holds its scopes the state it reads there
        // stays as it was:
        // the store's lock is taken just to read that state and, at the end, to apply the result
        // at once. Readers never wait for the decoding, the rules or the disk.
        QStringList scopes;
        if (given) {
            QStringList paths;
            for (const docs::Write &w : *given) paths.push_back(w.path);
            scopes = CommitScope::ofAll(paths);
        } else if (m_shared) {
            // The scopes to take are those the writes will name: a first run, taking none,
            // tells (it only reads).
            QStringList paths;
            for (const docs::Write &w : (*prepare)()) paths.push_back(w.path);
            if (paths.isEmpty()) return result;
            scopes = CommitScope::ofAll(paths);
        }
        CommitLock oneAtATime(m_gate, !m_shared);
        lockForCommit(oneAtATime, scopes);
        // The businesses it writes to are in memory first, where their orders stand known.
        for (const QString &scope : std::as_const(scopes)) loadBusinessWhileCommitting(scope);
        // A shared database: no other server commits to these scopes from here to the end, and
        // what they committed before is applied first, so that the checks below see it.
        CommitTurn turn = takeTurn(scopes, drainHere);
        QList<docs::Write> prepared;
        if (prepare) {
            preparingAlone = this;
            try {
                prepared = (*prepare)();
            } catch (...) {
                preparingAlone = nullptr;
                throw;
            }
            preparingAlone = nullptr;
            if (prepared.isEmpty()) {
                { const CommitTurn nothing = std::move(turn); }
                oneAtATime.unlock();
                for (const auto &mailbox : drainHere) mailbox->drain();
                return result;
            }
            for (const docs::Write &w : prepared) {
                StoreLimits::checkWrite(w);
                if (m_shared && !scopes.contains(CommitScope::of(w.path)))
                    throw docs::DocsError(QStringLiteral("aborted"),
                                          QStringLiteral("The commit's documents changed while it was prepared."));
            }
        }
        const QList<docs::Write> &writes = prepare ? prepared : *given;
        docs::Timestamp commitTime;
        AccessPolicy policy;
        {
            QMutexLocker lock(&m_mutex);
            commitTime = nextCommitTimeLocked();
            policy = m_policy;
        }
        const auto read = [this](const QString &p) { return decodedWhileCommitting(p); };
        auto checkAccess = [&](AccessRequest::Operation operation, const QString &path, const docs::Document *existing,
                               const docs::Document *incoming) {
            askPolicy(policy, caller, operation, path, existing, incoming, nullptr, AccessRequest::Reach::One, read);
        };
        const QVariant serverTime = QVariant::fromValue(commitTime);
        QHash<QString, std::optional<docs::Document>> before, working;
        QStringList order;
        for (const docs::Write &w : writes) {
            checkDocumentPath(w.path);
            if (!working.contains(w.path)) {
                const std::optional<docs::Document> stored = decodedWhileCommitting(w.path);
                before.insert(w.path, stored);
                working.insert(w.path, stored);
                order.push_back(w.path);
            }
            const std::optional<docs::Document> current = working.value(w.path);
            docs::WriteOutcome outcome;
            try {
                outcome = docs::applyWrite(current, w, serverTime, commitTime);
            } catch (const docs::DocsError &) {
                // A failed condition must not tell a caller that may not read the document
                // whether it exists.
                checkAccess(AccessRequest::Operation::Get, w.path, current ? &*current : nullptr, nullptr);
                throw;
            }
            if (outcome.document && docs::documentSize(*outcome.document) > docs::kMaxDocumentSize)
                invalid(QStringLiteral("Document %1 is larger than the limit of %2 bytes.")
                            .arg(w.path)
                            .arg(docs::kMaxDocumentSize));
            using Op = AccessRequest::Operation;
            const docs::Document *existing = current ? &*current : nullptr;
            const docs::Document *incoming = outcome.document ? &*outcome.document : nullptr;
            switch (w.kind) {
            case docs::Write::Kind::Verify: checkAccess(Op::Get, w.path, existing, nullptr); break;
            case docs::Write::Kind::Delete: checkAccess(Op::Delete, w.path, existing, nullptr); break;
            case docs::Write::Kind::Update:
                checkAccess(current ? Op::Update : Op::Create, w.path, existing, incoming);
                break;
            }
            WriteResult wr;
            if (outcome.document) wr.updateTime = outcome.document->updateTime;
            wr.transformResults = outcome.transformResults;
            result.writeResults.push_back(std::move(wr));
            working[w.path] = std::move(outcome.document);
        }

        CommitEvent event;
        StoredCommit stored;
        stored.commitTime = commitTime;
        stored.written = order;
        std::vector<std::pair<QString, std::optional<Entry>>> applied;
        for (const QString &path : order) {
            const std::optional<docs::Document> &b = before.value(path);
            const std::optional<docs::Document> &a = working.value(path);
            const bool changed = b.has_value() != a.has_value() || (a && a->updateTime != b->updateTime);
            if (!changed) continue;
            event.changes.push_back({path, b, a});
            if (a) {
                Entry e{DocumentBlob::encode(a->fields), a->createTime, a->updateTime};
                stored.changes.push_back({path, StoredRow{e.blob, e.createTime, e.updateTime}});
                applied.emplace_back(path, std::move(e));
            } else {
                stored.changes.push_back({path, std::nullopt});
                applied.emplace_back(path, std::nullopt);
            }
        }
        QList<StoredCommit> parts;
        {
            QMutexLocker lock(&m_mutex);
            parts = partsLocked(stored);
        }
        turn.finish(parts);  // durable from here; throws (nothing stored) otherwise
        QMutexLocker lock(&m_mutex);
        // A part that catching up read from the log meanwhile (the top scope's, read by another
        // commit's turn) is applied and told already.
        const QSet<QString> told = toldLocked(parts);
        const auto fresh = [&told](const QString &path) { return !told.contains(CommitScope::of(path)); };
        for (auto &[path, entry] : applied)
            if (fresh(path)) putLocked(path, std::move(entry));
        m_lastCommit = std::max(m_lastCommit, commitTime);
        for (const StoredCommit &part : parts)
            if (!told.contains(part.scope)) markLocked(part);
        event.changes.removeIf([&fresh](const CommitEvent::Change &c) { return !fresh(c.path); });
        order.removeIf([&fresh](const QString &path) { return !fresh(path); });
        result.commitTime = commitTime;
        event.commitTime = commitTime;
        event.written = order;
        if (told.isEmpty() || told.size() < parts.size()) announceLocked(std::move(event), drainHere);
    }
    for (const auto &mailbox : drainHere) mailbox->drain();
    // Not before: what the commit read stays in memory until it is applied.
    letGoOverBudget(QString());
    return result;
}

void DocumentStore::announceLocked(CommitEvent event,
                                   std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere) {
    // Every mailbox gets the commit while the lock keeps commits in order.
    const auto shared = std::make_shared<const CommitEvent>(std::move(event));
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (it->second->isRemoved()) {
            it = m_observers.erase(it);
            continue;
        }
        if (it->second->push(it->second, shared) &&
            std::find(drainHere.begin(), drainHere.end(), it->second) == drainHere.end())
            drainHere.push_back(it->second);
        ++it;
    }
}

void DocumentStore::applyStoredLocked(const StoredCommit &commit,
                                      std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere, bool mark) {
    CommitEvent event;
    event.commitTime = commit.commitTime;
    const auto applies = [&](const QString &path) { return appliesLocked(CommitScope::of(path)); };
    for (const QString &path : commit.written)
        if (applies(path)) event.written.push_back(path);
    for (const StoredCommit::Change &change : commit.changes) {
        // A business not held is read as it then is when it is loaded.
        if (!applies(change.path)) continue;
        std::optional<docs::Document> before = decodedLocked(change.path);
        std::optional<docs::Document> after;
        std::optional<Entry> entry;
        if (change.row) {
            after =
                StoredDocument{change.path, change.row->blob, change.row->createTime, change.row->updateTime}.decode();
            entry = Entry{change.row->blob, change.row->createTime, change.row->updateTime};
        }
        putLocked(change.path, std::move(entry));
        event.changes.push_back({change.path, std::move(before), std::move(after)});
    }
    if (mark) markLocked(commit);
    if (m_lastCommit < commit.commitTime) m_lastCommit = commit.commitTime;
    if (event.changes.isEmpty() && event.written.isEmpty() && !commit.written.isEmpty()) return;  // none held
    announceLocked(std::move(event), drainHere);
}

void DocumentStore::reloadLocked(const QStringList &scopes,
                                 std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere) {
    // Told as one commit: every document of those scopes whose state differs from the one held
    // here. Only the scopes held (the top one always).
    QStringList held;
    for (const QString &scope : scopes)
        if (appliesLocked(scope) && !held.contains(scope)) held.push_back(scope);
    QHash<QString, StoredRow> rows;
    ScopeMarks marks;
    const auto keep = [&rows](const QString &path, StoredRow row) { rows.insert(path, std::move(row)); };
    if (m_byBusiness) m_database->loadBusinesses(held, keep, &marks);
    else m_database->loadAll(keep, &marks);
    StoredCommit all;
    for (const ScopeMark &mark : std::as_const(marks)) all.commitTime = std::max(all.commitTime, mark.last);
    for (auto c = m_collections.cbegin(); c != m_collections.cend(); ++c)
        for (const auto &[id, entry] : c->docs) {
            const QString path = c.key() + QLatin1Char('/') + id;
            if (!rows.contains(path) && (!m_byBusiness || held.contains(CommitScope::of(path))))
                all.changes.push_back({path, std::nullopt});
        }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const Entry *found = findLocked(it.key());
        if (!found || found->updateTime != it->updateTime || found->createTime != it->createTime)
            all.changes.push_back({it.key(), *it});
    }
    for (const StoredCommit::Change &change : all.changes) all.written.push_back(change.path);
    applyStoredLocked(all, drainHere, false);
    if (!m_byBusiness) {
        m_scopes = std::move(marks);
        return;
    }
    for (const QString &scope : std::as_const(held)) m_scopes.insert(scope, marks.value(scope));
}

void DocumentStore::catchUpWhileCommitting(std::optional<QList<StoredCommit>> commits, const QStringList &scopes,
                                           std::vector<std::shared_ptr<detail::ObserverMailbox>> &drainHere) {
    if (commits && commits->isEmpty()) return;
    QMutexLocker lock(&m_mutex);
    if (!commits) {
        qWarning().noquote() << "store: the database no longer holds every commit since this server's last one of"
                             << scopes.join(QStringLiteral(", ")) << "; loading them again";
        reloadLocked(scopes, drainHere);
        return;
    }
    // Others catching up with the same scope beside this one apply each commit once, in order:
    // what is already applied is passed over (and a commit of this server's own, read from the
    // log before it was applied here, is passed over by that commit: toldLocked()).
    for (const StoredCommit &commit : *commits)
        if (appliesLocked(commit.scope) && commit.sequence > m_scopes.value(commit.scope).sequence)
            applyStoredLocked(commit, drainHere);
}

void DocumentStore::catchUp() { catchUpIfBehind({}); }

void DocumentStore::catchUp(const QHash<QString, qint64> &heard) {
    if (!m_shared || !m_open) return;
    QStringList behind;
    {
        QMutexLocker lock(&m_mutex);
        // A business not held is read when it is loaded; this server's own commits, and those
        // applied already, need nothing.
        for (auto it = heard.cbegin(); it != heard.cend(); ++it)
            if (appliesLocked(it.key()) && m_scopes.value(it.key()).sequence < it.value()) behind.push_back(it.key());
    }
    if (!behind.isEmpty()) catchUpScopes(behind);
}

void DocumentStore::catchUpScopes(const QStringList &scopes) {
    std::vector<std::shared_ptr<detail::ObserverMailbox>> drainHere;
    {
        QReadLocker gate(&m_gate);
        if (!m_open) return;
        // One question to the database for all of them.
        QHash<QString, qint64> from;
        {
            QMutexLocker lock(&m_mutex);
            for (const QString &scope : scopes)
                if (appliesLocked(scope)) from.insert(scope, m_scopes.value(scope).sequence);  // else let go meanwhile
        }
        if (!from.isEmpty()) {
            const std::optional<QList<StoredCommit>> commits = m_database->commitsAfter(from);
            catchUpWhileCommitting(commits, from.keys(), drainHere);
        }
    }
    for (const auto &mailbox : drainHere) mailbox->drain();
}

void DocumentStore::catchUpIfBehind(const QStringList &scopes) const {
    if (!m_shared || !m_open || preparingAlone == this) return;
    // What any server acknowledged before this read began is read here too. Only in the scopes
    // held: a business not held is read as it is when it is loaded.
    QStringList asked = scopes;
    if (m_byBusiness) {
        QMutexLocker lock(&m_mutex);
        if (asked.isEmpty()) {
            asked.push_back(CommitScope::top());
            for (auto it = m_businesses.cbegin(); it != m_businesses.cend(); ++it)
                if (it->loaded) asked.push_back(it.key());
        } else {
            asked.removeIf([this](const QString &scope) { return !appliesLocked(scope); });
        }
    }
    const QHash<QString, qint64> latest = m_database->latestSequences(asked);
    QStringList behind;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            if (appliesLocked(it.key()) && m_scopes.value(it.key()).sequence < it.value()) behind.push_back(it.key());
    }
    if (!behind.isEmpty()) const_cast<DocumentStore *>(this)->catchUpScopes(behind);
}

void DocumentStore::restore(const QList<StoredDocument> &documents) {
    std::vector<std::shared_ptr<detail::ObserverMailbox>> drainHere;
    {
        QStringList paths;
        for (const StoredDocument &d : documents) paths.push_back(d.path);
        const QStringList scopes = CommitScope::ofAll(paths);
        CommitLock oneAtATime(m_gate, !m_shared);
        lockForCommit(oneAtATime, scopes);
        CommitTurn turn = takeTurn(scopes, drainHere);
        StoredCommit stored;
        {
            QMutexLocker lock(&m_mutex);
            stored.commitTime = nextCommitTimeLocked();
        }
        for (const StoredDocument &d : documents) {
            checkDocumentPath(d.path);
            d.decode();  // damaged bytes are refused here, not found later
            stored.changes.push_back({d.path, StoredRow{d.blob, d.createTime, d.updateTime}});
            stored.written.push_back(d.path);
        }
        QList<StoredCommit> parts;
        {
            QMutexLocker lock(&m_mutex);
            parts = partsLocked(stored);
        }
        turn.finish(parts);
        QMutexLocker lock(&m_mutex);
        const QSet<QString> told = toldLocked(parts);
        stored.changes.removeIf(
            [&told](const StoredCommit::Change &c) { return told.contains(CommitScope::of(c.path)); });
        stored.written.removeIf([&told](const QString &path) { return told.contains(CommitScope::of(path)); });
        applyStoredLocked(stored, drainHere, false);
        for (const StoredCommit &part : parts)
            if (!told.contains(part.scope)) markLocked(part);
    }
    for (const auto &mailbox : drainHere) mailbox->drain();
}

void DocumentStore::forEachStored(const std::function<void(const StoredDocument &)> &each,
                                  std::optional<docs::Timestamp> updatedAfter) const {
    std::vector<StoredDocument> all;
    if (m_byBusiness) {
        // Not all of it is in memory: as the database holds it now.
        if (!m_open) return;
        const auto keep = [&all](const QString &path, StoredRow row) {
            all.push_back({path, std::move(row.blob), row.createTime, row.updateTime});
        };
        ScopeMarks marks;
        if (updatedAfter) m_database->loadUpdatedAfter(*updatedAfter, keep);
        else m_database->loadAll(keep, &marks);
    } else {
        catchUpIfBehind({});
        QMutexLocker lock(&m_mutex);
        all.reserve(static_cast<size_t>(m_count));
        for (auto c = m_collections.cbegin(); c != m_collections.cend(); ++c)
            for (const auto &[id, entry] : c->docs)
                if (!updatedAfter || *updatedAfter < entry.updateTime)
                    all.push_back({c.key() + QLatin1Char('/') + id, entry.blob, entry.createTime, entry.updateTime});
    }
    std::sort(all.begin(), all.end(), [](const StoredDocument &a, const StoredDocument &b) { return a.path < b.path; });
    for (const StoredDocument &d : all) each(d);
}

int DocumentStore::addObserverWithId(QObject *context, Observer observer, int id) {
    auto mailbox = std::make_shared<detail::ObserverMailbox>();
    mailbox->observer = std::move(observer);
    mailbox->anchor = new MailboxAnchor(context, mailbox);
    m_observers.emplace(id, std::move(mailbox));
    return id;
}

int DocumentStore::addObserver(QObject *context, Observer observer) {
    QMutexLocker lock(&m_mutex);
    return addObserverWithId(context, std::move(observer), m_nextObserver++);
}

int DocumentStore::addFirstObserver(QObject *context, Observer observer) {
    QMutexLocker lock(&m_mutex);
    return addObserverWithId(context, std::move(observer), m_nextFirstObserver--);  // observers run in id order
}

void DocumentStore::removeObserver(int id) {
    std::shared_ptr<detail::ObserverMailbox> mailbox;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_observers.find(id);
        if (it == m_observers.end()) return;
        mailbox = std::move(it->second);
        m_observers.erase(it);
    }
    // Outside the store's lock: an observer in progress may be reading the store.
    mailbox->close();
}

QStringList DocumentStore::childCollections(const QString &documentPath) const {
    QMutexLocker lock(&m_mutex);
    ensureHeldLocked(lock, CommitScope::of(documentPath));
    const QString prefix = documentPath.isEmpty() ? QString() : documentPath + QLatin1Char('/');
    QStringList out;
    for (auto it = m_collections.cbegin(); it != m_collections.cend(); ++it) {
        const QString &path = it.key();
        if (!path.startsWith(prefix) || it->docs.empty()) continue;
        const QString rest = path.mid(prefix.size());
        if (!rest.contains(QLatin1Char('/'))) out.push_back(rest);
    }
    out.sort();
    return out;
}

QStringList DocumentStore::topLevelDocumentsWithId(const QString &id) const {
    QSet<QString> found;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_collections.cbegin(); it != m_collections.cend(); ++it) {
            if (it->docs.empty()) continue;
            const QStringList parts = it.key().split(QLatin1Char('/'));
            const bool holdsIt = parts.size() == 1 ? it->docs.count(id) > 0 : parts.size() >= 3 && parts.at(1) == id;
            if (holdsIt) found.insert(parts.first() + QLatin1Char('/') + id);
        }
    }
    // The businesses not held are known to the database.
    if (m_byBusiness)
        for (const QString &business : m_database->businessesWithId(id)) found.insert(business);
    QStringList out(found.cbegin(), found.cend());
    out.sort();
    return out;
}

qsizetype DocumentStore::documentCount() const {
    QMutexLocker lock(&m_mutex);
    return m_count;
}

qint64 DocumentStore::dataBytes() const {
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

docs::Timestamp DocumentStore::lastCommitTime() const {
    QMutexLocker lock(&m_mutex);
    return m_lastCommit;
}

}  // namespace cloud

namespace cloud {

// ---------------------------------------------------------------------------------------------
// The businesses held (a shared database).

namespace {
// How long letting go waits for the commits that run to end before it tries another time.
constexpr int kLetGoWaitMs = 50;
struct GateRelease {
    QReadWriteLock *gate;
    ~GateRelease() { gate->unlock(); }
};
}  // namespace

qint64 DocumentStore::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool DocumentStore::heldLocked(const QString &business) const {
    if (business.isEmpty() || !m_byBusiness) return true;
    const auto it = m_businesses.find(business);
    if (it == m_businesses.end() || !it->loaded) return false;
    it->lastUsedMs = nowMs();
    it->lastUse = ++m_uses;
    return true;
}

bool DocumentStore::appliesLocked(const QString &business) const {
    if (business.isEmpty() || !m_byBusiness) return true;
    const auto it = m_businesses.constFind(business);
    return it != m_businesses.cend() && it->loaded;
}

void DocumentStore::ensureHeldLocked(QMutexLocker<QMutex> &lock, const QString &business) const {
    // Checked again after each load: a business loaded meanwhile may have been let go again
    // (a budget smaller than what the other requests hold).
    while (!heldLocked(business) && m_open) {
        lock.unlock();
        const_cast<DocumentStore *>(this)->loadBusiness(business);
        lock.relock();
    }
}

void DocumentStore::loadBusiness(const QString &business) {
    if (preparingAlone == this) {
        // Inside commitAlone's preparation, which holds the gate, its scopes and their turn.
        loadBusinessWhileCommitting(business);
        return;
    }
    {
        QReadLocker gate(&m_gate);
        if (!m_open) return;
        loadBusinessWhileCommitting(business);
    }
    letGoOverBudget(business);
}

void DocumentStore::loadBusinessWhileCommitting(const QString &business) {
    // One load at a time; a commit of the business loads it before it takes its scope, so
    // nothing commits to it meanwhile on this server.
    QMutexLocker loading(&m_loadMutex);
    {
        QMutexLocker lock(&m_mutex);
        if (heldLocked(business)) return;
    }
    // Its documents as of its scope's mark, read together: from there its log brings it
    // forward, each later commit once.
    std::vector<std::pair<QString, StoredRow>> rows;
    ScopeMarks marks;
    m_database->loadBusinesses(
        {business}, [&rows](const QString &path, StoredRow row) { rows.emplace_back(path, std::move(row)); }, &marks);
    QMutexLocker lock(&m_mutex);
    HeldBusiness &held = m_businesses[business];
    held.loaded = true;
    held.bytes = 0;
    held.lastUsedMs = nowMs();
    held.lastUse = ++m_uses;
    ++m_loads;
    m_scopes.insert(business, marks.value(business));
    for (auto &[path, row] : rows) putLocked(path, Entry{std::move(row.blob), row.createTime, row.updateTime});
}

void DocumentStore::letGoLocked(const QString &business) {
    // The business document (in its city's collection), then every collection below it.
    if (findLocked(business)) putLocked(business, std::nullopt);
    m_scopes.remove(business);
    m_scopeLocks.forget(business);
    const QString prefix = business + QLatin1Char('/');
    for (auto it = m_collections.begin(); it != m_collections.end();) {
        if (!it.key().startsWith(prefix)) {
            ++it;
            continue;
        }
        for (const auto &[id, entry] : it->docs) {
            m_bytes -= entry.blob.size();
            --m_count;
        }
        it = m_collections.erase(it);
    }
    const auto held = m_businesses.find(business);
    if (held == m_businesses.end()) return;
    if (held->holds == 0) {
        m_businesses.erase(held);
    } else {
        held->loaded = false;
        held->bytes = 0;
    }
}

qint64 DocumentStore::heldBytesLocked() const {
    qint64 total = 0;
    for (const HeldBusiness &held : std::as_const(m_businesses))
        if (held.loaded) total += held.bytes;
    return total;
}

void DocumentStore::letGoOverBudgetWhileCommitting(const QString &keep) {
    if (!m_byBusiness) return;
    QMutexLocker lock(&m_mutex);
    qint64 total = heldBytesLocked();
    while (total > m_holdLimits.budgetBytes) {
        QString oldest;
        quint64 oldestUse = std::numeric_limits<quint64>::max();
        for (auto it = m_businesses.cbegin(); it != m_businesses.cend(); ++it)
            if (it->loaded && it->holds == 0 && it.key() != keep && it->lastUse < oldestUse) {
                oldest = it.key();
                oldestUse = it->lastUse;
            }
        if (oldest.isEmpty()) return;  // the rest is in use
        total -= m_businesses.value(oldest).bytes;
        letGoLocked(oldest);
    }
}

void DocumentStore::letGoIdleBusinesses() {
    if (!m_byBusiness) return;
    // Not while a commit waits on the database: the commits after it would wait too.
    if (!m_gate.tryLockForWrite(kLetGoWaitMs)) return;
    const GateRelease alone{&m_gate};
    QMutexLocker lock(&m_mutex);
    const qint64 now = nowMs();
    QStringList idle;
    for (auto it = m_businesses.cbegin(); it != m_businesses.cend(); ++it)
        if (it->loaded && it->holds == 0 && now - it->lastUsedMs >= m_holdLimits.idleMs) idle.push_back(it.key());
    for (const QString &business : idle) letGoLocked(business);
}

void DocumentStore::setHoldLimits(const HoldLimits &limits) {
    {
        QMutexLocker lock(&m_mutex);
        m_holdLimits = limits;
    }
    letGoOverBudget(QString());
}

void DocumentStore::letGoOverBudget(const QString &keep) {
    if (!m_byBusiness) return;
    {
        QMutexLocker lock(&m_mutex);
        if (heldBytesLocked() <= m_holdLimits.budgetBytes) return;
    }
    if (!m_gate.tryLockForWrite(kLetGoWaitMs)) return;  // the next commit or load tries again
    const GateRelease alone{&m_gate};
    letGoOverBudgetWhileCommitting(keep);
}

QStringList DocumentStore::heldBusinesses() const {
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (auto it = m_businesses.cbegin(); it != m_businesses.cend(); ++it)
        if (it->loaded) out.push_back(it.key());
    out.sort();
    return out;
}

qint64 DocumentStore::businessLoads() const {
    QMutexLocker lock(&m_mutex);
    return m_loads;
}

DocumentStore::BusinessHold DocumentStore::holdBusiness(const QString &path) const {
    QString business = CommitScope::of(path);
    if (!m_byBusiness || business.isEmpty()) return {};
    QMutexLocker lock(&m_mutex);
    ++m_businesses[business].holds;
    return BusinessHold(this, std::move(business));
}

DocumentStore::BusinessHold::~BusinessHold() { release(); }

DocumentStore::BusinessHold::BusinessHold(BusinessHold &&other) noexcept
    : m_store(std::exchange(other.m_store, nullptr)), m_business(std::move(other.m_business)) {}

DocumentStore::BusinessHold &DocumentStore::BusinessHold::operator=(BusinessHold &&other) noexcept {
    if (this != &other) {
        release();
        m_store = std::exchange(other.m_store, nullptr);
        m_business = std::move(other.m_business);
    }
    return *this;
}

void DocumentStore::BusinessHold::release() {
    const DocumentStore *store = std::exchange(m_store, nullptr);
    if (!store) return;
    QMutexLocker lock(&store->m_mutex);
    const auto it = store->m_businesses.find(m_business);
    if (it == store->m_businesses.end()) return;
    --it->holds;
    // Idle from now on, not from its last read.
    it->lastUsedMs = store->nowMs();
    it->lastUse = ++store->m_uses;
    if (it->holds == 0 && !it->loaded) store->m_businesses.erase(it);
}

}  // namespace cloud

namespace cloud {

std::vector<DocumentStore::Candidate> DocumentStore::cityCandidates(const Caller &caller,
                                                                    const docs::StructuredQuery &q,
                                                                    AccessRequest::Reach reach) const {
    const QString why = q.validate();
    if (!why.isEmpty()) invalid(why);
    StoreLimits::checkQuery(q);
    const QString collectionPath = q.collectionPath();
    {
        QMutexLocker lock(&m_mutex);
        checkAccessLocked(caller, AccessRequest::Operation::List, collectionPath, nullptr, nullptr, &q, reach);
    }
    std::vector<Candidate> out;
    const qsizetype idAt = collectionPath.size() + 1;
    m_database->loadCity(collectionPath, [&out, idAt](const QString &path, StoredRow row) {
        out.push_back({path.mid(idAt), Entry{std::move(row.blob), row.createTime, row.updateTime}, {}});
    });
    // By id, as the in-memory collections give them.
    std::sort(out.begin(), out.end(),
              [](const Candidate &a, const Candidate &b) { return docs::compareText(a.id, b.id) < 0; });
    return out;
}

}  // namespace cloud
