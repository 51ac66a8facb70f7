/*
 * Reads and rewrites the one document that holds a business's tables, their order and its location
 * names. A change is written as a plan, a function from the stored content to the keys to merge,
 * and `runPlan` carries it out in a transaction: read, check, compute, write. Plans therefore
 * build on what is stored at that moment and not on the caller's copy, which keeps edits from
 * several devices together. Watching takes a separate path, where snapshots are parsed and passed
 * to callbacks.
 */
#include "features/settings/tables/tables_repository.h"

#include "core/utils/firestore_doc_helper.h"
#include "features/settings/tables/floorplan_merge.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

namespace settings::tables {

namespace {

// The document's three top-level keys: a map from table id to table, a list of table ids, and a
// list of location names.
const QString kById = QStringLiteral("tablesById");
const QString kOrder = QStringLiteral("order");
const QString kLocations = QStringLiteral("locationsOrder");

// With merging on, keys left out of a write keep their stored values, also inside nested maps.
// Plans can thus return just the keys they change, but leaving a table out of the map does not
// delete it.
docs::SetOptions merge() { return docs::SetOptions{true}; }

// The stored document as the writers see it: what TablesDoc reads (its kind checks included),
// and the raw pieces they rewrite.
struct Stored {
    QVariantMap byId;
    QStringList order;
    QStringList locations;
};

// Turns the raw document into the form the plans use; missing keys become empty containers.
// Parsing comes first so that a malformed document throws before a plan can write over it.
Stored storedOf(const QVariantMap &data) {
    TablesDoc::fromMap(data);  // fails on a value of the wrong kind
    Stored s;
    s.byId = base::asMap(data.value(kById)).value_or(QVariantMap());
    for (const QVariant &v : base::asList(data.value(kOrder)).value_or(QVariantList()))
        s.order.append(base::textForm(v));
    for (const QVariant &v : base::asList(data.value(kLocations)).value_or(QVariantList()))
        s.locations.append(base::textForm(v));
    return s;
}

// Compares with `sameLocation` and not with `==`, so that the lists follow the same rule for equal
// names as the tables do.
bool holds(const QStringList &names, const QString &name) {
    for (const QString &n : names)
        if (sameLocation(n, name)) return true;
    return false;
}

// The keys to merge into the document, or none to write nothing.
using Plan = std::function<std::optional<QVariantMap>(const Stored &)>;

// One attempt of the transaction. Firestore may repeat it after a conflict, so a plan must depend
// on nothing but its captures and the stored content, and must have no side effects.
QCoro::Task<> planStep(docs::Transaction &t, docs::DocumentReference ref, Plan plan, QString deletedTableId) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    // A document that does not exist is treated as an empty one.
    const Stored stored = storedOf(snap.exists() ? snap.data() : QVariantMap());
    const std::optional<QVariantMap> keys = plan(stored);
    // Ends without any write, so the metadata is not touched either.
    if (!keys) co_return;
    QVariantMap data = core::FirestoreDocHelper::metaUpdate();
    for (auto it = keys->cbegin(); it != keys->cend(); ++it) data.insert(it.key(), it.value());
    if (!deletedTableId.isEmpty()) {
        const QList<QPair<docs::FieldPath, QVariant>> fields{
            {docs::FieldPath{kById, deletedTableId}, docs::FieldValue::deleteField()}};
        t.update(ref, fields);
    }
    t.set(ref, data, merge());
}

// Writes empty containers only if the document is absent. `afterRead` runs between the read and
// the write, on each attempt.
QCoro::Task<> ensureStep(docs::Transaction &t, docs::DocumentReference ref, std::function<void()> afterRead) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    if (afterRead) afterRead();
    if (snap.exists()) co_return;
    QVariantMap data = core::FirestoreDocHelper::metaUpdate();
    data.insert(kById, QVariantMap());
    data.insert(kOrder, QVariantList());
    data.insert(kLocations, QVariantList());
    t.set(ref, data, merge());
}

// The lambda itself is no coroutine: it passes its captures by value to `planStep`, whose frame
// then owns them and does not depend on the lambda staying alive.
QCoro::Task<> runPlan(docs::Firestore *firestore, docs::DocumentReference ref, Plan plan, QString deletedTableId = {}) {
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, plan, deletedTableId](docs::Transaction &t) {
        return planStep(t, ref, plan, deletedTableId);
    };
    co_await firestore->runTransaction(std::move(body));
}

QVariantList listOf(const QStringList &names) {
    QVariantList out;
    for (const QString &n : names) out.append(n);
    return out;
}

