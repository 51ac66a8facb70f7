// The editor's plan: its stored form read back unchanged, the selection after a new read, and
// new ids that never repeat.

#include "features/settings/tables/floorplan_editor_state.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace settings::tables;

// Feeds plans and clock values to the editor's state and compares what comes out. A plan is read
// with applyKeys and written with toMap, and the written map, not the JSON text, is the measure
// for the second read. The first plan is then read again with an element fewer, to see the
// selection follow.
class TestFloorplanEditorState : public QObject {
    Q_OBJECT
private slots:
    void storedFormReadsBack() {
        FloorplanEditorState plan;
        plan.applyKeys(QJsonDocument::fromJson(R"({"name":"Terasa","type":"outdoor",
            "world":{"w":800,"h":600},"grid":{"enabled":true,"cellPx":30,"snapPx":6},
            "elements":[{"type":"wall","id":"a","a":{"x":0,"y":0},"b":{"x":100,"y":0}},
                        {"type":"table","id":"b","x":300,"y":300,"label":"4"}]})")
                           .toVariant()
                           .toMap());
        const QVariantMap written = plan.toMap();
        FloorplanEditorState again;
        again.applyKeys(written);
        QCOMPARE(again.toMap(), written);
        QCOMPARE(again.worldSize, QSizeF(800, 600));
        QCOMPARE(again.snapping().snapPx, 6.0);
        QVERIFY(again.isOutdoor);

        // A new read keeps the selected elements that remain, in their order.
        plan.selectedIds = {QStringLiteral("b"), QStringLiteral("a")};
        QVariantMap fewer = written;
        QVariantList elements = fewer.value(QStringLiteral("elements")).toList();
        // Takes out the wall "a", which is listed first, so of the selection b, a only "b" can
        // remain.
        elements.removeFirst();
        fewer.insert(QStringLiteral("elements"), elements);
        plan.applyKeys(fewer);
        QCOMPARE(plan.selectedIds, QList<QString>{QStringLiteral("b")});
        QCOMPARE(plan.selectedElement()->id, QStringLiteral("b"));
    }

    void idsNeverRepeat() {
        ElementIdClock ids;
        ids.setSource([] { return qint64(5); });  // a clock that stands still
        QCOMPARE(ids.nextMicros(), 5);
        // The clock still says 5, so the last value plus one is given: 5, 6, then 7 inside newId.
        QCOMPARE(ids.nextMicros(), 6);
        QCOMPARE(ids.newId(QStringLiteral("w_")), QStringLiteral("w_7"));
        // A clock ahead of the last value, 1000 against 7, is used as it is.
        ids.setSource([] { return qint64(1000); });
        QCOMPARE(ids.newId(QStringLiteral("d_")), QStringLiteral("d_1000"));
    }
};

ZD_REGISTER_TEST(TestFloorplanEditorState)
#include "tst_floorplan_editor_state.moc"
