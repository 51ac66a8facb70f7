// The signed-in desk: the sidebar per role and feature, the store switcher and the page rebuilt
// for a new store, the back guards, deep links and pictures of the shell.
#include <QtWidgets/QAbstractButton>
#include "app/app_router.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/theme_manager.h"
#include "features/calendar/details/reservation_details_page.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/settings/services/equipment_screen.h"
#include "features/settings/services/health_card_settings_screen.h"
#include "features/settings/services/inventory_screen.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_screen.h"
#include "features/shell/back_guards.h"
#include "features/shell/base_shell.h"
#include "features/shell/keyed_page.h"
#include "features/shell/sidebar.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/firestore_client.h"
#include "platform/docs/listen_connection.h"
#include "platform/net/network_texts.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/decorations.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace app;
using namespace core;
using namespace platform;
using namespace shell;
using namespace testsupport;

namespace {

// The desk signed in as an allowed owner, on "/home".
struct SignedInDesk {
    // Holds the cloud by reference through the constructor, so the cloud must outlive this struct.
    // TstShell keeps it in m_cloud and drops it only in cleanup(), after the test's local desk is
    // gone.
    DeskApp desk;
    // The owner must be seeded before this runs. A constructor cannot fail a test and the result
    // of the wait is dropped, so each test follows with a QVERIFY of its own on the sidebar, the
    // page or a navigation.
    explicit SignedInDesk(testsupport::TestCloud &cloud, int width = 1280, int height = 720)
        : desk(cloud, width, height) {
        desk.signInThroughThePage(kOwner);
        testsupport::waitFor([this] { return desk.location() == QStringLiteral("/home"); }, 10000);
    }
    // Looked up again at each call instead of being stored, so the answer follows the window as it
    // is now. Null while there is no shell.
    WindowsNav *nav() const {
        auto *shell = testsupport::findWidget<BaseShell>(QStringLiteral("baseShell"), desk.window());
        return shell ? shell->nav() : nullptr;
    }
    // Passes the null of nav() on. Tests check it once with QVERIFY before they reach through it.
    shell::Sidebar *sidebar() const { return nav() ? nav()->sidebar() : nullptr; }
    // The page of the current location inside the content card.
    QWidget *page() const {
        // Several keyed pages may hang under the window at once, so one counts only if it is
        // visible and was built for the router's present location. Null means "not there yet",
        // which the waits below poll for.
        const auto pages = desk.window()->findChildren<KeyedPage *>();
        for (KeyedPage *p : pages)
            if (p->isVisible() && p->state().location == desk.location()) return p->page();
        return nullptr;
    }
    // Waits for the location and the page together: the location alone could match before its page
    // is built. False if the router ends up anywhere but exactly at the given location, a redirect
    // included.
    bool goAndWait(const QString &location) {
        desk.router()->go(location);
        return testsupport::waitFor([&] { return desk.location() == location && page(); });
    }
};

// An absent snackbar reads as an empty string, so a wait for some text goes on polling instead of
// failing on null.
QString snackText() {
    auto *label = testsupport::findWidget<QLabel>(QStringLiteral("snackbarText"));
    return label ? label->text() : QString();
}

}  // namespace

// Each test seeds the cloud first, then builds a SignedInDesk on it, then acts through the router,
// the sidebar or the session and polls for the outcome.
class TstShell : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;

