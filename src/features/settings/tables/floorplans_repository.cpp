/*
 * Keeps a business's floor plans, zones and default schedule as maps inside one Firestore
 * document, and turns snapshots of it into sorted lists. Each write first makes sure the document
 * exists, because field updates need one. Writes that depend on stored content then run a step
 * coroutine in a transaction, which reads the document, changes the maps in memory and writes them
 * back in one commit. Renames, switches, zone creation and zone deletion go through a plain field
 * update that touches only the named paths. Watchers and one-off reads share the same decoding
 * functions, so a missing document reads as empty lists.
 */
#include "features/settings/tables/floorplans_repository.h"

#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <memory>

namespace settings::tables {

namespace {

const QString kFloorplans = QStringLiteral("floorplans");
const QString kZones = QStringLiteral("zones");
const QString kSchedule = QStringLiteral("schedule");
// The same key is stamped at several depths: on the document, on each floor plan and zone entry,
// and inside schedule maps. A change to an entry normally has to stamp both the entry and the
// document.
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kRules = QStringLiteral("rules");
const QString kDefault = QStringLiteral("defaultFloorplanId");

// This is a marker the server replaces with its own time at commit, not a readable time, so it
// must not be compared or formatted locally.
QVariant now() { return docs::FieldValue::serverTimestamp(); }
// An explicit stored null, which is a valid QVariant. A default-constructed QVariant is invalid
// and stands for a missing key instead.
QVariant null() { return QVariant::fromValue(nullptr); }

QString errorText(std::exception_ptr error) { return platform::errorText(error, QStringLiteral("Nepoznata greška.")); }

// A missing key and a value that is not a map both come back as an empty map, so callers cannot
// tell them apart and need no check before iterating or inserting.
QVariantMap mapIn(const QVariantMap &m, const QString &key) {
    return base::asMap(m.value(key)).value_or(QVariantMap());
}

QVariantMap skeleton() {
    return {{QStringLiteral("version"), qint64(1)},
            {kFloorplans, QVariantMap()},
            {kZones, QVariantMap()},
            {kSchedule, QVariantMap{{kDefault, null()}, {kRules, QVariantList()}, {kUpdatedAt, now()}}},
            {kUpdatedAt, now()},
            {kCreatedAt, now()}};
}

// A merging set leaves the fields it does not name untouched. Leaving one plan out of a written
// map of others would therefore not delete it, which is why deleteStep sends a delete marker.
docs::SetOptions merge() { return docs::SetOptions{true}; }

// The read and the skeleton's write in one transaction: the read of a missing document makes the
// commit require it still missing, so a second device's first call cannot replace the maps a
// first device filled meanwhile.
QCoro::Task<> ensureStep(docs::Transaction &t, docs::DocumentReference ref, std::function<void()> afterRead) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    // The hook runs between the read and the write, the window in which another device can
    // interfere. It runs again each time the transaction is retried.
    if (afterRead) afterRead();
    // An existing document is left exactly as it is, even if some of the skeleton's maps are
    // missing from it; mapIn covers those on reading.
    if (!snap.exists()) t.set(ref, skeleton(), merge());
}

// Reading through the transaction, not through the reference, is what ties the commit to the state
// read here. If another client changes the document meanwhile, the step runs again on fresh data.
QCoro::Task<QVariantMap> readData(docs::Transaction &t, const docs::DocumentReference &ref) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    co_return snap.exists() ? snap.data() : QVariantMap();
}

// The reference, id and entry are taken by value because a coroutine keeps its own copies across
// the suspension, whereas reference parameters would depend on the caller's objects staying alive.
QCoro::Task<> createStep(docs::Transaction &t, docs::DocumentReference ref, QString id, QVariantMap entry) {
    const QVariantMap data = co_await readData(t, ref);
    QVariantMap plans = mapIn(data, kFloorplans);
    plans.insert(id, entry);
    t.set(ref, {{QStringLiteral("version"), qint64(1)}, {kFloorplans, plans}, {kUpdatedAt, now()}}, merge());
}

