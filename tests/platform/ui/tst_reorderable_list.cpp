/*
 * Drags rows of a small list in a shown window and reads the outcome from signal spies and from
 * the list's ids. The index arithmetic is checked first on plain id lists, without widgets. Its
 * targets are gaps between rows, counted while the moved row is still in place, and the drop cases
 * rely on the same count. The interactive cases build a fresh fixture, so none of them depends on
 * rows another one moved.
 */
#include "platform/ui/reorderable_list.h"
#include "platform/ui/theme.h"
#include "platform/ui/theme_tokens.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <memory>

using platform::ReorderableList;
using testsupport::drag;

namespace {

// Four rows a..d: a and b as items with the list's own handle, c and d as rows whose handle is a
// part of them next to a button.
struct Fixture {
    // Owns the list through its layout, so the raw pointer below stays valid as long as the
    // fixture and needs no delete.
    QWidget window;
    ReorderableList *list;
    int buttonClicks = 0;
    Fixture() {
        auto *layout = new QVBoxLayout(&window);
        list = new ReorderableList;
        layout->addWidget(list);
        layout->addStretch(1);
        for (const char *id : {"a", "b"}) {
            auto *text = new QLabel(QStringLiteral("Row ") + QLatin1String(id));
            // A minimum height keeps drop points such as three quarters down a row clearly on one
            // side of its middle.
            text->setMinimumHeight(40);
            // count() is read before the item is added, so the numbers are one-based: "1." for a
            // and "2." for b; the second loop goes on with "3." and "4.".
            list->addItem(QLatin1String(id), text, QString::number(list->count() + 1) + '.');
        }
        for (const char *id : {"c", "d"}) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            auto *text = new QLabel(QStringLiteral("Row ") + QLatin1String(id));
            text->setMinimumHeight(40);
            auto *button = new QPushButton(QStringLiteral("Edit"));
            button->setObjectName(QStringLiteral("edit_") + QLatin1String(id));
            QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
            // Here the caller places the handle in the row itself, so addRow() has to be told
            // which widget starts the drag.
            QWidget *handle = ReorderableList::makeHandle(QString::number(list->count() + 1) + '.');
            h->addWidget(handle);
            h->addWidget(text, 1);
            h->addWidget(button);
            list->addRow(QLatin1String(id), row, handle);
        }
        window.resize(420, 360);
        window.show();
        // The drop points are computed from row sizes, which are settled only once the window is
        // laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget *handle(const char *id) { return list->handle(QLatin1String(id)); }
    QWidget *row(const char *id) { return list->row(QLatin1String(id)); }
};

}  // namespace

