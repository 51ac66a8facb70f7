// Two desks of one restaurant on one backend, each through its own documents client: every save
// applies only what its desk changed to the value stored now, what the other desk deleted stays
// deleted and is said plainly, and nothing is reported saved that is not stored.

#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplans_controller.h"
#include "features/settings/tables/tables_controller.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace settings::tables;
using namespace testsupport;

namespace twodesks {

// Both desks bind to this one path and the two document paths below sit under the same root, so
// what one desk saves is what the other has to merge with.
const base::BusinessPath kBiz = base::BusinessPath::parse(kAlpha);
const QString kPlansDoc = kAlpha + QStringLiteral("/floorplans/list_floorplans");
const QString kTablesDoc = kAlpha + QStringLiteral("/tables/tables_list");

// The literals hold letters such as š and đ, so they are read as UTF-8 before being compared with
// stored names and messages.
QString s(const char *text) { return QString::fromUtf8(text); }

// The colour is held as qint64 because 0xFFE8DCCB is larger than a signed 32-bit integer can hold.
QVariantMap floorAt(const QString &id, double x, double y) {
    return {{"type", "floor"},    {"id", id},   {"x", x},     {"y", y},
            {"w", 120.0},         {"h", 120.0}, {"rot", 0.0}, {"color", qint64(0xFFE8DCCB)},
            {"material", "tiles"}};
}

// The world of 1200 by 2000 and the snap step of 12 decide the numbers expected in
// edgePointsRoundTrip; changing either here changes the expected wall ends there. The three floors
// are 120 wide and start 360 apart, so they do not overlap and a tap at e3's position picks e3.
QVariantMap planEntry(const QString &name) {
    return {{"id", "fp_a"},
            {"name", name},
            {"type", "indoor"},
            {"active", true},
            {"world", QVariantMap{{"w", 1200.0}, {"h", 2000.0}, {"unit", "px"}}},
            {"grid", QVariantMap{{"enabled", false}, {"cellPx", qint64(24)}, {"snapPx", qint64(12)}}},
            {"elements", QVariantList{floorAt("e1", 120, 120), floorAt("e2", 480, 120), floorAt("e3", 840, 120)}}};
}

// createdAt is a small fixed marker: zoneSchedule expects the same 7 after a merge, so a save that
// stamped the zone anew would be noticed.
QVariantMap zoneEntry(const QString &name) {
    return {{"id", "z_a"},
            {"name", name},
            {"active", true},
            {"order", qint64(0)},
            {"createdAt", qint64(7)},
            {"schedule", QVariantMap{{"defaultFloorplanId", "fp_a"}, {"rules", QVariantList()}}},
            {"weeklySchedule", WeeklySchedule::defaultAllOpen().toMap()}};
}

// Plans, zones and the schedule share one document. A save that wrote the document back from a
// desk's older copy would therefore undo unrelated work of the other desk, which is what the tests
// on plans and zones look for.
void seedPlans(TestCloud &cloud) {
    cloud.seed(
        kPlansDoc,
        {{"version", qint64(1)},
         {"floorplans", QVariantMap{{"fp_a", planEntry("Sala")}, {"fp_b", planEntry("Bašta")}}},
         {"zones", QVariantMap{{"z_a", zoneEntry("Sala")}}},
         {"schedule", QVariantMap{{"defaultFloorplanId", QVariant::fromValue(nullptr)}, {"rules", QVariantList()}}}});
}

// Follows the keys down from the stored document, past whatever a desk holds in memory. A missing
// key gives an empty map, the same as an empty entry, so a test for absence has to ask the parent
// with contains(), as hasZone does.
QVariantMap stored(TestCloud &cloud, const QStringList &keys) {
    QVariant v = cloud.read(kPlansDoc)->fields;
    for (const QString &k : keys) v = v.toMap().value(k);
    return v.toMap();
}

bool hasZone(TestCloud &cloud) { return stored(cloud, {"zones"}).contains("z_a"); }

// Turns the outcome of a task into text that can be compared. A task that succeeds gives "ok" and
// its result is dropped, so a save that should have been refused shows up as a plain text
// mismatch.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (...) {
        // std::current_exception() refers to the caught error only while the handler runs, so the
        // text is made here and not after the block.
        return platform::errorText(std::current_exception(), QString());
    }
    return QStringLiteral("ok");
}