// Lays the given fields over the stored entry, one top-level key at a time, so keys missing from
// the given map survive. If the entry does not exist it is created, unlike in editsStep, which
// refuses. Example: stored name A with createdAt T1, given name B with createdAt T2, ends as name
// B with createdAt T1.
QCoro::Task<> saveStep(docs::Transaction &t, docs::DocumentReference ref, QString id, QVariantMap given) {
    const QVariantMap data = co_await readData(t, ref);
    QVariantMap plans = mapIn(data, kFloorplans);
    QVariantMap entry = mapIn(plans, id);
    // Has to be taken before the loop, which may overwrite it with the caller's value.
    const QVariant createdAt = entry.value(kCreatedAt);
    for (auto it = given.cbegin(); it != given.cend(); ++it) entry.insert(it.key(), it.value());
    // Set after the loop so that the id always equals the map key, whatever id the given map
    // carries.
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("version"), qint64(1));
    entry.insert(kUpdatedAt, now());
    // Without a stored creation time, the one in the given map, if there is one, stays.
    if (createdAt.isValid()) entry.insert(kCreatedAt, createdAt);
    plans.insert(id, entry);
    t.set(ref, {{QStringLiteral("version"), qint64(1)}, {kFloorplans, plans}, {kUpdatedAt, now()}}, merge());
}

// Copies the whole source entry, including keys this code does not know, and then replaces only
// what must differ. The source is read in the same transaction as the write, so the copy reflects
// its state at commit.
QCoro::Task<> duplicateStep(docs::Transaction &t, docs::DocumentReference ref, QString sourceId, QString newId) {
    const QVariantMap data = co_await readData(t, ref);
    QVariantMap plans = mapIn(data, kFloorplans);
    const auto source = base::asMap(plans.value(sourceId));
    // Also reached when the stored value is not a map. Throwing before the set means nothing is
    // written.
    if (!source) throw base::AppError::stateError(QStringLiteral("Floorplan not found: %1").arg(sourceId));
    QVariantMap copy = *source;
    copy.insert(QStringLiteral("id"), newId);
    copy.insert(QStringLiteral("name"), FloorplansRepository::suggestDuplicateName(*source));
    copy.insert(kCreatedAt, now());
    copy.insert(kUpdatedAt, now());
    copy.insert(QStringLiteral("duplicatedFrom"), sourceId);
    plans.insert(newId, copy);
    t.set(ref, {{kFloorplans, plans}, {kUpdatedAt, now()}}, merge());
}

// A schedule map without the rules and the default that name the floor plan.
QVariantMap pruned(QVariantMap schedule, const QString &floorplanId) {
    QVariantList kept;
    const QVariant rules = schedule.value(kRules);
    // Missing rules count as an empty list, but rules of another type stop the whole operation, so
    // unreadable data is not silently replaced by an empty list.
    if (!base::isNone(rules)) {
        const auto list = base::asList(rules);
        if (!list) throw base::AppError::plain(QStringLiteral("Neispravan zapis tlocrta: \"rules\" mora biti lista."));
        for (const QVariant &rule : *list) {
            const auto m = base::asMap(rule);
            // A rule that names no floor plan is kept, since a missing value differs from the id.
            // List items that are not maps are dropped.
            if (m && m->value(QStringLiteral("floorplanId")) != QVariant(floorplanId)) kept.append(*m);
        }
    }
    schedule.insert(kRules, kept);
    // The default becomes an explicit null, the same form a new zone without a default has.
    // Example: deleting fp_1 from a schedule with default fp_1 and rules for fp_1 and fp_2 leaves
    // a null default and the fp_2 rule.
    if (base::textForm(schedule.value(kDefault)) == floorplanId) schedule.insert(kDefault, null());
    schedule.insert(kUpdatedAt, now());
    return schedule;
}

// Removes the plan and every schedule reference to it in one commit, so no reader sees a zone
// pointing at a plan this delete has already removed. A malformed rules value in any zone throws
// out of pruned before the set, and then the plan stays too.
QCoro::Task<> deleteStep(docs::Transaction &t, docs::DocumentReference ref, QString id) {
    const QVariantMap data = co_await readData(t, ref);
    QVariantMap plans = mapIn(data, kFloorplans);
    plans.remove(id);
    // The removed entry goes as a field delete inside the merged map: one write, one commit.
    plans.insert(id, docs::FieldValue::deleteField());
    QVariantMap zones = mapIn(data, kZones);
    for (auto it = zones.begin(); it != zones.end(); ++it) {
        auto zone = base::asMap(it.value());
        // A zone value that is not a map goes back unchanged.
        if (!zone) continue;
        // A zone without a schedule map does not gain one here, but its updatedAt is still renewed
        // below, as is that of zones that never used the plan.
        if (const auto schedule = base::asMap(zone->value(kSchedule))) zone->insert(kSchedule, pruned(*schedule, id));
        zone->insert(kUpdatedAt, now());
        it.value() = *zone;
    }
    // The document has a schedule of its own beside those of the zones, and it can name the plan
    // as well. If it is missing, one with empty rules is written.
    const QVariantMap schedule = pruned(mapIn(data, kSchedule), id);
    t.set(ref, {{kFloorplans, plans}, {kZones, zones}, {kSchedule, schedule}, {kUpdatedAt, now()}}, merge());
}

