// The floor plans document on the real backend: creation, the whole-map writes in transactions,
// the pruning on delete, the field-path updates and the first call racing another device.

#include "features/settings/tables/floorplans_repository.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace settings::tables;
using namespace testsupport;

namespace {

// kBiz goes to the repository and kDoc to the raw reads and seeds; both must name the same
// business.
const base::BusinessPath kBiz = base::BusinessPath::parse(kAlpha);
const QString kDoc = kAlpha + QStringLiteral("/floorplans/list_floorplans");

// A missing document comes back as an empty map, so callers can look up keys without checking
// first; their comparisons then fail instead of the test crashing.
QVariantMap fieldsOf(TestCloud &cloud) {
    const auto doc = cloud.read(kDoc);
    return doc ? doc->fields : QVariantMap();
}

// Follows the keys down through nested maps. A missing key or a value that is not a map turns into
// an empty map, and the walk goes on from there. The last value is converted too, so to read a
// plain field, stop at the map that holds it and call value() on the result.
QVariantMap at(const QVariantMap &m, const QStringList &keys) {
    QVariant v = m;
    for (const QString &k : keys) v = v.toMap().value(k);
    return v.toMap();
}

// Runs a task to its end and turns the outcome into text, so a failure can be compared with
// QCOMPARE. AppError is caught first to use its message(); other standard exceptions give what().
// The task's result is dropped, and success gives "ok", so a call that should have failed shows up
// as a mismatch.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        // A QCoro task can be moved but not copied, so it is handed on with std::move.
        await(std::move(task));
    } catch (const base::AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

// The smallest rule the pruning test needs: an id to recognise it by and the plan it points to.
QVariantMap rule(const QString &id, const QString &plan) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("floorplanId"), plan}};
}

QVariantMap scheduleOf(const QString &def, const QVariantList &rules) {
    return {{QStringLiteral("defaultFloorplanId"), def}, {QStringLiteral("rules"), rules}};
}

}  // namespace