// Keeps the order of the list. The zone test uses it for schedule rules too, since they also carry
// an "id".
QStringList elementIds(const QVariantList &elements) {
    QStringList ids;
    for (const QVariant &e : elements) ids << e.toMap().value("id").toString();
    return ids;
}

// An id that is not found gives an empty map, whose "w" reads as 0, so the size checks fail with a
// clear number instead of crashing.
QVariantMap elementIn(const QVariantList &elements, const QString &id) {
    for (const QVariant &e : elements)
        if (e.toMap().value("id") == id) return e.toMap();
    return {};
}

// One desk: its own client and controllers, as a second computer has them.
struct Desk {
    // Null for the desk that works on the cloud's own client. It is declared before the
    // controllers because members are destroyed in reverse order, so the client outlives the
    // controllers built on it.
    std::unique_ptr<docs::Firestore> client;
    std::unique_ptr<FloorplansController> plans;
    std::unique_ptr<TablesController> tables;

    // With own set the desk gets a separate client, otherwise it uses the one the cloud already
    // has. Two desks in a test must differ in this flag, or they would share one client and see
    // each other's changes as their own.
    Desk(TestCloud &cloud, bool own) {
        client = own ? cloud.newClient() : nullptr;
        docs::Firestore &f = own ? *client : cloud.firestore();
        plans = std::make_unique<FloorplansController>(f);
        plans->bind(kBiz);
        tables = std::make_unique<TablesController>(f);
        await(tables->bind(kBiz));
    }
    // The editor is built on this desk's plans controller, so the desk has to outlive it; the
    // tests declare the desks first for that reason.
    std::unique_ptr<FloorplanEditorController> editor(qint64 firstMicros) {
        auto e = std::make_unique<FloorplanEditorController>(QStringLiteral("fp_a"), *plans);
        // Replaces the clock with a counter: 1000 gives 1000, 1001 and so on. Starting the two
        // desks far apart, at 1000 and 900000, keeps their values from meeting, and a run gives
        // the same values again. It is set before load() so that loading uses it too.
        e->setMicrosSource([firstMicros]() mutable { return firstMicros++; });
        await(e->load());
        return e;
    }
    // Asks the controller again on each call, so the result is a snapshot of that moment. A
    // deleted zone gives a default-constructed value, not an error.
    ZoneDocRepo zone() {
        for (const ZoneDocRepo &z : await(plans->getZones()))
            if (z.id == "z_a") return z;
        return {};
    }
};

// The mode comes first because the same tap means something else in another mode: in Wall mode it
// places the end of a wall.
void select(FloorplanEditorController &editor, const QPointF &at) {
    editor.setMode(EditorMode::Select);
    editor.onTapWorld(at);
}

