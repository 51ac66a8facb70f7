// The floor plan editor's controller on the real backend: loading plans (with the broken values a
// foreign document may hold), the camera, saving, the gestures with their snapping and hit
// tests, the tools, the numeric edits and undo.

#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplans_controller.h"
#include "platform/docs/firestore.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <numbers>

using namespace settings::tables;
using namespace testsupport;

namespace {

const base::BusinessPath kEditorBiz = base::BusinessPath::parse(kAlpha);
// The path must lie under the business bound in initTestCase, because the tests seed and read this
// document directly while the controller reaches it through the binding.
const QString kEditorDoc = kAlpha + QStringLiteral("/floorplans/list_floorplans");

// Text that does not parse gives an empty map instead of an error, so a typo in a test's JSON
// shows up as a plan full of defaults, not as a parse failure.
QVariantMap json(const QByteArray &text) { return QJsonDocument::fromJson(text).toVariant().toMap(); }

// Answers the controller's questions from a script.
class ScriptedPrompts : public EditorPrompts {
public:
    // Left unset, the answer is an empty optional, which is different from an answer of blank
    // text.
    std::optional<QString> text;
    bool deleteAnswer = false;
    std::optional<QString> name;
    int closed = 0;
    // Collects the titles in the order they were asked, which lets a test prove both that a
    // question came up and which one it was.
    QStringList titles;

    // Ignores the text it is offered and hands back a copy of the scripted answer. The coroutine
    // never suspends, so a flow waiting on it carries on at once, and a test may change the answer
    // between two calls.
    QCoro::Task<std::optional<QString>> askForText(QString, QString title) override {
        titles << title;
        co_return std::optional<QString>(text);
    }
    QCoro::Task<bool> confirmDeleteFloorplan() override { co_return bool(deleteAnswer); }
    QCoro::Task<std::optional<QString>> askFloorplanName(QString) override { co_return std::optional<QString>(name); }
    void closeEditor() override { ++closed; }
};

// The tolerance is absolute, not relative to the size of the numbers. A NaN on either side makes
// the comparison false, so a broken calculation cannot pass.
bool near(double a, double b, double eps = 1e-6) { return std::abs(a - b) <= eps; }

}  // namespace