// Every table of `location` moved to `target`; whether any moved.
bool moveTables(QVariantMap &byId, const QString &location, const QString &target) {
    bool changed = false;
    // Entries that are not maps are skipped and stay as they are. A moved table is written back
    // normalized, the others keep their stored form.
    for (auto it = byId.begin(); it != byId.end(); ++it) {
        const auto m = base::asMap(it.value());
        if (!m) continue;
        TableDef t = TableDef::fromMap(it.key(), *m);
        if (!sameLocation(t.location, location)) continue;
        t.location = target;
        it.value() = t.normalized().toMap();
        changed = true;
    }
    return changed;
}

}  // namespace

TablesRepository::TablesRepository(docs::Firestore &firestore) : m_firestore(&firestore) {}

docs::DocumentReference TablesRepository::docRef(const base::BusinessPath &business) const {
    return m_firestore->doc(business.documentPath(QStringLiteral("tables/tables_list")));
}

// The read and the skeleton's write in one transaction, so that a second device's first call
// cannot empty the maps a first device filled meanwhile.
QCoro::Task<> TablesRepository::ensureInitialized(base::BusinessPath business) const {
    const docs::DocumentReference ref = docRef(business);
    // Copied into a local so that the lambda captures the hook itself and not `this`.
    const std::function<void()> afterRead = m_afterEnsureRead;
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, afterRead](docs::Transaction &t) {
        return ensureStep(t, ref, afterRead);
    };
    co_await m_firestore->runTransaction(std::move(body));
}

// Reports a missing document as an empty `TablesDoc`, not as an error. The callbacks are copied
// into the listener, so what they refer to must outlive the returned registration.
docs::ListenerRegistration TablesRepository::watchTablesDoc(const base::BusinessPath &business,
                                                            std::function<void(const TablesDoc &)> onData,
                                                            std::function<void(const QString &)> onError) const {
    auto deliver = [onData, onError](const docs::DocumentSnapshot &snap) {
        TablesDoc doc;
        // Only the parsing is inside the `try`. An exception thrown by `onData` is therefore not
        // reported as a bad document.
        try {
            if (snap.exists()) doc = TablesDoc::fromMap(snap.data());
        } catch (...) {
            if (onError) onError(platform::errorText(std::current_exception(), QStringLiteral("Nepoznata greška.")));
            return;
        }
        if (onData) onData(doc);
    };
    auto fail = [onError](const docs::DocsError &e) {
        if (onError) onError(e.message());
    };
    return docRef(business).addSnapshotListener(deliver, fail);
}

