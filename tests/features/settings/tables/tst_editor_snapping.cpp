// Where the editor puts points, wall directions, openings along a wall and resized sides.

#include "features/settings/tables/editor_snapping.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <cmath>

using namespace settings::tables;

// The expected numbers are worked out for a grid step of 12 unless a row gives another, so they
// change with the rounding rule or the limits on the step.
class TestEditorSnapping : public QObject {
    Q_OBJECT
private slots:
    void points_data() {
        QTest::addColumn<QSizeF>("world");
        QTest::addColumn<double>("step");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("snapped");
        // 17 / 12 = 1.42 rounds to 1 step, 12; 30 / 12 is exactly 2.5 and goes up to 3 steps, 36.
        QTest::newRow("halves round up") << QSizeF(1200, 2000) << 12.0 << QPointF(17, 30) << QPointF(12, 36);
        QTest::newRow("negative into the world") << QSizeF(1200, 2000) << 12.0 << QPointF(-40, -1) << QPointF(0, 0);
        // 1005 is no whole number of steps: the far edge stays the edge instead of 1008.
        QTest::newRow("far edge of an odd world")
            << QSizeF(1005, 2000) << 12.0 << QPointF(1005, 2000) << QPointF(1005, 2000);
        QTest::newRow("step 1") << QSizeF(1200, 2000) << 1.0 << QPointF(10.4, 10.5) << QPointF(10, 11);
    }
    void points() {
        QFETCH(QSizeF, world);
        QFETCH(double, step);
        QFETCH(QPointF, point);
        QFETCH(QPointF, snapped);
        const EditorSnapping snapping{world, step};
        // Clamping comes first, and snapping must not undo it: 1005 / 12 = 83.75 would round to 84
        // steps, 1008, outside the world.
        QCOMPARE(snapping.snap(snapping.clampToWorld(point)), snapped);
    }

    void alongAWallAndSizes() {
        const EditorSnapping snapping{QSizeF(1200, 2000), 12};
        const QPointF a(0, 0), b(100, 0);
        // 0.47 of a wall 100 long is 47, nearest to 4 steps or 48, hence 0.48.
        QCOMPARE(snapping.snapTByGrid(a, b, 0.47), 0.48);
        QCOMPARE(snapping.snapTByGrid(a, b, 1.0), 0.96);   // the end is no whole step from a
        QCOMPARE(snapping.snapTByGrid(a, a, 0.37), 0.37);  // a wall without length keeps t
        QCOMPARE(snapping.snapLength(100), 96.0);

        // The step used for sizes stays between 2 and 200.
        QCOMPARE((EditorSnapping{QSizeF(1200, 2000), 1}).snapLength(37), 38.0);
        // A step of 500 is cut to 200, and 250 / 200 = 1.25 rounds to one step.
        QCOMPARE((EditorSnapping{QSizeF(1200, 2000), 500}).snapLength(250), 200.0);
    }

    // The end is turned to the nearest direction and the length is kept. (100, 30) is 16.7 degrees
    // off and goes flat with its length of 104.403; (100, 80) at 38.7 degrees goes to 45, with
    // 128.06 / √2 = 90.554 on each axis.
    void wallDirections_data() {
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QPointF>("snapped");
        QTest::newRow("flat") << QPointF(100, 30) << QPointF(104.403, 0);
        QTest::newRow("diagonal") << QPointF(100, 80) << QPointF(90.5539, 90.5539);
        QTest::newRow("up") << QPointF(-10, -100) << QPointF(0, -100.499);
        // Too short to have a meaningful direction, so the point comes back unchanged.
        QTest::newRow("no length") << QPointF(0.0001, 0) << QPointF(0.0001, 0);
    }
    void wallDirections() {
        QFETCH(QPointF, end);
        QFETCH(QPointF, snapped);
        const QPointF got = EditorSnapping::snapAngle(QPointF(0, 0), end);
        // The expected values are rounded and the turn uses floating point, so an exact comparison
        // would fail.
        QVERIFY2(std::abs(got.x() - snapped.x()) < 1e-3 && std::abs(got.y() - snapped.y()) < 1e-3,
                 qPrintable(QStringLiteral("%1 %2").arg(got.x()).arg(got.y())));
    }
};

ZD_REGISTER_TEST(TestEditorSnapping)
#include "tst_editor_snapping.moc"
