// The editor's camera on its own: what it reports as a change (the screens redraw on it), and
// the world kept on screen however far the user pans.

#include "features/settings/tables/editor_viewport.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <cmath>

using namespace settings::tables;

namespace viewport_test {

const QSizeF kViewportWorld(1200, 2000);

bool viewportNear(double a, double b) { return std::abs(a - b) <= 1e-6; }

}  // namespace viewport_test

using namespace viewport_test;

class TestEditorViewport : public QObject {
    Q_OBJECT
private slots:
    void reportsWhatMovesThePicture() {
        EditorViewport v;
        QVERIFY(!v.zoomIn(kViewportWorld));  // no canvas yet
        QVERIFY(!v.fit(QSizeF(0, 500), kViewportWorld));
        QVERIFY(!v.setViewport(QSizeF(900, -1), kViewportWorld));
        QVERIFY(!v.viewportSize());

        QVERIFY(v.setViewport(QSizeF(900, 500), kViewportWorld));  // the first size fits the plan
        QVERIFY(viewportNear(v.camera().scale, 0.235));
        QCOMPARE(v.minScale(), v.camera().scale);
        QVERIFY(!v.setViewport(QSizeF(900, 500), kViewportWorld));  // the same size again moves nothing

        QVERIFY(!v.zoomAt(QPointF(1, 1), 0, kViewportWorld));
        QVERIFY(!v.zoomAt(QPointF(1, 1), std::nan(""), kViewportWorld));
        QVERIFY(v.zoomOut(kViewportWorld));  // held at the smallest scale, still a zoom request
        QCOMPARE(v.camera().scale, v.minScale());
        QVERIFY(v.zoomIn(kViewportWorld));
        QVERIFY(viewportNear(v.camera().scale, 0.235 * 1.2));
        QCOMPARE(v.zoomPercent(), 28);
    }

    void panStaysInsideTheWorld_data() {
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<QPointF>("offset");
        // At the scale 1 a 1200 x 2000 world in a 900 x 500 canvas: x from -300 to 0, y from
        // -1500 to 0.
        QTest::newRow("far right and down") << QPointF(5000, 5000) << QPointF(0, 0);
        QTest::newRow("far left and up") << QPointF(-5000, -5000) << QPointF(-300, -1500);
        QTest::newRow("inside") << QPointF(-100, -700) << QPointF(-100, -700);
    }
    void panStaysInsideTheWorld() {
        QFETCH(QPointF, pan);
        QFETCH(QPointF, offset);
        EditorViewport v;
        v.fit(QSizeF(900, 500), kViewportWorld);
        QVERIFY(v.zoomAt(QPointF(0, 0), 1 / v.camera().scale, kViewportWorld));
        QCOMPARE(v.camera().scale, 1.0);
        QCOMPARE(v.camera().offset, QPointF(0, 0));
        v.panBy(pan, kViewportWorld);
        QCOMPARE(v.camera().offset, offset);
    }

    void smallWorldStaysCentred() {
        EditorViewport v;
        const QSizeF world(100, 100);
        v.fit(QSizeF(1000, 1000), world);
        QCOMPARE(v.camera().scale, EditorViewport::kMaxScale);
        v.panBy(QPointF(123, -45), world);
        QCOMPARE(v.camera().offset, QPointF(200, 200));
        v.placeAt(2.0, QPointF(0, 0), QPointF(50, 50), world);
        QCOMPARE(v.camera().offset, QPointF(400, 400));
    }
};

ZD_REGISTER_TEST(TestEditorViewport)
#include "tst_editor_viewport.moc"