// Merges the editor's changes with what is stored now: base is the state the edit is measured
// against, ours the edited state, and stored comes from this transaction's read. The outcome
// leaves through the shared result, because the step itself returns nothing.
QCoro::Task<> editsStep(docs::Transaction &t, docs::DocumentReference ref, QString id, FloorplanBase base,
                        QVariantMap ours, std::shared_ptr<FloorplanMerge> result) {
    const QVariantMap data = co_await readData(t, ref);
    const auto stored = base::asMap(mapIn(data, kFloorplans).value(id));
    // A plan deleted meanwhile is reported and not recreated from the editor's copy.
    if (!stored) throw base::AppError::plain(QString::fromUtf8("Floorplan je u međuvremenu obrisan."));
    *result = mergeFloorplan(base, ours, *stored);
    QList<QPair<docs::FieldPath, QVariant>> fields;
    // One path per merged key, so fields outside the merge's write set are not sent at all. An
    // empty set still renews both timestamps.
    for (auto it = result->write.cbegin(); it != result->write.cend(); ++it)
        fields.append({docs::FieldPath{kFloorplans, id, it.key()}, it.value()});
    fields.append({docs::FieldPath{kFloorplans, id, kUpdatedAt}, now()});
    fields.append({docs::FieldPath{kUpdatedAt}, now()});
    t.update(ref, fields);
}

// The zone is found by the id inside ours; there is no separate id parameter, so a map without one
// is refused with the same error as a deleted zone.
QCoro::Task<> zoneEditStep(docs::Transaction &t, docs::DocumentReference ref, QVariantMap base, QVariantMap ours,
                           std::shared_ptr<ZoneMerge> result) {
    const QVariantMap data = co_await readData(t, ref);
    const QString id = base::textForm(ours.value(QStringLiteral("id")));
    const auto stored = base::asMap(mapIn(data, kZones).value(id));
    if (id.isEmpty() || !stored) throw base::AppError::plain(QString::fromUtf8("Zona je u međuvremenu obrisana."));
    // The ids of the floor plans that exist in this same read, handed to the merge so that it
    // judges references against current plans and not against those the editor once loaded.
    QStringList live;
    const QVariantMap plans = mapIn(data, kFloorplans);
    for (auto it = plans.cbegin(); it != plans.cend(); ++it)
        if (base::asMap(it.value())) live.append(it.key());
    *result = mergeZone(base, ours, *stored, live);
    QVariantMap schedule = base::asMap(result->zone.value(kSchedule)).value_or(QVariantMap());
    schedule.insert(kUpdatedAt, now());
    // Only the two schedules and the timestamps are written. A name, order or active flag changed
    // in ours is not stored by this path; renameZone and setZoneActive write the name and the
    // flag.
    const QList<QPair<docs::FieldPath, QVariant>> fields{{docs::FieldPath{kZones, id, kSchedule}, schedule},
                                                         {docs::FieldPath{kZones, id, QStringLiteral("weeklySchedule")},
                                                          result->zone.value(QStringLiteral("weeklySchedule"))},
                                                         {docs::FieldPath{kZones, id, kUpdatedAt}, now()},
                                                         {docs::FieldPath{kUpdatedAt}, now()}};
    t.update(ref, fields);
}

// A plan without a timestamp counts as time 0 and so sorts behind the dated ones.
qint64 updatedMillis(const FloorplanMiniDoc &plan) { return plan.updatedAt ? plan.updatedAt->toMillis() : 0; }

}  // namespace

