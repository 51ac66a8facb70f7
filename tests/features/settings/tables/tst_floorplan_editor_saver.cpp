// Saving the editor's plan on the real backend: a plain save, a save that meets another desk's
// save (merged, and told), a save without storage, and the merge notice's parts.

#include "features/settings/tables/floorplan_editor_saver.h"
#include "features/settings/tables/floorplan_editor_state.h"
#include "features/settings/tables/floorplans_controller.h"
#include "platform/docs/firestore.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace settings::tables;
using namespace testsupport;

namespace saver_test {

// Drives the saver against a test cloud and checks the stored document, the plan being edited and
// the saver's flags. The plan is filled with applyKeys, the saver gets its base from it, then an
// element is moved, dirty is set by hand and saveNow is awaited. The second save of the merge test
// starts from the base the first one left, so its steps can't be reordered. The failing save and
// the notice's wording need no cloud.
const QString kSaverDoc = kAlpha + QStringLiteral("/floorplans/list_floorplans");

// Malformed text gives an empty map and no error, so a typo in a plan shows up only later, as
// missing elements.
QVariantMap saverJson(const QByteArray &text) { return QJsonDocument::fromJson(text).toVariant().toMap(); }

// The order counts: the merge test reaches "b" as elements[1] and expects "a" at index 0 again
// after the save.
const QByteArray kTwoTables = R"({"name":"Sala","elements":[
    {"type":"table","id":"a","x":100,"y":100},{"type":"table","id":"b","x":300,"y":300}]})";

}  // namespace saver_test

using namespace saver_test;

class TestFloorplanEditorSaver : public QObject {
    Q_OBJECT

    QVariantMap stored(TestCloud &cloud, const QString &id) {
        return cloud.read(kSaverDoc)->fields.value(QStringLiteral("floorplans")).toMap().value(id).toMap();
    }

private slots:
    void savesAndMergesAnotherDesksSave() {
        TestCloud cloud;
        FloorplansController storage(cloud.firestore());
        storage.bind(base::BusinessPath::parse(kAlpha));
        cloud.seed(kSaverDoc,
                   {{QStringLiteral("floorplans"), QVariantMap{{QStringLiteral("fp"), saverJson(kTwoTables)}}}});

        FloorplanEditorState plan;
        int changed = 0;
        // The saver works on this very plan, clearing dirty and showing merged positions in it, so
        // the plan is declared first and outlives it.
        FloorplanEditorSaver saver(QStringLiteral("fp"), &storage, plan, [&changed] { ++changed; });
        plan.applyKeys(saverJson(kTwoTables));
        saver.setBase(FloorplanBase{plan.toMap(), saverJson(kTwoTables)});

        plan.elementById(QStringLiteral("a"))->position = QPointF(120, 100);
        plan.dirty = true;
        await(saver.saveNow());
        QCOMPARE(changed, 2);  // started, ended
        QVERIFY(!plan.dirty && !saver.saving() && !saver.notice());
        QCOMPARE(saver.base().edited, plan.toMap());

        // Another desk moves "b" meanwhile; this desk moves "a" again: both moves stay.
        QVariantMap other = stored(cloud, QStringLiteral("fp"));
        QVariantList elements = other.value(QStringLiteral("elements")).toList();
        // value() hands out copies, so the changed element has to be put back into the list, and
        // the list into the plan's map, before seeding.
        QVariantMap b = elements[1].toMap();
        b.insert(QStringLiteral("x"), 360.0);
        elements[1] = b;
        other.insert(QStringLiteral("elements"), elements);
        cloud.seed(kSaverDoc, {{QStringLiteral("floorplans"), QVariantMap{{QStringLiteral("fp"), other}}}});
        plan.elementById(QStringLiteral("a"))->position = QPointF(140, 100);
        plan.dirty = true;
        // Since the first save "a" went from 120 to 140 here and "b" from 300 to 360 in the store.
        // Each element changed on one side only, so the merge takes 140 and 360.
        await(saver.saveNow());
        QVERIFY(saver.notice());
        QCOMPARE(plan.elementById(QStringLiteral("b"))->position.x(), 360.0);  // shown as stored now
        QCOMPARE(plan.elementById(QStringLiteral("a"))->position.x(), 140.0);
        QVERIFY(!plan.dirty);
        const QVariantList written = stored(cloud, QStringLiteral("fp")).value(QStringLiteral("elements")).toList();
        QCOMPARE(written[0].toMap().value(QStringLiteral("x")).toDouble(), 140.0);
        QCOMPARE(written[1].toMap().value(QStringLiteral("x")).toDouble(), 360.0);
    }

    void withoutStorageTheChangesStay() {
        FloorplanEditorState plan;
        plan.dirty = true;
        int changed = 0;
        FloorplanEditorSaver saver(QStringLiteral("fp"), nullptr, plan, [&changed] { ++changed; });
        bool failed = false;
        try {
            await(saver.saveNow());
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        // A failed save must leave dirty set, or the unsaved changes would look stored.
        QVERIFY(plan.dirty);
        QVERIFY(!saver.saving());
        // The callback runs at the end of a failed save too, not just at its start.
        QCOMPARE(changed, 2);
    }

    void mergeNotice_data() {
        QTest::addColumn<int>("both");
        QTest::addColumn<int>("deletedElsewhere");
        QTest::addColumn<int>("deletedHere");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("merged only") << 0 << 0 << 0 << QStringList{QStringLiteral("izmjene su spojene.")};
        // Three different counts, so a number placed in the wrong part fails the row.
        QTest::newRow("every part") << 2 << 3 << 4
                                    << QStringList{QStringLiteral("oba uređaja: 2"),
                                                   QStringLiteral("na drugom uređaju: 3"),
                                                   QStringLiteral("izmijenio: 4")};
    }
    void mergeNotice() {
        QFETCH(int, both);
        QFETCH(int, deletedElsewhere);
        QFETCH(int, deletedHere);
        QFETCH(QStringList, parts);
        QVERIFY(FloorplanEditorSaver::mergeNotice(MergeReport{}).isEmpty());  // nobody else saved
        MergeReport report;
        report.otherSaved = true;
        report.bothChanged = both;
        report.deletedElsewhere = deletedElsewhere;
        report.deletedHere = deletedHere;
        const QString text = FloorplanEditorSaver::mergeNotice(report);
        for (const QString &part : parts) QVERIFY2(text.contains(part), qPrintable(text));
        // Each counted part brings one opening bracket: 2 + 3 + 4 is above 0, so three are
        // expected. With all counts 0 none is, though parts still holds the plain sentence.
        QCOMPARE(text.count(u'('), both + deletedElsewhere + deletedHere > 0 ? int(parts.size()) : 0);
    }
};

ZD_REGISTER_TEST(TestFloorplanEditorSaver)
#include "tst_floorplan_editor_saver.moc"
