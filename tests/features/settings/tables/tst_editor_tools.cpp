// The tools and the selection's edits on a plan of their own: walls in two taps, what a new tool
// keeps and drops, duplicating a wall with its door, and how the tool bar and the resize
// inspector name each kind of element.

#include "features/settings/tables/editor_gestures.h"
#include "features/settings/tables/editor_selection_edits.h"
#include "features/settings/tables/editor_tools.h"
#include "features/settings/tables/editor_undo_history.h"
#include "features/settings/tables/editor_viewport.h"
#include "features/settings/tables/floorplan_editor_state.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace settings::tables;

namespace tools_test {

// Members are built in the order they are declared, and the later ones are handed the earlier
// ones: the tools need the gestures, and the edits need both. Keep that order when adding members.
struct ToolBench {
    FloorplanEditorState plan;
    EditorViewport viewport;
    EditorUndoHistory history;
    ElementIdClock ids;
    EditorGestures gestures{plan, viewport, history};
    EditorTools tools{plan, history, gestures, viewport, ids};
    EditorSelectionEdits edits{plan, history, tools, gestures, ids};

    // Takes the JSON list of elements and wraps it in a plan entry, so the plan is filled through
    // applyKeys and the reader's defaults apply.
    explicit ToolBench(const QByteArray &elementsJson) {
        const QByteArray entry = R"({"name":"A","elements":)" + elementsJson + "}";
        plan.applyKeys(QJsonDocument::fromJson(entry).toVariant().toMap());
        qint64 micros = 100;
        // Replaces the source of ids with a counter that starts at 100 for each bench, so the
        // first new id ends in 100 and the next in 101. The lambda is mutable because it advances
        // its own copy of the counter.
        ids.setSource([micros]() mutable { return micros++; });
    }
};

}  // namespace tools_test

using namespace tools_test;

class TestEditorTools : public QObject {
    Q_OBJECT
private slots:
    // The first tap only remembers a start and the second creates the wall, so the two taps
    // together make a single undo step.
    void wallsInTwoTaps() {
        ToolBench tb("[]");
        tb.tools.setMode(EditorMode::Wall);
        // The tap counts as handled although no element exists yet.
        QVERIFY(tb.tools.tapWorld(QPointF(96, 96)));
        QCOMPARE(tb.tools.wallStart(), std::optional<QPointF>(QPointF(96, 96)));
        QVERIFY(tb.plan.elements.empty());
        QVERIFY(tb.tools.tapWorld(QPointF(300, 132)));  // 10 degrees off: laid flat
        QCOMPARE(tb.plan.elements.size(), size_t(1));
        const auto &wall = static_cast<const WallElement &>(*tb.plan.elements[0]);
        QCOMPARE(wall.id, QStringLiteral("w_100"));
        QCOMPARE(wall.b.y(), 96.0);
        // Laying the wall flat keeps the tapped length, about 207.15, instead of the tapped x. The
        // end therefore lies near x 303.15 and not at 300.
        QVERIFY(std::abs(wall.length() - std::hypot(204.0, 36.0)) < 1e-9);
        QVERIFY(!tb.tools.wallStart());
        QVERIFY(tb.plan.selectedIds.isEmpty());
        QVERIFY(tb.plan.dirty);
        QCOMPARE(tb.history.undoStack().size(), size_t(1));
        // The start was cleared with the finished wall, so this tap begins another one instead of
        // continuing from the last end.
        tb.tools.tapWorld(QPointF(600, 600));  // the next wall starts anew
        QCOMPARE(tb.plan.elements.size(), size_t(1));
        QVERIFY(tb.tools.wallStart());
    }

    // Switching tools drops the waiting door, the selection and resize mode, but a table waiting
    // to be placed survives until it is used.
    void aNewToolKeepsOnlyThePendingTable() {
        ToolBench tb(R"([{"type":"table","id":"t","x":504,"y":504}])");
        tb.plan.selectedIds = {QStringLiteral("t")};
        tb.plan.resizeMode = true;
        // An empty shape is passed on purpose: it has to become "square".
        tb.tools.preparePlaceTable(QStringLiteral("t_1"), QStringLiteral("1"), QString(), 2, 4);
        QCOMPARE(tb.tools.pendingTableShape(), QStringLiteral("square"));
        QVERIFY(!tb.plan.resizeMode);
        // The door tool is started while the table is pending, so the following change of mode has
        // both to decide on: the door goes and the table stays.
        tb.tools.startAddDoor();
        tb.tools.setMode(EditorMode::Select);
        QVERIFY(!tb.tools.pendingDoor());
        QCOMPARE(tb.tools.pendingTableId(), std::optional<QString>(QStringLiteral("t_1")));
        QVERIFY(tb.plan.selectedIds.isEmpty());
        // A door tap with no wall in reach changes nothing and keeps the tool waiting.
        tb.tools.startAddWindow();
        // This plan has no wall at all, so no tap could place the window. The refusal is reported
        // as false.
        QVERIFY(!tb.tools.tapWorld(QPointF(900, 900)));
        QVERIFY(tb.tools.pendingWindow());
        // Choosing tools and the failed tap are not edits, so there is nothing to undo.
        QVERIFY(!tb.history.canUndo());
    }