FloorplansRepository::FloorplansRepository(docs::Firestore &firestore, MicrosSource micros, RandomSource random)
    : m_firestore(&firestore), m_micros(std::move(micros)), m_random(std::move(random)) {
    // Empty sources get defaults. The clock has millisecond precision, so the default microsecond
    // value always ends in three zeros; the random part, 0 to 9998, separates ids made within the
    // same millisecond.
    if (!m_micros) m_micros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    if (!m_random) m_random = [] { return int(QRandomGenerator::global()->bounded(9999)); };
}

docs::DocumentReference FloorplansRepository::listDocRef(const base::BusinessPath &business) const {
    return m_firestore->doc(business.documentPath(QStringLiteral("floorplans/list_floorplans")));
}

// Example: prefix fp_, micros 1700000000000000 and random 42 give fp_1700000000000000_42.
// Uniqueness rests on time and chance; nothing checks the id against stored ones.
QString FloorplansRepository::newId(const QString &prefix) const {
    return QStringLiteral("%1%2_%3").arg(prefix).arg(m_micros()).arg(m_random());
}

QCoro::Task<> FloorplansRepository::ensureListDoc(base::BusinessPath business) const {
    const docs::DocumentReference ref = listDocRef(business);
    // Copied to a local so that the transaction body captures the hook itself and not this object.
    const std::function<void()> afterRead = m_afterEnsureRead;
    // The lambda is not a coroutine; it only starts one and returns its task. The step copies its
    // arguments into its own frame, so it does not depend on the captures, which stay unchanged
    // for a retry.
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, afterRead](docs::Transaction &t) {
        return ensureStep(t, ref, afterRead);
    };
    co_await m_firestore->runTransaction(std::move(body));
}

// Delivers the full list on each snapshot, not a difference. Watching does not create the
// document; until it exists the listener reports an empty list.
docs::ListenerRegistration FloorplansRepository::watchFloorplans(
    const base::BusinessPath &business, std::function<void(const QList<FloorplanMiniDoc> &)> onData,
    ErrorHandler onError) const {
    auto deliver = [onData, onError](const docs::DocumentSnapshot &snap) {
        QList<FloorplanMiniDoc> plans;
        try {
            plans = floorplansOf(snap.exists() ? snap.data() : QVariantMap());
        } catch (...) {
            // One entry that fails to decode costs the whole snapshot: the error is reported, no
            // list is delivered, and the listener stays registered for the next one.
            if (onError) onError(errorText(std::current_exception()));
            return;
        }
        // Called outside the try block, so an exception from the receiver is not mistaken for a
        // decoding error.
        if (onData) onData(plans);
    };
    auto fail = [onError](const docs::DocsError &e) {
        if (onError) onError(e.message());
    };
    return listDocRef(business).addSnapshotListener(deliver, fail);
}

// Listens to the same document as watchFloorplans, so a change to a floor plan also delivers the
// zones again, possibly unchanged.
docs::ListenerRegistration FloorplansRepository::watchZones(const base::BusinessPath &business,
                                                            std::function<void(const QList<ZoneMiniDoc> &)> onData,
                                                            ErrorHandler onError) const {
    auto deliver = [onData, onError](const docs::DocumentSnapshot &snap) {
        QList<ZoneMiniDoc> zones;
        try {
            zones = zonesOf(snap.exists() ? snap.data() : QVariantMap());
        } catch (...) {
            if (onError) onError(errorText(std::current_exception()));
            return;
        }
        if (onData) onData(zones);
    };
    auto fail = [onError](const docs::DocsError &e) {
        if (onError) onError(e.message());
    };
    return listDocRef(business).addSnapshotListener(deliver, fail);
}

namespace {
// Orders by the order field, with a missing one as 0, then by name without regard to case.
// Example: Bar with order 1, terasa without an order and Sala with order 0 come out as Sala,
// terasa, Bar. Full ties keep the order of the map keys.
template <class Zone>
void sortZones(QList<Zone> &zones) {
    std::stable_sort(zones.begin(), zones.end(), [](const Zone &a, const Zone &b) {
        const qint64 oa = a.order.value_or(0), ob = b.order.value_or(0);
        if (oa != ob) return oa < ob;
        return a.name.toLower() < b.name.toLower();
    });
}
}  // namespace

