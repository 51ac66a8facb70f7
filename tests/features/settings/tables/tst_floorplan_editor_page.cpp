// The floor plan editor page offscreen against the real backend, on a restaurant with two floor
// plans and a tables document: placing a table from the library, drawing a wall, adding a door
// and saving; shortcuts; the leave dialog by back request and by a pane's LeaveCheck; the
// floor plan picker; delete; the resize inspector; the layouts' width thresholds; the meta
// sheet; pictures of every state and sheet in both looks.

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/tables/editor_workspace.h"
#include "features/settings/tables/element_size_sheet.h"
#include "features/settings/tables/floorplan_canvas.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplan_editor_page.h"
#include "features/settings/tables/floorplan_editor_view.h"
#include "features/settings/tables/floorplan_meta_sheet.h"
#include "features/settings/tables/floorplans_controller.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/leave_check.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace settings::tables;
using namespace testsupport;

namespace {

const base::BusinessPath kBiz = base::BusinessPath::parse(kAlpha);
const QString kPlans = kAlpha + QStringLiteral("/floorplans/list_floorplans");
const QString kTables = kAlpha + QStringLiteral("/tables/tables_list");

// Text that does not parse gives an invalid QVariant, and toMap() on that is an empty map, so a
// typo in the seed below shows up as missing plans or tables rather than as a parse error.
QVariant json(const QByteArray &text) { return QJsonDocument::fromJson(text).toVariant(); }

// A restaurant: the main hall (walls, a door, tables, a parquet floor, a label) and a terrace.
void seedRestaurant(TestCloud &cloud) {
    // The tests depend on these values. The hall's eight elements fill indexes 0 to 7, so whatever
    // a test adds starts at index 8. The taps aim at tins_1 (300,300) and tins_2 (600,300). The
    // hall's grid is on, so toggling it once turns it off, and its snap of 12 decides the sizes
    // the resize test expects.
    cloud.seed(kPlans, json(R"({"floorplans":{
        "fp_hall":{"id":"fp_hall","name":"Glavna sala","type":"indoor","active":true,
          "world":{"w":1200.0,"h":2000.0,"unit":"px"},"grid":{"enabled":true,"cellPx":24,"snapPx":12},
          "elements":[
            {"type":"floor","id":"floor_1","x":600.0,"y":420.0,"w":1000.0,"h":700.0,"rot":0.0,"color":4293450955,"material":"parquet"},
            {"type":"wall","id":"w_1","a":{"x":96.0,"y":96.0},"b":{"x":1104.0,"y":96.0},"thickness":8},
            {"type":"wall","id":"w_2","a":{"x":96.0,"y":96.0},"b":{"x":96.0,"y":768.0},"thickness":8},
            {"type":"door","id":"d_1","wallId":"w_1","atT":0.5,"width":72.0,"swing":"left"},
            {"type":"window","id":"win_1","wallId":"w_2","atT":0.5,"width":90.0},
            {"type":"table","id":"tins_1","tableId":"t_1","label":"1","shape":"square","minGuests":2,"maxGuests":4,
             "x":300.0,"y":300.0,"w":120.0,"h":90.0,"rot":0.0},
            {"type":"table","id":"tins_2","tableId":"t_2","label":"2","shape":"circle","minGuests":2,"maxGuests":6,
             "x":600.0,"y":300.0,"w":110.0,"h":110.0,"rot":0.0},
            {"type":"object","id":"txt_1","kind":"text","text":"Bar","x":900.0,"y":600.0,"w":220.0,"h":70.0,"rot":0.0}]},
        "fp_terrace":{"id":"fp_terrace","name":"Terasa","type":"outdoor","active":true,
          "world":{"w":1200.0,"h":2000.0,"unit":"px"},"grid":{"enabled":false,"cellPx":24,"snapPx":12},"elements":[]}},
        "zones":{}})")
                           .toMap());
    // t_1 and t_2 already stand in the hall, while t_3 stands on neither plan and is the one
    // placed from the library. t_4 is inactive, to show that the library leaves it out. The
    // numberLabel of t_3, "T1", is what the placed element must carry as its label.
    cloud.seed(kTables, json(R"({"tablesById":{
        "t_1":{"active":true,"shape":"square","location":"Sala","minGuests":2,"maxGuests":4,"numberLabel":"1"},
        "t_2":{"active":true,"shape":"circle","location":"Sala","minGuests":2,"maxGuests":6,"numberLabel":"2"},
        "t_3":{"active":true,"shape":"square","location":"terasa","minGuests":4,"maxGuests":8,"numberLabel":"T1"},
        "t_4":{"active":false,"shape":"square","location":"Sala","minGuests":1,"maxGuests":2,"numberLabel":"X"}},
        "order":["t_1","t_2","t_3","t_4"],"locationsOrder":["Sala","Terasa"]})")
                            .toMap());
}