private slots:
    // Qt Test calls this before every test function and every data row, so an owner seeded for one
    // row is unknown to the next.
    void init() { m_cloud = std::make_unique<testsupport::TestCloud>(); }
    void cleanup() {
        // Takes back the clock that backRequests() installs. That one reads a local variable of
        // the test and must not be called once the test has returned; cleanup() also runs after a
        // failed check.
        platform::Clock::setNowForTesting({});
        m_cloud.reset();
    }

    // The numbers are fixed tab indexes, not positions: a hidden tab leaves a gap and the others
    // keep theirs. That is why item(5) is the settings tab in every row. 3 needs the sales
    // feature, 1 is kept from the plain employee.
    void sidebarByRoleAndFeature_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("owner") << "owner" << false << QList<int>{0, 1, 2, 4, 5, 6};
        QTest::newRow("owner with sales") << "owner" << true << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("manager") << "manager" << false << QList<int>{0, 1, 2, 4, 5, 6};
        QTest::newRow("employee_plus") << "employee_plus" << false << QList<int>{0, 1, 2, 4, 5, 6};
        QTest::newRow("employee") << "employee" << true << QList<int>{0, 2, 3, 4, 5, 6};
    }
    void sidebarByRoleAndFeature() {
        QFETCH(QString, role);
        QFETCH(bool, sales);
        QFETCH(QList<int>, shown);
        QVariantMap extra;
        // Without sales the whole "features" field is left out of the record, so those rows also
        // cover an owner who has no such field.
        if (sales) extra.insert(QStringLiteral("features"), QVariantMap{{QStringLiteral("magacin"), true}});
        DeskApp::addOwner(*m_cloud, kOwner,
                          {accessEntry(kAlpha, role, QStringLiteral("slots"), QStringLiteral("Salon Alfa"))}, true,
                          extra);
        SignedInDesk s(*m_cloud);
        QVERIFY(s.sidebar());
        QCOMPARE(s.sidebar()->shownIndexes(), shown);
        QCOMPARE(s.sidebar()->selectedIndex(), 0);
        // Every shown tab fits on the window's first size, the longest list included.
        testsupport::processQueued();
        // The index is the failure message, since the loop alone would not tell which tab was cut
        // off.
        for (int i : shown) QVERIFY2(testsupport::shownWhole(s.sidebar()->item(i)), qPrintable(QString::number(i)));
        // One store: a plain face with the name, no menu.
        QCOMPARE(s.sidebar()->switcher()->name(), QStringLiteral("Salon Alfa"));
        QVERIFY(!s.sidebar()->switcher()->isMenu());

        // A tap goes to the tab's root and selects it.
        QVERIFY(testsupport::click(s.sidebar()->item(5)));
        QVERIFY(testsupport::waitFor([&] { return s.desk.location() == QStringLiteral("/settings"); }));
        QCOMPARE(s.sidebar()->selectedIndex(), 5);
        // Goes through the router and not by a tap, so the selection has to follow the location
        // and not the click.
        QVERIFY(s.goAndWait(QStringLiteral("/calendar")));
        QCOMPARE(s.sidebar()->selectedIndex(), 2);
    }

    void badge_data() {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");  // "" = no badge
        QTest::newRow("none") << 0 << 0 << "";
        QTest::newRow("one") << 1 << 1 << "1";
        // The store keeps the 30 newest.
        QTest::newRow("31") << 31 << 30 << "30";
    }
    void badge() {
        QFETCH(int, added);
        QFETCH(int, count);
        QFETCH(QString, label);
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        SignedInDesk s(*m_cloud);
        QVERIFY(s.sidebar());
        // The ids run from "0" to added - 1, so no two notifications share one. With 31 added, the
        // count waited for below is 30.
        for (int i = 0; i < added; ++i)
            s.desk.notifications()->add({.id = QString::number(i), .title = QStringLiteral("Nova")});
        shell::SidebarItem *bell = s.sidebar()->item(6);
        QVERIFY(testsupport::waitFor([&] { return bell->badgeCount() == count; }));
        // With nothing to count the badge is hidden, not drawn with a zero.
        QCOMPARE(bell->badge()->isVisible(), count > 0);
        if (count > 0) QCOMPARE(platform::Badge::label(bell->badgeCount()), label);
        // Larger counts than the store holds can only come from a longer stored list.
        QCOMPARE(platform::Badge::label(99), QStringLiteral("99"));
        // The edge of the short form: 99 is still written out, 100 becomes "99+".
        QCOMPARE(platform::Badge::label(100), QStringLiteral("99+"));
    }

    // Switching the store discards the page shown and makes it anew for the new store.
    void storeSwitchRebuildsThePage() {
        // Two entries make the switcher a menu. Their order matters, as the second is picked by
        // its position further down, and their roles differ so that the sidebar has to change with
        // the store.
        DeskApp::addOwner(
            *m_cloud, kOwner,
            {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa")),
             accessEntry(kBeta, QStringLiteral("employee"), QStringLiteral("slots"), QStringLiteral("Salon Beta"))});
        SignedInDesk s(*m_cloud);
        // Sets the theme explicitly because the key compared below spells out "light"; the test
        // must not depend on the theme a desk starts with.
        s.desk.setDark(false);
        QVERIFY(s.sidebar());
        QVERIFY(s.sidebar()->switcher()->isMenu());
        QVERIFY(s.goAndWait(QStringLiteral("/clients")));
        // A QPointer turns null when its widget is destroyed. That is how the test tells a page
        // made anew from one that was only updated.
        QPointer<QWidget> before = s.page();
        QVERIFY(before);
        QVERIFY(s.nav()->contentKey().endsWith(QStringLiteral("|") + kAlpha));

        // A copy of the list, so the entry handed to selectStore() stays valid while the session
        // changes.
        const QList<StoreContext> stores = s.desk.session()->access()->stores();
        testsupport::await(s.desk.session()->selectStore(stores.at(1)));
        // Asks for both halves of the rebuild: the old page destroyed and not merely hidden, and a
        // visible one in its place at the same location.
        QVERIFY(testsupport::waitFor([&] { return !before && s.page(); }));
        // The key is location, theme and business path joined by "|". Only the last part differs
        // from before the switch, and that is enough to replace the page.
        QCOMPARE(s.nav()->contentKey(), QStringLiteral("/clients|light|") + kBeta);
        QCOMPARE(s.sidebar()->switcher()->name(), QStringLiteral("Salon Beta"));
        // The new store's role is "employee": no reports.
        QVERIFY(!s.sidebar()->shownIndexes().contains(1));

        // The theme is part of the key as well.
        QPointer<QWidget> light = s.page();
        // Location and store stay as they are here, so the rebuild can only come from the theme.
        s.desk.setDark(true);
        QVERIFY(testsupport::waitFor([&] { return !light && s.page(); }));
        QCOMPARE(s.nav()->contentKey(), QStringLiteral("/clients|dark|") + kBeta);
    }

    // The steps share one exit counter and one clock, so their order counts. The counter reaches 1
    // on "/home" and must still be 1 at the end, which shows that no later back request asked for
    // an exit.
    void backRequests() {
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        SignedInDesk s(*m_cloud);
        QVERIFY(s.page());
        int exits = 0;
        ShellExit::setHandlerForTesting([&exits] { ++exits; });
        QDateTime now = QDateTime::fromMSecsSinceEpoch(1765800000000);
        // The clock reads the local variable by reference, so moving "now" forward lets seconds
        // pass without any waiting.
        platform::Clock::setNowForTesting([&now] { return now; });

        // Home: the notice, again after 2.1 s, then an exit 2.0 s later.
        QVERIFY(platform::BackRequests::dispatch(s.desk.window()));
        QVERIFY(testsupport::waitFor([] { return snackText() == QStringLiteral("Pritisni ponovo za izlazak"); }));
        // 2100 ms after the first request is too late to confirm it. This request counts as a
        // first one again and starts a new period, so there is no exit yet.
        now = now.addMSecs(2100);
        QVERIFY(platform::BackRequests::dispatch(s.desk.window()));
        QCOMPARE(exits, 0);
        // 2000 ms after the second request, though 4100 ms after the first: the period runs from
        // the latest notice, and exactly 2.0 s still falls within it.
        now = now.addMSecs(2000);
        QVERIFY(platform::BackRequests::dispatch(s.desk.window()));
        QCOMPARE(exits, 1);
        QCOMPARE(s.desk.location(), QStringLiteral("/home"));

        // A tab root, and a page inside a tab: back goes home.
        for (const QString &location : {QStringLiteral("/calendar"), QStringLiteral("/settings/services"),
                                        QStringLiteral("/calendar/overview")}) {
            // These locations are reached with go(), which leaves nothing beneath them to pop, so
            // back leads to "/home" even from a page inside a tab.
            QVERIFY(s.goAndWait(location));
            QVERIFY(platform::BackRequests::dispatch(s.desk.window()));
            QVERIFY2(testsupport::waitFor([&] { return s.desk.location() == QStringLiteral("/home"); }),
                     qPrintable(location));
        }
        // A page pushed over a tab root is popped first.
        QVERIFY(s.goAndWait(QStringLiteral("/settings")));
        // push() and not go(): "/settings" stays underneath, so back has a page to pop. Reached
        // with go(), a page inside a tab returns to "/home", as in the loop above.
        s.desk.router()->push(QStringLiteral("/settings/calendar-view"));
        QVERIFY(testsupport::waitFor([&] { return s.desk.location() == QStringLiteral("/settings/calendar-view"); }));
        QVERIFY(platform::BackRequests::dispatch(s.desk.window()));
        QVERIFY(testsupport::waitFor([&] { return s.desk.location() != QStringLiteral("/settings/calendar-view"); }));
        QCOMPARE(exits, 1);
    }

    void deepLinks() {
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        SignedInDesk s(*m_cloud);
        QVERIFY(s.page());
        // The return value says whether the link was accepted; the arrival is polled for
        // separately. Of the three ids only "r1" becomes part of the path.
        QVERIFY(AppRouter::handleDeeplink(
            s.desk.context(),
            QStringLiteral(
                "zentavodesk://reservation_slots_details?cityCollection=business_banja_luka&businessId=alpha&reservationDocId=r1")));
        QVERIFY(testsupport::waitFor(
            [&] { return s.desk.location() == QStringLiteral("/calendar/reservation/r1") && s.page(); }));
        auto *details = qobject_cast<calendar::ReservationDetailsPage *>(s.page());
        QVERIFY(details);
        // The city collection and the business do not show in the location, so they are read off
        // the page itself. Compared as one list, a mismatch is reported with its index.
        QCOMPARE((QStringList{details->citySlugCollection(), details->businessId(), details->docId()}),
                 (QStringList{QStringLiteral("business_banja_luka"), QStringLiteral("alpha"), QStringLiteral("r1")}));
        QCOMPARE(s.sidebar()->selectedIndex(), 2);

        std::optional<notifications::OwnerDesktopReservationFocusTarget> focused;
        auto &bus = s.desk.context().get<notifications::OwnerDesktopReservationFocusBus>().current;
        // Connected before the link is handled, or the target could be missed. Empty values are
        // passed over so that a later clearing of the bus does not wipe the copy kept in
        // "focused".
        QMetaObject::Connection c = QObject::connect(&bus, &platform::ChangeNotifier::changed, &bus, [&] {
            if (bus.value()) focused = bus.value();
        });
        QVERIFY(AppRouter::handleDeeplink(
            s.desk.context(),
            QStringLiteral(
                "zentavodesk://reservation_slots_focus?cityCollection=business_banja_luka&businessId=alpha&reservationDocId=r2"
                "&startAt=1765800000000")));
        QVERIFY(testsupport::waitFor([&] { return focused.has_value(); }));
        // The lambda writes to a local that is destroyed before the desk which owns the bus, so it
        // must not stay connected until the desk is torn down.
        QObject::disconnect(c);
        QCOMPARE(s.desk.location(), QStringLiteral("/calendar"));
        QCOMPARE(focused->reservationDocId, QStringLiteral("r2"));
        QCOMPARE(focused->startAt->toMSecsSinceEpoch(), qint64(1765800000000));

        // Refused ids navigate nowhere.
        QVERIFY(!AppRouter::handleDeeplink(
            s.desk.context(),
            QStringLiteral(
                "zentavodesk://reservation_slots_details?cityCollection=business_banja_luka&businessId=alpha&reservationDocId=..")));
        QCOMPARE(s.desk.location(), QStringLiteral("/calendar"));
    }

    void routeArguments() {
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        SignedInDesk s(*m_cloud);
        // goAndWait() passes no arguments along. The location is still reached, but a page with a
        // message stands where the overview would be.
        QVERIFY(s.goAndWait(QStringLiteral("/calendar/overview")));
        QCOMPARE(s.page()->objectName(), QStringLiteral("missingRouteArguments"));
        QCOMPARE(testsupport::findWidget<QLabel>(QStringLiteral("routeMessage"), s.page())->text(),
                 QStringLiteral("Nedostaje citySlugCollection/businessId (state.extra)."));
        // The services screen under a controller of its own for the path's business.
        s.desk.router()->go(QStringLiteral("/settings/services"), {{QStringLiteral("businessPath"), kAlpha}});
        // Waits for the type of the page, since the arguments rule out goAndWait(). page() is null
        // until the new page is up, and the cast of null is null too.
        QVERIFY(testsupport::waitFor([&] { return qobject_cast<settings::ServicesScreen *>(s.page()) != nullptr; }));
        auto *services = qobject_cast<settings::ServicesScreen *>(s.page());
        QCOMPARE(services->controller().businessId(), QStringLiteral("alpha"));
        // The slug is the city alone, without the "business_" that the collection name in the deep
        // links starts with.
        QCOMPARE(services->controller().citySlug(), QStringLiteral("banja_luka"));
        // The settings tab's hub shows it in its pane for the selected store.
        QVERIFY(s.goAndWait(QStringLiteral("/settings")));
        // The click itself is polled, so an entry that the hub has not built yet is simply tried
        // again.
        QVERIFY(testsupport::waitFor(
            [&] { return testsupport::click(QStringLiteral("settingsEntry:services"), s.page()); }));
        // Searched for as a child, because here the page is the hub and the services screen sits
        // inside it; after the direct route above the screen was the page. No business path is
        // passed this time.
        QVERIFY(testsupport::waitFor([&] {
            auto *screen = s.page()->findChild<settings::ServicesScreen *>();
            return screen && screen->controller().businessId() == QStringLiteral("alpha") &&
                   screen->controller().citySlug() == QStringLiteral("banja_luka");
        }));
        s.desk.router()->go(QStringLiteral("/settings/equipment"), {{QStringLiteral("businessPath"), kAlpha}});
        QVERIFY(testsupport::waitFor([&] { return qobject_cast<settings::EquipmentScreen *>(s.page()) != nullptr; }));
        auto *equipment = qobject_cast<settings::EquipmentScreen *>(s.page());
        QCOMPARE(equipment->controller().businessId(), QStringLiteral("alpha"));
        QCOMPARE(equipment->controller().citySlug(), QStringLiteral("banja_luka"));
        s.desk.router()->go(QStringLiteral("/settings/inventory"), {{QStringLiteral("businessPath"), kAlpha}});
        QVERIFY(testsupport::waitFor([&] { return qobject_cast<settings::InventoryScreen *>(s.page()) != nullptr; }));
        QCOMPARE(s.sidebar()->selectedIndex(), 5);
        s.desk.router()->go(QStringLiteral("/settings/health-card"), {{QStringLiteral("businessPath"), kAlpha}});
        QVERIFY(testsupport::waitFor(
            [&] { return qobject_cast<settings::HealthCardSettingsScreen *>(s.page()) != nullptr; }));
        QCOMPARE(qobject_cast<settings::HealthCardSettingsScreen *>(s.page())->controller().businessId(),
                 QStringLiteral("alpha"));
        // The router is made once.
        QCOMPARE(AppRouter::create(s.desk.context(), nullptr), s.desk.router());
    }

    // The backend out of reach is said once where the user works (the live views would look
    // current otherwise), and the notice goes when the desk is connected again by itself.
    void anUnreachableBackendIsSaidOnce() {
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        SignedInDesk s(*m_cloud);
        QVERIFY(s.goAndWait(QStringLiteral("/calendar")));
        const QString lost = platform::liveUpdatesLostText();
        m_cloud->stop();
        // The long limit leaves time for the desk to notice the loss by itself; nothing in the
        // test prompts it.
        QVERIFY(testsupport::waitFor([&] { return snackText() == lost; }, 30000));
        const QPointer<platform::Snackbar> notice = platform::Snackbar::current(s.desk.window());
        QVERIFY(notice);
        // Further tries to connect say nothing more.
        auto *listen = s.desk.context().firestore().client()->findChild<docs::detail::ListenConnection *>();
        QVERIFY(listen);
        // Both spies are created after the first notice, so they count from zero: at least two
        // more failed tries must arrive, and no further report of the loss.
        QSignalSpy tries(listen, &docs::detail::ListenConnection::unreachable);
        QSignalSpy lostAgain(&s.desk.context().firestore(), &docs::Firestore::liveUpdatesLost);
        QVERIFY(testsupport::waitFor([&] { return tries.count() >= 2; }, 30000));
        // Lets anything still queued be delivered first. Otherwise a count of zero could only mean
        // that a second report was still on its way.
        QVERIFY(testsupport::processQueued());
        QCOMPARE(lostAgain.count(), 0);
        // The same object, not just the same text: a repeated notice would have put a new snackbar
        // in its place.
        QCOMPARE(platform::Snackbar::current(s.desk.window()), notice.data());
        // Nothing is clicked or reloaded from here on, so the notice can only go because the desk
        // found its own way back.
        m_cloud->start();
        QVERIFY(testsupport::waitFor([&] { return !notice; }, 30000));
        QVERIFY(snackText() != lost);
    }

    void pictures_data() { testsupport::addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // Two stores, the sales feature and three notifications, so that the picture holds the
        // switcher as a menu, the full list of tabs and a badge.
        DeskApp::addOwner(
            *m_cloud, kOwner,
            {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa")),
             accessEntry(kBeta, QStringLiteral("manager"), QStringLiteral("tables"), QStringLiteral("Bistro Beta"))},
            true, {{QStringLiteral("features"), QVariantMap{{QStringLiteral("magacin"), true}}}});
        SignedInDesk s(*m_cloud, 1400, 860);
        QVERIFY(s.page());
        s.desk.setDark(dark);
        for (int i = 0; i < 3; ++i)
            s.desk.notifications()->add({.id = QString::number(i), .title = QStringLiteral("Nova")});
        QVERIFY(s.goAndWait(QStringLiteral("/calendar")));
        QVERIFY(testsupport::waitForAnimations(s.desk.window()));  // the selection has moved
        // One file name per theme, or the second row would overwrite the picture of the first.
        testsupport::savePicture(s.desk.window(), dark ? QStringLiteral("shell_dark") : QStringLiteral("shell_light"));
    }
};

ZD_REGISTER_TEST(TstShell)

#include "tst_shell.moc"
