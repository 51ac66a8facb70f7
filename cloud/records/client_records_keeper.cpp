/*
 * Turns reservation changes into updated client records and index entries. The constructor starts
 * a worker thread, hears the store's commits there and queues a catch-up from the stored cursor.
 * Commits and catch-up both put business and client pairs into one set, which refreshDirty empties
 * a few milliseconds later through refreshClients. That function reads, derives, commits with
 * preconditions and starts over when another writer got in between. The cursor moves after a turn
 * succeeds, so it trails the records. The static refresh and rebuild use the same refreshClients
 * on the caller's thread and touch neither the set nor the cursor.
 */
#include "cloud/records/client_records_keeper.h"

#include "cloud/http/cloud_server.h"
#include "cloud/records/client_record_builder.h"
#include "cloud/store/documents_service.h"
#include "platform/docs/model/docs_error.h"
#include "shared/base/business_docs.h"
#include "shared/clients_index/client_index_key.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <map>

namespace cloud {

namespace {

const QString kSeparator = QStringLiteral("\n");
const QString kAppliedThrough = QStringLiteral("appliedThrough");
// Total tries, the first included: a race lost on the eighth is thrown to the caller.
constexpr int kAttempts = 8;
constexpr int kCursorEveryMs = 3000;
constexpr int kCoalesceMs = 10;

bool isReservationPath(const QString &path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    // The size test comes first, so parts[0] and parts[2] exist when they are read. A match has
    // the form city/business/reservations/id; a document nested deeper under a reservation does
    // not count.
    return parts.size() == 4 && base::BusinessPath::isCityCollection(parts[0]) &&
           parts[2] == base::BusinessDocs::reservationsCollectionId();
}

QList<docs::Document> reservationsOf(DocumentStore &store, const base::BusinessPath &business,
                                     const QString &clientId) {
    docs::StructuredQuery q;
    q.parent = business.path();
    q.collectionId = base::BusinessDocs::reservationsCollectionId();
    q.filters << docs::FieldFilter{docs::FieldPath{QStringLiteral("clientId")}, docs::FieldFilter::Op::Equal, clientId};
    QList<docs::Document> out;
    // The query narrows by the stored "clientId" field; clientIdOf then has the last word, the
    // same reading that onCommit and rebuild use to decide whose reservation it is.
    for (docs::Document &d : store.query(Caller::system(), q))
        if (ClientRecordBuilder::clientIdOf(d.fields) == clientId) out.push_back(std::move(d));
    return out;
}

bool isAbsentText(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    // Text of nothing but spaces counts as absent too, so a record whose name is "  " still gets
    // one from the reservations.
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Ties a write to the state it was derived from: a document that was read must still have that
// update time, and one that was not there must still be missing. Otherwise the commit fails and
// refreshClients reads again.
docs::Precondition sameAs(const std::optional<docs::Document> &read) {
    return read ? docs::Precondition::updatedAt(read->updateTime) : docs::Precondition::mustExist(false);
}

// The record's write, or none when it holds all of it already.
std::optional<docs::Write> recordWrite(const QString &path, const QString &clientId, const ClientRecordFigures &f,
                                       const std::optional<docs::Document> &record) {
    // A client with neither record nor history gets no empty record. An existing record goes on
    // even without history, so its figures follow when the last reservation is gone.
    if (!record && f.history.isEmpty()) return std::nullopt;
    const QVariantMap now = record ? record->fields : QVariantMap();
    QVariantMap fields = f.recordFields();
    // Figures from recordFields are compared each time, but these identity and contact values
    // become candidates only when the record has no text of its own, which keeps what the owner
    // typed.
    const auto fill = [&](const QString &key, const QString &value) {
        if (!value.isEmpty() && isAbsentText(now, key)) fields.insert(key, value);
    };
    fill(QStringLiteral("id"), clientId);
    fill(QStringLiteral("name"), f.name);
    fill(QStringLiteral("email"), f.email);
    // The record may hold the phone under either key. With "clientPhone" present, "phone" stays
    // unfilled, so the record does not end up with two numbers; the uid below follows the same
    // rule over three keys.
    if (isAbsentText(now, QStringLiteral("clientPhone"))) fill(QStringLiteral("phone"), f.phone);
    if (isAbsentText(now, QStringLiteral("uid")) && isAbsentText(now, QStringLiteral("userId")))
        fill(QStringLiteral("clientUid"), f.clientUid);
    QVariantMap changed;
    QList<docs::FieldPath> mask;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const auto held = now.constFind(it.key());
        // Dropping identical values makes a repeated run end with an empty mask and no write. When
        // only one figure differs, the mask names that one field and the rest of the record is not
        // written.
        if (held != now.cend() && docs::identicalValues(*held, *it)) continue;
        changed.insert(it.key(), *it);
        mask << docs::FieldPath{it.key()};
    }
    if (mask.isEmpty()) return std::nullopt;
    docs::Write w;
    w.path = path;
    w.fields = changed;
    w.mask = mask;
    w.precondition = sameAs(record);
    return w;
}

// Adds to `fields` and `mask` what the client's index entry lacks of the figures.
void addIndexChanges(const QString &key, const QString &clientId, const ClientRecordFigures &f,
                     const std::optional<docs::Document> &index, QVariantMap &entries, QList<docs::FieldPath> &mask) {
    const QVariantMap clients = index ? index->fields.value(QStringLiteral("clients")).toMap() : QVariantMap();
    const QVariant heldEntry = clients.value(key);
    // Something held under the key that is not a map counts as not listed, so the identity fields
    // are written along with the figures.
    const bool listed = heldEntry.typeId() == QMetaType::QVariantMap;
    // A client without reservations is not added to the index, while one already listed still has
    // "last" and "stats" brought in line.
    if (f.history.isEmpty() && !listed) return;
    const QVariantMap entry = heldEntry.toMap();
    QVariantMap fields{{QStringLiteral("last"), f.last}, {QStringLiteral("stats"), f.stats}};
    if (!listed) {
        // A client the book did not list yet (booked through the client's own application).
        fields.insert(QStringLiteral("id"), clientId);
        if (!f.name.isEmpty()) fields.insert(QStringLiteral("name"), f.name);  // the reader takes the letter from it
        if (!f.email.isEmpty()) fields.insert(QStringLiteral("email"), f.email);
        if (!f.phone.isEmpty()) fields.insert(QStringLiteral("phone"), f.phone);
        if (!f.clientUid.isEmpty()) fields.insert(QStringLiteral("clientUid"), f.clientUid);
    }
    QVariantMap changed;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const auto held = entry.constFind(it.key());
        if (held != entry.cend() && docs::identicalValues(*held, *it)) continue;
        changed.insert(it.key(), *it);
        // The path goes down to the single field, for example clients / key / stats. A mask of
        // just "clients" would replace the whole map and drop the other clients' entries.
        mask << docs::FieldPath{QStringLiteral("clients"), key, it.key()};
    }
    if (!changed.isEmpty()) entries.insert(key, changed);
}

using ReservationsByClient = std::map<QString, QList<docs::Document>>;

// The writes that bring these clients of one business up to date: their records, then one write
// of the index; none when everything holds already.
QList<docs::Write> planClients(DocumentStore &store, const base::BusinessPath &business,
                               const ReservationsByClient &clients) {
    const QString indexPath = base::BusinessDocs::clientsIndex(business);
    // Read once, before the records: every client of the chunk is compared with this one state,
    // and its update time becomes the precondition of the index write below.
    const auto index = store.get(Caller::system(), indexPath);
    QList<docs::Write> writes;
    QVariantMap entries;
    QList<docs::FieldPath> mask;
    for (const auto &[clientId, reservations] : clients) {
        const QString recordPath = base::BusinessDocs::client(business, clientId);
        const ClientRecordFigures figures = ClientRecordBuilder::build(reservations);
        const auto record = store.get(Caller::system(), recordPath);
        if (auto w = recordWrite(recordPath, clientId, figures, record)) writes << *w;
        const QString email = record ? record->fields.value(QStringLiteral("email")).toString() : figures.email;
        addIndexChanges(clients_index::ClientIndexKey::forClient(clientId, email), clientId, figures, index, entries,
                        mask);
    }
    // However many clients changed, the index gets a single write, and it must stay the last in
    // the list: refreshClients looks at writes.last() to recognise and drop it when the index is
    // full.
    if (!mask.isEmpty()) {
        docs::Write w;
        w.path = indexPath;
        w.fields = {{QStringLiteral("clients"), entries}};
        w.mask = mask;
        w.precondition = sameAs(index);
        writes << w;
    }
    return writes;
}

// Up to this many clients' records go in one commit (with the index write, under the store's
// limit of writes per commit).
constexpr int kClientsPerCommit = 400;

// `known`: the clients' reservations, when the caller has read them already.
void refreshClients(DocumentStore &store, const base::BusinessPath &business, const QStringList &clients,
                    const ReservationsByClient *known) {
    if (!business.isValid()) return;
    // Each chunk is its own commit: 900 clients go as 400, 400 and 100. If a later chunk throws,
    // the earlier ones stay written.
    for (qsizetype from = 0; from < clients.size(); from += kClientsPerCommit) {
        const QStringList chunk = clients.mid(from, kClientsPerCommit);
        for (int attempt = 1;; ++attempt) {
            ReservationsByClient reservations;
            for (const QString &client : chunk) {
                // An id that cannot be a path segment has no record path, so it is passed over
                // instead of failing the whole chunk.
                if (!base::BusinessPath::isValidSegment(client)) continue;
                // What the caller read beforehand serves the first attempt only. After a lost race
                // it may be stale, so later attempts query the store. Without `known` the iterator
                // is a mere placeholder, and the condition below never compares it.
                const auto found = known && attempt == 1 ? known->find(client) : ReservationsByClient::const_iterator();
                reservations[client] = known && attempt == 1 && found != known->end()
                                           ? found->second
                                           : reservationsOf(store, business, client);
            }
            QList<docs::Write> writes = planClients(store, business, reservations);
            // Nothing differs, which is also how a retry ends when the other writer has already
            // stored the same figures.
            if (writes.isEmpty()) break;
            try {
                try {
                    store.commit(Caller::system(), writes);
                } catch (const docs::DocsError &e) {
                    // A full client book (its one document at the store's limit) still gets the
                    // records right; the index's figures wait for room.
                    if (e.code() != QLatin1String("invalid-argument") ||
                        writes.last().path != base::BusinessDocs::clientsIndex(business))
                        throw;
                    qWarning().noquote() << "cloud: the client book of" << business.path()
                                         << "has no room for the figures:" << e.message();
                    writes.removeLast();
                    // The list is empty when the index was the only change. A DocsError from this
                    // second commit still reaches the outer catch, since the inner handler lies
                    // inside the outer try, so a race here is retried as well.
                    if (!writes.isEmpty()) store.commit(Caller::system(), writes);
                }
                break;
            } catch (const docs::DocsError &e) {
                // Another writer came between the reads and the write (a desk, another server):
                // read again and derive again.
                const bool raced =
                    e.code() == QLatin1String("failed-precondition") || e.code() == QLatin1String("already-exists");
                // Other errors would come back on a retry, so they leave at once; a race leaves
                // after the last attempt.
                if (!raced || attempt >= kAttempts) throw;
            }
        }
    }
}

}  // namespace