// The class lives beside its helpers, so that in a unity build of the whole test executable they
// are found before other files' helpers of the same names.
class TestTablesTwoDesks : public QObject {
    Q_OBJECT
private slots:
    // Desk A opens the zone schedule page and edits; desk B changes the zone meanwhile; A saves.
    void zoneSchedule_data() {
        // The text in this column steers the branches of zoneSchedule; the row name is just the
        // label in the report. A new value needs its own branch there, or its row checks little
        // more than the default plan.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("rename kept") << s("rename");
        QTest::newRow("switch kept") << s("switch");
        QTest::newRow("deleted default plan stays deleted") << s("delete plan");
        QTest::newRow("deleted zone stays deleted") << s("delete zone");
        QTest::newRow("same zone, both rules and hours") << s("rules");
    }
    void zoneSchedule() {
        QFETCH(QString, meanwhile);
        TestCloud cloud;
        seedPlans(cloud);
        Desk a(cloud, false), b(cloud, true);
        // The base of A's later save, so it has to be taken before B changes anything. The
        // difference between it and edit.zone() is what A changed, and that alone may be laid over
        // the stored zone.
        const ZoneDocRepo loaded = a.zone();
        ZoneScheduleEdit edit(loaded);
        edit.addRule({"r_a", true, "fp_a", {6, 7}, 600, 900});
        // Ranges are minutes from midnight, so this is 10:00 to 12:00. It lies inside the opening
        // hours of 08:00 to 22:00 the day already has, and Sunday is therefore expected to end
        // with one range.
        edit.addRange("sun", {600, 720});
        // Gives A's save two references to plans that B then deletes: the default plan fp_b and
        // fp_a in rule r_a.
        if (meanwhile == "delete plan") edit.setDefaultFloorplanId(QStringLiteral("fp_b"));

        if (meanwhile == "rename") await(b.plans->renameZone("z_a", s("Sala VIP")));
        if (meanwhile == "switch") await(b.plans->setZoneActive(false, "z_a"));
        if (meanwhile == "delete plan") {
            await(b.plans->deleteFloorplan("fp_a"));
            await(b.plans->deleteFloorplan("fp_b"));
        }
        if (meanwhile == "delete zone") await(b.plans->deleteZone("z_a"));
        if (meanwhile == "rules") {
            ZoneScheduleEdit other(b.zone());
            other.addRule({"r_b", true, "fp_a", {1}, 480, 600});
            // 23:00 to 23:30 starts after the 22:00 closing, so it cannot join the seeded range
            // and Monday ends with two.
            other.addRange("mon", {1380, 1410});
            await(b.plans->saveZoneEdit(b.zone(), other.zone()));
        }

        auto saving = a.plans->saveZoneEdit(loaded, edit.zone());
        // A save into a deleted zone has to fail and must not bring the zone back. The test ends
        // here because the checks below read a zone that no longer exists.
        if (meanwhile == "delete zone") {
            QCOMPARE(failureOf(std::move(saving)), s("Zona je u međuvremenu obrisana."));
            QVERIFY(!hasZone(cloud));
            return;
        }
        const ZoneMerge merged = await(std::move(saving));
        const QVariantMap zone = stored(cloud, {"zones", "z_a"});
        const QVariantMap schedule = zone.value("schedule").toMap();
        QStringList rules = elementIds(schedule.value("rules").toList());
        // The merge may put the two desks' rules in either order; the test cares which rules are
        // there, not where.
        rules.sort();
        QCOMPARE(zone.value("createdAt").toLongLong(), 7);
        const QVariantList sunday = zone.value("weeklySchedule").toMap().value("sun").toMap().value("ranges").toList();
        if (meanwhile == "rename") QCOMPARE(zone.value("name").toString(), s("Sala VIP"));
        if (meanwhile == "switch") QCOMPARE(zone.value("active").toBool(), false);
        if (meanwhile == "delete plan") {
            QVERIFY(schedule.value("defaultFloorplanId").isNull());
            QCOMPARE(rules, QStringList());
            // One for the default plan fp_b and one for the fp_a of rule r_a, which is dropped
            // along with its plan.
            QCOMPARE(merged.droppedFloorplanRefs, 2);
        } else {
            QCOMPARE(schedule.value("defaultFloorplanId").toString(), s("fp_a"));
        }
        if (meanwhile == "rules") {
            QCOMPARE(rules, (QStringList{"r_a", "r_b"}));
            const QVariantList monday =
                zone.value("weeklySchedule").toMap().value("mon").toMap().value("ranges").toList();
            QCOMPARE(int(monday.size()), 2);  // 08:00-22:00 as seeded and B's 23:00-23:30
        }
        if (meanwhile == "rename" || meanwhile == "switch") QCOMPARE(rules, QStringList{"r_a"});
        QCOMPARE(int(sunday.size()), 1);
    }

    void deletedTableStaysDeleted() {
        TestCloud cloud;
        Desk a(cloud, false), b(cloud, true);
        await(a.tables->addTable({true, {}, s("Sala"), 4, 2, s("1"), TableShape::Square}));
        // The table reaches both lists through the backend, some time after the write. Both are
        // waited for, because first() below needs a filled list and B is about to change the same
        // table.
        QTRY_COMPARE(int(b.tables->tables().size()), 1);
        QTRY_COMPARE(int(a.tables->tables().size()), 1);
        const TableDef original = a.tables->tables().first();
        TableDef edited = original;
        edited.maxGuests = 6;
        // Both of A's copies still say the table is active. Were A's save to write the whole row,
        // it would switch the table on again; a stored false shows that just the changed field
        // went out.
        await(b.tables->setActive(original.id, false));
        // A field another desk changed stays as it set it; this desk's field goes over it.
        await(a.tables->updateTable(original, edited));
        QVariantMap row = cloud.read(kTablesDoc)->fields.value("tablesById").toMap().value(original.id).toMap();
        QCOMPARE(row.value("maxGuests").toLongLong(), 6);
        QCOMPARE(row.value("active").toBool(), false);

        await(b.tables->deleteTable(original.id));
        edited.minGuests = 3;
        // A saves with the same old base after B's delete. Writing the changed fields blindly
        // would create a row again out of fragments, so the save has to be refused and the row has
        // to stay absent.
        QCOMPARE(failureOf(a.tables->updateTable(original, edited)), s("Sto je u međuvremenu obrisan."));
        QVERIFY(!cloud.read(kTablesDoc)->fields.value("tablesById").toMap().contains(original.id));
    }