// Reads what the backend holds, not what a controller has in memory, so a check made with it
// proves that a save arrived. An id that is not in the document gives an empty map. The document
// itself has to exist, because the result of read() is dereferenced unchecked.
QVariantMap storedPlan(TestCloud &cloud, const QString &id) {
    return cloud.read(kPlans)->fields.value(QStringLiteral("floorplans")).toMap().value(id).toMap();
}

}  // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each data row, so every
// row starts from a newly seeded backend. A slot ending in _data only supplies rows for the test
// of the same name. The helpers above the slots section are not run as tests.
class TestFloorplanEditorPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Each of these is built from the ones above it: the context from the cloud, the plans from
    // the context's firestore, and the pages from the context and the plans. New members that
    // refer to others belong after them, so that default destruction in reverse order stays right
    // too.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<FloorplansController> m_plans;
    std::unique_ptr<platform::Navigator> m_nav;
    // A QPointer, because the widget is handed to the navigator and goes null here if it is
    // destroyed. The leave test compares it with the top page after the editor has closed.
    QPointer<QWidget> m_below;

    core::AppContext &ctx() { return m_ctx->context(); }

    // The editor for `id` on a navigator of its own, over a page to go back to, once loaded.
    FloorplanEditorPage *open(const QString &id, QSize size = QSize(1400, 800)) {
        // Assigning a new navigator destroys the one from an earlier call, so a test may call
        // open() repeatedly, as the picture builders do. A page pointer kept from an earlier call
        // must not be used afterwards.
        m_nav = std::make_unique<platform::Navigator>();
        m_nav->resize(size);
        m_below = new QWidget;
        // The plain page goes in first, so the editor has something to go back to and the stack
        // counts two pages while the editor is open.
        m_nav->push(m_below);
        auto *page = new FloorplanEditorPage(ctx(), *m_plans, id);
        m_nav->push(page);
        m_nav->show();
        m_nav->activateWindow();
        // The results of these waits are not checked, so the page is returned even after a
        // timeout, and the caller's own checks have to notice. A plan that does not exist also
        // ends loading, with an error set.
        waitFor([&] { return !page->editor().loading(); }, 15000);
        // Laid out, and the camera fitted to the canvas it ended up with.
        waitFor([&] {
            // tapWorld() converts through the camera, so clicking before the viewport matches the
            // final canvas size would land on the wrong world point. The error case ends the wait
            // by itself, because then there may be no canvas to compare with.
            FloorplanCanvas *c = canvas(page);
            const auto viewport = page->editor().viewportSize();
            return page->editor().error() || (c && viewport && *viewport == QSizeF(c->size()));
        });
        processQueued();
        // The view is missing when loading failed, hence the check. Giving it the focus lets the
        // tests send their shortcuts to it straight away.
        if (auto *view = page->findChild<detail::FloorplanEditorView *>()) view->setFocus();
        return page;
    }
    // Both lookups search the page's whole widget tree and return null while the editor has not
    // been built, so callers check the result or wait first.
    EditorWorkspace *workspace(FloorplanEditorPage *page) { return page->findChild<EditorWorkspace *>(); }
    FloorplanCanvas *canvas(FloorplanEditorPage *page) { return page->findChild<FloorplanCanvas *>(); }
    // A click on the canvas at a world point.
    bool tapWorld(FloorplanEditorPage *page, QPointF world) {
        FloorplanCanvas *c = canvas(page);
        if (!c) return false;
        // Rounding to whole pixels moves the hit by up to half a pixel, which is half a pixel
        // divided by the scale in world units. Tests should therefore aim well inside an element
        // and not at its edge. The returned true only says that a click was sent, not that it hit
        // anything.
        const QPoint at = page->editor().camera().worldToScreen(world).toPoint();
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, at);
        processQueued();
        return true;
    }
    // Runs the builder once per look, after the theme is applied, so each picture shows widgets
    // created under that theme. A builder returns null to report that its state was not reached.
    // QVERIFY then leaves only this helper, possibly with the dark look still on, and cleanup()
    // puts the light one back.
    void pictures(const QString &name, const std::function<QWidget *()> &build) {
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            QWidget *shown = build();
            QVERIFY(shown);
            processQueued();
            // The whole top-level window is saved, whichever widget the builder returned. Sheets
            // opened by the builder are dismissed afterwards, so the dark pass starts without
            // those of the light one.
            savePicture(shown->window(), name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
            platform::ModalOverlay::dismissAll();
            processQueued();
        }
        core::applyAppTheme(false);
    }