ClientRecordsKeeper::ClientRecordsKeeper(CloudContext &context) {
    auto *documents = context.part<DocumentsService>();
    // m_store stays null in this case and no thread is started; flush and the destructor test for
    // that and return.
    if (!documents || !context.options().keepClientRecords) return;
    m_store = &documents->store();
    // Created without a parent, because Qt does not move an object that has one to another thread.
    m_work = new QObject;
    m_work->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("client records"));
    m_thread.start();
    // The thread must be running by now, since this call waits for its event loop. The timer is
    // made there because a QTimer has to live in its parent's thread and be started and stopped
    // from it. The observer is in place before the catch-up runs; a client found by both is one
    // element of the set. The catch-up is only queued, so construction does not wait for the scan.
    runOnThread([this] {
        m_cursorTimer = new QTimer(m_work);
        m_cursorTimer->setSingleShot(true);
        m_cursorTimer->setInterval(kCursorEveryMs);
        connect(m_cursorTimer, &QTimer::timeout, m_work, [this] { writeCursor(); });
        // Heard on this thread, where the records are brought up to date.
        m_observer = m_store->addObserver(m_work, [this](const CommitEvent &event) { onCommit(event); });
        // What a stop left undone: the reservations written after the last applied commit.
        QTimer::singleShot(0, m_work, [this] { catchUpFromCursor(); });
    });
}