class TstReorderableList : public QObject {
    Q_OBJECT
private slots:
    // from is a row index, 0 to 3 for four ids; to is a gap, 0 to 4, where 4 lies below the last
    // row.
    void movedIdsCountsTheGapBeforeRemoval_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first to end") << 0 << 4 << "b,c,d,a";
        // Gap 2 lies between b and c while a still stands first. With a taken out the insertion
        // index becomes 1, which gives b,a,c,d and not b,c,a,d.
        QTest::newRow("first below second") << 0 << 2 << "b,a,c,d";
        QTest::newRow("last to top") << 3 << 0 << "d,a,b,c";
        // Row 1 is bordered by gaps 1 and 2, so both leave it where it is. The next row checks the
        // upper border, with row 2 and gap 2.
        QTest::newRow("down one gap is no move") << 1 << 2 << "a,b,c,d";
        QTest::newRow("own gap is no move") << 2 << 2 << "a,b,c,d";
        // Values outside the ranges return the ids unchanged; they are not clamped to the nearest
        // valid one.
        QTest::newRow("old index out of range") << 4 << 0 << "a,b,c,d";
        QTest::newRow("gap out of range") << 0 << 5 << "a,b,c,d";
    }
    void movedIdsCountsTheGapBeforeRemoval() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        const QStringList ids{"a", "b", "c", "d"};
        QCOMPARE(ReorderableList::movedIds(ids, from, to).join(','), expected);
    }

    void namesRowsAndHandlesForTests() {
        Fixture f;
        QCOMPARE(f.list->ids(), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(f.row("c")->objectName(), QStringLiteral("c"));
        QCOMPARE(f.handle("a")->objectName(), QStringLiteral("reorderHandle:a"));
        QCOMPARE(f.handle("d")->objectName(), QStringLiteral("reorderHandle:d"));
        QVERIFY(testsupport::findWidget(QStringLiteral("reorderHandle:b"), &f.window));
    }

    // Dragging a handle over another row reports the move and the whole new order; the rows stay
    // until the owner rebuilds (or move at once when asked to).
    void dropOnAnotherRowReportsTheNewOrder_data() {
        QTest::addColumn<bool>("movesRows");
        QTest::newRow("owner rebuilds") << false;
        QTest::newRow("moves rows itself") << true;
    }
    void dropOnAnotherRowReportsTheNewOrder() {
        QFETCH(bool, movesRows);
        Fixture f;
        f.list->setMovesRowsOnDrop(movesRows);
        QSignalSpy moved(f.list, &ReorderableList::rowMoved);
        QSignalSpy order(f.list, &ReorderableList::orderChanged);
        QSignalSpy finished(f.list, &ReorderableList::dragFinished);
        // Below the middle of c: the gap between c and d.
        QWidget *c = f.row("c");
        QVERIFY(drag(f.handle("a"), c, QPoint(c->width() / 2, c->height() * 3 / 4)));
        QCOMPARE(moved.count(), 1);
        // The signal carries the old index and the gap, not the final index: 0 and 3 here,
        // although a ends at index 2 of b,c,a,d.
        QCOMPARE(moved.first().at(0).toInt(), 0);
        QCOMPARE(moved.first().at(1).toInt(), 3);
        QCOMPARE(order.count(), 1);
        QCOMPARE(order.first().first().toStringList(), QStringList({"b", "c", "a", "d"}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(f.list->ids(), movesRows ? QStringList({"b", "c", "a", "d"}) : QStringList({"a", "b", "c", "d"}));
        QVERIFY(!f.list->isDragging());

        // Upwards, above the middle of the first row: to the top.
        QWidget *first = f.list->row(f.list->ids().first());
        QVERIFY(drag(f.handle("d"), first, QPoint(first->width() / 2, 2)));
        QCOMPARE(order.count(), 2);
        QCOMPARE(order.last().first().toStringList().first(), QStringLiteral("d"));
    }

    void pressOutsideTheHandleOrDropInPlaceChangesNothing() {
        Fixture f;
        QSignalSpy order(f.list, &ReorderableList::orderChanged);
        QSignalSpy started(f.list, &ReorderableList::dragStarted);
        // The row's text is not a handle.
        QLabel *text = nullptr;
        // Picked by its text, because a row may hold other labels, such as the number.
        for (QLabel *label : f.row("a")->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("Row a")) text = label;
        QVERIFY(text);
        QVERIFY(drag(text, f.row("d")));
        QCOMPARE(started.count(), 0);
        // Dropped on its own row: no move.
        QWidget *b = f.row("b");
        // Two pixels above the bottom of b means the gap below it, one of its own borders. The
        // drag does start, but no order is reported.
        QVERIFY(drag(f.handle("b"), b, QPoint(b->width() / 2, b->height() - 2)));
        QCOMPARE(started.count(), 1);
        QCOMPARE(order.count(), 0);
        // The row's own button still clicks.
        QVERIFY(testsupport::click(QStringLiteral("edit_c"), &f.window));
        QCOMPARE(f.buttonClicks, 1);
    }

    // The owner rebuilding the list inside the slot (as a screen does on the next snapshot) must
    // not trip the list over rows it has just deleted.
    void ownerMayRebuildInsideTheSlot() {
        Fixture f;
        // clear() runs while the list is still reporting the drop, so no row or handle fetched
        // before the drag may be used after it.
        QObject::connect(f.list, &ReorderableList::orderChanged, f.list, [&f](const QStringList &ids) {
            f.list->clear();
            for (const QString &id : ids) f.list->addItem(id, new QLabel(id));
        });
        QWidget *d = f.row("d");
        QVERIFY(drag(f.handle("a"), d, QPoint(d->width() / 2, d->height() - 2)));
        QCOMPARE(f.list->ids(), QStringList({"b", "c", "d", "a"}));
        // Lets work queued during the drop run, then counts again: late cleanup must not take any
        // of the new rows with it.
        QVERIFY(testsupport::processQueued());
        QCOMPARE(f.list->count(), 4);
    }

    void picture() {
        for (bool dark : {false, true}) {
            // Applied before the fixture exists, so the widgets are built under the theme they are
            // pictured in.
            platform::applyTheme(platform::ThemeTokens::fromSeed(
                platform::ThemeTokens::defaultSeed(), dark ? platform::Brightness::Dark : platform::Brightness::Light));
            Fixture f;
            QVERIFY(!testsupport::savePicture(&f.window, dark ? "reorderable_list_dark" : "reorderable_list_light")
                         .isEmpty());
        }
        // applyTheme() is not tied to one window, so the light theme is put back for whatever runs
        // later in the same process.
        platform::applyTheme(
            platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), platform::Brightness::Light));
    }
};

ZD_REGISTER_TEST(TstReorderableList)
#include "tst_reorderable_list.moc"
