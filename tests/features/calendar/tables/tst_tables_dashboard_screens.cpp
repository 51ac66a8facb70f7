// The table dashboard on screen over the real backend with the demo restaurant and a fixed
// clock: reached from the calendar tab, its painted plan and colours, a tapped table's sheet
// and the phone copied from it, what is disabled while plans or a day load, the wheel zoom,
// the error and no-plan states, and their pictures.

#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/calendar_router_page.h"
#include "features/calendar/tables/floorplan_viewport.h"
#include "features/calendar/tables/tables_dashboard_page.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace calendar;
using namespace testsupport;

namespace {

// The seed options and, through kNow, the clock both take this date, so the demo's bookings and
// the page agree on today. The tests spell out strings that follow from it, such as "Mart 2026",
// "11.03.2026" and "tablesDay:2026-03-12"; another date needs those changed with it.
const QDate kToday(2026, 3, 11);  // a Wednesday
// This time falls inside the 13:00–14:30 booking of el_demo_01 and before its second one at 19:30.
// The table states expected below hold for this moment of the day.
const QDateTime kNow(kToday, QTime(14, 0));

// Seeding and restaurantPath() must get equal options, so that the path looked for among the
// owner's stores is the one the documents were written under.
cloud::DemoSeed::Options demoOptions() {
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kToday;
    return options;
}

// A label that is not found gives an empty string, so a missing widget shows up as a failed text
// comparison instead of a null dereference.
QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString();
}

}  // namespace

// A test calls start() for a seeded backend and a signed-in owner, puts a page on screen, waits
// for its loads, then clicks widgets by object name and compares the controller's state with what
// the labels show. The clock, the theme and the overlays belong to the whole process, so init()
// and cleanup() set and reset them around each test and each data row.
class TestTablesDashboardScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built over *m_cloud, so it has to go first. Declaring it after m_cloud gives that order on
    // destruction, and cleanup() resets the two in the same order.
    std::unique_ptr<TestContext> m_ctx;

    // The demo seeded, its owner signed in with the restaurant chosen in the store switcher.
    bool start(const std::function<void(cloud::DemoSeed::Documents &)> &change = {}) {
        // errorAndNoPlan() counts on the backend refusing a read of a business that the owner has
        // no access to.
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        cloud::DemoSeed::Documents docs = cloud::DemoSeed::documents(demoOptions());
        // The edit is made before seeding, so the page never meets the unedited documents. The
        // check is needed because calling an empty std::function throws.
        if (change) change(docs);
        m_cloud->seedAll(docs);
        createAccount(m_cloud->server(), kOwner, kPassword);
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        if (!m_ctx->signIn(kOwner)) return false;
        const QString restaurant = cloud::DemoSeed::restaurantPath(demoOptions());
        // Each store is compared by its path and the selection is awaited, so it has finished
        // before the result is read. When no store matches, nothing is selected here and the
        // return below reports it.
        for (const core::StoreContext &store : m_ctx->session().access()->stores())
            if (store.businessPath == restaurant) await(m_ctx->session().selectStore(store));
        // Presence is tested before the path is read. True therefore means that the demo
        // restaurant itself is the selected store, not merely that the sign-in worked.
        return m_ctx->session().selectedStore() && m_ctx->session().selectedStore()->businessPath == restaurant;
    }

    // Two idle flags would also fit a controller that has not fetched the selected day yet, so
    // hasDay() is asked as well. After a click on another day this can still be true for the old
    // one; the callers then check selectedDay() too.
    static bool loaded(const TablesDashboardPage &page) {
        const auto &c = page.controller();
        return !c.floorplansLoading() && !c.reservationsLoading() && c.hasDay(c.selectedDay());
    }

    // The centre of a table of the shown plan in the viewport's pixels.
    static QPoint tableCentre(const TablesDashboardPage &page, const QString &id) {
        // The plan is dereferenced unchecked, so call this only once a plan is selected. Table
        // rectangles are in plan coordinates and go through the viewport's present transformation,
        // so a point computed before a fit, zoom or pan is stale after it.
        const auto plan = page.controller().selectedFloorplan();
        for (const auto &t : plan->tables)
            if (t.id == id) return page.view()->viewport()->state().transformation().map(t.rect.center()).toPoint();
        // An unknown id gives the null point (0, 0), and a click there lands in the viewport's
        // corner instead of on a table.
        return {};
    }