// The id comes from the map key, not from the entry's own id field, and values that are not maps
// are skipped.
QList<ZoneMiniDoc> FloorplansRepository::zonesOf(const QVariantMap &document) {
    QList<ZoneMiniDoc> zones;
    const QVariantMap map = mapIn(document, kZones);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (const auto m = base::asMap(it.value())) zones.append(ZoneMiniDoc::fromMap(it.key(), *m));
    sortZones(zones);
    return zones;
}

QList<ZoneDocRepo> FloorplansRepository::zoneDocsOf(const QVariantMap &document) {
    QList<ZoneDocRepo> zones;
    const QVariantMap map = mapIn(document, kZones);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (const auto m = base::asMap(it.value())) zones.append(ZoneDocRepo::fromMap(it.key(), *m));
    sortZones(zones);
    return zones;
}

// Newest change first. Since renaming or switching a plan renews its updatedAt, either one moves
// the plan to the front of the list.
QList<FloorplanMiniDoc> FloorplansRepository::floorplansOf(const QVariantMap &document) {
    QList<FloorplanMiniDoc> plans;
    const QVariantMap map = mapIn(document, kFloorplans);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (const auto m = base::asMap(it.value())) plans.append(FloorplanMiniDoc::fromMap(it.key(), *m));
    std::stable_sort(plans.begin(), plans.end(), [](const FloorplanMiniDoc &a, const FloorplanMiniDoc &b) {
        return updatedMillis(a) > updatedMillis(b);
    });
    return plans;
}

// Example: " Terasa " gives "Terasa (kopija)", and duplicating that gives "Terasa (kopija)
// (kopija)". A blank or missing name gives plain "Kopija". Existing names are not consulted, so
// two copies of one plan share a name.
QString FloorplansRepository::suggestDuplicateName(const QVariantMap &source) {
    const QString name = base::textForm(source.value(QStringLiteral("name"))).trimmed();
    return name.isEmpty() ? QStringLiteral("Kopija") : name + QStringLiteral(" (kopija)");
}

QCoro::Task<QList<ZoneDocRepo>> FloorplansRepository::getZones(base::BusinessPath business) const {
    co_await ensureListDoc(business);
    const docs::DocumentReference ref = listDocRef(business);
    // Asks the server and not the local cache, so without a connection this fails instead of
    // returning old zones.
    const docs::DocumentSnapshot snap = co_await ref.get(docs::Source::Server);
    co_return zoneDocsOf(snap.exists() ? snap.data() : QVariantMap());
}

QCoro::Task<std::optional<FloorplanDoc>> FloorplansRepository::getFloorplan(base::BusinessPath business,
                                                                            QString floorplanId) const {
    co_await ensureListDoc(business);
    const docs::DocumentReference ref = listDocRef(business);
    const docs::DocumentSnapshot snap = co_await ref.get(docs::Source::Server);
    const auto entry = base::asMap(mapIn(snap.exists() ? snap.data() : QVariantMap(), kFloorplans).value(floorplanId));
    // An empty result means the plan is absent or its value is not a map; failed reads arrive as
    // exceptions.
    if (!entry) co_return std::nullopt;
    co_return FloorplanDoc::fromMap(*entry);
}

QCoro::Task<QString> FloorplansRepository::createFloorplan(base::BusinessPath business, QString name,
                                                           FloorplanType type) const {
    co_await ensureListDoc(business);
    // Made once, outside the transaction body, so a retry writes the same key and the returned id
    // is the stored one.
    const QString id = newId(QStringLiteral("fp_"));
    // Besides the stored type name, the type affects only the background tone.
    const bool outdoor = type == FloorplanType::Outdoor;
    const QVariantMap entry{
        {QStringLiteral("version"), qint64(1)},
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name.trimmed()},
        {QStringLiteral("type"), floorplanTypeName(type)},
        {QStringLiteral("active"), true},
        {QStringLiteral("world"), QVariantMap{{QStringLiteral("w"), 1200.0},
                                              {QStringLiteral("h"), 2000.0},
                                              {QStringLiteral("unit"), QStringLiteral("px")}}},
        {QStringLiteral("grid"), QVariantMap{{QStringLiteral("enabled"), false},
                                             {QStringLiteral("cellPx"), qint64(24)},
                                             {QStringLiteral("snapPx"), qint64(12)},
                                             {QStringLiteral("rotationSnapDeg"), qint64(15)},
                                             {QStringLiteral("wallSnapDeg"), qint64(45)}}},
        {QStringLiteral("background"),
         QVariantMap{{QStringLiteral("kind"), QStringLiteral("solid")},
                     {QStringLiteral("tone"), outdoor ? QStringLiteral("green") : QStringLiteral("light")}}},
        {QStringLiteral("elements"), QVariantList()},
        {kUpdatedAt, now()},
        {kCreatedAt, now()}};
    const docs::DocumentReference ref = listDocRef(business);
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, id, entry](docs::Transaction &t) {
        return createStep(t, ref, id, entry);
    };
    co_await m_firestore->runTransaction(std::move(body));
    co_return id;
}