ClientRecordsKeeper::~ClientRecordsKeeper() {
    if (!m_store) return;
    m_store->removeObserver(m_observer);
    // After what is queued for the thread: a turn already asked for is taken first.
    runOnThread([this] { stopWork(); });
    // The event loop must be told to end before wait(), which would otherwise block for good.
    // m_work can be deleted from here only after that, and takes its child m_cursorTimer along.
    m_thread.quit();
    m_thread.wait();
    delete m_work;  // its thread has ended: nothing of it runs any more
}

void ClientRecordsKeeper::runOnThread(const std::function<void()> &work) {
    // A blocking queued call from the keeper's own thread would wait for itself forever, so there
    // the work runs directly.
    if (QThread::currentThread() == &m_thread) work();
    else QMetaObject::invokeMethod(m_work, work, Qt::BlockingQueuedConnection);
}

void ClientRecordsKeeper::stopWork() {
    m_cursorTimer->stop();
    // With clients still waiting, the stored cursor is left at its earlier time; the next start
    // then looks at more reservations than needed rather than too few.
    if (m_dirty.isEmpty()) writeCursor();
}

void ClientRecordsKeeper::writeCursor() {
    if (!m_unwrittenCursor) return;
    try {
        docs::Write cursor;
        cursor.path = cursorPath();
        cursor.fields = {{kAppliedThrough, QVariant::fromValue(*m_unwrittenCursor)}};
        cursor.mask = QList<docs::FieldPath>{docs::FieldPath{kAppliedThrough}};
        m_store->commit(Caller::system(), {cursor});
        // Cleared only after the commit went through. On failure the value stays, for a later turn
        // or stopWork to write.
        m_unwrittenCursor.reset();
    } catch (const std::exception &e) {
        qWarning().noquote() << "cloud: the client records' cursor could not be written:" << e.what();
    }
}

