// The tables settings on screen over the real backend with the demo restaurant: the hub with
// its entries and layout, the zone schedule page with its ranges, rules, save and its failures,
// the rule and zone sheets, the table definitions with their editor and locations sheet, the
// floor plans list, and their pictures.

#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/business_profile/business_profile_screen.h"
#include "features/settings/settings_router_page.h"
#include "features/settings/settings_slots_page.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplan_editor_page.h"
#include "features/settings/tables/floorplan_meta_sheet.h"
#include "features/settings/tables/floorplans_list_page.h"
#include "features/settings/tables/schedule_rule_sheet.h"
#include "features/settings/tables/settings_tables_page.h"
#include "features/settings/tables/table_editor_sheet.h"
#include "features/settings/tables/table_list_tile.h"
#include "features/settings/tables/tables_definitions_screen.h"
#include "features/settings/tables/zone_meta_sheet.h"
#include "features/settings/tables/zone_schedule_page.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

using namespace settings;
using namespace settings::tables;
using namespace testsupport;

namespace {

// Drives the settings widgets by object name against a test cloud that enforces access rules, then
// checks the widgets, the controllers or the stored documents. Most tests call start() first,
// which seeds the demo data, signs the owner in and selects the restaurant; those that need no
// cloud build their widget or data directly. Input goes through the helpers here. Loading and
// saving are asynchronous, so a test waits for a state before it asserts on it. cleanup() takes
// down overlays, context and cloud after each row, so rows share no stored data.
const QDate kToday(2026, 3, 11);

// The restaurant's path, the seeded documents and the business left after revokeAccess all come
// from these options, so they have to agree. The fixed day keeps the demo data from depending on
// the day the tests run.
cloud::DemoSeed::Options demoOptions() {
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kToday;
    return options;
}

// Set up before main, and demoOptions() reads kToday for it. Constants in one source file are
// initialised in the order they are written, so kToday has to stay above this line.
const base::BusinessPath kRestaurant = base::BusinessPath::parse(cloud::DemoSeed::restaurantPath(demoOptions()));

// A missing label gives an empty string instead of a crash. Comparing with an empty text therefore
// also passes when the label is not there, which entriesOpenTheirScreens uses to check that one is
// gone.
QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString();
}

FloorplanMini plan(const QString &id, const QString &name) {
    FloorplanMini p;
    p.id = id;
    p.name = name;
    return p;
}

// Works one time picker from opening to closing. A new opening range asks for its start and then
// its end in two pickers, so the tests call this twice in a row. It returns false when no picker
// appears or it does not go away.
bool pickTimeInDialog(int hour, int minute) {
    auto *dialog = waitForWidget<QWidget>("timePickerDialog");
    if (!dialog) return false;
    findWidget<QSpinBox>("timePickerHour", dialog)->setValue(hour);
    findWidget<QSpinBox>("timePickerMinute", dialog)->setValue(minute);
    // The next picker may open at once under the same name: wait for this one to go.
    QPointer<QWidget> shown(dialog);
    // The pointer turns null when the dialog is deleted. A dialog that is hidden but not deleted
    // yet counts as gone too.
    return click("dialogAction_ok", dialog) && waitFor([&] { return shown.isNull() || !shown->isVisible(); });
}

bool chooseInCombo(const QString &name, const QVariant &value, QWidget *root = nullptr) {
    auto *box = findWidget<QComboBox>(name, root);
    if (!box) return false;
    // An invalid value stands for the first row, which is how the tests choose the "(nije
    // izabran)" entry. Otherwise the row is found by its data, and -1 means it is not offered.
    const int i = value.isValid() ? box->findData(value) : 0;
    if (i < 0) return false;
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand for the code that listens to it.
    emit box->activated(i);
    return true;
}

QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}
QVariantMap plansDoc(TestCloud &cloud) {
    return fieldsOf(cloud, kRestaurant.documentPath("floorplans/list_floorplans"));
}
// Reads the zone from the stored document and not from a controller, so a test sees what was
// really saved. A missing zone gives an empty map.
QVariantMap zoneOf(TestCloud &cloud, const QString &id) {
    return plansDoc(cloud).value("zones").toMap().value(id).toMap();
}

// Returns what follows the prefix in the name of each widget not hidden inside root. The order is
// that of the widget tree, not of the screen, which is why floorplansList sorts its rows by
// position instead.
QStringList visibleNames(QWidget *root, const QString &prefix) {
    QStringList out;
    for (auto *w : root->findChildren<QWidget *>())
        if (w->objectName().startsWith(prefix) && w->isVisibleTo(root)) out << w->objectName().mid(prefix.size());
    return out;
}

// Runs detached, so the result leaves through pointers, and the caller's variables must live until
// the sheet has closed. The finished flag is set after the result, so a test that sees it may read
// the result.
QCoro::Task<> openZoneMeta(QWidget *host, QList<FloorplanMini> plans, std::optional<ZoneMetaResult> *out,
                           bool *finished) {
    const QString title = QStringLiteral("Nova zona");
    // No plan in the test has this id. The sheet has to start on the first plan offered when its
    // default is not among them.
    const std::optional<QString> unknown = QStringLiteral("fp_unknown");
    const QString empty;
    *out = co_await ZoneMetaSheet::open(host, title, empty, plans, unknown, true);
    *finished = true;
}

}  // namespace

class TestTablesSettingsScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Refers to the cloud above. Members are destroyed in reverse order, so declaring it second
    // makes it go first.
    std::unique_ptr<TestContext> m_ctx;

    // Returns false on failure instead of using QVERIFY, because QVERIFY in a helper would leave
    // just the helper and let the test run on. Callers wrap the call in QVERIFY themselves.
    bool start() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        m_cloud->seedAll(cloud::DemoSeed::documents(demoOptions()));
        createAccount(m_cloud->server(), kOwner, kPassword);
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        if (!m_ctx->signIn(kOwner)) return false;
        // The restaurant is looked up among the stores the signed-in owner may use, so the
        // selection depends on the access data in the seeded documents.
        for (const core::StoreContext &store : m_ctx->session().access()->stores())
            if (store.businessPath == kRestaurant.path()) await(m_ctx->session().selectStore(store));
        // Fails when the loop found no matching store, or when the session ended up on another
        // one.
        return m_ctx->session().selectedStore() && m_ctx->session().selectedStore()->businessPath == kRestaurant.path();
    }

    // The owner loses the restaurant: every later write of it is refused.
    void revokeAccess() {
        // Starts from the stored owner and changes two fields, so the rest of the document stays
        // as it was seeded.
        QVariantMap owner = fieldsOf(*m_cloud, "owners/" + kOwner);
        QVariantList kept;
        for (const QVariant &e : owner.value("accessLevels").toList())
            if (e.toMap().value("businessPath") != kRestaurant.path()) kept << e;
        owner.insert("accessLevels", kept);
        // Both fields are narrowed together, since the restaurant is dropped from the access
        // levels and this list keeps the demo's other business. The account itself stays signed
        // in.
        owner.insert("assignedBusinesses", QVariantList{cloud::DemoSeed::businessPath(demoOptions())});
        m_cloud->seed("owners/" + kOwner, owner);
    }

    // The zone schedule page of the ground floor in a navigator, as the list page opens it.
    struct ZonePage {
        platform::Navigator navigator;
        std::unique_ptr<FloorplansController> controller;
        // Turns null when the page is deleted, which is how the tests see that a save has closed
        // it.
        QPointer<ZoneSchedulePage> page;
    };
    // Pages need the context, so start() has to come first. The result may hold a page without an
    // edit, as for an unknown zone, and callers that need one check edit() themselves.
    std::unique_ptr<ZonePage> openZonePage(const QString &zoneId, const QString &name) {
        auto z = std::make_unique<ZonePage>();
        z->controller = std::make_unique<FloorplansController>(m_ctx->context().firestore());
        z->controller->bind(kRestaurant);
        // An empty first page gives the schedule page something to return to when it closes after
        // a save.
        z->navigator.push(new QWidget);
        z->page = new ZoneSchedulePage(m_ctx->context(), zoneId, name, *z->controller);
        z->navigator.push(z->page);
        z->navigator.resize(900, 700);
        z->navigator.show();
        // Waits for both the page and the controller, since each loads by itself. A timeout is not
        // reported here, so it surfaces in the caller's own checks.
        waitFor([&] { return z->page && !z->page->isLoading() && !z->controller->loading(); }, 10000);
        return z;
    }

