// What a tap or a gesture grabs: the order of the picking passes, a wall's handles, a selected
// rectangle's handles and edge bands, and the reach that follows the zoom.

#include "features/settings/tables/editor_hit_tests.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace settings::tables;

namespace hit_tests_test {

// Builds the elements through the stored form, so the reader's defaults and clamping to 1200 x
// 2000 apply to every fixture here. Malformed JSON gives an empty list, and the tests that index
// into it would then read past its end.
ElementList hitElementsFrom(const QByteArray &jsonList) {
    return readElements(QJsonDocument::fromJson(jsonList).toVariant().toList(), QSizeF(1200, 2000));
}

// A wall across a table that lies on a floor area.
const QByteArray kHitLayers = R"([
    {"type":"floor","id":"floor","x":500,"y":500,"w":900,"h":500},
    {"type":"table","id":"table","x":500,"y":500,"w":120,"h":90},
    {"type":"wall","id":"wall","a":{"x":0,"y":500},"b":{"x":1000,"y":500},"thickness":8},
    {"type":"window","id":"lost","wallId":"gone","atT":0.5}])";

}  // namespace hit_tests_test

using namespace hit_tests_test;

// Each test asks an EditorHitTests built from a list and a scale. Picking and handles use a reach
// that depends on the scale, whereas the search for a wall to hold an opening uses a fixed world
// distance.
class TestEditorHitTests : public QObject {
    Q_OBJECT
private slots:
    void picking_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("picked");
        QTest::newRow("wall over the table") << 1.0 << QPointF(500, 500) << "wall";
        // The point is 25 from the wall's centre line, within half the thickness plus the reach, 4
        // + 22 = 26. The table lies under it too, but the wall wins.
        QTest::newRow("wall's reach at scale 1") << 1.0 << QPointF(500, 525) << "wall";  // 4 + 22
        // The same point at scale 3 is past the wall's 4 + 10 = 14, so the tap falls through to
        // the table, which extends to y 545.
        QTest::newRow("table once zoomed in") << 3.0 << QPointF(500, 525) << "table";    // 4 + 10
        // 40 from the wall's line is out of its reach of 26, yet inside the table's half height of
        // 45.
        QTest::newRow("table over the floor") << 1.0 << QPointF(500, 540) << "table";
        QTest::newRow("floor") << 1.0 << QPointF(500, 700) << "floor";
        QTest::newRow("nothing") << 1.0 << QPointF(1100, 1500) << "";
    }
    void picking() {
        QFETCH(double, scale);
        QFETCH(QPointF, point);
        QFETCH(QString, picked);
        // The list includes the window "lost", whose wall does not exist. It has no place on the
        // plan, and picking has to cope with it in every row.
        const ElementList elements = hitElementsFrom(kHitLayers);
        const EditorHitTests hits(elements, scale);
        const EditorElement *e = hits.pickElementAt(point);
        // No element becomes an empty id, which is what the "nothing" row expects.
        QCOMPARE(e ? e->id : QString(), picked);
    }

    void wallHandles_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("kind");
        QTest::newRow("first end") << QPointF(105, 100) << int(DragKind::WallA);
        // 10 along and 8 across from the second end is about 12.8 away, so a handle can be grabbed
        // off the wall's line.
        QTest::newRow("second end") << QPointF(290, 108) << int(DragKind::WallB);
        QTest::newRow("thickness handle") << QPointF(200, 105) << int(DragKind::WallThickness);
        // 50 from the nearer end and as far along from the middle, so no handle is close and the
        // wall itself is grabbed.
        QTest::newRow("body") << QPointF(150, 110) << int(DragKind::WallMove);
        QTest::newRow("beside") << QPointF(150, 130) << int(DragKind::None);
    }
    void wallHandles() {
        QFETCH(QPointF, point);
        QFETCH(int, kind);
        const ElementList elements = hitElementsFrom(R"([
            {"type":"wall","id":"w","a":{"x":100,"y":100},"b":{"x":300,"y":100},"thickness":10},
            {"type":"wall","id":"dot","a":{"x":600,"y":600},"b":{"x":600,"y":600},"thickness":10}])");
        const EditorHitTests hits(elements, 1.0);
        QCOMPARE(int(hits.hitWallHandle(static_cast<WallElement &>(*elements[0]), point)), kind);
        // A wall whose ends coincide offers its ends only.
        const auto &dot = static_cast<WallElement &>(*elements[1]);
        QCOMPARE(hits.hitWallHandle(dot, QPointF(640, 600)), DragKind::None);
        // Both ends are 10 away from this point; the first end wins the tie.
        QCOMPARE(hits.hitWallHandle(dot, QPointF(610, 600)), DragKind::WallA);
    }

    void rectHandlesAndEdges_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("handleOnly");
        // A 100 x 80 table at (500, 500); at the scale 1 the handle reach is 22, the band 20.
        QTest::newRow("corner handle") << QPointF(452, 462) << "nw"
                                       << "nw";
        // The table's top edge is at y 460. The point is 5 above it, but about 25.5 from both the
        // "nw" and the "n" handle, over the reach of 22, so only the edge band catches it.
        QTest::newRow("top edge") << QPointF(475, 455) << "n"
                                  << "";
        // 15 outside the right edge is within the band of 20, while the nearest handles are 25
        // away (15 across, 20 along).
        QTest::newRow("right edge between handles") << QPointF(565, 480) << "e"
                                                    << "";
        // 17 right of and 16 below the corner is about 23.3 away, too far for the handle. It lies
        // in the bands of both sides, which together give the corner.
        QTest::newRow("corner band beyond the handle") << QPointF(567, 556) << "se"
                                                       << "";
        QTest::newRow("inside") << QPointF(500, 500) << ""
                                << "";
        // 30 above the top edge, past the band of 20.
        QTest::newRow("beyond the band") << QPointF(500, 430) << ""
                                         << "";
    }
    void rectHandlesAndEdges() {
        QFETCH(QPointF, point);
        QFETCH(QString, handle);
        QFETCH(QString, handleOnly);
        const ElementList elements = hitElementsFrom(R"([{"type":"table","id":"t","x":500,"y":500,"w":100,"h":80}])");
        const EditorHitTests hits(elements, 1.0);
        const auto &rect = static_cast<RectElement &>(*elements[0]);
        auto name = [](std::optional<RectHandle> h) {
            // Indexed by the enumerator's value, so the names must stay in the order of
            // RectHandle.
            static const char *names[] = {"nw", "n", "ne", "e", "se", "s", "sw", "w"};
            return h ? QString::fromLatin1(names[int(*h)]) : QString();
        };
        QCOMPARE(name(hits.hitRectHandleOrEdge(rect, point)), handle);
        QCOMPARE(name(hits.hitRectHandle(rect, point)), handleOnly);
    }

    // "near" and "tie" lie on the same line, which pins down that the first in the list wins when
    // distances are equal.
    void nearestWallForOpenings() {
        const ElementList elements = hitElementsFrom(R"([
            {"type":"wall","id":"far","a":{"x":0,"y":0},"b":{"x":400,"y":0}},
            {"type":"wall","id":"near","a":{"x":0,"y":30},"b":{"x":400,"y":30}},
            {"type":"wall","id":"tie","a":{"x":0,"y":30},"b":{"x":400,"y":30}}])");
        // The reach is a world distance: the same at any zoom.
        for (double scale : {0.5, 1.0, 4.0}) {
            const EditorHitTests hits(elements, scale);
            const auto hit = hits.findNearestWall(QPointF(200, 18));
            QVERIFY(hit);
            QCOMPARE(hit->first->id, QStringLiteral("near"));  // 12 away; "far" is 18 away
            QCOMPARE(hit->second, 12.0);
            // 18.5 from the nearest wall is out of reach at each of the three scales.
            QVERIFY(!hits.findNearestWall(QPointF(200, 48.5)));
        }
        // An opening finds its wall by id, not by distance: "tie" is returned although "near" lies
        // in the same place.
        QCOMPARE(findWall(elements, WindowElement(QStringLiteral("o"), QStringLiteral("tie"), 0.5, 90))->id,
                 QStringLiteral("tie"));
        QVERIFY(!findElement(elements, QStringLiteral("nope")));
    }
};

ZD_REGISTER_TEST(TestEditorHitTests)
#include "tst_editor_hit_tests.moc"