QCoro::Task<> FloorplansRepository::saveFloorplanDoc(base::BusinessPath business, QString floorplanId,
                                                     QVariantMap floorplan) const {
    co_await ensureListDoc(business);
    const docs::DocumentReference ref = listDocRef(business);
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, floorplanId, floorplan](docs::Transaction &t) {
        return saveStep(t, ref, floorplanId, floorplan);
    };
    co_await m_firestore->runTransaction(std::move(body));
}

// Writes the given paths plus the document's timestamp without reading the stored entry, so of two
// devices changing the same field the later write wins. Callers add the entry's own timestamp
// themselves.
QCoro::Task<> FloorplansRepository::fieldUpdate(base::BusinessPath business,
                                                QList<QPair<docs::FieldPath, QVariant>> fields) const {
    co_await ensureListDoc(business);
    fields.append({docs::FieldPath{kUpdatedAt}, now()});
    const docs::DocumentReference ref = listDocRef(business);
    co_await ref.update(fields);
}

QCoro::Task<> FloorplansRepository::renameFloorplan(base::BusinessPath business, QString floorplanId,
                                                    QString name) const {
    QList<QPair<docs::FieldPath, QVariant>> fields{
        {docs::FieldPath{kFloorplans, floorplanId, QStringLiteral("name")}, name.trimmed()},
        {docs::FieldPath{kFloorplans, floorplanId, kUpdatedAt}, now()}};
    co_await fieldUpdate(std::move(business), std::move(fields));
}

QCoro::Task<> FloorplansRepository::setFloorplanActive(base::BusinessPath business, bool active,
                                                       QString floorplanId) const {
    QList<QPair<docs::FieldPath, QVariant>> fields{
        {docs::FieldPath{kFloorplans, floorplanId, QStringLiteral("active")}, active},
        {docs::FieldPath{kFloorplans, floorplanId, kUpdatedAt}, now()}};
    co_await fieldUpdate(std::move(business), std::move(fields));
}

QCoro::Task<QString> FloorplansRepository::duplicateFloorplan(base::BusinessPath business, QString floorplanId) const {
    co_await ensureListDoc(business);
    // As in createFloorplan, the id is fixed before the body runs so that retries agree on it.
    const QString id = newId(QStringLiteral("fp_"));
    const docs::DocumentReference ref = listDocRef(business);
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, floorplanId, id](docs::Transaction &t) {
        return duplicateStep(t, ref, floorplanId, id);
    };
    co_await m_firestore->runTransaction(std::move(body));
    co_return id;
}

QCoro::Task<> FloorplansRepository::deleteFloorplan(base::BusinessPath business, QString floorplanId) const {
    co_await ensureListDoc(business);
    const docs::DocumentReference ref = listDocRef(business);
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, floorplanId](docs::Transaction &t) {
        return deleteStep(t, ref, floorplanId);
    };
    co_await m_firestore->runTransaction(std::move(body));
}

// The zone goes in as one complete entry at its own path, so other zones are not touched. An
// absent default is stored as null, and a given one is not checked against the existing plans.
QCoro::Task<QString> FloorplansRepository::createZone(base::BusinessPath business,
                                                      std::optional<QString> defaultFloorplanId, QString name,
                                                      qint64 order) const {
    const QString id = newId(QStringLiteral("z_"));
    const QVariantMap zone{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name.trimmed()},
        {QStringLiteral("active"), true},
        {QStringLiteral("order"), order},
        {kSchedule, QVariantMap{{kDefault, defaultFloorplanId ? QVariant(*defaultFloorplanId) : null()},
                                {kRules, QVariantList()},
                                {kUpdatedAt, now()}}},
        {QStringLiteral("weeklySchedule"), WeeklySchedule::defaultAllOpen().toMap()},
        {kCreatedAt, now()},
        {kUpdatedAt, now()}};
    QList<QPair<docs::FieldPath, QVariant>> fields{{docs::FieldPath{kZones, id}, zone}};
    co_await fieldUpdate(std::move(business), std::move(fields));
    co_return id;
}