private slots:
    // Runs after each data row, whether it passed or failed. Overlays go before the context they
    // may still use, and the context before the cloud it refers to. The dark theme is restored so
    // that a light row does not colour the test after it.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_ctx.reset();
        m_cloud.reset();
        core::applyAppTheme(true);
    }

    // 1219 and 1220 sit on either side of a step: one more pixel widens the list from 236 to 256
    // and the inset from 10 to 14. At 1400 the list has reached 280 while the inset stays at 14.
    void hubLayout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("inset");
        QTest::newRow("1219") << 1219 << 236 << 10;
        QTest::newRow("1220") << 1220 << 256 << 14;
        QTest::newRow("1400") << 1400 << 280 << 14;
    }
    void hubLayout() {
        QFETCH(int, width);
        QFETCH(int, list);
        QFETCH(int, inset);
        QVERIFY(start());
        SettingsRouterPage router(m_ctx->context());
        router.resize(width, 800);
        router.show();
        auto *page = waitForWidget<SettingsTablesPage>("SettingsTablesPage", &router);
        QVERIFY(page);
        // The list gets its width once the layout has run after show(), so the test waits for it
        // before it measures the pane's frame.
        QVERIFY(waitFor([&] { return page->hub()->master()->width() == list; }));
        QCOMPARE(page->hub()->paneFrame()->geometry().left(), inset);
        QCOMPARE(page->hub()->paneFrame()->geometry().top(), inset);
        QCOMPARE(labelText("tablesSettingsHeading", page), QStringLiteral("Settings"));
        // Compares names and order together, so a missing, added or moved entry fails here.
        QCOMPARE(visibleNames(page, "tablesEntry:"),
                 (QStringList{"business_profile", "closed_days", "rules", "pictures", "menu", "tables", "floorplans",
                              "calendar_view"}));
        // The first entry is open without a click. A pane's key is a fixed prefix followed by the
        // entry's id, and the other tests use it to tell which pane is showing.
        QCOMPARE(page->hub()->pane()->key(), QStringLiteral("tables-settings-business_profile"));
    }

    void entriesOpenTheirScreens_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void entriesOpenTheirScreens() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString suffix = dark ? "_dark" : "_light";
        QVERIFY(start());
        SettingsRouterPage router(m_ctx->context());
        router.resize(kWindowFirstSize);
        router.show();
        auto *page = waitForWidget<SettingsTablesPage>("SettingsTablesPage", &router);
        QVERIFY(page);
        auto *hub = page->hub();
        const QList<QPair<QString, QString>> entries{{"business_profile", "BusinessProfileScreen"},
                                                     {"closed_days", "BusinessClosedDaysTablesFlowScreen"},
                                                     {"rules", "ReservationRulesScreen"},
                                                     {"pictures", "PicturesSettingsPage"},
                                                     {"menu", "servicesScreen"},
                                                     {"tables", "TablesDefinitionsScreen"},
                                                     {"floorplans", "FloorplansListPage"},
                                                     {"calendar_view", "CalendarViewSettingsPage"}};
        for (const auto &[id, screen] : entries) {
            QVERIFY(click("tablesEntry:" + id, hub));
            // Waits for both the key and the screen. The key shows that the pane was replaced, and
            // the screen is looked up inside that pane, so a widget left over from the entry
            // before cannot satisfy the check.
            QVERIFY2(waitFor([&] {
                         return hub->pane() && hub->pane()->key() == "tables-settings-" + id &&
                                findWidget(screen, hub->pane());
                     }),
                     qPrintable(id));
            // The table definitions and the floor plans read their documents from the cloud.
            // Waiting for that keeps a half-loaded page out of the picture.
            if (id == "tables") {
                auto *tables = findWidget<TablesDefinitionsScreen>("TablesDefinitionsScreen", hub);
                QVERIFY(waitFor([&] { return !tables->controller().loading(); }, 10000));
            }
            if (id == "floorplans") {
                auto *list = findWidget<FloorplansListPage>("FloorplansListPage", hub);
                QVERIFY(waitFor([&] { return !list->controller().loading(); }, 10000));
            }
            // A picture taken during the switch between entries would differ from run to run.
            QVERIFY(waitForAnimations(hub));
            savePicture(&router, "tables_settings_" + id + suffix);
        }
        QCOMPARE(labelText("closedDaysTablesText"), QString());  // gone with its entry
        QVERIFY(click("tablesEntry:closed_days", hub));
        QVERIFY(waitFor([&] { return !labelText("closedDaysTablesText", hub).isEmpty(); }));
        QCOMPARE(
            labelText("closedDaysTablesText", hub),
            QStringLiteral("TODO: Tables-flow neradni dani\ncity: business_banja_luka\nbusinessId: demo-restoran"));
    }

    // Choosing another entry throws the pane's stack away with its controller; the same entry
    // keeps it.
    void switchingDisposesTheStack() {
        QVERIFY(start());
        SettingsTablesPage page(m_ctx->context(), *m_ctx->session().selectedStore());
        page.resize(kWindowFirstSize);
        page.show();
        auto *hub = page.hub();
        QVERIFY(click("tablesEntry:floorplans", hub));
        auto *list = waitForWidget<FloorplansListPage>("FloorplansListPage", hub);
        QVERIFY(list);
        QVERIFY(waitFor([&] { return !list->controller().loading(); }, 10000));
        // Watches the list page's controller without owning it. The pointer turns null when the
        // page takes the controller down with it.
        QPointer<FloorplansController> controller(&list->controller());
        list->openZone("z_demo_basta", QString::fromUtf8("Bašta"));
        QVERIFY(waitForWidget<ZoneSchedulePage>("ZoneSchedulePage", hub));
        // Two pages: the list and the zone page opened from it. Clicking the entry that is already
        // chosen must leave both in place.
        QCOMPARE(hub->pane()->navigator()->count(), 2);
        QVERIFY(click("tablesEntry:floorplans", hub));
        QCOMPARE(hub->pane()->navigator()->count(), 2);
        QVERIFY(click("tablesEntry:tables", hub));
        QVERIFY(waitFor([&] { return controller.isNull(); }));
        QVERIFY(click("tablesEntry:floorplans", hub));
        // Coming back builds a new stack that holds the list alone, so the zone page that was open
        // earlier is not restored.
        QVERIFY(waitFor([&] {
            return hub->pane()->key() == "tables-settings-floorplans" && hub->pane()->navigator()->count() == 1;
        }));
        QVERIFY(findWidget<FloorplansListPage>("FloorplansListPage", hub));
    }

    // Unsaved edits in the editor are asked about before another entry replaces the pane:
    // "Ostani" keeps the entry and its stack, "Izađi" switches.
    void dirtyEditorAsksBeforeSwitching() {
        QVERIFY(start());
        SettingsTablesPage page(m_ctx->context(), *m_ctx->session().selectedStore());
        page.resize(kWindowFirstSize);
        page.show();
        auto *hub = page.hub();
        QVERIFY(click("tablesEntry:floorplans", hub));
        auto *list = waitForWidget<FloorplansListPage>("FloorplansListPage", hub);
        QVERIFY(list);
        QVERIFY(waitFor([&] { return !list->controller().loading(); }, 10000));
        list->openEditor("fp_demo_prizemlje");
        auto *editor = waitForWidget<FloorplanEditorPage>("floorplanEditorPage", hub);
        QVERIFY(editor);
        QVERIFY(waitFor([&] { return !editor->editor().loading(); }, 10000));
        // Makes one change through the editor's own method, which is enough to mark the plan as
        // having unsaved edits.
        editor->editor().addFloorAreaAt(QPointF(300, 300), 0, FloorMaterial::Grass);
        QVERIFY(editor->editor().dirty());

        QVERIFY(click("tablesEntry:tables", hub));
        auto *dialog = waitForWidget("floorplanLeaveDialog");
        QVERIFY(dialog);
        QVERIFY(click("dialogAction_stay", dialog));
        // The next attempt opens a dialog with the same name. Without this wait the test could
        // find the old one and click in it.
        QVERIFY(waitFor([] { return !findWidget("floorplanLeaveDialog"); }));
        // Staying has to leave the highlighted entry, the stack of two pages and the unsaved edit
        // as they were, not just close the dialog.
        QCOMPARE(hub->selectedId(), QStringLiteral("floorplans"));
        QCOMPARE(hub->pane()->navigator()->count(), 2);
        QVERIFY(editor->editor().dirty());

        QVERIFY(click("tablesEntry:tables", hub));
        dialog = waitForWidget("floorplanLeaveDialog");
        QVERIFY(dialog);
        QVERIFY(click("dialogAction_leave", dialog));
        QVERIFY(waitFor([&] { return hub->pane()->key() == QStringLiteral("tables-settings-tables"); }));
        QVERIFY(waitForWidget<TablesDefinitionsScreen>("TablesDefinitionsScreen", hub));
    }

    // A new floor plan opens in the editor inside the pane; back returns to the list.
    void newFloorplanOpensTheEditor() {
        QVERIFY(start());
        SettingsTablesPage page(m_ctx->context(), *m_ctx->session().selectedStore());
        page.resize(kWindowFirstSize);
        page.show();
        auto *hub = page.hub();
        QVERIFY(click("tablesEntry:floorplans", hub));
        auto *list = waitForWidget<FloorplansListPage>("FloorplansListPage", hub);
        QVERIFY(waitFor([&] { return !list->controller().loading(); }, 10000));
        // The button creates whatever the current tab lists, so the tab has to change before the
        // click or a zone sheet would open.
        list->setTab(FloorplansListPage::Tab::Floorplans);
        QVERIFY(click("floorplansFab", list));
        auto *sheet = waitForWidget<FloorplanMetaSheet>("floorplanMetaSheet");
        QVERIFY(sheet);
        // The blanks around the name must be gone in the stored plan, which is compared with
        // "Terasa" below.
        QVERIFY(typeText("floorplanMetaName", "  Terasa  ", sheet));
        sheet->save();
        auto *editor = waitForWidget<FloorplanEditorPage>("floorplanEditorPage", hub, 10000);
        QVERIFY(editor);
        QCOMPARE(hub->pane()->navigator()->count(), 2);
        bool named = false;
        // Id and name must match on the same plan. That shows the editor opened the plan just
        // created and not one that was there before.
        for (const FloorplanMini &f : list->controller().floorplans())
            named = named || (f.id == editor->floorplanId() && f.name == "Terasa");
        QVERIFY(named);
        QVERIFY(waitFor([&] { return !editor->editor().loading(); }, 10000));
        // Nothing has been edited yet, so going back succeeds at once, without the question about
        // unsaved edits.
        QVERIFY(hub->pane()->navigator()->maybePop());
        QCOMPARE(hub->pane()->navigator()->topPage(), list);
    }

    void zoneScheduleRanges() {
        QVERIFY(start());
        auto z = openZonePage("z_demo_prizemlje", "Prizemlje");
        QVERIFY(z->page && z->page->edit());
        auto *page = z->page.data();
        // Tuesday holds 10:00-23:00; a range before it that touches it joins it.
        QVERIFY(click("zoneAddRange:tue", page));
        QVERIFY(pickTimeInDialog(8, 0));
        QVERIFY(pickTimeInDialog(10, 0));
        // 08:00-10:00 is 480-600 and the stored range is 600-1380. They touch at 600, so one range
        // from 480 to 1380 remains.
        QCOMPARE(z->page->edit()->day("tue").ranges, (QList<TimeRange>{{480, 1380}}));
        // A start after the end adds nothing and says nothing.
        QVERIFY(click("zoneAddRange:tue", page));
        QVERIFY(pickTimeInDialog(22, 0));
        QVERIFY(pickTimeInDialog(8, 0));
        QCOMPARE(z->page->edit()->day("tue").ranges.size(), 1);
        QVERIFY(!platform::Snackbar::current(page));
        // Deleting the last range leaves the day open with its hint.
        QVERIFY(click("zoneRangeDelete:tue:0", page));
        // The hint is looked up inside Tuesday's card, because other days may show one too.
        QVERIFY(waitForWidget("zoneDayEmpty", findWidget("zoneDay:tue", page)));
        // Monday is closed: switching it on shows an open day without ranges.
        QVERIFY(click("zoneDaySwitch:mon", page));
        // Read from the edit in memory: nothing has been stored so far, and the stored values are
        // checked after the save.
        QVERIFY(z->page->edit()->day("mon").enabled);
        // "(nije izabran)" stores null.
        QVERIFY(chooseInCombo("zoneDefaultFloorplan", QVariant(), page));
        QVERIFY(click("zoneScheduleSave", page));
        QVERIFY(waitFor([&] { return z->page.isNull(); }, 10000));  // saved, the page closed
        // Read again from the cloud after the page has closed, so the checks cover the saved zone
        // and not the page's own copy.
        const QVariantMap stored = zoneOf(*m_cloud, "z_demo_prizemlje");
        QVERIFY(stored.value("schedule").toMap().value("defaultFloorplanId").isNull());
        QCOMPARE(stored.value("weeklySchedule").toMap().value("tue").toMap().value("ranges").toList().size(), 0);
        QCOMPARE(stored.value("weeklySchedule").toMap().value("mon").toMap().value("enabled"), QVariant(true));
    }

    void zoneScheduleRules_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void zoneScheduleRules() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString suffix = dark ? "_dark" : "_light";
        QVERIFY(start());
        auto z = openZonePage("z_demo_basta", QString::fromUtf8("Bašta"));
        auto *page = z->page.data();
        QVERIFY(page && page->edit());
        QCOMPARE(page->edit()->rules().size(), 1);
        savePicture(&z->navigator, "tables_zone_schedule" + suffix);

        // A new rule: the first active plan, on, every day, 21:00 to 23:59.
        QVERIFY(click("zoneAddRule", page));
        auto *sheet = waitForWidget<ScheduleRuleSheet>("ScheduleRuleSheet");
        QVERIFY(sheet);
        // The sheet takes the controller's first plan as its default, and the checks after this
        // one cover the default times: 1260 is 21:00 and 1439 is 23:59.
        QCOMPARE(sheet->floorplanId(), z->controller->floorplans().first().id);
        QCOMPARE(sheet->startMin(), qint64(1260));
        QCOMPARE(sheet->endMin(), qint64(1439));
        QCOMPARE(labelText("ruleDaysLine", sheet), QStringLiteral("Ako ne izabereš dane -> važi svaki dan."));
        // The days are clicked out of order on purpose. The line below and the saved rule list
        // them in week order: 1, 3, 7.
        for (int d : {7, 1, 3}) QVERIFY(click("ruleDay:" + QString::number(d), sheet));
        QCOMPARE(labelText("ruleDaysLine", sheet), QStringLiteral("Izabrani: Pon, Sri, Ned"));
        // 21:00 to 23:59 stays within one day, so there is no overnight note yet. With the end at
        // 02:00, minute 120 lies before the start at 1260 and the note appears. A rule may pass
        // midnight like this, while an opening range may not.
        QVERIFY(!findWidget("ruleOvernight", sheet));
        QVERIFY(click("ruleTo", sheet));
        QVERIFY(pickTimeInDialog(2, 0));
        QVERIFY(findWidget("ruleOvernight", sheet));
        savePicture(&z->navigator, "tables_rule_sheet" + suffix);
        QVERIFY(click("ruleSave", sheet));
        QVERIFY(waitFor([&] { return page->edit()->rules().size() == 2; }));
        // Enabled with three days sorts before the stored weekend rule.
        const FloorplanScheduleRule added = page->edit()->rules().first();
        QCOMPARE(added.days, (QList<qint64>{1, 3, 7}));
        // 02:00 is stored as 120, smaller than the start, and not as 1560 counted on from the
        // first day.
        QCOMPARE(added.endMin, qint64(120));
        // A rule made in the sheet gets an id with this prefix, and editing the rule later must
        // not give it a new one.
        QVERIFY(added.id.startsWith("r_"));

        // Editing keeps the id; the stored end of the day shows as 24:00 in the sheet too.
        FloorplanScheduleRule late = added;
        late.endMin = 1440;
        {
            // The sheet is read without being shown: its texts and the rule it would return are
            // ready once it is constructed.
            ScheduleRuleSheet edit(z->controller->floorplans(), late);
            QVERIFY(findWidget<QPushButton>("ruleTo", &edit)->text().endsWith("24:00"));
            QCOMPARE(edit.finished().id, added.id);
        }
        // A plan that is not offered: no choice shown, kept as it is, may be saved.
        FloorplanScheduleRule foreign = added;
        foreign.floorplanId = "fp_gone";
        {
            ScheduleRuleSheet edit(z->controller->floorplans(), foreign);
            // Index -1 leaves the box empty. Falling back to the first plan here would silently
            // change the rule when it is saved.
            QCOMPARE(findWidget<QComboBox>("ruleFloorplan", &edit)->currentIndex(), -1);
            QVERIFY(findWidget<QPushButton>("ruleSave", &edit)->isEnabled());
            QCOMPARE(edit.finished().floorplanId, QStringLiteral("fp_gone"));
        }
        {
            // With no plan to choose from and no rule to keep one from, there is nothing valid to
            // save, so the button is off.
            ScheduleRuleSheet none({}, std::nullopt);
            QVERIFY(!findWidget<QPushButton>("ruleSave", &none)->isEnabled());
        }

        // Deleting asks: "Otkaži" keeps the rule, "Obriši" removes it.
        QVERIFY(click("zoneRuleDelete:0", page));
        auto *dialog = waitForWidget("confirmDialog");
        QVERIFY(dialog);
        savePicture(&z->navigator, "tables_rule_delete" + suffix);
        QVERIFY(click("dialogAction_cancel", dialog));
        // The second attempt opens a dialog with the same name, so the first has to be gone before
        // the test looks for it.
        QVERIFY(waitFor([] { return !findWidget("confirmDialog"); }));
        QCOMPARE(page->edit()->rules().size(), 2);
        QVERIFY(click("zoneRuleDelete:0", page));
        QVERIFY(click("dialogAction_confirm", waitForWidget("confirmDialog")));
        // Index 0 was the rule added above, since it sorts first, so the stored weekend rule is
        // the one left.
        QVERIFY(waitFor([&] { return page->edit()->rules().size() == 1; }));
    }

    // The page writes its own zone only: what changed elsewhere meanwhile stays.
    void saveKeepsOtherZones() {
        QVERIFY(start());
        auto z = openZonePage("z_demo_basta", QString::fromUtf8("Bašta"));
        QVERIFY(z->page && z->page->edit());
        // A second controller on the same document plays another desk. It writes after the page
        // has loaded, so the page saves from a copy that is out of date for the other zones.
        FloorplansController other(m_ctx->context().firestore());
        other.bind(kRestaurant);
        QVERIFY(waitFor([&] { return !other.loading(); }));
        await(other.renameZone("z_demo_prizemlje", "Prizemlje novo"));
        await(other.deleteZone("z_demo_galerija"));
        QVERIFY(click("zoneAddRange:tue", z->page));
        QVERIFY(pickTimeInDialog(8, 0));
        QVERIFY(pickTimeInDialog(9, 0));
        QVERIFY(click("zoneScheduleSave", z->page));
        QVERIFY(waitFor([&] { return z->page.isNull(); }, 10000));
        const QVariantMap zones = plansDoc(*m_cloud).value("zones").toMap();
        // Writing back all the zones the page had loaded would undo this rename and bring the
        // deleted zone back.
        QCOMPARE(zones.value("z_demo_prizemlje").toMap().value("name"), QVariant("Prizemlje novo"));
        QVERIFY(!zones.contains("z_demo_galerija"));
        // The page's own change must arrive as well: 08:00-09:00 does not touch the range Tuesday
        // already had, so there are two.
        QCOMPARE(zones.value("z_demo_basta")
                     .toMap()
                     .value("weeklySchedule")
                     .toMap()
                     .value("tue")
                     .toMap()
                     .value("ranges")
                     .toList()
                     .size(),
                 2);
    }

    void failedSaveShowsTheError() {
        QVERIFY(start());
        // A zone that is not there.
        auto missing = openZonePage("z_none", "X");
        QCOMPARE(labelText("zoneScheduleMissing", missing->page), QString::fromUtf8("Zona nije pronađena."));
        // Without a zone there is no edit to store, so saving is switched off.
        QVERIFY(!findWidget<QPushButton>("zoneScheduleSave", missing->page)->isEnabled());
        auto z = openZonePage("z_demo_basta", QString::fromUtf8("Bašta"));
        QVERIFY(z->page && z->page->edit());
        // Comes after the page has loaded. Taking the access away earlier would stop the page from
        // opening its zone, and the save would not be what fails.
        revokeAccess();
        QVERIFY(click("zoneScheduleSave", z->page));
        QVERIFY(waitFor([&] { return z->page->error().has_value(); }, 10000));
        QVERIFY(z->page);
        QVERIFY(labelText("zoneScheduleError", z->page).startsWith(QString::fromUtf8("Greška: ")));
        // The page stays open with its edits, and the button is on again so that the user can
        // retry.
        QVERIFY(findWidget<QPushButton>("zoneScheduleSave", z->page)->isEnabled());
    }

    void zoneMetaSheet_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << "   "
                               << "Unesi naziv.";
        QTest::newRow("one letter") << " A "
                                    << "Naziv je prekratak.";
        QTest::newRow("trimmed") << "  Sprat  "
                                 << "";
    }
    void zoneMetaSheet() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QWidget host;
        host.resize(800, 600);
        host.show();
        const QList<FloorplanMini> plans{plan("fp_a", "A"), plan("fp_b", "B")};
        // The detached task writes into these two, so both normal ways out of the test wait for
        // done before the variables go out of scope.
        std::optional<ZoneMetaResult> result;
        bool done = false;
        platform::startDetached(openZoneMeta(&host, plans, &result, &done), "zone meta");
        auto *sheet = waitForWidget<ZoneMetaSheet>("ZoneMetaSheet");
        QVERIFY(sheet);
        QCOMPARE(sheet->selectedFloorplanId(), std::optional<QString>("fp_a"));  // an unknown default: the first
        QVERIFY(typeText("zoneMetaName", name, sheet));
        // Return in the name field submits the sheet just as the save button does, including the
        // name check.
        pressKey(findWidget("zoneMetaName", sheet), Qt::Key_Return);
        if (!error.isEmpty()) {
            QCOMPARE(labelText("zoneMetaNameError", sheet), error);
            // A rejected name keeps the sheet open. Closing it then finishes the task with no
            // result, which the caller can tell from a saved one.
            QVERIFY(click("zoneMetaClose", sheet));
            QVERIFY(waitFor([&] { return done; }));
            QVERIFY(!result);
            return;
        }
        QVERIFY(waitFor([&] { return done; }));
        QCOMPARE(result->name, QStringLiteral("Sprat"));
        QCOMPARE(result->defaultFloorplanId, std::optional<QString>("fp_a"));
    }

    void tableDefinitions_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tableDefinitions() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString suffix = dark ? "_dark" : "_light";
        QVERIFY(start());
        TablesDefinitionsScreen screen(m_ctx->context(), kRestaurant);
        screen.resize(900, 700);
        screen.show();
        auto &c = screen.controller();
        // The demo restaurant has 16 tables. The later check for 17 relies on this count, so the
        // test waits until they are all there.
        QVERIFY(waitFor([&] { return !c.loading() && c.tables().size() == 16; }, 10000));
        savePicture(&screen, "tables_definitions" + suffix);

        // A location without tables: the bar and an empty list, not the empty state.
        QVERIFY(click("tablesCategoryNew", &screen));
        auto *ask = waitForWidget("askTextDialog");
        QVERIFY(ask);
        QVERIFY(typeText("askTextField", "Terasa", ask));
        QVERIFY(click("dialogAction_save", ask));
        // The new location becomes the active filter by itself, which is why the list is empty in
        // the checks that follow.
        QVERIFY(waitFor([&] { return c.selectedLocation() == std::optional<QString>("Terasa"); }));
        QVERIFY(waitFor([&] { return findWidget("tablesCategory:Terasa", &screen) != nullptr; }));
        QVERIFY(visibleNames(&screen, "tableTile:").isEmpty());
        QVERIFY(!findWidget("tablesEmptyState", &screen));

        // A new table under the filter starts in it; the editor's checks speak first.
        QVERIFY(click("tablesAddTable", &screen));
        auto *editor = waitForWidget<TableEditorSheet>("TableEditorSheet");
        QVERIFY(editor);
        // The filter's location is passed on to the editor, so a table added from here does not
        // have to be assigned by hand.
        QCOMPARE(editor->location(), QStringLiteral("Terasa"));
        savePicture(&screen, "tables_editor_sheet" + suffix);
        QVERIFY(typeText("tableEditorLabel", "  ", editor));
        QVERIFY(click("tableEditorSave", editor));
        QVERIFY(waitFor([&] {
            auto *bar = platform::Snackbar::current(editor);
            return bar && bar->text() == QStringLiteral("Unesi oznaku ili broj stola, npr. 1 ili A1.");
        }));
        platform::Snackbar::clear(editor);
        QVERIFY(typeText("tableEditorLabel", " T9 ", editor));
        // 6 and 4 are valid numbers by themselves, so this reaches the check that compares them.
        // Raising the maximum to 8 later is enough to save, since the other inputs stay after a
        // refusal.
        QVERIFY(typeText("tableEditorMin", "6", editor));
        QVERIFY(typeText("tableEditorMax", "4", editor));
        QVERIFY(click("tableEditorSave", editor));
        QVERIFY(waitFor([&] {
            auto *bar = platform::Snackbar::current(editor);
            return bar && bar->text() == QString::fromUtf8("Max gostiju ne može biti manji od min gostiju.");
        }));
        platform::Snackbar::clear(editor);  // it lies over the save button
        QVERIFY(typeText("tableEditorMax", "8", editor));
        QVERIFY(click("tableEditorSave", editor));
        // The seeded 16 and the new one. The count comes from the controller, so it shows that the
        // table was stored and not just that the sheet closed.
        QVERIFY(waitFor([&] { return c.tables().size() == 17; }, 10000));
        QVERIFY(waitFor([] { return !findWidget("TableEditorSheet"); }));
        // A new table goes to the end of the order, so the last one is the one just added.
        const TableDef added = c.tables().last();
        QCOMPARE(added.numberLabel, QStringLiteral("T9"));
        QCOMPARE(added.location, QStringLiteral("Terasa"));
        QCOMPARE(added.maxGuests, qint64(8));
        // The filter is still on Terasa, so the new table's tile is the only one that may be
        // visible.
        QVERIFY(waitFor([&] { return visibleNames(&screen, "tableTile:") == QStringList{added.id}; }));

        // Long-pressing a chip opens the locations sheet with it on top; the cross stores nothing.
        auto *chip = findWidget("tablesCategory:Terasa", &screen);
        // The sheet opens on a right click here, so the test needs no timed press.
        QTest::mouseClick(chip, Qt::RightButton);
        auto *manage = waitForWidget<tables_definitions::ManageCategoriesSheet>("ManageCategoriesSheet");
        QVERIFY(manage);
        QCOMPARE(manage->draft().first(), QStringLiteral("Terasa"));
        savePicture(&screen, "tables_manage_categories" + suffix);
        // A copy of the order to compare with. The draft already differs from it, as Terasa was
        // moved to the top, and closing with the cross must throw that away.
        const QStringList before = c.locations();
        QVERIFY(click("manageClose", manage));
        QVERIFY(waitFor([] { return !findWidget("ManageCategoriesSheet"); }));
        QCOMPARE(c.locations(), before);
        // Again, and "Save order" stores it first.
        QTest::mouseClick(findWidget("tablesCategory:Terasa", &screen), Qt::RightButton);
        manage = waitForWidget<tables_definitions::ManageCategoriesSheet>("ManageCategoriesSheet");
        QVERIFY(click("manageSaveOrder", manage));
        // Nothing is dragged: the draft opened with Terasa on top, and saving it as it stands
        // makes that the stored order.
        QVERIFY(waitFor([&] { return c.locations().first() == QStringLiteral("Terasa"); }, 10000));
    }

    void tableEditorKeepsTheTablesOwnSpelling() {
        QVERIFY(start());
        TablesController c(m_ctx->context().firestore());
        await(c.bind(kRestaurant));
        QVERIFY(waitFor([&] { return !c.loading() && !c.tables().isEmpty(); }, 10000));
        QWidget host;
        host.resize(800, 700);
        host.show();
        // A copy changed in memory alone. The spelling with blanks and small letters is set here
        // to differ from the one in the location list.
        TableDef table = c.tables().first();
        table.location = "  sala ";
        TableEditorSheet sheet(c, table, std::nullopt, Language::Bs, &host);
        sheet.show();
        auto *picker = findWidget<QComboBox>("tableEditorLocation", &sheet);
        QCOMPARE(picker->currentText(), QStringLiteral("Sala"));  // the list's spelling
        QCOMPARE(sheet.location(), QStringLiteral("sala"));       // the table's own, saved unchanged
        // "Add a new category..." cancelled keeps the location.
        QVERIFY(chooseInCombo("tableEditorLocation", "__add__", &sheet));
        auto *ask = waitForWidget("askTextDialog");
        QVERIFY(click("dialogAction_cancel", ask));
        QVERIFY(waitFor([] { return !findWidget("askTextDialog"); }));
        // The add row is an action and not a location, so its own value must not end up as the
        // table's location after the cancel.
        QCOMPARE(sheet.location(), QStringLiteral("sala"));

        // An unbound controller refuses: the error shows and every input stays.
        TablesController unbound(m_ctx->context().firestore());
        // No table and no location are passed, so the sheet is one for a new table.
        TableEditorSheet failing(unbound, std::nullopt, std::nullopt, Language::Bs, &host);
        failing.show();
        QVERIFY(typeText("tableEditorLabel", "Z1", &failing));
        // The awaited save returns normally although the controller refuses. The sheet handles the
        // failure itself and shows it in the snackbar.
        await(failing.save());
        QVERIFY(waitFor([&] {
            auto *bar = platform::Snackbar::current(&failing);
            return bar && bar->text().startsWith(QString::fromUtf8("Greška: "));
        }));
        QCOMPARE(findWidget<QLineEdit>("tableEditorLabel", &failing)->text(), QStringLiteral("Z1"));
        // The saving state has to be cleared after a failure as well, or the button would stay off
        // and the typed values could not be sent again.
        QVERIFY(!failing.isSaving());
        QVERIFY(findWidget<QWidget>("tableEditorSave", &failing)->isEnabled());
    }

    void tileTexts() {
        TableDef t;
        t.id = "t1";
        t.minGuests = 2;
        t.maxGuests = 4;
        t.location = "   ";
        t.description = " ";
        // Without a number label the title is the bare word, with no trailing blank.
        QCOMPARE(table_list_tile::title(t), QStringLiteral("Sto"));
        // A blank location and a blank description add no line of their own, so the subtitle is
        // the shape and guests alone.
        QCOMPARE(table_list_tile::subtitle(t), QString::fromUtf8("Kvadrat • 2-4 gostiju"));
        t.numberLabel = " A4 ";
        t.shape = TableShape::Circle;
        t.location = "Sala";
        t.description = "Uz prozor";
        QCOMPARE(table_list_tile::title(t), QStringLiteral("Sto A4"));
        // The label is trimmed in the title, and location and description each get a line below
        // the guests, in that order.
        QCOMPARE(table_list_tile::subtitle(t), QString::fromUtf8("Krug • 2-4 gostiju\nSala\nUz prozor"));
    }

    void floorplansList_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void floorplansList() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString suffix = dark ? "_dark" : "_light";
        QVERIFY(start());
        platform::Navigator navigator;
        auto *list = new FloorplansListPage(m_ctx->context(), kRestaurant);
        navigator.push(list);
        navigator.resize(900, 700);
        navigator.show();
        QVERIFY(
            waitFor([&] { return !list->controller().loading() && list->controller().zones().size() == 3; }, 10000));
        QCOMPARE(findWidget<QPushButton>("floorplansFab", list)->text(), QStringLiteral("Nova zona"));
        // The garden zone has its weekend rule and its plan named.
        QStringList chips;
        for (auto *chip : findWidget("zoneCard:z_demo_basta", list)->findChildren<floorplans_list_page::Chip *>())
            chips << chip->text();
        QCOMPARE(chips, (QStringList{"Aktivna", QString::fromUtf8("Default: Bašta"), "Override: 1"}));
        savePicture(&navigator, "tables_floorplans_zones" + suffix);

        // The button follows the tab.
        list->setTab(FloorplansListPage::Tab::Floorplans);
        QCOMPARE(findWidget<QPushButton>("floorplansFab", list)->text(), QStringLiteral("Novi floorplan"));
        QVERIFY(findWidget("floorplanCard:fp_demo_prizemlje", list));
        savePicture(&navigator, "tables_floorplans_plans" + suffix);

        // A save makes a plan the newest; the rows keep their places while the page is open, so
        // the row under the pointer stays the plan it was.
        const auto rowsTopDown = [&] {
            QList<QWidget *> cards;
            for (QWidget *w : list->findChildren<QWidget *>())
                if (w->isVisible() && w->objectName().startsWith("floorplanCard:")) cards << w;
            // Sorts by the position within the page, because findChildren follows the widget tree
            // and would not show that two rows had swapped places on screen.
            std::sort(cards.begin(), cards.end(), [&](QWidget *a, QWidget *b) {
                return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
            });
            QStringList ids;
            for (QWidget *w : cards) ids << w->objectName().mid(QStringLiteral("floorplanCard:").size());
            return ids;
        };
        const QStringList rows = rowsTopDown();
        QVERIFY(rows.size() >= 2);
        // Saves the last row, since a list sorted by newest would then move it to the top. With
        // the first row the test could not see the difference.
        await(list->controller().saveFloorplan(rows.last(), {{"name", "Terasa nova"}}));
        // Waits until the new name is on the card. Comparing the rows earlier would pass just
        // because the change had not arrived yet.
        QVERIFY(waitFor(
            [&] {
                QWidget *card = findWidget("floorplanCard:" + rows.last(), list);
                return card && card->isVisible() && labelText("listCardTitle", card) == "Terasa nova";
            },
            10000));
        QCOMPARE(rowsTopDown(), rows);

        // A new zone is offered only the active plans and starts on the first.
        await(list->controller().setFloorplanActive(false, "fp_demo_galerija"));
        list->setTab(FloorplansListPage::Tab::Zones);
        QVERIFY(click("floorplansFab", list));
        auto *sheet = waitForWidget<ZoneMetaSheet>("ZoneMetaSheet");
        QVERIFY(sheet);
        auto *combo = findWidget<QComboBox>("zoneMetaFloorplan", sheet);
        // One plan was switched off above, so the two active ones are offered and the inactive one
        // is not.
        QCOMPARE(combo->count(), 2);
        const auto active = zone_schedule::activeFloorplans(list->controller().floorplans());
        QCOMPARE(active.size(), 2);
        QCOMPARE(sheet->selectedFloorplanId(), std::optional<QString>(active.first().id));
        savePicture(&navigator, "tables_zone_meta_sheet" + suffix);
        QVERIFY(typeText("zoneMetaName", "Sprat", sheet));
        QVERIFY(click("zoneMetaSave", sheet));
        QVERIFY(waitFor([&] { return list->controller().zones().size() == 4; }, 10000));
        const auto &zones = list->controller().zones();
        // The new zone is added after the existing ones, so the last entry is the one just saved.
        QCOMPARE(zones.last().name, QStringLiteral("Sprat"));

        // A zone opens its schedule page in the same stack; back returns to the list.
        list->openZone("z_demo_basta", QString::fromUtf8("Bašta"));
        QCOMPARE(navigator.count(), 2);
        QVERIFY(navigator.maybePop());
        QCOMPARE(navigator.topPage(), list);

        // A failing operation replaces the tabs with its error.
        revokeAccess();
        // The refused write does not throw out of this call. The failure is kept in the
        // controller's error(), which the page shows in place of the tabs.
        await(list->controller().renameZone("z_demo_basta", "X"));
        QVERIFY(waitFor([&] { return list->controller().error().has_value(); }, 10000));
        QVERIFY(labelText("floorplansError", list).startsWith(QString::fromUtf8("Greška: ")));
        QVERIFY(!findWidget<QTabBar>("floorplansTabs", list));
        savePicture(&navigator, "tables_floorplans_error" + suffix);
    }

    void emptyStates_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void emptyStates() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString suffix = dark ? "_dark" : "_light";
        QVERIFY(start());
        // Another restaurant of the owner's with nothing in it yet.
        QVariantMap owner = fieldsOf(*m_cloud, "owners/" + kOwner);
        QVariantList levels = owner.value("accessLevels").toList();
        // Copies an existing access entry and changes just the path, so the owner has the same
        // rights on the empty restaurant as on the one copied.
        QVariantMap entry = levels.last().toMap();
        entry.insert("businessPath", "business_banja_luka/prazan");
        levels << entry;
        owner.insert("accessLevels", levels);
        // Stored before the pages are built, because the cloud enforces its access rules and would
        // refuse to let them read the new restaurant.
        m_cloud->seed("owners/" + kOwner, owner);
        m_cloud->seed("business_banja_luka/prazan", {{"n", "Prazan"}, {"f", "tables"}});
        platform::Navigator navigator;
        auto *list = new FloorplansListPage(m_ctx->context(),
                                            base::BusinessPath::fromCityCollection("business_banja_luka", "prazan"));
        navigator.push(list);
        navigator.resize(900, 700);
        navigator.show();
        QVERIFY(waitFor([&] { return !list->controller().loading(); }, 10000));
        // An empty restaurant has to end in this state and not in an error, even though it has no
        // floor plans or tables yet.
        QVERIFY(findWidget("zonesEmpty", list));
        savePicture(&navigator, "tables_floorplans_zones_empty" + suffix);
        list->setTab(FloorplansListPage::Tab::Floorplans);
        QVERIFY(findWidget("floorplansEmpty", list));
        savePicture(&navigator, "tables_floorplans_plans_empty" + suffix);
        // The screens take the restaurant's path directly, so the session can stay on the demo
        // restaurant while this one is shown.
        TablesDefinitionsScreen screen(m_ctx->context(),
                                       base::BusinessPath::fromCityCollection("business_banja_luka", "prazan"));
        screen.resize(900, 700);
        screen.show();
        QVERIFY(waitFor([&] { return !screen.controller().loading(); }, 10000));
        QVERIFY(findWidget("tablesEmptyState", &screen));
        savePicture(&screen, "tables_definitions_empty" + suffix);
    }
};

ZD_REGISTER_TEST(TestTablesSettingsScreens)
#include "tst_tables_settings_screens.moc"
