// Undo and redo hand back the lists in the right order, keep the latest 50 steps, and a new
// step ends what could be redone.

#include "features/settings/tables/editor_undo_history.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace settings::tables;

namespace undo_history_test {

// One wall whose first end's x tells the lists apart.
ElementList undoListAt(double x) {
    ElementList list;
    list.push_back(std::make_unique<WallElement>(QStringLiteral("w"), QPointF(x, 0), QPointF(500, 0), 8));
    return list;
}

double undoXOf(const ElementList &list) { return static_cast<const WallElement &>(*list.front()).a.x(); }

}  // namespace undo_history_test

using namespace undo_history_test;

class TestEditorUndoHistory : public QObject {
    Q_OBJECT
private slots:
    void backAndForth() {
        EditorUndoHistory history;
        QVERIFY(!history.undo(undoListAt(0)));
        QVERIFY(!history.redo(undoListAt(0)));

        history.recordBefore(undoListAt(1));  // changed 1 into 2
        history.recordBefore(undoListAt(2));  // changed 2 into 3
        auto back = history.undo(undoListAt(3));
        QVERIFY(back);
        QCOMPARE(undoXOf(*back), 2.0);
        back = history.undo(*back);
        QCOMPARE(undoXOf(*back), 1.0);
        QVERIFY(!history.canUndo());
        auto forth = history.redo(*back);
        QCOMPARE(undoXOf(*forth), 2.0);
        QVERIFY(history.canUndo() && history.canRedo());

        history.recordBefore(*forth);  // a new change: 3 can no longer come back
        QVERIFY(!history.canRedo());
        QCOMPARE(history.undoStack().size(), size_t(2));
    }

    void keepsTheLatestFifty() {
        EditorUndoHistory history;
        for (int i = 0; i < EditorUndoHistory::kLimit + 5; ++i) history.recordBefore(undoListAt(i));
        QCOMPARE(int(history.undoStack().size()), EditorUndoHistory::kLimit);
        QCOMPARE(undoXOf(history.undoStack().front()), 5.0);
        history.clear();
        QVERIFY(!history.canUndo() && !history.canRedo());
    }
};

ZD_REGISTER_TEST(TestEditorUndoHistory)
#include "tst_editor_undo_history.moc"