    void locationOrderKeepsOthersLocations() {
        TestCloud cloud;
        Desk a(cloud, false), b(cloud, true);
        await(a.tables->addLocation(s("Sala")));
        await(a.tables->addLocation(s("Terasa")));
        await(a.tables->addLocation(s("Šank")));
        QTRY_COMPARE(int(a.tables->locations().size()), 3);
        const QStringList draft{s("Terasa"), s("Šank"), s("Sala")};  // as the sheet holds it
        await(b.tables->addLocation(s("Bašta")));
        await(b.tables->renameLocation(s("Šank"), s("Bar")));
        // The draft knows neither the new name nor the new location. The stored order is expected
        // to follow it all the same: Bar takes the place the draft gives Šank, and Bašta stays in
        // the list right behind Bar instead of being lost.
        await(a.tables->setLocationsOrder(draft));
        QCOMPARE(cloud.read(kTablesDoc)->fields.value("locationsOrder").toStringList(),
                 (QStringList{s("Terasa"), s("Bar"), s("Bašta"), s("Sala")}));
    }

    // Two editors on one plan; B saves first, then A.
    void editorsMergeByElement_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("different elements") << s("elements");
        QTest::newRow("same element: the later save wins, said") << s("same");
        QTest::newRow("rename elsewhere kept") << s("rename");
        QTest::newRow("plan deleted elsewhere") << s("delete");
    }
    void editorsMergeByElement() {
        QFETCH(QString, other);
        TestCloud cloud;
        seedPlans(cloud);
        Desk a(cloud, false), b(cloud, true);
        // Both editors load before anyone saves, so they start from the same three elements and
        // B's save makes A's base out of date.
        auto ea = a.editor(1000), eb = b.editor(900000);

        ea->applyRectSizeFromUi("e1", 240, 240, false);
        ea->addFloorAreaAt(QPointF(600, 1200), 0xFFE8DCCB, FloorMaterial::Grass);
        if (other == "elements") {
            eb->applyRectSizeFromUi("e2", 360, 360, false);
            // Selects e3, which deleteSelected() then removes. B has now changed one element,
            // removed one and added one, none of them touched by A.
            select(*eb, QPointF(840, 120));
            eb->deleteSelected();
            eb->addFloorAreaAt(QPointF(600, 1800), 0xFFE8DCCB, FloorMaterial::Parquet);
            await(eb->saveNow());
        }
        if (other == "same") {
            eb->applyRectSizeFromUi("e1", 480, 480, false);
            await(eb->saveNow());
        }
        if (other == "rename") await(b.plans->renameFloorplan("fp_a", s("Sala VIP")));
        if (other == "delete") await(b.plans->deleteFloorplan("fp_a"));

        auto saving = ea->saveNow();
        if (other == "delete") {
            QCOMPARE(failureOf(std::move(saving)), s("Floorplan je u međuvremenu obrisan."));
            QVERIFY(!stored(cloud, {"floorplans"}).contains("fp_a"));
            QVERIFY(ea->dirty());
            // Three seeded floors and the grass area A added. The refused save must leave both the
            // edits and the dirty mark.
            QCOMPARE(int(ea->elements().size()), 4);  // the edits stay on screen
            return;
        }
        await(std::move(saving));
        QVERIFY(!ea->dirty());
        const QVariantMap plan = stored(cloud, {"floorplans", "fp_a"});
        const QVariantList elements = plan.value("elements").toList();
        QCOMPARE(elementIn(elements, "e1").value("w").toDouble(), 240.0);  // A's, also over B's
        if (other == "elements") {
            // e1 as A sized it, e2 as B sized it, A's grass and B's parquet; e3 is gone because B
            // deleted it and A had not changed it.
            QCOMPARE(int(elements.size()), 4);
            QCOMPARE(elementIn(elements, "e2").value("w").toDouble(), 360.0);
            QVERIFY(!elementIds(elements).contains("e3"));
            QVERIFY(ea->notice().has_value());
            QCOMPARE(int(ea->elements().size()), 4);  // A now shows B's work as well
        }
        if (other == "same") {
            // B stored 480 and A stores 240 over it. The later save wins, and the notice has to
            // count the one element both desks changed.
            QVERIFY(ea->notice() && ea->notice()->contains(s("Izmijenjeno na oba uređaja: 1")));
        }
        if (other == "rename") {
            QCOMPARE(plan.value("name").toString(), s("Sala VIP"));
            QCOMPARE(ea->name(), s("Sala VIP"));
        }
        // The neighbouring plan lives in the same document, so a save of fp_a that replaced too
        // much would show here.
        QCOMPARE(stored(cloud, {"floorplans", "fp_b"}).value("name").toString(), s("Bašta"));
    }

    // "Sačuvaj" in the leave dialog while a save runs: the edits made meanwhile are written too.
    void leavingDuringASaveWritesTheLaterEdits() {
        TestCloud cloud;
        seedPlans(cloud);
        Desk a(cloud, false);
        auto editor = a.editor(1000);
        editor->applyRectSizeFromUi("e1", 240, 240, false);
        auto first = editor->saveNow();
        // A QCoro task runs at once up to its first wait, so the editor is already saving here
        // although nothing has been awaited yet.
        QVERIFY(editor->saving());
        editor->applyRectSizeFromUi("e2", 360, 360, false);
        auto leaving = editor->saveNow();
        // Awaited before the first save on purpose: when the second call finishes, the edit of e2
        // must be written as well, since the dialog closes the editor on this result alone.
        await(std::move(leaving));
        QVERIFY(!editor->dirty());
        // The first task is finished too, so that an error in it fails the test and it does not
        // outlive the editor.
        await(std::move(first));
        const QVariantList elements = stored(cloud, {"floorplans", "fp_a"}).value("elements").toList();
        QCOMPARE(elementIn(elements, "e1").value("w").toDouble(), 240.0);
        QCOMPARE(elementIn(elements, "e2").value("w").toDouble(), 360.0);
    }

    // A wall drawn along the bottom and right edges is stored on them and reads back unchanged.
    void edgePointsRoundTrip() {
        TestCloud cloud;
        seedPlans(cloud);
        Desk a(cloud, false);
        auto editor = a.editor(1000);
        editor->setMode(EditorMode::Wall);
        // Taps are taken in pairs, two for each wall. The expected ends fit rounding to the step
        // of 12 and then holding the point inside the world: 1999 becomes 2004 and is held at
        // 2000, 1199.5 becomes 1200, and 100 becomes 96.
        editor->onTapWorld(QPointF(1199, 1999));
        editor->onTapWorld(QPointF(100, 1999));
        editor->onTapWorld(QPointF(1199.5, 100));
        editor->onTapWorld(QPointF(1199.5, 1998));
        await(editor->saveNow());
        const QVariantList elements = stored(cloud, {"floorplans", "fp_a"}).value("elements").toList();
        QList<QPointF> ends;
        for (const QVariant &e : elements) {
            const QVariantMap m = e.toMap();
            if (m.value("type") != "wall") continue;
            for (const char *end : {"a", "b"})
                ends << QPointF(m.value(end).toMap().value("x").toDouble(), m.value(end).toMap().value("y").toDouble());
        }
        QCOMPARE(ends, (QList<QPointF>{{1200, 2000}, {96, 2000}, {1200, 96}, {1200, 2000}}));
        // A second editor loads what was stored. Comparing canonical JSON covers the whole element
        // list, floors included, so a value shifted by saving or loading would show.
        auto reread = a.editor(5000);
        const QVariantList again = elementsToMaps(reread->elements());
        QCOMPARE(canonicalJson(again), canonicalJson(elementsToMaps(editor->elements())));
    }
};

}  // namespace twodesks

using twodesks::TestTablesTwoDesks;
ZD_REGISTER_TEST(TestTablesTwoDesks)
#include "tst_tables_two_desks.moc"