// The tests drive the repository and then mostly inspect the stored document through fieldsOf()
// and at(), not through the repository's own readers, so a wrong stored shape cannot be hidden by
// the code that parses it. Each test starts with its own TestCloud, and the order of steps inside
// a test matters, since later checks build on what earlier calls stored.
class TestFloorplansRepository : public QObject {
    Q_OBJECT
private slots:
    void creationAndIds() {
        TestCloud cloud;
        qint64 micros = 1700000000000000;
        // The clock and the random number are passed in, which makes ids predictable: prefix,
        // microseconds, random part. The lambda holds micros by reference and returns it before
        // adding one, so the first id ends in 000_42 and each later creation gets a new one even
        // though the random part stays 42.
        FloorplansRepository repo(
            cloud.firestore(), [&micros] { return micros++; }, [] { return 42; });
        const QString id = await(repo.createFloorplan(kBiz, QStringLiteral("  Sala  "), FloorplanType::Indoor));
        QCOMPARE(id, QStringLiteral("fp_1700000000000000_42"));
        const QVariantMap doc = fieldsOf(cloud);
        // The first creation also has to lay down the document around the plan: version, empty
        // zones, an empty schedule and the creation stamp.
        QCOMPARE(doc.value(QStringLiteral("version")).toLongLong(), 1);
        QVERIFY(doc.value(QStringLiteral("zones")).toMap().isEmpty());
        // An absent key gives an invalid QVariant, which counts as null as well, so this check
        // accepts both an explicit null and no entry.
        QVERIFY(doc.value(QStringLiteral("schedule")).toMap().value(QStringLiteral("defaultFloorplanId")).isNull());
        QVERIFY(docs::asTimestamp(doc.value(QStringLiteral("createdAt"))));
        const QVariantMap plan = at(doc, {QStringLiteral("floorplans"), id});
        QCOMPARE(plan.value(QStringLiteral("name")).toString(), QStringLiteral("Sala"));
        QCOMPARE(plan.value(QStringLiteral("type")).toString(), QStringLiteral("indoor"));
        QCOMPARE(plan.value(QStringLiteral("active")), QVariant(true));
        QCOMPARE(at(plan, {QStringLiteral("world")}).value(QStringLiteral("w")).typeId(), QMetaType::Double);
        QCOMPARE(at(plan, {QStringLiteral("grid")}).value(QStringLiteral("cellPx")).toLongLong(), 24);
        QCOMPARE(at(plan, {QStringLiteral("background")}).value(QStringLiteral("tone")).toString(),
                 QStringLiteral("light"));
        // The background tone follows the plan type: light for indoor, green for outdoor.
        const QString outdoor = await(repo.createFloorplan(kBiz, QStringLiteral("Terasa"), FloorplanType::Outdoor));
        QCOMPARE(at(fieldsOf(cloud), {QStringLiteral("floorplans"), outdoor, QStringLiteral("background")})
                     .value(QStringLiteral("tone"))
                     .toString(),
                 QStringLiteral("green"));
        QVERIFY(
            fieldsOf(cloud).value(QStringLiteral("floorplans")).toMap().contains(id));  // the first survived the second

        // Without a default plan the zone's schedule has a null default. The name is trimmed, as
        // it is for plans.
        const QString zone = await(repo.createZone(kBiz, std::nullopt, QStringLiteral(" Bašta "), 3));
        // The clock was read once per creation: 0 for the first plan, 1 for the second, so the
        // zone gets 2.
        QCOMPARE(zone, QStringLiteral("z_1700000000000002_42"));
        const QVariantMap z = at(fieldsOf(cloud), {QStringLiteral("zones"), zone});
        QCOMPARE(z.value(QStringLiteral("name")).toString(), QStringLiteral("Bašta"));
        QVERIFY(at(z, {QStringLiteral("schedule")}).value(QStringLiteral("defaultFloorplanId")).isNull());
        // Compared as a QVariant, not through toBool(), so a missing sun entry would fail here
        // instead of passing as false.
        QCOMPARE(at(z, {QStringLiteral("weeklySchedule"), QStringLiteral("sun")}).value(QStringLiteral("enabled")),
                 QVariant(false));
    }