void ClientRecordsKeeper::onCommit(const CommitEvent &event) {
    bool any = false;
    for (const CommitEvent::Change &c : event.changes) {
        // The cursor's own commit is dropped here too: its path has two segments, so writing it
        // does not set off another turn.
        if (!isReservationPath(c.path)) continue;
        const QString business = base::BusinessPath::enclosing(c.path).path();
        // Both sides count. A new reservation has only `after` and a deleted one only `before`;
        // one moved from client A to client B marks both, as A's figures must lose it and B's gain
        // it.
        for (const auto *side : {&c.before, &c.after}) {
            if (!*side) continue;
            const QString client = ClientRecordBuilder::clientIdOf((*side)->fields);
            if (client.isEmpty()) continue;
            m_dirty.insert(business + kSeparator + client);
            any = true;
        }
    }
    if (!any) return;
    m_dirtyThrough = std::max(m_dirtyThrough, event.commitTime);
    schedule();
}

void ClientRecordsKeeper::schedule() {
    // One pending turn is enough, since it takes whatever is in m_dirty when it runs.
    if (m_scheduled) return;
    m_scheduled = true;
    // A moment after the commit, which has been answered by then, without competing with its
    // answer for the processor or the disk; the clients of the commits that come meanwhile (a
    // move of many reservations, several desks at once) are taken in the same turn.
    QTimer::singleShot(kCoalesceMs, m_work, [this] { refreshDirty(); });
}

void ClientRecordsKeeper::flush() {
    if (!m_store) return;
    runOnThread([this] { refreshDirty(); });
}