private slots:
    void init() {
        // As the application does before any screen: its style sheet gives the editor its looks.
        core::applyAppTheme(false);
        // The order matters: the account and the documents must be in the cloud before the context
        // signs in and the plans controller is bound to the restaurant.
        m_cloud = std::make_unique<TestCloud>();
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "tables", "Restoran Alfa")});
        seedRestaurant(*m_cloud);
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        m_plans = std::make_unique<FloorplansController>(ctx().firestore());
        m_plans->bind(kBiz);
        // The list arrives asynchronously. Waiting for both seeded plans means that each test
        // opens its editor on a filled controller.
        QVERIFY(waitFor([&] { return m_plans->floorplans().size() == 2; }));
    }
    // Takes things down in reverse order of dependence: overlays first, then the navigator with
    // its pages, then the plans controller those pages refer to, then the context, and the cloud
    // last. Resetting the plans before the navigator would leave an open page with a dangling
    // reference.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_nav.reset();
        m_plans.reset();
        m_ctx.reset();
        m_cloud.reset();
        core::applyAppTheme(false);
    }

    // Follows one edit from the tool rail to the stored document and back. The element counts 8,
    // 9, 10 and 11 mark the seed, the table, the wall and the door, and later checks rely on
    // additions going to the end of the list.
    void placeDrawSaveAndReopen() {
        FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
        QVERIFY(workspace(page));
        FloorplanEditorController &editor = page->editor();
        QCOMPARE(editor.elements().size(), size_t(8));
        QVERIFY(findWidget("desktopToolRail", page));

        // A table from the library: grouped by location, inactive ones left out.
        QVERIFY(click("railToolTables", page));
        // Finding the row is not enough, because a widget exists before it is laid out. The width
        // check makes sure that the click below hits a row that has its real size.
        QVERIFY(waitFor([] {
            QWidget *row = findWidget("tableLibrary_t_3");
            return row && row->width() > 100;
        }));
        QVERIFY(!findWidget("tableLibrary_t_4"));
        processQueued();
        QVERIFY(click("tableLibrary_t_3"));
        // Choosing a row places nothing yet. It stores the table's id as pending and switches the
        // mode, and the next tap on the canvas supplies the position.
        QVERIFY(waitFor([&] { return editor.pendingTableId() == QStringLiteral("t_3"); }));
        QCOMPARE(editor.mode(), EditorMode::Tables);
        // At y 1200 the tap is below everything seeded, so it lands on empty plan and cannot pick
        // an existing element instead.
        QVERIFY(tapWorld(page, QPointF(600, 1200)));
        QVERIFY(waitFor([&] { return editor.elements().size() == 9; }));

        // A wall by two taps, then a door on it.
        QVERIFY(click("railToolWall", page));
        QVERIFY(tapWorld(page, QPointF(204, 1500)));
        // The second tap is 10 units lower than the first over a run of 600, a slope of about one
        // degree. The editor is expected to level that out, which the equal y values below
        // confirm.
        QVERIFY(tapWorld(page, QPointF(804, 1510)));
        QCOMPARE(editor.elements().size(), size_t(10));
        // The newest element is at the back. The cast gives null for any other element type, so
        // the check after it also proves that the two taps made a single wall.
        auto *wall = dynamic_cast<WallElement *>(editor.elements().back().get());
        QVERIFY(wall);
        QCOMPARE(wall->b.y(), wall->a.y());  // turned to 0 degrees
        QVERIFY(click("railToolDoor", page));
        QVERIFY(click(waitForWidget("objectsAddDoor")));
        QVERIFY(waitFor([&] { return editor.pendingDoor(); }));
        // The x of 500 lies between the wall's ends at about 204 and 804, and the y is a few units
        // off the wall. The tap only has to be near the wall for the door to attach to it.
        QVERIFY(tapWorld(page, QPointF(500, 1505)));
        QCOMPARE(editor.elements().size(), size_t(11));
        QVERIFY(editor.dirty());
        QCOMPARE(findWidget<QLabel>("floorplanEditorStatus", page)->text(), QString::fromUtf8("Nesačuvane izmjene"));

        m_nav->activateWindow();
        // Sheets were opened and closed since the page was shown, so the window is activated and
        // the view focused again before Ctrl+S is sent.
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get()));
        findWidget("floorplanEditorView", page)->setFocus();
        QTest::keyClick(findWidget("floorplanEditorView", page), Qt::Key_S, Qt::ControlModifier);
        // Both conditions are needed: the document is read from the cloud further down, and that
        // must not happen while a save is still running.
        QVERIFY(waitFor([&] { return !editor.dirty() && !editor.saving(); }));
        QVERIFY(waitFor([&] {
            auto *bar = platform::Snackbar::current(page);
            return bar && bar->text() == QStringLiteral("Floorplan je sačuvan.");
        }));

        // The stored list keeps the editor's order: the seed at 0 to 7, the table at 8, the wall
        // at 9 and the door at 10.
        const QVariantList stored =
            storedPlan(*m_cloud, QStringLiteral("fp_hall")).value(QStringLiteral("elements")).toList();
        QCOMPARE(stored.size(), 11);
        const QVariantMap placed = stored[8].toMap();
        QCOMPARE(placed.value(QStringLiteral("tableId")).toString(), QStringLiteral("t_3"));
        QCOMPARE(placed.value(QStringLiteral("label")).toString(), QStringLiteral("T1"));
        // The number kinds matter as well as the values: guest counts and thickness must be stored
        // as integers and coordinates as doubles, even when a coordinate happens to be whole.
        QCOMPARE(placed.value(QStringLiteral("maxGuests")).typeId(), QMetaType::LongLong);
        QCOMPARE(placed.value(QStringLiteral("x")).typeId(), QMetaType::Double);
        QCOMPARE(stored[9].toMap().value(QStringLiteral("thickness")).typeId(), QMetaType::LongLong);
        // The wall got its id when it was drawn, so the test cannot know it beforehand and
        // compares the door's reference with the id stored for the wall.
        QCOMPARE(stored[10].toMap().value(QStringLiteral("wallId")).toString(),
                 stored[9].toMap().value(QStringLiteral("id")).toString());

        // A second controller for the same plan starts without the first one's edits in memory.
        // Equal elements after its load show that nothing was lost or changed between saving and
        // reading.
        FloorplanEditorController reopened(QStringLiteral("fp_hall"), *m_plans);
        await(reopened.load());
        QVERIFY(sameElements(reopened.elements(), editor.elements()));
    }

    void picturesOfTheEditor() {
        pictures(QStringLiteral("floorplan_editor_rail"),
                 [&]() -> QWidget * { return open(QStringLiteral("fp_hall")); });
        // At 800 wide the page is below the 900 at which the rail appears, so this picture shows
        // the dock, here with the empty terrace plan.
        pictures(QStringLiteral("floorplan_editor_dock"),
                 [&]() -> QWidget * { return open(QStringLiteral("fp_terrace"), QSize(800, 720)); });
        pictures(QStringLiteral("floorplan_editor_selection"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            tapWorld(page, QPointF(300, 300));
            return page;
        });
        pictures(QStringLiteral("floorplan_editor_resize_mode"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            tapWorld(page, QPointF(600, 300));
            click("contextResize", page);
            return page;
        });
        // No plan with this id is seeded, so the page ends in its error state. Returning null when
        // the error widget is absent makes pictures() fail instead of saving the wrong state.
        pictures(QStringLiteral("floorplan_editor_error"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_missing"));
            return findWidget("floorplanEditorError", page) ? page : nullptr;
        });
        pictures(QStringLiteral("floorplan_table_library"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            click("railToolTables", page);
            waitForWidget("tableLibrary_t_1");
            return page;
        });
        pictures(QStringLiteral("floorplan_objects_sheet"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            click("railToolDoor", page);
            waitForWidget("objectsAddDoor");
            return page;
        });
        pictures(QStringLiteral("floorplan_floor_sheet"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            click("railToolFloor", page);
            waitForWidget("material_grass");
            return page;
        });
        pictures(QStringLiteral("floorplan_options_and_picker"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            click("floorplanEditorTitle", page);
            waitForWidget("floorplanPick_fp_terrace");
            return page;
        });
        pictures(QStringLiteral("floorplan_size_sheet"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            tapWorld(page, QPointF(300, 300));
            click("contextDimensions", page);
            waitForWidget("resizeWidth");
            return page;
        });
        // The sheet is two steps away: the options open first, and the rename entry among them
        // opens the sheet, so each step waits for the widget it needs.
        pictures(QStringLiteral("floorplan_meta_sheet"), [&]() -> QWidget * {
            FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
            click("floorplanEditorMore", page);
            click(waitForWidget("floorplanOptionRename"));
            waitForWidget("floorplanMetaName");
            return page;
        });
    }

    // At the window's first size, tables near the bottom and the top of the plan: the selection
    // bar never covers a handle of the selected table, so every handle can still be taken.
    void selectionBarKeepsClearOfTheHandles_data() {
        // The plan is 800 high, so 740 and 60 are each 60 units from an edge. Those are the places
        // where a bar put on one fixed side of the table would run out of room.
        QTest::addColumn<double>("tableY");
        QTest::newRow("near the bottom") << 740.0;
        QTest::newRow("in the middle") << 400.0;
        QTest::newRow("near the top") << 60.0;
    }
    void selectionBarKeepsClearOfTheHandles() {
        QFETCH(double, tableY);
        // The whole document is read, extended and seeded again, so the two original plans stay in
        // it. The only %1 in the text is the table's y, which arg() writes as a plain number such
        // as 740.
        QVariantMap doc = m_cloud->read(kPlans)->fields;
        QVariantMap plans = doc.value("floorplans").toMap();
        plans.insert("fp_low", json(QStringLiteral(R"({"id":"fp_low","name":"Niska sala","type":"indoor","active":true,
          "world":{"w":1200.0,"h":800.0,"unit":"px"},"grid":{"enabled":true,"cellPx":24,"snapPx":12},
          "elements":[{"type":"table","id":"tins_low","tableId":"t_1","label":"1","shape":"square","minGuests":2,
            "maxGuests":4,"x":600.0,"y":%1,"w":160.0,"h":90.0,"rot":0.0}]})")
                                        .arg(tableY)
                                        .toUtf8()));
        doc.insert("floorplans", plans);
        m_cloud->seed(kPlans, doc);
        // The bound controller has to see the third plan before the editor asks for it by id.
        QVERIFY(waitFor([&] { return m_plans->floorplans().size() == 3; }));
        FloorplanEditorPage *page = open(QStringLiteral("fp_low"), kWindowFirstSize);
        QVERIFY(tapWorld(page, QPointF(600, tableY)));
        FloorplanEditorController &editor = page->editor();
        QCOMPARE(editor.selectedIds(), QList<QString>{QStringLiteral("tins_low")});
        processQueued();
        QWidget *bar = findWidget("contextToolbar", page);
        QVERIFY(bar && bar->isVisible());
        // geometry() is relative to the bar's parent, while the handles below are in canvas
        // coordinates. The comparisons hold as long as the bar's parent, the workspace and the
        // canvas share one origin, so a change to that layout needs a mapping here.
        QVERIFY(workspace(page)->rect().contains(bar->geometry()));
        // The hit radius is in world units, and the scale turns it into pixels. With a radius of
        // 20 and a scale of 0.5, for example, the reach is 10 pixels and each handle is tested as
        // a square of 20 by 20.
        const double reach = editor.handleHitR() * editor.camera().scale;
        // The unchecked cast is sound because this plan was seeded with a single element, a table.
        const auto *table = static_cast<const RectElement *>(editor.elements().front().get());
        for (const QPointF &world : rectHandlePositions(table->position, table->size, table->rotation)) {
            const QPointF at = editor.camera().worldToScreen(world);
            const QRectF handle(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach);
            // A square around the handle covers slightly more than a circle of the same reach, so
            // the check is a little stricter at the corners. The message tells which handle was
            // covered.
            QVERIFY2(!QRectF(bar->geometry()).intersects(handle),
                     qPrintable(QStringLiteral("handle at %1,%2").arg(at.x()).arg(at.y())));
        }
        // Of the three rows only the one at 740 passes this condition, so one picture is written.
        if (tableY > 700) savePicture(page->window(), QStringLiteral("floorplan_editor_selection_low_light"));
    }

    void shortcutsOnlyOnceLoaded() {
        auto *page = new FloorplanEditorPage(ctx(), *m_plans, QStringLiteral("fp_hall"));
        // This page is not pushed on a navigator, so the holder owns it. It is destroyed before
        // the same variable takes the page from open().
        std::unique_ptr<QWidget> holder(page);
        // Not shown yet: still loading, no editor state and so no shortcuts.
        QVERIFY(page->editor().loading());
        QVERIFY(!page->findChild<detail::FloorplanEditorView *>());
        holder.reset();

        page = open(QStringLiteral("fp_hall"));
        FloorplanEditorController &editor = page->editor();
        QWidget *view = findWidget("floorplanEditorView", page);
        QVERIFY(tapWorld(page, QPointF(300, 300)));
        QCOMPARE(editor.selectedIds(), QList<QString>{QStringLiteral("tins_1")});
        QVERIFY(findWidget("contextToolbar", page));
        // The count follows the history: Delete goes from 8 to 7, undo back to 8, redo to 7 again.
        // The last undo restores the full plan before the Escape check.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(editor.elements().size(), size_t(7));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.elements().size(), size_t(8));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.elements().size(), size_t(7));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        editor.setMode(EditorMode::Wall);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(editor.mode(), EditorMode::Select);
        QCOMPARE(m_nav->topPage(), page);  // Escape clears, it does not leave
        QVERIFY(!findWidget("contextToolbar", page));
    }

    // Two ways of asking times four answers make eight rows, tagged like "back, stay". The
    // literals go into a QString column, which QtTest converts. "outside" is not a button name:
    // the test handles it separately, and it must count as staying.
    void leaving_data() {
        QTest::addColumn<bool>("byPane");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("saved");
        for (bool pane : {false, true}) {
            const char *via = pane ? "pane, " : "back, ";
            QTest::newRow(QByteArray(via).append("stay").constData()) << pane << "dialogAction_stay" << false << false;
            QTest::newRow(QByteArray(via).append("leave").constData()) << pane << "dialogAction_leave" << true << false;
            QTest::newRow(QByteArray(via).append("save").constData()) << pane << "dialogAction_save" << true << true;
            QTest::newRow(QByteArray(via).append("outside").constData()) << pane << "outside" << false << false;
        }
    }
    void leaving() {
        QFETCH(bool, byPane);
        QFETCH(QString, answer);
        QFETCH(bool, leaves);
        QFETCH(bool, saved);
        FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
        // Goes null when the page is destroyed, which is how the test sees that leaving has
        // finished without touching a dead pointer.
        const QPointer<FloorplanEditorPage> alive(page);
        // Makes the plan dirty, since without a change no dialog would appear. It also leaves a
        // mark that can be checked in the stored plan: the grid is on in the seed and off after
        // the toggle.
        page->editor().toggleGrid();
        // Empty means not answered yet, which is different from an answer of false. It is shared
        // so that the detached coroutine can still write to it safely if a failed check ends the
        // test early.
        std::shared_ptr<std::optional<bool>> paneAnswer = std::make_shared<std::optional<bool>>();
        if (byPane) {
            // The lambda captures nothing and takes what it needs as parameters, which are copied
            // into the coroutine's frame. Captures would live in the lambda object, and that is
            // gone at the end of this block while the coroutine still waits for the dialog.
            auto run = [](platform::Navigator *nav, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
                auto asked = platform::LeaveCheck::confirmLeave(nav);
                *out = co_await std::move(asked);
            };
            platform::startDetached(run(m_nav.get(), paneAnswer), QStringLiteral("asking"));
        } else {
            QVERIFY(platform::BackRequests::dispatch(page->window()));
        }
        QVERIFY(waitForWidget("floorplanLeaveDialog"));
        if (answer == u"outside") {
            // Dismisses the last overlay in the list directly, which stands for closing the dialog
            // without choosing any of its buttons.
            platform::ModalOverlay::openOverlays().last()->dismiss();
        } else {
            QVERIFY(click(answer));
        }
        if (byPane) {
            // A pane only gets a yes or no, so the answer is all that is checked here. The back
            // request, in contrast, has to close the page itself.
            QVERIFY(waitFor([&] { return paneAnswer->has_value(); }, 15000));
            QCOMPARE(paneAnswer->value(), leaves);
        } else if (leaves) {
            QVERIFY(waitFor([&] { return !alive; }, 15000));
            QCOMPARE(m_nav->topPage(), m_below.data());
        } else {
            // Staying produces no event to wait for, so the queue is run through once before
            // checking that the page is still on top.
            processQueued();
            QCOMPARE(m_nav->topPage(), page);
        }
        // Checked for every row: staying and leaving without saving must both keep the seeded
        // grid, and only the two save rows may change the document.
        QCOMPARE(storedPlan(*m_cloud, QStringLiteral("fp_hall"))
                     .value(QStringLiteral("grid"))
                     .toMap()
                     .value(QStringLiteral("enabled"))
                     .toBool(),
                 !saved);  // saving writes the toggled grid (off)
    }

    void backWithoutChangesLeavesAtOnce() {
        FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
        const QPointer<FloorplanEditorPage> alive(page);
        // The page is clean after loading, so back has to close it without asking. The check for
        // the dialog comes after the page is gone, when no late dialog can be missed.
        QTest::mouseClick(findWidget<QToolButton>("floorplanEditorBack", page), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !alive; }));
        QVERIFY(!findWidget("floorplanLeaveDialog"));
    }

    void pickerReplacesThePageAndKeepsTheController() {
        FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
        // The change makes the editor dirty, so any attempt to really leave the plan has to bring
        // up the dialog. Its absence after picking the current plan shows that nothing was left.
        page->editor().toggleGrid();
        // The plan being edited only closes the picker.
        QVERIFY(click("floorplanEditorTitle", page));
        QVERIFY(click(waitForWidget("floorplanPick_fp_hall")));
        processQueued();
        QCOMPARE(m_nav->topPage(), page);
        QVERIFY(!findWidget("floorplanLeaveDialog"));
        // Another one asks first; "Ostani" keeps the page and its changes.
        QVERIFY(click("floorplanEditorTitle", page));
        QVERIFY(click(waitForWidget("floorplanPick_fp_terrace")));
        QVERIFY(click(waitForWidget("dialogAction_stay")));
        processQueued();
        QCOMPARE(m_nav->topPage(), page);
        QVERIFY(page->editor().dirty());
        QVERIFY(click("floorplanEditorTitle", page));
        QVERIFY(click(waitForWidget("floorplanPick_fp_terrace")));
        QVERIFY(click(waitForWidget("dialogAction_leave")));
        // The replacement comes some time after the answer, and the old page is also a
        // FloorplanEditorPage, so the type alone proves nothing. The plan id tells the new page
        // from the old one.
        QVERIFY(waitFor([&] {
            auto *next = qobject_cast<FloorplanEditorPage *>(m_nav->topPage());
            return next && next->floorplanId() == QStringLiteral("fp_terrace");
        }));
        auto *next = qobject_cast<FloorplanEditorPage *>(m_nav->topPage());
        // Compares addresses: the new page must work on the very same plans controller, not on an
        // equal one of its own.
        QCOMPARE(&next->editor().floorplansController(), m_plans.get());
        QCOMPARE(m_nav->count(), 2);  // replaced, not stacked
        // The plan's type is only known after loading, so the outdoor check has to wait for it.
        QVERIFY(waitFor([&] { return !next->editor().loading(); }));
        QVERIFY(next->editor().isOutdoor());
    }

    void deleteClosesEvenWhenDirty() {
        FloorplanEditorPage *page = open(QStringLiteral("fp_terrace"));
        const QPointer<FloorplanEditorPage> alive(page);
        // Unsaved changes would normally bring up the leave dialog. After a confirmed delete there
        // is nothing left to save, so the page must close without it.
        page->editor().toggleGrid();
        QVERIFY(click("floorplanEditorMore", page));
        QVERIFY(click(waitForWidget("floorplanOptionDelete")));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(waitFor([&] { return !alive; }, 15000));
        QVERIFY(!m_cloud->read(kPlans)
                     ->fields.value(QStringLiteral("floorplans"))
                     .toMap()
                     .contains(QStringLiteral("fp_terrace")));
        QVERIFY(!findWidget("floorplanLeaveDialog"));
    }

    void resizeInspector() {
        FloorplanEditorPage *page = open(QStringLiteral("fp_hall"));
        FloorplanEditorController &editor = page->editor();
        QVERIFY(tapWorld(page, QPointF(300, 300)));
        QVERIFY(click("contextDimensions", page));
        auto *width = waitForWidget<QLineEdit>("resizeWidth");
        QVERIFY(width);
        QCOMPARE(width->text(), QStringLiteral("120"));
        QCOMPARE(findWidget<QLineEdit>("resizeHeight")->text(), QStringLiteral("90"));
        QVERIFY(typeText(width, QStringLiteral("240")));
        QVERIFY(click("resizeApply"));
        // The pointer is read again after the second resize, so the test relies on a resize
        // changing the element in place rather than replacing it.
        auto *table = static_cast<RectElement *>(editor.elementById(QStringLiteral("tins_1")));
        // The snap is 12: 240 is 20 steps and stays, while 90 is 7.5 steps and is rounded up to 8,
        // giving 96. Applying therefore snaps the height too, although only the width was typed.
        QCOMPARE(table->size, QSizeF(240, 96));  // 90 snapped to 12s
        QVERIFY(typeText(width, QStringLiteral("12,5")));
        QTest::keyClick(width, Qt::Key_Return);
        QCOMPARE(table->size.width(), 12.0);  // 12.5 clamped nowhere, snapped to 12
        // One entry for the button and one for Return, so each applied size can be undone
        // separately.
        QCOMPARE(editor.undoStack().size(), size_t(2));
        QCOMPARE(width->text(), QStringLiteral("12,5"));  // the field keeps what was typed

        // Closing clears the request, so the same selection can ask again.
        QVERIFY(click("resizeInspectorFrameClose"));
        // The request and the sheet end separately. If the request stayed set, pressing the button
        // again would change nothing and the sheet would not come back.
        QVERIFY(waitFor([&] { return !editor.resizeRequest().value(); }));
        QVERIFY(waitFor([&] { return !findWidget("resizeWidth"); }));
        QVERIFY(click("contextDimensions", page));
        QVERIFY(waitForWidget("resizeWidth"));
    }

    void parseNumbers_data() {
        QTest::addColumn<QString>("text");
        // -1 stands for an empty result. That is unambiguous here only because no row expects a
        // parsed -1, so a test of negative input would need another marker.
        QTest::addColumn<double>("value");  // -1: none
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("blanks") << "  80 " << 80.0;
        QTest::newRow("exponent") << "1e2" << 100.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("text") << "abc" << -1.0;
        QTest::newRow("not a number") << "NaN" << -1.0;
        QTest::newRow("infinite") << "Infinity" << -1.0;
    }
    void parseNumbers() {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> parsed = ResizeInspectorSheet::parse(text);
        QCOMPARE(parsed.value_or(-1), value);
        // Does not depend on the row. It fixes that sizes are shown as rounded whole numbers, so
        // 119.6 reads 120.
        QCOMPARE(ResizeInspectorSheet::format(119.6), QStringLiteral("120"));
    }

    // Two independent thresholds, each tested one pixel below and exactly on it: from 720 the save
    // button has a label, and from 900 the rail replaces the dock. Between them, at 720 to 899,
    // the labelled button goes with the dock.
    void widthThresholds_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("labelledSave");
        QTest::addColumn<bool>("rail");
        QTest::newRow("719") << 719 << false << false;
        QTest::newRow("720") << 720 << true << false;
        QTest::newRow("899") << 899 << true << false;
        QTest::newRow("900") << 900 << true << true;
    }
    void widthThresholds() {
        QFETCH(int, width);
        QFETCH(bool, labelledSave);
        QFETCH(bool, rail);
        FloorplanEditorPage *page = open(QStringLiteral("fp_hall"), QSize(width, 700));
        // The layout follows the width only after the page has been resized and laid out, so the
        // test waits for the mode before looking for widgets.
        QVERIFY(waitFor([&] { return workspace(page) && workspace(page)->isDesktop() == rail; }));
        // Each pair is checked in both directions, so a layout showing both variants, or neither,
        // fails as well.
        QCOMPARE(bool(findWidget("desktopToolRail", page)), rail);
        QCOMPARE(bool(findWidget("mobileToolDock", page)), !rail);
        QCOMPARE(bool(findWidget("floorplanEditorSave", page)), labelledSave);
        QCOMPARE(bool(findWidget("floorplanEditorSaveIconButton", page)), !labelledSave);
    }

    void metaSheet() {
        QWidget host;
        host.resize(900, 700);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Passing English texts explicitly makes the messages checked below independent of the
        // language the application runs in.
        auto en = std::make_shared<l10n::AppLocalizationsEn>();
        auto *sheet = new FloorplanMetaSheet(en, QStringLiteral("New floorplan"), QString(), FloorplanType::Indoor);
        // The outer optional is empty until the sheet has answered, and the inner one holds the
        // answer, which may itself be empty. The checks below need both levels to tell an open
        // sheet from one closed without a result.
        std::shared_ptr<std::optional<std::optional<FloorplanMetaResult>>> result =
            std::make_shared<std::optional<std::optional<FloorplanMetaResult>>>();
        // As in the leave test, the coroutine gets everything by parameter, so its frame keeps its
        // own copies. Here the same lambda is also used a second time for the rename sheet.
        auto run = [](QWidget *context, FloorplanMetaSheet *s,
                      std::shared_ptr<std::optional<std::optional<FloorplanMetaResult>>> out) -> QCoro::Task<> {
            auto shown = FloorplanMetaSheet::show(context, s);
            *out = co_await std::move(shown);
        };
        platform::startDetached(run(&host, sheet, result), QStringLiteral("meta sheet"));
        QVERIFY(waitForWidget("floorplanMetaTypeCard"));

        // Steppers: the cell from 24 down to 8, the snap then held at the cell.
        for (int i = 0; i < 4; ++i) QVERIFY(click("floorplanMetaCellDown"));
        // Four presses take the cell through 20, 16 and 12 to 8, the lowest value, where the
        // button is disabled. The snap may not exceed the cell, so its up button is disabled as
        // well.
        QCOMPARE(sheet->cellPx(), 8);
        QVERIFY(!findWidget<QToolButton>("floorplanMetaCellDown")->isEnabled());
        QVERIFY(!findWidget<QToolButton>("floorplanMetaSnapUp")->isEnabled());
        QVERIFY(click("floorplanMetaSnapDown"));
        // The first press down leaves the snap at 8. The next two bring it to 4, its lowest value.
        QCOMPARE(sheet->snapPx(), 8);
        QVERIFY(click("floorplanMetaSnapDown"));
        QVERIFY(click("floorplanMetaSnapDown"));
        QCOMPARE(sheet->snapPx(), 4);
        QVERIFY(!findWidget<QToolButton>("floorplanMetaSnapDown")->isEnabled());
        const QPointer<FloorplanMetaSheet> alive(sheet);
        for (int i = 0; i < 22; ++i) QVERIFY(click("floorplanMetaCellUp"));
        QVERIFY(alive);
        // From 8, 22 steps of 4 give 8 + 88 = 96, the largest cell, and the up button is disabled
        // there.
        QCOMPARE(sheet->cellPx(), 96);
        QVERIFY(!findWidget<QToolButton>("floorplanMetaCellUp")->isEnabled());

        // A blank name is refused, a padded one trimmed.
        findWidget<QLineEdit>("floorplanMetaName")->setText(QStringLiteral("   "));
        QVERIFY(click("floorplanMetaSave"));
        // The sheet must still be open after a refused save. This is checked before anything else
        // uses the pointer, and the lambda below tests it again for the same reason.
        QVERIFY2(alive, "the sheet closed");
        QVERIFY2(!result->has_value(), "the sheet answered");
        QVERIFY(waitFor([&] {
            auto *bar = alive ? platform::Snackbar::current(alive) : nullptr;
            return bar && bar->text() == QStringLiteral("Enter a floorplan name.");
        }));
        QVERIFY(!result->has_value());
        QVERIFY(click("floorplanMetaOutdoor"));
        findWidget<QLineEdit>("floorplanMetaName")->setText(QStringLiteral("  Terasa  "));
        QVERIFY(click("floorplanMetaSave"));
        // Two steps on purpose: first that the sheet has answered at all, then that the answer
        // holds a result. Reading the name before the second check would access an empty optional.
        QVERIFY(waitFor([&] { return result->has_value(); }));
        QVERIFY(result->value().has_value());
        QCOMPARE(result->value()->name, QStringLiteral("Terasa"));
        QCOMPARE(result->value()->type, FloorplanType::Outdoor);

        // A rename shows no type and answers indoor.
        auto *rename = new FloorplanMetaSheet(en, QStringLiteral("Rename floorplan"), QStringLiteral("Sala"));
        // Clears the first sheet's answer. Otherwise the wait after the next save would succeed at
        // once on the old value.
        result->reset();
        platform::startDetached(run(&host, rename, result), QStringLiteral("meta sheet"));
        QVERIFY(waitForWidget("floorplanMetaGridCard"));
        // This sheet was built without a type, and that is what hides the card. The result still
        // carries a type, Indoor, so a caller renaming an outdoor plan must not take the type from
        // it.
        QVERIFY(!findWidget("floorplanMetaTypeCard"));
        QVERIFY(click("floorplanMetaSave"));
        QVERIFY(waitFor([&] { return result->has_value(); }));
        QCOMPARE(result->value()->type, FloorplanType::Indoor);
        QCOMPARE(result->value()->name, QStringLiteral("Sala"));
    }
};

ZD_REGISTER_TEST(TestFloorplanEditorPage)
#include "tst_floorplan_editor_page.moc"