private slots:
    void init() {
        // The function returns a constant, so time stands still however long a test waits for its
        // loads.
        platform::Clock::setNowForTesting([] { return kNow; });
    }
    void cleanup() {
        // tappedTableOpensItsSheet() ends with a sheet still open, which must not reach the next
        // row.
        platform::ModalOverlay::dismissAll();
        m_ctx.reset();
        m_cloud.reset();
        platform::Clock::setNowForTesting({});
        // The data-driven tests switch the theme for the whole application.
        // controlsFollowTheLoads() sets none and takes the one left here when it runs after them.
        core::applyAppTheme(true);
    }

    // The flag goes to applyAppTheme() and picks the picture's suffix. Qt Test runs init() and
    // cleanup() around each row, so both looks get a freshly seeded backend.
    void calendarTabShowsTheRestaurantsPlan_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void calendarTabShowsTheRestaurantsPlan() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        QVERIFY(start());
        CalendarRouterPage router(m_ctx->context());
        router.resize(kWindowFirstSize);
        router.show();
        // The router chooses the page from the store that start() selected, so finding it here
        // covers the way from the tab as well.
        auto *page = waitForWidget<TablesDashboardPage>("TablesDashboardPage", &router);
        QVERIFY(page);
        // Loaded data alone is not enough: the picture needs the plan already fitted to the
        // viewport.
        QVERIFY(waitFor([&] { return loaded(*page) && page->view()->viewport()->state().fitted; }, 10000));

        // The active zones in their order; the switched-off one is not offered.
        QVERIFY(findWidget<QPushButton>("tablesZoneChip:z_demo_prizemlje", page));
        QVERIFY(findWidget<QPushButton>("tablesZoneChip:z_demo_basta", page));
        // The plans have arrived by now, so a missing chip means that the zone was left out, not
        // that it is still to come.
        QVERIFY(!findWidget<QPushButton>("tablesZoneChip:z_demo_galerija", page));
        QVERIFY(findWidget<QPushButton>("tablesZoneChip:z_demo_prizemlje", page)->isChecked());
        QCOMPARE(labelText("tablesMonthLabel", page), QStringLiteral("Mart 2026"));
        QCOMPARE(page->view()->topBar()->dayStrip()->cells().size(), 21);  // the 11th to the 31st

        // At 14:00: a table held all day and one with a guest now are blue, one booked tonight
        // green, the cancelled one free.
        const auto &ui = page->controller().tableUi();
        QCOMPARE(ui.value("el_demo_08").status, TableStatus::Soon);
        // The count takes in both bookings of the day, the running one and the one at 19:30, while
        // the status below comes from the running one.
        QCOMPARE(ui.value("el_demo_01").count, 2);
        QCOMPARE(ui.value("el_demo_01").status, TableStatus::Soon);
        QCOMPARE(ui.value("el_demo_05").status, TableStatus::Booked);
        // The cancelled booking is left out of the count too, not just out of the colour.
        QCOMPARE(ui.value("el_demo_03").count, 0);
        const QString suffix = dark ? "_dark" : "_light";
        savePicture(&router, "tables_dashboard" + suffix);

        // The garden zone: its own plan, fitted anew.
        QVERIFY(click("tablesZoneChip:z_demo_basta", page));
        // The fitted flag is already true from the ground floor, so the wait asks which plan the
        // fit was made for.
        QVERIFY(waitFor(
            [&] { return page->view()->viewport()->state().fittedFloorplanId == QStringLiteral("fp_demo_basta"); }));
        QCOMPARE(ui.value("el_demo_12").count, 1);
        savePicture(&router, "tables_dashboard_garden" + suffix);
    }

    void tappedTableOpensItsSheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tappedTableOpensItsSheet() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        QVERIFY(start());
        const base::BusinessPath biz = base::BusinessPath::parse(cloud::DemoSeed::restaurantPath(demoOptions()));
        TablesDashboardPage page(m_ctx->context(), biz);
        page.resize(kWindowFirstSize);
        page.show();
        // The taps below are computed from the viewport's transformation, so they have to wait for
        // the fit.
        QVERIFY(waitFor([&] { return loaded(page) && page.view()->viewport()->state().fitted; }, 10000));

        auto *viewport = page.view()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, tableCentre(page, "el_demo_01"));
        auto *sheet = waitForWidget("tableReservationsSheet");
        QVERIFY(sheet);
        QCOMPARE(page.controller().selectedTableId(), std::optional<QString>("el_demo_01"));
        QCOMPARE(labelText("tableSheetTitle", sheet), QStringLiteral("Sto 1"));
        QCOMPARE(labelText("tableSheetSubtitle", sheet),
                 QString::fromUtf8("Prizemlje  •  11.03.2026  •  ID: el_demo_01"));
        // Comparing the whole list checks the number of bookings and their order along with the
        // texts.
        QStringList times;
        for (auto *l : sheet->findChildren<QLabel *>("tableReservationTime")) times << l->text();
        QCOMPARE(times, (QStringList{QString::fromUtf8("13:00–14:30"), QString::fromUtf8("19:30–21:00")}));
        QCOMPARE(labelText("tableReservationGuests", sheet), QStringLiteral("2 gost."));
        savePicture(&page, "tables_dashboard_sheet" + QString(dark ? "_dark" : "_light"));

        // cleanup() leaves the clipboard alone and both rows copy the same number. Without this
        // text the second row could pass on what the first one copied.
        platform::Clipboard::setText(QStringLiteral("old"));
        QVERIFY(click(sheet->findChildren<QToolButton *>("tableReservationCopy").first()));
        QCOMPARE(platform::Clipboard::text(), QStringLiteral("+38761888999"));
        // The bar is looked up again at each poll, because it may appear some time after the
        // click. It is asked for on the sheet, not on the page.
        QVERIFY(waitFor([&] {
            auto *bar = platform::Snackbar::current(sheet);
            return bar && bar->text() == QStringLiteral("Broj kopiran");
        }));

        // Closed, the table stays selected; a tap on the empty floor clears it.
        QVERIFY(click("tableSheetClose", sheet));
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        QCOMPARE(page.controller().selectedTableId(), std::optional<QString>("el_demo_01"));
        // (700, 600) is a point of the plan, mapped to pixels as in tableCentre(). It has to stay
        // clear of tables in the demo's ground floor plan, or the tap would select one.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          viewport->state().transformation().map(QPointF(700, 600)).toPoint());
        QVERIFY(!page.controller().selectedTableId());

        // A table without reservations today.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, tableCentre(page, "el_demo_03"));
        auto *empty = waitForWidget<QLabel>("tableSheetEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("Nema rezervacija za ovaj sto."));
    }

    // A loading state may come and go between two polls of waitFor(). The listener therefore
    // writes down what is enabled at each changed() signal, and the list is checked once the loads
    // are over.
    void controlsFollowTheLoads() {
        QVERIFY(start());
        const base::BusinessPath biz = base::BusinessPath::parse(cloud::DemoSeed::restaurantPath(demoOptions()));
        TablesDashboardPage page(m_ctx->context(), biz);
        page.resize(kWindowFirstSize);
        page.show();
        QVERIFY(waitFor([&] { return loaded(page); }, 10000));
        // These pointers are used again after the refresh and the change of day, so the test
        // relies on the page keeping these widgets instead of making new ones.
        auto *refresh = findWidget<QToolButton>("tablesRefresh", &page);
        auto *chip = findWidget<QPushButton>("tablesZoneChip:z_demo_basta", &page);
        auto *prev = findWidget<QToolButton>("tablesPrevMonth", &page);
        auto *tomorrow = findWidget<QWidget>("tablesDay:2026-03-12", &page);
        QVERIFY(refresh && chip && prev && tomorrow);

        // What the view shows at each of the controller's notifications (the view refreshes first).
        QStringList seen;
        connect(&page.controller(), &TablesDashboardController::changed, &page, [&] {
            const auto &c = page.controller();
            auto *day = findWidget<QWidget>("tablesDay:2026-03-13", &page);
            // One control left enabled is enough to make this true, so others=0 means that the
            // chip, the month button and the day are all off. A day that is not in the strip
            // counts as off.
            const bool others = chip->isEnabled() || prev->isEnabled() || (day && day->isEnabled());
            auto *spinner = findWidget<QWidget>("tablesReservationsProgress", &page);
            auto *ring = findWidget<QWidget>("tablesViewportProgress", &page);
            // Plans are asked first, so a moment when both loads run is written down as a plans
            // line. The bools print as 0 and 1, for example "plans refresh=0 others=0 ring=1".
            if (c.floorplansLoading())
                seen << QStringLiteral("plans refresh=%1 others=%2 ring=%3")
                            .arg(refresh->isEnabled())
                            .arg(others)
                            .arg(ring != nullptr);
            else if (c.reservationsLoading())
                seen << QStringLiteral("day refresh=%1 others=%2 spinner=%3")
                            .arg(refresh->isEnabled())
                            .arg(others)
                            .arg(spinner != nullptr);
        });
        QVERIFY(click(refresh));
        QVERIFY(waitFor([&] { return loaded(page); }));
        QVERIFY(click(tomorrow));
        // loaded() could still hold for the day before the click, so the new day is named as well.
        QVERIFY(waitFor([&] { return loaded(page) && page.controller().selectedDay() == kToday.addDays(1); }));
        // Refresh is off while the plans load but stays on while a day loads, hence refresh=0 here
        // and refresh=1 below.
        QVERIFY(seen.contains("plans refresh=0 others=0 ring=1"));
        QVERIFY(seen.contains("day refresh=1 others=0 spinner=1"));
        // The two checks above need each state to occur once; this one covers every line written
        // down, so no control may be enabled even briefly during a load.
        QCOMPARE(seen.filter("others=1").size(), 0);

        // The wheel zooms about the cursor.
        auto *viewport = page.view()->viewport();
        const QPointF cursor(400, 200);
        // The plan point under the cursor is kept, to be compared with the one found there after
        // the zoom.
        const QPointF before = viewport->state().toWorld(cursor);
        const double scale = viewport->state().scale;
        // An angle delta of 720 is six notches of 120, and the pixel delta is left null. Growing
        // more than 2.5 times over six notches takes a factor of about 1.17 for each.
        QWheelEvent wheel(cursor, viewport->mapToGlobal(cursor), QPoint(), QPoint(0, 720), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(viewport->state().scale > scale * 2.5);
        // The tolerance only absorbs floating-point rounding in mapping to the plan and back.
        QVERIFY(QLineF(before, viewport->state().toWorld(cursor)).length() < 1e-6);
        // Another day keeps the zoom and pan.
        const double zoomed = viewport->state().scale;
        QVERIFY(click(findWidget<QWidget>("tablesDay:2026-03-14", &page)));
        QVERIFY(waitFor([&] { return loaded(page) && page.controller().selectedDay() == kToday.addDays(3); }));
        // The zoomed scale is more than 2.5 times the earlier one, so a new fit on the change of
        // day would show here.
        QCOMPARE(viewport->state().scale, zoomed);
    }

    void errorAndNoPlan_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void errorAndNoPlan() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString suffix = dark ? "_dark" : "_light";
        // The ground floor's zone lost its plan.
        QVERIFY(start([](cloud::DemoSeed::Documents &docs) {
            for (auto &d : docs) {
                // The documents are pairs of path and fields. Matching the end of the path finds
                // the plan list without spelling out the restaurant's part.
                if (!d.first.endsWith("floorplans/list_floorplans")) continue;
                // toMap() returns a copy, so each changed level has to be put back into the one
                // around it: schedule into zone, zone into zones, zones into the document.
                // Skipping one would lose the change.
                QVariantMap zones = d.second.value("zones").toMap();
                QVariantMap zone = zones.value("z_demo_prizemlje").toMap();
                QVariantMap schedule = zone.value("schedule").toMap();
                // The key stays in place with a null value; it is not removed.
                schedule.insert("defaultFloorplanId", QVariant::fromValue(nullptr));
                zone.insert("schedule", schedule);
                zones.insert("z_demo_prizemlje", zone);
                d.second.insert("zones", zones);
            }
        }));
        const base::BusinessPath biz = base::BusinessPath::parse(cloud::DemoSeed::restaurantPath(demoOptions()));
        {
            // The enclosing block destroys this page before the next one is made, so two
            // dashboards never run on the context at once.
            TablesDashboardPage page(m_ctx->context(), biz);
            page.resize(kWindowFirstSize);
            page.show();
            // There is no plan to fit in this zone, so the wait leaves out the fitted flag that
            // other tests ask for.
            QVERIFY(waitFor([&] { return loaded(page); }, 10000));
            QCOMPARE(labelText("tablesViewportMessage", &page), QStringLiteral("Nema floorplana za izabranu zonu."));
            savePicture(&page, "tables_dashboard_no_plan" + suffix);
        }
        // A business whose floor plans the owner may not read.
        TablesDashboardPage page(m_ctx->context(),
                                 base::BusinessPath::fromCityCollection(QStringLiteral("business_banja_luka"),
                                                                        QStringLiteral("strani-restoran")));
        page.resize(kWindowFirstSize);
        page.show();
        // loaded() wants a fetched day, which a refused business cannot be counted on to give, so
        // the wait is for the error itself.
        QVERIFY(waitFor([&] { return page.controller().error().has_value() && !page.controller().floorplansLoading(); },
                        10000));
        // The viewport shows the controller's error on its next refresh, not with the state itself.
        QVERIFY(waitFor([&] {
            // Only the beginning is compared, since the rest of the message comes from the
            // failure.
            return labelText("tablesViewportMessage", &page).startsWith(QStringLiteral("Greška floorplans: "));
        }));
        // The day's reservations fail too, afterwards: the plan's failure stays the one shown.
        QVERIFY(waitFor([&] { return !page.controller().reservationsLoading(); }, 10000));
        QVERIFY(page.controller().error()->startsWith(QStringLiteral("Greška floorplans: ")));
        savePicture(&page, "tables_dashboard_error" + suffix);
    }
};

ZD_REGISTER_TEST(TestTablesDashboardScreens)
#include "tst_tables_dashboard_screens.moc"