// Takes the name before the id, the reverse of renameFloorplan. Both are strings, so swapped
// arguments compile without complaint.
QCoro::Task<> FloorplansRepository::renameZone(base::BusinessPath business, QString name, QString zoneId) const {
    QList<QPair<docs::FieldPath, QVariant>> fields{
        {docs::FieldPath{kZones, zoneId, QStringLiteral("name")}, name.trimmed()},
        {docs::FieldPath{kZones, zoneId, kUpdatedAt}, now()}};
    co_await fieldUpdate(std::move(business), std::move(fields));
}

// Removes only the zone's entry; the floor plans its schedule named stay.
QCoro::Task<> FloorplansRepository::deleteZone(base::BusinessPath business, QString zoneId) const {
    QList<QPair<docs::FieldPath, QVariant>> fields{{docs::FieldPath{kZones, zoneId}, docs::FieldValue::deleteField()}};
    co_await fieldUpdate(std::move(business), std::move(fields));
}

QCoro::Task<> FloorplansRepository::setZoneActive(base::BusinessPath business, bool active, QString zoneId) const {
    QList<QPair<docs::FieldPath, QVariant>> fields{{docs::FieldPath{kZones, zoneId, QStringLiteral("active")}, active},
                                                   {docs::FieldPath{kZones, zoneId, kUpdatedAt}, now()}};
    co_await fieldUpdate(std::move(business), std::move(fields));
}

// Sends the zones in a single merging write without reading the stored ones. Zones without an id
// are skipped, and if an id occurs twice the later map replaces the earlier one.
QCoro::Task<> FloorplansRepository::saveZones(base::BusinessPath business, QList<QVariantMap> zones) const {
    co_await ensureListDoc(business);
    QVariantMap byId;
    for (const QVariantMap &zone : zones) {
        const QString id = base::textForm(zone.value(QStringLiteral("id")));
        if (id.isEmpty()) continue;
        QVariantMap copy = zone;
        copy.insert(kUpdatedAt, now());
        byId.insert(id, copy);
    }
    const docs::DocumentReference ref = listDocRef(business);
    const QVariantMap data{{kZones, byId}, {kUpdatedAt, now()}};
    co_await ref.set(data, merge());
}

QCoro::Task<FloorplanMerge> FloorplansRepository::saveFloorplanEdits(base::BusinessPath business, QString floorplanId,
                                                                     FloorplanBase base, QVariantMap ours) const {
    co_await ensureListDoc(business);
    const docs::DocumentReference ref = listDocRef(business);
    // Shared between this coroutine and the transaction body, because the merge is computed inside
    // the step but returned from here.
    auto result = std::make_shared<FloorplanMerge>();
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, floorplanId, base, ours,
                                                              result](docs::Transaction &t) {
        *result = FloorplanMerge();
        // The result was just reset, so a retried attempt starts clean and carries nothing over
        // from one that did not commit.
        return editsStep(t, ref, floorplanId, base, ours, result);
    };
    co_await m_firestore->runTransaction(std::move(body));
    // Reached only after the commit succeeded, so the caller gets the merge of the attempt that
    // was stored. A failed transaction throws above instead.
    co_return FloorplanMerge(*result);
}

// Works like saveFloorplanEdits, but identifies the zone through ours. The returned merge holds
// the zone as computed, without the timestamps the step adds while writing.
QCoro::Task<ZoneMerge> FloorplansRepository::saveZoneEdit(base::BusinessPath business, QVariantMap base,
                                                          QVariantMap ours) const {
    co_await ensureListDoc(business);
    const docs::DocumentReference ref = listDocRef(business);
    auto result = std::make_shared<ZoneMerge>();
    std::function<QCoro::Task<>(docs::Transaction &)> body = [ref, base, ours, result](docs::Transaction &t) {
        *result = ZoneMerge();
        return zoneEditStep(t, ref, base, ours, result);
    };
    co_await m_firestore->runTransaction(std::move(body));
    co_return ZoneMerge(*result);
}

}  // namespace settings::tables