void ClientRecordsKeeper::refreshDirty() {
    // Cleared before the early return, so that a turn finding nothing, such as the timer firing
    // after a flush, does not block later scheduling.
    m_scheduled = false;
    if (!m_store || m_dirty.isEmpty()) return;
    const QSet<QString> dirty = std::exchange(m_dirty, {});
    // Taken together with the set, so the cursor written for this turn cannot run ahead to commits
    // whose clients are not in `dirty`.
    const docs::Timestamp through = m_dirtyThrough;
    std::map<QString, QStringList> byBusiness;
    // Splits at the first separator only: the part before it is the business path, and everything
    // after it, further line breaks included, is the client id.
    for (const QString &item : dirty) byBusiness[item.section(kSeparator, 0, 0)] << item.section(kSeparator, 1);
    bool allDone = true;
    for (auto &[business, clients] : byBusiness) {
        clients.sort();
        // Caught per business, so a failure in one does not keep the others in this turn from
        // being updated.
        try {
            refreshClients(*m_store, base::BusinessPath::parse(business), clients, nullptr);
        } catch (const std::exception &e) {
            allDone = false;
            qWarning().noquote() << "cloud: the client records of" << business << "could not be updated:" << e.what();
        }
    }
    if (!allDone || !m_dirty.isEmpty()) return;
    const bool first = !m_store->get(Caller::system(), cursorPath());
    m_unwrittenCursor = through;
    // A running timer is not restarted, or steady commits would put the write off again and again.
    // Turns at 0, 1 and 2 seconds lead to one write at about 3 seconds, holding the time of the
    // latest.
    if (first) writeCursor();  // from now on a stop is caught up with at the next start
    else if (!m_cursorTimer->isActive()) m_cursorTimer->start();
}

void ClientRecordsKeeper::catchUpFromCursor() {
    const auto cursor = m_store->get(Caller::system(), cursorPath());
    if (!cursor) return;  // a new data folder: nothing was written before this keeper
    const docs::Timestamp from = cursor->fields.value(kAppliedThrough).value<docs::Timestamp>();
    m_store->forEachStored(
        [&](const StoredDocument &d) {
            // A document stamped exactly with the cursor's time belongs to a commit already
            // applied. Time and path are checked before decode(), so only reservations that matter
            // are decoded.
            if (d.updateTime <= from || !isReservationPath(d.path)) return;
            const QString client = ClientRecordBuilder::clientIdOf(d.decode().fields);
            if (!client.isEmpty()) m_dirty.insert(base::BusinessPath::enclosing(d.path).path() + kSeparator + client);
            m_dirtyThrough = std::max(m_dirtyThrough, d.updateTime);
        },
        from);
    // Takes the same route as live commits, so clients from both are handled in one turn.
    if (!m_dirty.isEmpty()) schedule();
}

void ClientRecordsKeeper::refresh(DocumentStore &store, const base::BusinessPath &business, const QString &clientId) {
    refreshClients(store, business, {clientId}, nullptr);
}

int ClientRecordsKeeper::rebuild(DocumentStore &store, const QString &business) {
    std::map<QString, ReservationsByClient> clients;  // business -> client -> reservations
    // The scan only collects; the writing starts once it is over, so the store is not changed from
    // inside its own walk.
    store.forEachStored([&](const StoredDocument &d) {
        const QStringList parts = d.path.split(QLatin1Char('/'));
        if (parts.size() != 4) return;
        const base::BusinessPath owner = base::BusinessPath::enclosing(d.path);
        if (!owner.isValid() || (!business.isEmpty() && owner.path() != business)) return;
        if (parts[2] == base::BusinessDocs::reservationsCollectionId()) {
            docs::Document doc = d.decode();
            const QString client = ClientRecordBuilder::clientIdOf(doc.fields);
            if (!client.isEmpty()) clients[owner.path()][client].push_back(std::move(doc));
        } else if (parts[2] == QLatin1String("clients")) {
            // try_emplace leaves a list already gathered for this client untouched. If none turns
            // up, the empty list still counts as known, and the record's figures are derived from
            // no reservations.
            clients[owner.path()].try_emplace(parts[3]);  // a record whose reservations may all be gone
        }
    });
    int looked = 0;
    for (const auto &[path, byClient] : clients) {
        QStringList ids;
        for (const auto &[id, reservations] : byClient) ids << id;
        refreshClients(store, base::BusinessPath::parse(path), ids, &byClient);
        // Counts clients examined, whether or not something was written for them. An error from
        // refreshClients is not caught here: it ends the rebuild, and businesses done before it
        // stay updated.
        looked += int(ids.size());
    }
    return looked;
}

}  // namespace cloud
