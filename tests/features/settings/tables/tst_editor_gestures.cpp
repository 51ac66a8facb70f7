// Gestures on a plan with the camera at the scale 1 (a screen point is the world point): each
// gesture makes at most one undo step, resizing from the west moves the element once the size
// is at its limit, a plan replaced during a drag is left alone, and resize mode keeps the
// selection.

#include "features/settings/tables/editor_gestures.h"
#include "features/settings/tables/editor_undo_history.h"
#include "features/settings/tables/editor_viewport.h"
#include "features/settings/tables/floorplan_editor_state.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace settings::tables;

namespace gestures_test {

struct GestureRig {
    FloorplanEditorState plan;
    EditorViewport viewport;
    EditorUndoHistory history;
    EditorGestures gestures{plan, viewport, history};

    explicit GestureRig(const QByteArray &entry) {
        plan.applyKeys(QJsonDocument::fromJson(entry).toVariant().toMap());
        viewport.fit(plan.worldSize, plan.worldSize);
        viewport.zoomAt(QPointF(0, 0), 1 / viewport.camera().scale, plan.worldSize);
    }
    void dragFrom(const QPointF &from, const QList<QPointF> &through) {
        gestures.start(from);
        QPointF last = from;
        for (const QPointF &p : through) {
            gestures.update(1.0, p, p - last);
            last = p;
        }
        gestures.end();
    }
    RectElement &rect(const QString &id) { return static_cast<RectElement &>(*plan.elementById(id)); }
};

const QByteArray kGestureTable = R"({"name":"A","grid":{"snapPx":10},"elements":[
    {"type":"table","id":"t","x":500,"y":500,"w":100,"h":80}]})";

}  // namespace gestures_test

using namespace gestures_test;

class TestEditorGestures : public QObject {
    Q_OBJECT
private slots:
    void oneUndoStepPerGesture() {
        GestureRig rig(kGestureTable);
        rig.dragFrom(QPointF(500, 500), {QPointF(520, 500), QPointF(540, 510), QPointF(600, 600)});
        QCOMPARE(rig.rect(QStringLiteral("t")).position, QPointF(600, 600));
        QCOMPARE(rig.history.undoStack().size(), size_t(1));
        QVERIFY(rig.plan.dirty);
        QCOMPARE(rig.plan.selectedIds, QList<QString>{QStringLiteral("t")});
        QCOMPARE(rig.gestures.drag().kind, DragKind::None);

        // Panning the empty canvas changes no element: no step.
        rig.plan.dirty = false;
        rig.dragFrom(QPointF(100, 1500), {QPointF(50, 1400)});
        QCOMPARE(rig.history.undoStack().size(), size_t(1));
        QVERIFY(!rig.plan.dirty);
        QVERIFY(rig.plan.selectedIds.isEmpty());
    }

    void resizePastTheLimit_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("pull");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("centre");
        // The east side moves the centre by half the clamped change: the west edge stays.
        QTest::newRow("east pulled far west") << "e" << -200.0 << 40.0 << 470.0;
        // The west side moves it by half the pointer's movement: the whole table follows.
        QTest::newRow("west pulled far east") << "w" << 200.0 << 40.0 << 600.0;
        QTest::newRow("west pulled out") << "w" << -50.0 << 150.0 << 475.0;
    }
    void resizePastTheLimit() {
        QFETCH(QString, side);
        QFETCH(double, pull);
        QFETCH(double, width);
        QFETCH(double, centre);
        GestureRig rig(kGestureTable);
        rig.plan.selectedIds = {QStringLiteral("t")};
        const QPointF edge(side == u"e" ? 550 : 450, 500);
        rig.gestures.start(edge);
        QCOMPARE(rig.gestures.drag().kind, DragKind::ResizeRect);
        rig.gestures.update(1.0, edge + QPointF(pull, 0), QPointF(pull, 0));
        QCOMPARE(rig.rect(QStringLiteral("t")).size, QSizeF(width, 80));
        QCOMPARE(rig.rect(QStringLiteral("t")).position.x(), centre);
    }

    void planReplacedDuringADrag() {
        GestureRig rig(kGestureTable);
        rig.gestures.start(QPointF(500, 500));
        QCOMPARE(rig.gestures.drag().kind, DragKind::MoveElement);
        // A load read another plan meanwhile.
        rig.gestures.dropSnapshot();
        rig.plan.applyKeys(QJsonDocument::fromJson(R"({"name":"B"})").toVariant().toMap());
        QVERIFY(!rig.gestures.update(1.0, QPointF(600, 600), QPointF(100, 100)));
        rig.gestures.end();
        QVERIFY(!rig.history.canUndo());
        QVERIFY(!rig.plan.dirty);
    }

    void resizeModeOnlyResizes() {
        GestureRig rig(kGestureTable);
        rig.plan.selectedIds = {QStringLiteral("t")};
        rig.plan.resizeMode = true;
        const QPointF offset = rig.viewport.camera().offset;
        QVERIFY(!rig.gestures.start(QPointF(900, 1500)));  // away from the handles
        QVERIFY(!rig.gestures.update(1.0, QPointF(950, 1550), QPointF(50, 50)));
        QCOMPARE(rig.viewport.camera().offset, offset);
        QCOMPARE(rig.plan.selectedIds, QList<QString>{QStringLiteral("t")});
        // A pinch still zooms.
        QVERIFY(rig.gestures.update(2.0, QPointF(600, 600), QPointF()));
        QVERIFY(rig.viewport.camera().scale > 1.0);
        rig.gestures.end();
        QVERIFY(!rig.history.canUndo());
    }
};

ZD_REGISTER_TEST(TestEditorGestures)
#include "tst_editor_gestures.moc"