    // Duplicates a wall together with its door, then checks that edits without a selection are
    // refused.
    void duplicatingAWallWithItsDoor() {
        ToolBench tb(R"([{"type":"wall","id":"w","a":{"x":0,"y":0},"b":{"x":100,"y":0}},
                        {"type":"door","id":"d","wallId":"w","atT":0.5},
                        {"type":"table","id":"t","x":500,"y":500}])");
        // Selected door first, against the plan's order, so that the ids below show which order
        // the copies follow: the wall takes 100 and the door 101.
        tb.plan.selectedIds = {QStringLiteral("d"), QStringLiteral("w")};
        QVERIFY(tb.edits.duplicateSelected());
        QCOMPARE(tb.plan.elements.size(), size_t(5));
        // Copies in the plan's order, and they become the selection.
        QCOMPARE(tb.plan.selectedIds, (QList<QString>{QStringLiteral("w_copy_100"), QStringLiteral("d_copy_101")}));
        const auto &wall = static_cast<const WallElement &>(*tb.plan.elementById(QStringLiteral("w_copy_100")));
        // The copy is shifted by 24 on both axes, which keeps it from hiding its source.
        QCOMPARE(wall.a, QPointF(24, 24));
        QCOMPARE(wall.b, QPointF(124, 24));
        const auto &door = static_cast<const DoorElement &>(*tb.plan.elementById(QStringLiteral("d_copy_101")));
        // The copied door is not moved over to the copied wall, even though both were duplicated
        // together.
        QCOMPARE(door.wallId, QStringLiteral("w"));  // on its source's wall, over the source
        QCOMPARE(door.atT, 0.5);

        tb.plan.selectedIds.clear();
        QVERIFY(!tb.edits.duplicateSelected());
        QVERIFY(!tb.edits.deleteSelected());
        QVERIFY(!tb.edits.rotateSelected(15));
        // The one step comes from the duplication; the three refused edits added none.
        QCOMPARE(tb.history.undoStack().size(), size_t(1));
    }

    // The label can carry the element's own text or number, while the title names the kind alone.
    // Every row uses the id "x", because the test selects by it.
    void namesOfTheSelection_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        QTest::newRow("floor") << QByteArray(R"({"type":"floor","id":"x"})") << "Podna površina"
                               << "Pod" << int(EditorResizeKind::Rect);
        QTest::newRow("text") << QByteArray(R"({"type":"object","id":"x","kind":"text","text":" Bar "})") << "Bar"
                              << "Tekst" << int(EditorResizeKind::Rect);
        // Text made of spaces counts as none, so the label falls back to the name of the kind; the
        // same goes for a table's label.
        QTest::newRow("blank text") << QByteArray(R"({"type":"object","id":"x","kind":"text","text":"  "})") << "Tekst"
                                    << "Tekst" << int(EditorResizeKind::Rect);
        QTest::newRow("plant") << QByteArray(R"({"type":"object","id":"x","kind":"plant"})") << "Objekat"
                               << "Objekat" << int(EditorResizeKind::Rect);
        QTest::newRow("table") << QByteArray(R"({"type":"table","id":"x","label":"12"})") << "Sto 12"
                               << "Sto" << int(EditorResizeKind::Rect);
        QTest::newRow("table without label") << QByteArray(R"({"type":"table","id":"x","label":" "})") << "Sto"
                                             << "Sto" << int(EditorResizeKind::Rect);
        QTest::newRow("wall") << QByteArray(R"({"type":"wall","id":"x","a":{"x":0,"y":0},"b":{"x":30,"y":40}})")
                              << "Zid"
                              << "Zid" << int(EditorResizeKind::Wall);
        // The wall "w" is not in the plan, for this row or for the door. Naming and sizing an
        // opening must work without it.
        QTest::newRow("window") << QByteArray(R"({"type":"window","id":"x","wallId":"w"})") << "Prozor"
                                << "Prozor" << int(EditorResizeKind::Opening);
        QTest::newRow("door") << QByteArray(R"({"type":"door","id":"x","wallId":"w"})") << "Vrata"
                              << "Vrata" << int(EditorResizeKind::Opening);
    }
    void namesOfTheSelection() {
        QFETCH(QByteArray, element);
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(int, kind);
        ToolBench tb("[" + element + "]");
        // Checked before anything is selected: a general label and no resize state.
        QCOMPARE(tb.edits.selectedElementLabel(), QStringLiteral("Odabrano"));
        QVERIFY(!tb.edits.resizeStateForSelected());
        tb.plan.selectedIds = {QStringLiteral("x")};
        QCOMPARE(tb.edits.selectedElementLabel(), label);
        const auto state = tb.edits.resizeStateForSelected();
        QVERIFY(state);
        QCOMPARE(state->title, title);
        QCOMPARE(int(state->kind), kind);
        if (state->kind == EditorResizeKind::Wall) {
            // The ends are 30 and 40 apart, so the length is 50. The thickness of 8 is the
            // reader's default, as the row stores none.
            QCOMPARE(state->length, std::optional<double>(50));
            QCOMPARE(state->thickness, std::optional<double>(8));
        } else {
            QVERIFY(state->width);
            // A rectangle offers width and height, an opening its width only.
            QCOMPARE(bool(state->height), state->kind == EditorResizeKind::Rect);
        }
    }
};

ZD_REGISTER_TEST(TestEditorTools)
#include "tst_editor_tools.moc"