    // A second device's first call reads the document missing; the first device fills it before
    // the second writes its empty skeleton. The skeleton must not replace the filled maps.
    void ensureRacesAnotherDevice() {
        TestCloud cloud;
        FloorplansRepository repo(cloud.firestore());
        int reads = 0;
        repo.setAfterEnsureRead([&] {
            // Only the first read is followed by the other device's write. Seeding after each read
            // would disturb every new attempt too.
            if (++reads != 1) return;
            cloud.seed(
                kDoc,
                {{QStringLiteral("version"), qint64(1)},
                 {QStringLiteral("floorplans"),
                  QVariantMap{{QStringLiteral("fp_a"), QVariantMap{{QStringLiteral("name"), QStringLiteral("A")}}}}},
                 {QStringLiteral("zones"),
                  QVariantMap{{QStringLiteral("z_a"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Z")}}}}}});
        });
        await(repo.ensureListDoc(kBiz));
        QVERIFY(reads >= 2);  // the commit was refused and the check ran again
        const QVariantMap doc = fieldsOf(cloud);
        QVERIFY(doc.value(QStringLiteral("floorplans")).toMap().contains(QStringLiteral("fp_a")));
        QVERIFY(doc.value(QStringLiteral("zones")).toMap().contains(QStringLiteral("z_a")));
        // The seed leaves createdAt out on purpose: a freshly created document carries it, so its
        // absence shows that the skeleton was not written.
        QVERIFY(!doc.contains(QStringLiteral("createdAt")));  // nothing was written over it
    }

    // Covers what a save may change and what it must leave alone, using a duplicated plan so that
    // createdAt and duplicatedFrom can both be checked.
    void saveKeepsStampsAndReplacesElements() {
        TestCloud cloud;
        FloorplansRepository repo(cloud.firestore());
        const QString id = await(repo.createFloorplan(kBiz, QStringLiteral("Sala"), FloorplanType::Indoor));
        const QVariantList three{QVariantMap{{QStringLiteral("id"), QStringLiteral("t1")}},
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("t2")}},
                                 QVariantMap{{QStringLiteral("id"), QStringLiteral("t3")}}};
        // Three elements are stored first, so that the later save with a single one can tell
        // replacing from merging.
        await(repo.saveFloorplanDoc(kBiz, id, {{QStringLiteral("elements"), three}}));
        // The copy takes over the elements, adds "(kopija)" to the name and remembers the id of
        // its source.
        const QString copy = await(repo.duplicateFloorplan(kBiz, id));
        const QVariantMap before = at(fieldsOf(cloud), {QStringLiteral("floorplans"), copy});
        QCOMPARE(before.value(QStringLiteral("name")).toString(), QStringLiteral("Sala (kopija)"));
        QCOMPARE(before.value(QStringLiteral("duplicatedFrom")).toString(), id);
        QCOMPARE(before.value(QStringLiteral("elements")).toList().size(), 3);

        const QVariantList one{QVariantMap{{QStringLiteral("id"), QStringLiteral("t9")}}};
        // The save carries only some fields, plus a createdAt that the repository must ignore.
        await(repo.saveFloorplanDoc(kBiz, copy,
                                    {{QStringLiteral("name"), QStringLiteral("Nova")},
                                     {QStringLiteral("elements"), one},
                                     {QStringLiteral("createdAt"), QStringLiteral("forged")}}));
        const QVariantMap after = at(fieldsOf(cloud), {QStringLiteral("floorplans"), copy});
        // Compared with the value read before the save, so the caller's string must not have got
        // through.
        QCOMPARE(after.value(QStringLiteral("createdAt")), before.value(QStringLiteral("createdAt")));
        QCOMPARE(after.value(QStringLiteral("duplicatedFrom")).toString(), id);
        // The list is replaced as a whole: three elements become the one that was sent. Fields
        // that were not sent, such as active, keep their value.
        QCOMPARE(after.value(QStringLiteral("elements")).toList(), one);
        QCOMPARE(after.value(QStringLiteral("active")), QVariant(true));

        const auto loaded = await(repo.getFloorplan(kBiz, copy));
        QVERIFY(loaded);
        QCOMPARE(loaded->name, QStringLiteral("Nova"));
        // An unknown id gives an empty result when reading but an error when duplicating, because
        // there is nothing to copy.
        QVERIFY(!await(repo.getFloorplan(kBiz, QStringLiteral("fp_none"))));
        QCOMPARE(failureOf(repo.duplicateFloorplan(kBiz, QStringLiteral("fp_none"))),
                 QStringLiteral("Floorplan not found: fp_none"));

        // A plan with no name has nothing to put the suffix on, so its copy is called just
        // "Kopija".
        cloud.seed(kDoc, {{QStringLiteral("floorplans"), QVariantMap{{QStringLiteral("fp_x"), QVariantMap()}}}});
        QCOMPARE(await(repo.duplicateFloorplan(kBiz, QStringLiteral("fp_x"))).left(3), QStringLiteral("fp_"));
        bool unnamed = false;
        // Looks through the names of all plans, so the position of the copy in the map does not
        // matter.
        for (const QVariant &v : fieldsOf(cloud).value(QStringLiteral("floorplans")).toMap())
            unnamed = unnamed || v.toMap().value(QStringLiteral("name")) == QStringLiteral("Kopija");
        QVERIFY(unnamed);
    }

    void deletePrunesSchedules() {
        TestCloud cloud;
        // One rule points to the plan that will be deleted, one to the plan that stays, and one
        // entry is not a rule at all. The same list goes into both zones and the document's own
        // schedule, so each place has to be pruned.
        const QVariantList rules{rule(QStringLiteral("r1"), QStringLiteral("fp_gone")),
                                 rule(QStringLiteral("r2"), QStringLiteral("fp_keep")), QStringLiteral("not a map")};
        cloud.seed(
            kDoc,
            {{QStringLiteral("version"), qint64(1)},
             {QStringLiteral("floorplans"),
              QVariantMap{{QStringLiteral("fp_gone"), QVariantMap{{QStringLiteral("name"), QStringLiteral("G")}}},
                          {QStringLiteral("fp_keep"), QVariantMap{{QStringLiteral("name"), QStringLiteral("K")}}}}},
             {QStringLiteral("zones"),
              QVariantMap{{QStringLiteral("z1"),
                           QVariantMap{{QStringLiteral("schedule"), scheduleOf(QStringLiteral("fp_gone"), rules)}}},
                          {QStringLiteral("z2"),
                           QVariantMap{{QStringLiteral("schedule"), scheduleOf(QStringLiteral("fp_gone"), rules)}}},
                          {QStringLiteral("z3"), QStringLiteral("odd")}}},
             {QStringLiteral("schedule"), scheduleOf(QStringLiteral("fp_gone"), rules)}});
        FloorplansRepository repo(cloud.firestore());
        await(repo.deleteFloorplan(kBiz, QStringLiteral("fp_gone")));
        const QVariantMap doc = fieldsOf(cloud);
        // Only the named plan goes; its neighbour in the map must survive the rewrite.
        QCOMPARE(doc.value(QStringLiteral("floorplans")).toMap().keys(), QStringList{QStringLiteral("fp_keep")});
        const QList<QVariantMap> schedules{
            at(doc, {QStringLiteral("zones"), QStringLiteral("z1"), QStringLiteral("schedule")}),
            at(doc, {QStringLiteral("zones"), QStringLiteral("z2"), QStringLiteral("schedule")}),
            at(doc, {QStringLiteral("schedule")})};
        // All three schedules must end up the same: the default that pointed to the deleted plan
        // is cleared, and only r2 is left. r1 goes because of its plan, the string because it is
        // not a map.
        for (const QVariantMap &s : schedules) {
            QVERIFY(s.value(QStringLiteral("defaultFloorplanId")).isNull());
            QCOMPARE(s.value(QStringLiteral("rules")).toList(),
                     QVariantList{rule(QStringLiteral("r2"), QStringLiteral("fp_keep"))});
        }
        // A zone that is not a map has no schedule to prune, so it is kept as it was instead of
        // being dropped or failing the delete.
        QCOMPARE(doc.value(QStringLiteral("zones")).toMap().value(QStringLiteral("z3")).toString(),
                 QStringLiteral("odd"));

        // Here rules itself is a string, not a list with one odd entry. That makes the delete fail
        // with a message instead of passing over it.
        cloud.seed(kDoc, {{QStringLiteral("schedule"), QVariantMap{{QStringLiteral("rules"), QStringLiteral("x")}}}});
        QVERIFY(failureOf(repo.deleteFloorplan(kBiz, QStringLiteral("fp_keep")))
                    .startsWith(QStringLiteral("Neispravan zapis tlocrta")));
    }

    void fieldUpdatesAndLists() {
        TestCloud cloud;
        FloorplansRepository repo(cloud.firestore());
        // Ids enter field paths as segments: an id with a dot names one entry.
        await(repo.renameZone(kBiz, QStringLiteral(" b "), QStringLiteral("z.b")));
        // Entries are matched by id. z.b sends only an order and must keep the name it got from
        // the rename; zA sends no order.
        await(repo.saveZones(
            kBiz, {{{QStringLiteral("id"), QStringLiteral("z.b")}, {QStringLiteral("order"), qint64(2)}},
                   {{QStringLiteral("id"), QStringLiteral("zA")}, {QStringLiteral("name"), QStringLiteral("A")}},
                   {{QStringLiteral("id"), QStringLiteral("za")},
                    {QStringLiteral("name"), QStringLiteral("a")},
                    {QStringLiteral("order"), qint64(1)}},
                   {{QStringLiteral("name"), QStringLiteral("no id")}}}));
        QVariantMap zones = fieldsOf(cloud).value(QStringLiteral("zones")).toMap();
        // Four entries were sent, but the one without an id is skipped, which leaves z.b, zA and
        // za. The ids zA and za differ only in case and stay separate.
        QCOMPARE(zones.size(), 3);
        QCOMPARE(zones.value(QStringLiteral("z.b")).toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("b"));
        const QList<ZoneDocRepo> listed = await(repo.getZones(kBiz));
        QStringList names;
        for (const ZoneDocRepo &z : listed) names << z.name;
        // The expected sequence has zA first, which stores no order, then za with 1 and z.b with
        // 2.
        QCOMPARE(names, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));

        await(repo.setZoneActive(kBiz, false, QStringLiteral("za")));
        // If the dot were taken as a path separator, the delete would aim at a field b inside a
        // zone z and leave this entry in place.
        await(repo.deleteZone(kBiz, QStringLiteral("z.b")));
        zones = fieldsOf(cloud).value(QStringLiteral("zones")).toMap();
        QVERIFY(!zones.contains(QStringLiteral("z.b")));
        QCOMPARE(zones.value(QStringLiteral("za")).toMap().value(QStringLiteral("active")), QVariant(false));

        // No plan fp_new was created, so the first update makes the entry. The rename after it
        // must add the trimmed name without losing active.
        await(repo.setFloorplanActive(kBiz, false, QStringLiteral("fp_new")));
        await(repo.renameFloorplan(kBiz, QStringLiteral("fp_new"), QStringLiteral(" N ")));
        const QVariantMap plan = at(fieldsOf(cloud), {QStringLiteral("floorplans"), QStringLiteral("fp_new")});
        QCOMPARE(plan.value(QStringLiteral("name")).toString(), QStringLiteral("N"));
        QCOMPARE(plan.value(QStringLiteral("active")), QVariant(false));
    }

    void streams() {
        TestCloud cloud;
        // The four plans cover an older stamp, no stamp, a newer stamp and a value that is not a
        // map.
        cloud.seed(
            kDoc,
            {{QStringLiteral("floorplans"),
              QVariantMap{{QStringLiteral("fp_old"),
                           QVariantMap{{QStringLiteral("updatedAt"), QVariant::fromValue(docs::Timestamp(100, 0))}}},
                          {QStringLiteral("fp_none"), QVariantMap()},
                          {QStringLiteral("fp_new"),
                           QVariantMap{{QStringLiteral("updatedAt"), QVariant::fromValue(docs::Timestamp(200, 0))}}},
                          {QStringLiteral("fp_odd"), qint64(1)}}}});
        FloorplansRepository repo(cloud.firestore());
        // The callbacks hold order and error by reference. Both are declared before reg, so they
        // are destroyed after it.
        QStringList order;
        QString error;
        auto reg = repo.watchFloorplans(
            kBiz,
            [&](const QList<FloorplanMiniDoc> &plans) {
                // Each delivery counts as the full list, so the old ids are cleared before the new
                // ones are added.
                order.clear();
                for (const auto &p : plans) order << p.id;
            },
            [&](const QString &e) { error = e; });
        QVERIFY(waitFor([&] { return !order.isEmpty(); }));
        // Plans come newest first: 200 s before 100 s, then the one without a stamp. fp_odd is
        // left out without an error.
        QCOMPARE(order, (QStringList{QStringLiteral("fp_new"), QStringLiteral("fp_old"), QStringLiteral("fp_none")}));

        // A plan that is a map but has a number for elements is treated differently from fp_odd:
        // it is reported through the error callback, not skipped.
        cloud.seed(kDoc,
                   {{QStringLiteral("floorplans"),
                     QVariantMap{{QStringLiteral("fp_bad"), QVariantMap{{QStringLiteral("elements"), qint64(3)}}}}}});
        QVERIFY(waitFor([&] { return !error.isEmpty(); }));
        QVERIFY(error.startsWith(QStringLiteral("Neispravan zapis tlocrta")));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc include that follows is needed for its
// meta-object code to be compiled in.
ZD_REGISTER_TEST(TestFloorplansRepository)
#include "tst_floorplans_repository.moc"