// Qt Test runs the private slots: initTestCase first, cleanupTestCase last, and a slot ending in
// _data supplies the rows for the slot of the same name without that ending. Renaming one of such
// a pair without the other cuts the rows off from their test.
class TestFloorplanEditorController : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCloud> m_cloud;
    // Built on the cloud's Firestore object, so it has to go before the cloud does. Declaring it
    // after m_cloud gives that order on destruction too, since members are destroyed in reverse.
    std::unique_ptr<FloorplansController> m_plans;
    // Raised before each use, so the first plan is fp_1 and no two calls of open() share an id,
    // even across the rows of one data-driven test.
    int m_seq = 0;

    // Seeds a plan entry and returns an editor that has loaded it.
    std::unique_ptr<FloorplanEditorController> open(const QVariantMap &entry) {
        // A fresh id keeps an editor from finding an entry that an earlier test seeded or saved.
        const QString id = QStringLiteral("fp_%1").arg(++m_seq);
        m_cloud->seed(kEditorDoc, {{QStringLiteral("floorplans"), QVariantMap{{id, entry}}},
                                   {QStringLiteral("zones"), QVariantMap()}});
        auto editor = std::make_unique<FloorplanEditorController>(id, *m_plans);
        qint64 micros = 1000;
        // Replaces the clock behind new element ids with a counter that belongs to this editor and
        // starts at 1000. That is what makes an id such as floor_1000 predictable, and two
        // elements made in a row cannot get the same number.
        editor->setMicrosSource([micros]() mutable { return micros++; });
        await(editor->load());
        return editor;
    }
    // Lets a test write its plan as JSON text. The text goes through json() first, so numbers and
    // nested lists reach the cloud as plain variants.
    std::unique_ptr<FloorplanEditorController> open(const QByteArray &entryJson) { return open(json(entryJson)); }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>();
        m_plans = std::make_unique<FloorplansController>(m_cloud->firestore());
        // Binding comes before any editor loads: without it a load ends in "Floorplan not found",
        // as missingPlanAndUnboundStorage shows.
        m_plans->bind(kEditorBiz);
    }
    void cleanupTestCase() {
        // The controller is released while the cloud it was built on still exists.
        m_plans.reset();
        m_cloud.reset();
    }

    // Each row holds a plan entry and the world and grid that must come out of it. The fallbacks
    // are a 1200 x 2000 world, grid off, cell 24 and snap 12.
    void load_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QSizeF>("world");
        QTest::addColumn<bool>("gridOn");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("snap");
        QTest::newRow("unit only") << QByteArray(R"({"name":"A","world":{"unit":"px"}})") << QSizeF(1200, 2000) << false
                                   << 24 << 12;
        // A missing side takes its own default and leaves the other alone: 800 is kept and the
        // height becomes 2000. The next rows differ, because there a side is present but unusable.
        QTest::newRow("width only") << QByteArray(R"({"name":"A","world":{"w":800}})") << QSizeF(800, 2000) << false
                                    << 24 << 12;
        // One unusable side discards both, so the valid height of 900 is dropped as well and the
        // world is 1200 x 2000 rather than 1200 x 900.
        QTest::newRow("width a text") << QByteArray(R"({"name":"A","world":{"w":"wide","h":900}})")
                                      << QSizeF(1200, 2000) << false << 24 << 12;
        QTest::newRow("zero width") << QByteArray(R"({"name":"A","world":{"w":0,"h":900}})") << QSizeF(1200, 2000)
                                    << false << 24 << 12;
        QTest::newRow("negative height") << QByteArray(R"({"name":"A","world":{"w":500,"h":-3}})") << QSizeF(1200, 2000)
                                         << false << 24 << 12;
        // Only a real boolean turns the grid on; the text "true" leaves it off.
        QTest::newRow("grid text true") << QByteArray(R"({"name":"A","grid":{"enabled":"true"}})") << QSizeF(1200, 2000)
                                        << false << 24 << 12;
        // A snap written as 6.0 is accepted because it is a whole number, in contrast to the 7.5
        // further down, which falls back to 12.
        QTest::newRow("grid on") << QByteArray(R"({"name":"A","grid":{"enabled":true,"cellPx":30,"snapPx":6.0}})")
                                 << QSizeF(1200, 2000) << true << 30 << 6;
        // A cell of 1 and a snap of 0 are both out of range and go back to 24 and 12. The snap
        // matters most, since positions are rounded to multiples of it.
        QTest::newRow("snap zero, cell one")
            << QByteArray(R"({"name":"A","grid":{"cellPx":1,"snapPx":0}})") << QSizeF(1200, 2000) << false << 24 << 12;
        QTest::newRow("snap a fraction") << QByteArray(R"({"name":"A","grid":{"cellPx":"x","snapPx":7.5}})")
                                         << QSizeF(1200, 2000) << false << 24 << 12;
    }
    void load() {
        QFETCH(QByteArray, entry);
        QFETCH(QSizeF, world);
        QFETCH(bool, gridOn);
        QFETCH(int, cell);
        QFETCH(int, snap);
        auto editor = open(entry);
        QVERIFY(!editor->loading());
        QVERIFY(!editor->error());
        QCOMPARE(editor->worldSize(), world);
        QCOMPARE(editor->grid().enabled, gridOn);
        QCOMPARE(editor->grid().cellPx, cell);
        QCOMPARE(editor->grid().snapPx, snap);
        QCOMPARE(editor->name(), QStringLiteral("A"));
        // Putting defaults in place of broken values does not count as an edit, so merely opening
        // such a plan leaves nothing to save.
        QVERIFY(!editor->dirty());
        // Snapping never divides by zero.
        const QPointF s = editor->snap(QPointF(17, 30));
        QVERIFY(std::isfinite(s.x()) && std::isfinite(s.y()));
    }

    // Two different causes end in the same message: an id that is not in the document, and a plans
    // controller that was never bound. In the first case loading is also checked to have ended, so
    // a screen would not keep waiting.
    void missingPlanAndUnboundStorage() {
        FloorplanEditorController missing(QStringLiteral("fp_nope"), *m_plans);
        await(missing.load());
        QCOMPARE(missing.error().value_or(QString()), QStringLiteral("Floorplan not found"));
        QVERIFY(!missing.loading());

        FloorplansController unbound(m_cloud->firestore());
        FloorplanEditorController editor(QStringLiteral("fp_1"), unbound);
        await(editor.load());
        QCOMPARE(editor.error().value_or(QString()), QStringLiteral("Floorplan not found"));
    }

    void fitAndZoom() {
        auto editor = open(QByteArray(R"({"name":"A"})"));
        editor->fitToViewport(QSizeF(900, 500));
        // The fit takes the tighter of 900 / 1200 = 0.75 and 500 / 2000 = 0.25 and leaves a 6 %
        // margin: 0.25 * 0.94 = 0.235.
        QVERIFY(near(editor->camera().scale, 0.235));
        // The plan is centred. At 0.235 it is 282 x 470 on screen, so (900 - 282) / 2 = 309 on the
        // left and (500 - 470) / 2 = 15 on top.
        QVERIFY(near(editor->camera().offset.x(), 309));
        QVERIFY(near(editor->camera().offset.y(), 15));

        // A small move keeps the zoom; a real one re-fits.
        editor->zoomIn();
        const double zoomed = editor->camera().scale;
        // Attached after the zoom, so the count below can only come from the viewport changes.
        QSignalSpy changed(editor.get(), &FloorplanEditorController::changed);
        // Differences of 0.4 and 0.3 are below what counts as a new size. Without that slack a
        // rounding wobble in the layout would throw away the user's zoom.
        editor->setViewport(QSizeF(900.4, 500.3));
        QCOMPARE(editor->camera().scale, zoomed);
        editor->setViewport(QSizeF(901, 500));
        // One whole unit of width is enough to fit again. Height still decides, so the scale
        // returns to 0.235 from the zoomed 0.282.
        QVERIFY(near(editor->camera().scale, std::min(901 / 1200.0, 500 / 2000.0) * 0.94));
        QVERIFY(changed.count() >= 1);

        auto small = open(QByteArray(R"({"name":"A","world":{"w":100,"h":100}})"));
        small->fitToViewport(QSizeF(1000, 1000));
        // The fit would be 10 * 0.94 = 9.4 but is held at the largest scale, 6. The world then
        // takes 600 of 1000, which leaves 200 on each side.
        QCOMPARE(small->camera().scale, 6.0);
        QCOMPARE(small->camera().offset, QPointF(200, 200));

        // From 1.0, five steps in give 2.48832; the tenth is held at 6.
        auto big = open(QByteArray(R"({"name":"A","world":{"w":100,"h":100}})"));
        big->fitToViewport(QSizeF(10, 10));
        QVERIFY(big->minScale() < 1);
        // The tiny canvas puts the fit at 0.094. Multiplying by its inverse brings the scale to
        // exactly 1, the base for the step counts below.
        big->zoomAt(QPointF(5, 5), 1 / big->camera().scale);
        QCOMPARE(big->zoomPercent(), 100);
        for (int i = 0; i < 5; ++i) big->zoomIn();
        QVERIFY(near(big->camera().scale, 2.48832));
        for (int i = 0; i < 5; ++i) big->zoomIn();
        QCOMPARE(big->camera().scale, 6.0);
        // Far more steps than needed to get down from 6, so the loop proves that zooming out stops
        // at the fitted scale.
        for (int i = 0; i < 40; ++i) big->zoomOut();
        QCOMPARE(big->camera().scale, big->minScale());
        // Moving the camera is not a change to the plan.
        QVERIFY(!big->dirty());
    }

    void wheelZoomKeepsThePointUnderTheCursor() {
        auto editor = open(QByteArray(R"({"name":"A"})"));
        editor->fitToViewport(QSizeF(900, 500));
        // At the fit the plan is smaller than the canvas and is kept centred, which would pull the
        // point away from the cursor. Four times 0.235 is 0.94, making the plan 1128 x 1880 in a
        // 900 x 500 canvas, so the offset is free to follow the zoom.
        editor->zoomAt(QPointF(450, 250), 4);  // the plan now fills the viewport both ways
        const QPointF cursor(500, 300);
        const QPointF before = editor->screenToWorld(cursor);
        editor->zoomAt(cursor, 1.2);
        editor->zoomAt(cursor, 1.2);
        // Two wheel steps of 1.2 multiply up to 1.44, starting from the 0.94 set above.
        QVERIFY(near(editor->camera().scale, 0.94 * 1.44));
        const QPointF after = editor->screenToWorld(cursor);
        QVERIFY(near(before.x(), after.x(), 1e-6) && near(before.y(), after.y(), 1e-6));
    }

    // Checks what is stored, including number types. The seeded entry has no world, grid or
    // background, so those values in the saved entry come from the editor's defaults.
    void savePayloadAndDirty() {
        auto editor = open(QByteArray(R"({"name":"Sala","type":"outdoor","createdAt":5,
            "elements":[{"type":"wall","id":"w_1","a":{"x":0,"y":0},"b":{"x":100,"y":0},"thickness":8}]})"));
        QVERIFY(editor->isOutdoor());
        editor->toggleGrid();
        QVERIFY(editor->dirty());
        await(editor->saveNow());
        QVERIFY(!editor->dirty());
        QVERIFY(!editor->saving());

        const QVariantMap entry = m_cloud->read(kEditorDoc)
                                      ->fields.value(QStringLiteral("floorplans"))
                                      .toMap()
                                      .value(editor->floorplanId())
                                      .toMap();
        QCOMPARE(entry.value(QStringLiteral("name")).toString(), QStringLiteral("Sala"));
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("outdoor"));
        QCOMPARE(entry.value(QStringLiteral("createdAt")).toLongLong(), 5);  // merged, not replaced
        const QVariantMap world = entry.value(QStringLiteral("world")).toMap();
        // World sizes are stored as floating point even when whole, while grid values and wall
        // thickness are stored as integers. A change of type here changes the document for whoever
        // else reads it.
        QCOMPARE(world.value(QStringLiteral("w")).typeId(), QMetaType::Double);
        QCOMPARE(world.value(QStringLiteral("unit")).toString(), QStringLiteral("px"));
        const QVariantMap grid = entry.value(QStringLiteral("grid")).toMap();
        QCOMPARE(grid, (QVariantMap{{QStringLiteral("enabled"), true},
                                    {QStringLiteral("cellPx"), qint64(24)},
                                    {QStringLiteral("snapPx"), qint64(12)},
                                    {QStringLiteral("rotationSnapDeg"), qint64(15)},
                                    {QStringLiteral("wallSnapDeg"), qint64(45)}}));
        // The map comparison above cannot tell 24 from 24.0, because variants holding different
        // number types compare by value. The type needs its own check.
        QCOMPARE(grid.value(QStringLiteral("cellPx")).typeId(), QMetaType::LongLong);
        QCOMPARE(entry.value(QStringLiteral("background")).toMap().value(QStringLiteral("tone")).toString(),
                 QStringLiteral("green"));
        const QVariantList elements = entry.value(QStringLiteral("elements")).toList();
        QCOMPARE(elements.size(), 1);
        QCOMPARE(elements[0].toMap().value(QStringLiteral("thickness")).typeId(), QMetaType::LongLong);
    }

    // Both saves are started before either is awaited, so the second call finds a write in
    // progress.
    void secondSaveWaitsForTheFirst() {
        auto editor = open(QByteArray(R"({"name":"A"})"));
        editor->toggleGrid();
        auto first = editor->saveNow();
        QVERIFY(editor->saving());
        auto second = editor->saveNow();
        // Awaited before the first on purpose. Had the second call returned at once, saving()
        // would still be true on the check that follows.
        await(std::move(second));
        // The second caller learns the outcome only when the write is done.
        QVERIFY(!editor->saving());
        QVERIFY(!editor->dirty());
        await(std::move(first));
        QVERIFY(m_cloud->read(kEditorDoc)
                    ->fields.value(QStringLiteral("floorplans"))
                    .toMap()
                    .value(editor->floorplanId())
                    .toMap()
                    .value(QStringLiteral("grid"))
                    .toMap()
                    .value(QStringLiteral("enabled"))
                    .toBool());
    }

    // The second toggle comes after the save has begun and before the event loop gets to finish
    // it. Clearing the dirty flag blindly at the end would lose that toggle, so the flag must
    // survive the save.
    void changesDuringASaveStayUnsaved() {
        auto editor = open(QByteArray(R"({"name":"A"})"));
        editor->toggleGrid();
        auto save = editor->saveNow();
        editor->toggleGrid();
        await(std::move(save));
        QVERIFY(editor->dirty());
    }

    void failedSaveReachesBothCallers() {
        // Has its own cloud because it stops it, and the shared one has to keep working for the
        // other tests. The order of declaration matters too: the editor goes first, then the
        // plans, then the cloud.
        TestCloud cloud;
        FloorplansController plans(cloud.firestore());
        plans.bind(kEditorBiz);
        cloud.seed(kAlpha + QStringLiteral("/floorplans/list_floorplans"),
                   {{QStringLiteral("floorplans"), QVariantMap{{QStringLiteral("fp_x"), json(R"({"name":"A"})")}}}});
        FloorplanEditorController editor(QStringLiteral("fp_x"), plans);
        await(editor.load());
        editor.toggleGrid();
        // Stopped only after loading and editing, so the write is the part that fails.
        cloud.stop();
        auto first = editor.saveNow();
        // Joins the failing write instead of starting after it. The error has to come out of both
        // tasks, otherwise the second caller would take the plan for saved.
        auto second = editor.saveNow();
        bool secondFailed = false, firstFailed = false;
        try {
            await(std::move(second), 60000);
        } catch (const std::exception &) {
            secondFailed = true;
        }
        try {
            await(std::move(first), 60000);
        } catch (const std::exception &) {
            firstFailed = true;
        }
        QVERIFY(firstFailed);
        QVERIFY(secondFailed);
        // The changes stay marked as unsaved and saving is over, so a later save can still pick
        // them up.
        QVERIFY(editor.dirty());
        QVERIFY(!editor.saving());
    }

    void resizeRequestNotifiesOncePerState() {
        auto editor =
            open(QByteArray(R"({"name":"A","elements":[{"type":"table","id":"t","x":100,"y":100,"w":119.6,"h":90}]})"));
        QSignalSpy requested(&editor->resizeRequest(), &platform::ChangeNotifier::changed);
        editor->onTapWorld(QPointF(100, 100));
        QCOMPARE(editor->selectedIds(), QList<QString>{QStringLiteral("t")});
        editor->openResizeSheetForSelected();
        // The second call sets a state equal to the first, and an equal value does not notify, so
        // the count stays at 1.
        editor->openResizeSheetForSelected();
        QCOMPARE(requested.count(), 1);
        const auto state = editor->resizeRequest().value();
        QVERIFY(state);
        QCOMPARE(state->title, QStringLiteral("Sto"));
        // The width is passed on as stored, not rounded to 120 or to the grid.
        QCOMPARE(state->width.value_or(0), 119.6);
        editor->resizeRequest().setValue(std::nullopt);
        editor->openResizeSheetForSelected();
        // Clearing the request was the second notification. Because the value is empty again,
        // opening the same sheet counts as a change and is the third, so the screen must reset the
        // request for it to open twice.
        QCOMPARE(requested.count(), 3);
    }

    // The radii are in world units and shrink as the plan is enlarged. The rows match 22 / scale
    // held between 10 and 34 for handles, and 20 / scale held between 10 and 30 for edges: at 3,
    // 22 / 3 = 7.3 becomes 10; at 0.5, 44 becomes 34.
    void hitRadii_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("handle");
        QTest::addColumn<double>("band");
        QTest::newRow("1") << 1.0 << 22.0 << 20.0;
        QTest::newRow("3") << 3.0 << 10.0 << 10.0;
        QTest::newRow("0.5") << 0.5 << 34.0 << 30.0;
    }
    void hitRadii() {
        QFETCH(double, scale);
        QFETCH(double, handle);
        QFETCH(double, band);
        auto editor = open(QByteArray(R"({"name":"A"})"));
        editor->fitToViewport(QSizeF(100, 100));
        // Zooms by the ratio of wanted to current scale, which lands on the wanted scale directly.
        // The canvas of 100 x 100 makes the fitted scale small enough for 0.5 to be reachable.
        editor->zoomAt(QPointF(50, 50), scale / editor->camera().scale);
        QVERIFY(near(editor->camera().scale, scale));
        QVERIFY(near(editor->handleHitR(), handle));
        QVERIFY(near(editor->edgeHitBand(), band));
    }

    // 14.103's numeric cases: each row one gesture (or helper) on a small plan.
    void gestures_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        const QByteArray table = R"({"name":"A","grid":{"snapPx":10},"elements":[
            {"type":"table","id":"t","x":500,"y":500,"w":100,"h":80}]})";
        const QByteArray table12 =
            R"({"name":"A","elements":[{"type":"table","id":"t","x":504,"y":504,"w":120,"h":96}]})";
        const QByteArray wall =
            R"({"name":"A","elements":[{"type":"wall","id":"w","a":{"x":96,"y":504},"b":{"x":504,"y":504},"thickness":8}]})";
        // With the default snap of 12, 17 / 12 = 1.42 rounds to 1 and gives 12, and 30 / 12 = 2.5
        // rounds up to 3 and gives 36.
        QTest::newRow("snap") << QByteArray(R"({"name":"A"})") << "snap 17 30"
                              << "12 36";
        // Rounded onto the grid, then kept inside the world: an edge point stays on the edge.
        QTest::newRow("snap after clamp") << QByteArray(R"({"name":"A"})") << "snap 600 2100"
                                          << "600 2000";
        // The direction turns to the nearest multiple of 45 degrees and the length is kept. (100,
        // 30) lies at 16.7 degrees, so it drops to 0 with length sqrt(10900) = 104.40.
        QTest::newRow("angle 0") << QByteArray(R"({"name":"A"})") << "angle 100 30"
                                 << "104.40 0.00";
        // (100, 80) lies at 38.7 degrees and turns to 45. Its length of 128.06 is then split
        // evenly, 90.55 each way.
        QTest::newRow("angle 45") << QByteArray(R"({"name":"A"})") << "angle 100 80"
                                  << "90.55 90.55";
        // A finger spread of 2 gives far less than double the scale: the update damps the factor
        // instead of applying it in full.
        QTest::newRow("pinch") << QByteArray(R"({"name":"A"})") << "pinch 2"
                               << "1.1753";
        // The west edge stays at 450 while the east edge is dragged from 550 to 470. That would
        // leave 20, so the width is held at 40 and the centre becomes 450 + 20 = 470.
        QTest::newRow("east handle west") << table << "resize e -80"
                                          << "40x80 at 470";
        QTest::newRow("west handle east") << table << "resize w 80"
                                          << "40x80 at 540";
        // Sizes end on multiples of the snap, here 12, so the narrowest width is 3 * 12 = 36,
        // where the grid of 10 above stops at 40. A check that refused anything under 40 after
        // rounding would break this row.
        QTest::newRow("smallest width 36") << table12 << "resize e -200"
                                           << "36x96 at 464";
        // The wall grows on both sides of its centre line, so a drag of 12 adds 24: 8 + 24 = 32.
        // The result is not rounded to the snap of 12.
        QTest::newRow("thickness out") << wall << "thickness 12"
                                       << "32";
        // 8 - 72 would be negative, so the thickness stops at its lower limit of 4 for a drag.
        QTest::newRow("thickness in") << wall << "thickness -36"
                                      << "4";
        QTest::newRow("thickness cap") << wall << "thickness 600"
                                       << "80";
        // The tap at y 522 is 18 from the wall at 504, the last distance that still counts; the
        // next row's 18.5 misses. The snap of 1 is needed because the tap is rounded first: with
        // 12 it would move to 528, 24 away.
        QTest::newRow("door at 18") << QByteArray(R"({"name":"A","grid":{"snapPx":1},"elements":[
            {"type":"wall","id":"w","a":{"x":96,"y":504},"b":{"x":504,"y":504}}]})")
                                    << "door"
                                    << "door";
        QTest::newRow("door at 18.5") << QByteArray(R"({"name":"A","grid":{"snapPx":1},"elements":[
            {"type":"wall","id":"w","a":{"x":96,"y":503.5},"b":{"x":504,"y":503.5}}]})")
                                      << "door"
                                      << "none";
        // What counts is where the drag ends, not that something moved on the way.
        QTest::newRow("drag back to start") << table12 << "move there and back"
                                            << "no undo";
        // The gesture starts on the table, so it begins as a possible move and turns into a zoom.
        // That change of mind must not leave an undo step behind.
        QTest::newRow("pinch adds no undo") << table12 << "zoom gesture"
                                            << "no undo";
        QTest::newRow("resize mode empty drag") << table12 << "handles pan"
                                                << "selected t, offset kept";
    }
    void gestures() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        auto editor = open(entry);
        // Screen = world at scale 1 within a viewport larger than the world.
        editor->fitToViewport(QSizeF(1200, 2000));
        QCOMPARE(editor->camera().scale, 0.94);
        editor->zoomAt(QPointF(0, 0), 1 / 0.94);
        // A copy, not a reference: screen points keep being computed from the starting camera even
        // when the gesture changes the live one.
        const EditorCamera cam = editor->camera();
        auto screen = [&](double x, double y) { return cam.worldToScreen(QPointF(x, y)); };
        const QStringList a = action.split(u' ');
        QString got;
        if (a[0] == u"snap") {
            const QPointF s = editor->snap(editor->clampToWorld(QPointF(a[1].toDouble(), a[2].toDouble())));
            got = QStringLiteral("%1 %2").arg(s.x()).arg(s.y());
        } else if (a[0] == u"angle") {
            const QPointF s =
                FloorplanEditorController::snapAngle(QPointF(0, 0), QPointF(a[1].toDouble(), a[2].toDouble()));
            got = QStringLiteral("%1 %2").arg(s.x(), 0, 'f', 2).arg(s.y(), 0, 'f', 2);
        } else if (a[0] == u"pinch") {
            editor->onCanvasScaleStart(screen(600, 600));
            editor->onCanvasScaleUpdate(a[1].toDouble(), screen(600, 600), QPointF());
            got = QString::number(editor->camera().scale, 'f', 4);
        } else if (a[0] == u"resize") {
            editor->onTapWorld(QPointF(504, 504));
            editor->toggleResizeMode();
            QVERIFY(editor->resizeMode());
            // The pointer is read again after the gesture, which works because the drag changes
            // the element in place. Replacing the element during a drag would leave it dangling.
            auto *t = static_cast<RectElement *>(editor->elementById(QStringLiteral("t")));
            const QPointF start = a[1] == u"e" ? t->position + QPointF(t->size.width() / 2, 0)
                                               : t->position - QPointF(t->size.width() / 2, 0);
            editor->onCanvasScaleStart(cam.worldToScreen(start));
            QCOMPARE(editor->drag().kind, DragKind::ResizeRect);
            // The movement argument is left at zero although the finger moves, so the new size
            // must come from the finger's position and not from summed steps.
            editor->onCanvasScaleUpdate(1.0, cam.worldToScreen(start + QPointF(a[2].toDouble(), 0)), QPointF());
            editor->onCanvasScaleEnd();
            got = QStringLiteral("%1x%2 at %3").arg(t->size.width()).arg(t->size.height()).arg(t->position.x());
            // The whole drag, however many updates it has, is one step to undo.
            QCOMPARE(editor->undoStack().size(), size_t(1));
        } else if (a[0] == u"thickness") {
            auto *w = static_cast<WallElement *>(editor->elementById(QStringLiteral("w")));
            // The handle sits at the middle of the wall, x 300, and half the thickness of 8 away
            // from the centre line.
            const QPointF handle((96 + 504) / 2.0, 504 + 4);  // the normal of a→b points down
            editor->onCanvasScaleStart(cam.worldToScreen(handle));
            QCOMPARE(editor->drag().kind, DragKind::WallThickness);
            editor->onCanvasScaleUpdate(1.0, cam.worldToScreen(handle + QPointF(0, a[1].toDouble())), QPointF());
            editor->onCanvasScaleEnd();
            got = QString::number(w->thickness);
        } else if (a[0] == u"door") {
            editor->startAddDoor();
            editor->onTapWorld(QPointF(300, 522));
            got = editor->elements().size() == 2 ? QStringLiteral("door") : QStringLiteral("none");
        } else if (a[0] == u"move") {
            editor->onCanvasScaleStart(screen(504, 504));
            QCOMPARE(editor->drag().kind, DragKind::MoveElement);
            editor->onCanvasScaleUpdate(1.0, screen(604, 604), QPointF(100, 100));
            // The table follows the finger by 100 to 604 and is rounded to the grid: 604 / 12 =
            // 50.3, so 600. On the way back it reaches 504, which is 42 * 12, and matches its
            // start exactly.
            QCOMPARE(editor->elementById(QStringLiteral("t"))->position, QPointF(600, 600));
            editor->onCanvasScaleUpdate(1.0, screen(504, 504), QPointF(-100, -100));
            editor->onCanvasScaleEnd();
            got = editor->canUndo() ? QStringLiteral("undo") : QStringLiteral("no undo");
        } else if (a[0] == u"zoom") {
            editor->onCanvasScaleStart(screen(504, 504));
            editor->onCanvasScaleUpdate(1.5, screen(504, 504), QPointF());
            editor->onCanvasScaleEnd();
            got = editor->canUndo() ? QStringLiteral("undo") : QStringLiteral("no undo");
        } else if (a[0] == u"handles") {
            editor->onTapWorld(QPointF(504, 504));
            editor->toggleResizeMode();
            const QPointF offset = editor->camera().offset;
            editor->onCanvasScaleStart(screen(900, 1500));
            editor->onCanvasScaleUpdate(1.0, screen(950, 1550), QPointF(50, 50));
            editor->onCanvasScaleEnd();
            got = QStringLiteral("selected %1, offset %2")
                      .arg(editor->selectedIds().join(u','),
                           editor->camera().offset == offset ? QStringLiteral("kept") : QStringLiteral("moved"));
        }
        QCOMPARE(got, expected);
    }

    // 14.104's cases.
    void undoHistory() {
        auto editor = open(QByteArray(R"({"name":"A","elements":[{"type":"table","id":"t","x":504,"y":504}]})"));
        editor->onTapWorld(QPointF(504, 504));
        // One more turn than the history holds, so the state before the first turn falls out.
        // Undoing everything therefore ends at 1 degree, not at 0.
        for (int i = 0; i < 51; ++i) editor->rotateSelected(1);
        QCOMPARE(editor->undoStack().size(), size_t(50));
        int undone = 0;
        while (editor->canUndo()) {
            editor->undo();
            ++undone;
        }
        QCOMPARE(undone, 50);
        QVERIFY(near(editor->elementById(QStringLiteral("t"))->rotation, std::numbers::pi / 180));
        QCOMPARE(editor->redoStack().size(), size_t(50));
        editor->redo();
        QCOMPARE(editor->undoStack().size(), size_t(1));
        // Undo drops the selection, so the table has to be picked again before it can be turned.
        // That new step is what empties the redo list.
        editor->onTapWorld(QPointF(504, 504));
        editor->rotateSelected(1);
        QVERIFY(!editor->canRedo());
    }

    // Openings refer to their wall by id, so the three on "w" go with it, while "keep" names
    // another wall and stays. It all counts as one step: a single undo brings back all five
    // elements.
    void deletingAWallTakesItsOpenings() {
        auto editor = open(QByteArray(R"({"name":"A","elements":[
            {"type":"wall","id":"w","a":{"x":0,"y":0},"b":{"x":600,"y":0}},
            {"type":"door","id":"d1","wallId":"w","atT":0.2},{"type":"door","id":"d2","wallId":"w","atT":0.5},
            {"type":"window","id":"o","wallId":"w","atT":0.8},{"type":"window","id":"keep","wallId":"other"}]})"));
        editor->setMode(EditorMode::Wall);
        editor->onTapWorld(QPointF(300, 0));  // wall mode: remembers a start, selects nothing
        editor->setMode(EditorMode::Select);
        // The start remembered in wall mode must be forgotten on leaving it, otherwise this tap
        // would draw a wall instead of selecting one.
        editor->onTapWorld(QPointF(100, 0));
        QCOMPARE(editor->selectedIds(), QList<QString>{QStringLiteral("w")});
        editor->deleteSelected();
        QCOMPARE(editor->elements().size(), size_t(1));
        QCOMPARE(editor->elements()[0]->id, QStringLiteral("keep"));
        editor->undo();
        QCOMPARE(editor->elements().size(), size_t(5));
        QVERIFY(!editor->hasSelection());
        QCOMPARE(editor->mode(), EditorMode::Select);
    }

    void tools_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // The copy is placed a little away from its source and then kept inside the world, so from
        // (1190, 1990) it lands on the corner. Rounding alone could not give 2000, which is not a
        // multiple of 12.
        QTest::newRow("duplicate at the edge") << "duplicate"
                                               << "1200,2000";
        QTest::newRow("circle table") << "table circle Sto 4"
                                      << "110x110 Sto 4";
        QTest::newRow("square table") << "table square 7"
                                      << "120x90 7";
        // A label of spaces only is replaced by the table's id.
        QTest::newRow("blank label") << "table square    "
                                     << "120x90 t_5";
        // The tap at x 47 is rounded to 48 on the grid, and 48 along a wall of 100 gives the
        // fraction 0.48. The 90 is the width a new window starts with.
        QTest::newRow("window") << "window"
                                << "0.48 90";
        // 15 degrees are stored as radians: 15 * pi / 180 = 0.2618.
        QTest::newRow("rotate table") << "rotate table"
                                      << "0.2618 dirty undo";
        // The wall's own angle stays 0, yet the call still marks the plan as changed and adds an
        // undo step.
        QTest::newRow("rotate walls only") << "rotate wall"
                                           << "0.0000 dirty undo";
        // With the proportion locked, the missing height follows from the old size: 240 * 90 / 120
        // = 180.
        QTest::newRow("lock proportion") << "rect 240 - lock"
                                         << "240x180";
        // The side that was not given is rounded as well: 100 becomes 96, and the old height of
        // 90, at 7.5 cells, goes up to 96.
        QTest::newRow("width snapped") << "rect 100 - free"
                                       << "96x96";
        QTest::newRow("height only") << "rect - 50 free"
                                     << "120x48";
        // Typed values have their own lower limits, length 5 and thickness 2, while dragging the
        // thickness stops at 4.
        QTest::newRow("wall short") << "wall 3 0.4"
                                    << "5 2";
        // A length that is not a number is ignored and the old 100 stays, but the thickness given
        // with it is still applied.
        QTest::newRow("wall not a number") << "wall nan 9"
                                           << "100 9";
        QTest::newRow("opening width") << "opening 5000"
                                       << "2000";
        QTest::newRow("resize mode on a wall") << "toggle wall"
                                               << "off";
        QTest::newRow("resize mode on a table") << "toggle table"
                                                << "on off";
        QTest::newRow("clear in wall mode") << "clear"
                                            << "select";
        QTest::newRow("floor") << "floor"
                               << "floor_1000 selected 900x500 parquet";
        QTest::newRow("text") << "text Bar"
                              << "Bar selected 220x70";
        // An answer of blanks adds no element and leaves the plan unchanged.
        QTest::newRow("text blank") << "text  "
                                    << "nothing";
    }
    void tools() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        auto editor = open(QByteArray(R"({"name":"A","elements":[
            {"type":"wall","id":"w","a":{"x":0,"y":0},"b":{"x":100,"y":0}},
            {"type":"table","id":"t","x":1190,"y":1990,"w":120,"h":90},
            {"type":"door","id":"d","wallId":"w"}]})"));
        const QStringList a = action.split(u' ');
        // These pointers are taken before the action and read after it. That holds because these
        // edits change elements in place; an action that swaps in another list, as undo does,
        // would need a fresh lookup.
        auto *table = static_cast<TableInstanceElement *>(editor->elementById(QStringLiteral("t")));
        auto *wall = static_cast<WallElement *>(editor->elementById(QStringLiteral("w")));
        QString got;
        if (a[0] == u"duplicate") {
            editor->onTapWorld(QPointF(1190, 1990));
            editor->duplicateSelected();
            const EditorElement *copy = editor->elements().back().get();
            QVERIFY(copy->id.startsWith(QStringLiteral("t_copy_")));
            QCOMPARE(editor->selectedIds(), QList<QString>{copy->id});
            got = QStringLiteral("%1,%2").arg(copy->position.x()).arg(copy->position.y());
        } else if (a[0] == u"table") {
            // Takes everything after the second space as the label, so "Sto 4" keeps its space and
            // the blank row passes on only spaces.
            editor->preparePlaceTable(QStringLiteral("t_5"), action.section(u' ', 2), a[1], 2, 4);
            QCOMPARE(editor->mode(), EditorMode::Tables);
            editor->onTapWorld(QPointF(600, 600));
            auto *placed = static_cast<TableInstanceElement *>(editor->elements().back().get());
            QCOMPARE(placed->tableId, QStringLiteral("t_5"));
            // Placing uses up the pending table, so the next tap cannot place it twice. The new
            // table is not selected, unlike a new floor or text.
            QVERIFY(!editor->pendingTableId());
            QVERIFY(!editor->hasSelection());
            got = QStringLiteral("%1x%2 %3").arg(placed->size.width()).arg(placed->size.height()).arg(placed->label);
        } else if (a[0] == u"window") {
            editor->startAddWindow();
            editor->onTapWorld(QPointF(47, 5));
            // If no window was placed, the last element is the door from the plan. The checked
            // cast then gives null and the test stops here instead of reading the wrong type.
            auto *w = dynamic_cast<WindowElement *>(editor->elements().back().get());
            QVERIFY(w);
            QVERIFY(!editor->pendingWindow());
            QCOMPARE(editor->mode(), EditorMode::DoorWindow);
            got = QStringLiteral("%1 %2").arg(w->atT).arg(w->width);
        } else if (a[0] == u"rotate") {
            editor->onTapWorld(a[1] == u"table" ? QPointF(1190, 1990) : QPointF(50, 0));
            editor->rotateSelected(15);
            const double r = a[1] == u"table" ? table->rotation : wall->rotation;
            got = QStringLiteral("%1 %2 %3")
                      .arg(r, 0, 'f', 4)
                      .arg(editor->dirty() ? "dirty" : "clean", editor->canUndo() ? "undo" : "none");
        } else if (a[0] == u"rect") {
            table->size = QSizeF(120, 90);
            // A dash stands for a field the user left alone and becomes an empty optional, which
            // is not the same as 0.
            auto num = [](const QString &s) { return s == u"-" ? std::nullopt : std::optional<double>(s.toDouble()); };
            editor->applyRectSizeFromUi(QStringLiteral("t"), num(a[1]), num(a[2]), a[3] == u"lock");
            got = QStringLiteral("%1x%2").arg(table->size.width()).arg(table->size.height());
        } else if (a[0] == u"wall") {
            const std::optional<double> len = a[1] == u"nan" ? std::optional<double>(std::nan("")) : a[1].toDouble();
            editor->applyWallFromUi(len, a[2].toDouble(), QStringLiteral("w"));
            got = QStringLiteral("%1 %2").arg(wall->length()).arg(wall->thickness);
        } else if (a[0] == u"opening") {
            editor->applyOpeningWidthFromUi(QStringLiteral("d"), a[1].toDouble());
            editor->applyOpeningWidthFromUi(QStringLiteral("t"), 50.0);  // not an opening: nothing
            got = QString::number(static_cast<DoorElement *>(editor->elementById(QStringLiteral("d")))->width);
            // Only the door's edit is on the stack: a call for an element that is not an opening
            // must not record a step either.
            QCOMPARE(editor->undoStack().size(), size_t(1));
        } else if (a[0] == u"toggle") {
            editor->onTapWorld(a[1] == u"table" ? QPointF(1190, 1990) : QPointF(50, 0));
            editor->toggleResizeMode();
            got = editor->resizeMode() ? QStringLiteral("on") : QStringLiteral("off");
            if (a[1] == u"table") {
                editor->toggleResizeMode();
                got += editor->resizeMode() ? QStringLiteral(" on") : QStringLiteral(" off");
            }
        } else if (a[0] == u"clear") {
            editor->setMode(EditorMode::Wall);
            editor->clearSelection();
            got = editor->mode() == EditorMode::Select ? QStringLiteral("select") : QStringLiteral("wall");
        } else if (a[0] == u"floor") {
            editor->startAddFloorMaterial(FloorMaterial::Parquet);
            editor->onTapWorld(QPointF(600, 600));
            auto *f = static_cast<FloorAreaElement *>(editor->elements().back().get());
            got = QStringLiteral("%1 %2 %3x%4 %5")
                      .arg(f->id, editor->isSelected(f->id) ? "selected" : "-")
                      .arg(f->size.width())
                      .arg(f->size.height())
                      .arg(floorMaterialName(f->material));
            QCOMPARE(editor->mode(), EditorMode::Floor);
        } else if (a[0] == u"text") {
            ScriptedPrompts prompts;
            // Cuts off "text " by length, so the spaces in the blank row reach the prompt's answer
            // unchanged.
            prompts.text = action.mid(5);
            editor->setMode(EditorMode::Text);
            const size_t before = editor->elements().size();
            await(editor->onTapWorldWithContext(&prompts, QPointF(300, 300)));
            QCOMPARE(prompts.titles, QStringList{QStringLiteral("Tekst")});
            if (editor->elements().size() == before) {
                got = QStringLiteral("nothing");
                QVERIFY(!editor->dirty());
            } else {
                auto *o = static_cast<SimpleObjectElement *>(editor->elements().back().get());
                got = QStringLiteral("%1 %2 %3x%4")
                          .arg(o->text.value_or(QString()), editor->isSelected(o->id) ? "selected" : "-")
                          .arg(o->size.width())
                          .arg(o->size.height());
            }
        }
        QCOMPARE(got, expected);
    }

    // Runs one editor through editing a text, renaming and deleting. The order matters, since the
    // last step removes the plan the others work on.
    void flowsThroughThePrompts() {
        auto editor = open(QByteArray(
            R"({"name":"Sala","elements":[{"type":"object","id":"x","kind":"text","text":"Bar","x":300,"y":300}]})"));
        ScriptedPrompts prompts;
        editor->onTapWorld(QPointF(300, 300));
        QCOMPARE(editor->selectedElementLabel(), QStringLiteral("Bar"));
        prompts.text = QStringLiteral("  Terasa ");
        await(editor->editSelectedText(&prompts));
        QCOMPARE(prompts.titles.last(), QStringLiteral("Uredi tekst"));
        // The answer came with spaces around it; they are trimmed before it is stored. The new
        // plan name below gets the same treatment.
        QCOMPARE(editor->selectedElementLabel(), QStringLiteral("Terasa"));
        QVERIFY(editor->canUndo());

        prompts.name = QStringLiteral("  Nova sala ");
        await(editor->renameFlow(&prompts));
        QCOMPARE(editor->name(), QStringLiteral("Nova sala"));
        // The name reaches the document without a call to saveNow(), so the rename does its own
        // write. The test polls for it instead of reading once.
        QVERIFY(waitFor([&] {
            return m_cloud->read(kEditorDoc)
                       ->fields.value(QStringLiteral("floorplans"))
                       .toMap()
                       .value(editor->floorplanId())
                       .toMap()
                       .value(QStringLiteral("name"))
                       .toString() == QStringLiteral("Nova sala");
        }));

        prompts.deleteAnswer = false;
        await(editor->deleteFloorplanFlow(&prompts));
        // A refusal must leave the editor open. The plan is still there for the second attempt,
        // where agreeing removes the entry and closes the editor once.
        QCOMPARE(prompts.closed, 0);
        prompts.deleteAnswer = true;
        await(editor->deleteFloorplanFlow(&prompts));
        QCOMPARE(prompts.closed, 1);
        QVERIFY(!m_cloud->read(kEditorDoc)
                     ->fields.value(QStringLiteral("floorplans"))
                     .toMap()
                     .contains(editor->floorplanId()));
    }
};

// The class has Q_OBJECT but lives in a .cpp, so its generated moc code has to be included here,
// after the full class definition, or the slots could not be found at link time.
ZD_REGISTER_TEST(TestFloorplanEditorController)
#include "tst_floorplan_editor_controller.moc"