// Writes the table in full, whether or not its id exists yet, and adds the id to the order if
// needed. An unknown location is appended: with "Indoor" stored, a table in "Terrace" gives
// "Indoor", "Terrace".
QCoro::Task<> TablesRepository::upsertTable(base::BusinessPath business, TableDef table) const {
    const TableDef t = table.normalized();
    Plan plan = [t](const Stored &s) -> std::optional<QVariantMap> {
        QVariantMap byId = s.byId;
        byId.insert(t.id, t.toMap());
        QStringList locations = s.locations;
        if (!t.location.isEmpty() && !holds(locations, t.location)) locations.append(t.location);
        return QVariantMap{{kById, byId},
                           {kOrder, listOf(core::FirestoreDocHelper::ensureInOrder(s.order, t.id))},
                           {kLocations, listOf(locations)}};
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

// Applies just the fields the user changed to the table as stored now. If the editor raised
// `maxGuests` from 4 to 6 while another device set the table inactive, the result is inactive with
// 6 guests.
QCoro::Task<> TablesRepository::updateTable(base::BusinessPath business, TableDef original, TableDef edited) const {
    const QVariantMap before = original.normalized().toMap(), after = edited.normalized().toMap();
    const QString id = original.id;
    Plan plan = [id, before, after](const Stored &s) -> std::optional<QVariantMap> {
        const auto m = base::asMap(s.byId.value(id));
        // Throwing here aborts the transaction, so an edit cannot bring a deleted table back.
        if (!m) throw base::AppError::plain(QString::fromUtf8("Sto je u međuvremenu obrisan."));
        QVariantMap merged = TableDef::fromMap(id, *m).normalized().toMap();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value()) merged.insert(it.key(), it.value());
        // Stored and edited fields can form a combination that neither side had, so the result is
        // normalized once more.
        const TableDef t = TableDef::fromMap(id, merged).normalized();
        QVariantMap byId = s.byId;
        byId.insert(id, t.toMap());
        QStringList locations = s.locations;
        if (!t.location.isEmpty() && !holds(locations, t.location)) locations.append(t.location);
        return QVariantMap{{kById, byId}, {kLocations, listOf(locations)}};
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

// The plan takes the id out of the order; the table itself is removed by `planStep`, which gets
// the id as an extra argument. Both happen in the same transaction.
QCoro::Task<> TablesRepository::deleteTable(base::BusinessPath business, QString tableId) const {
    Plan plan = [tableId](const Stored &s) -> std::optional<QVariantMap> {
        return QVariantMap{{kOrder, listOf(core::FirestoreDocHelper::removeFromOrder(s.order, tableId))}};
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan), tableId);
}

QCoro::Task<> TablesRepository::setActive(base::BusinessPath business, bool active, QString tableId) const {
    Plan plan = [active, tableId](const Stored &s) -> std::optional<QVariantMap> {
        const auto m = base::asMap(s.byId.value(tableId));
        // Switching a table that is gone does nothing, unlike `updateTable`, which throws.
        if (!m) return std::nullopt;
        TableDef t = TableDef::fromMap(tableId, *m);
        t.active = active;
        QVariantMap byId = s.byId;
        byId.insert(tableId, t.normalized().toMap());
        return QVariantMap{{kById, byId}};
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

QCoro::Task<> TablesRepository::addLocation(base::BusinessPath business, QString name) const {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return;
    Plan plan = [trimmed](const Stored &s) -> std::optional<QVariantMap> {
        // A name already held is not added twice, and nothing is written.
        if (holds(s.locations, trimmed)) return std::nullopt;
        return QVariantMap{{kLocations, listOf(s.locations + QStringList{trimmed})}};
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

// Renames in place and moves the tables along. From "Indoor", "Patio", "Bar", renaming "Patio" to
// "Terrace" gives "Indoor", "Terrace", "Bar". Renaming "Patio" to "Bar" merges the two: "Indoor",
// "Bar", with the tables of "Patio" now in "Bar".
QCoro::Task<> TablesRepository::renameLocation(base::BusinessPath business, QString oldName, QString newName) const {
    const QString from = oldName.trimmed(), to = newName.trimmed();
    if (from.isEmpty() || to.isEmpty() || sameLocation(from, to)) co_return;
    Plan plan = [from, to](const Stored &s) -> std::optional<QVariantMap> {
        // Tells a rename from a merge. If the new name was already listed, it keeps its own
        // position and the old entry is dropped.
        const bool heldBefore = holds(s.locations, to);
        QStringList list;
        for (const QString &raw : s.locations) {
            const QString entry = raw.trimmed();
            if (entry.isEmpty()) continue;
            if (sameLocation(entry, from)) {
                if (!heldBefore && !holds(list, to)) list.append(to);
            } else if (!holds(list, entry)) {
                list.append(entry);
            }
        }
        // Covers an old name that tables may use but the list lacks: the new name is then
        // appended.
        if (!heldBefore && !holds(list, to)) list.append(to);
        QVariantMap byId = s.byId;
        QVariantMap keys{{kLocations, listOf(list)}};
        if (moveTables(byId, from, to)) keys.insert(kById, byId);
        return keys;
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

// An empty target clears the location of the affected tables. Otherwise they move to the target,
// which is added to the list if it is not there.
QCoro::Task<> TablesRepository::deleteLocation(base::BusinessPath business, QString name, QString target) const {
    const QString gone = name.trimmed(), to = target.trimmed();
    if (gone.isEmpty()) co_return;
    Plan plan = [gone, to](const Stored &s) -> std::optional<QVariantMap> {
        QVariantMap byId = s.byId;
        const bool moved = moveTables(byId, gone, to);
        QStringList list;
        for (const QString &entry : s.locations)
            if (!sameLocation(entry, gone)) list.append(entry.trimmed());
        if (!to.isEmpty() && !holds(list, to)) list.append(to);
        QVariantMap keys{{kLocations, listOf(list)}};
        if (moved) keys.insert(kById, byId);
        return keys;
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

// Blanks and repeated names are dropped first, the first occurrence winning. The merge with the
// stored list happens inside the plan, so it uses the locations as they are when the order is
// written.
QCoro::Task<> TablesRepository::setLocationsOrder(base::BusinessPath business, QStringList names) const {
    QStringList list;
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        if (!name.isEmpty() && !holds(list, name)) list.append(name);
    }
    Plan plan = [list](const Stored &s) -> std::optional<QVariantMap> {
        return QVariantMap{{kLocations, listOf(mergeLocationOrder(list, s.locations))}};
    };
    co_await runPlan(m_firestore, docRef(business), std::move(plan));
}

}  // namespace settings::tables
