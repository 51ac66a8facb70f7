// Where a navigation lands for each sign-in state, what a deep link opens, the shell's tab of a
// location, the width metrics and the home page's double back.

#include "app/app_router.h"
#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "features/notifications/reservation_focus_link.h"
#include "features/shell/home_double_back.h"
#include "features/shell/shell_locations.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>

// The redirect table has a column of this type, and QTest keeps column values through the
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(core::OwnerState)

using namespace app;
using namespace core;
using namespace shell;
using notifications::ReservationFocusLink;

namespace {

// Every state here gets the same expectations in redirect_data(). A state added to the enum gets
// no rows until it is listed here or handled there.
const QList<OwnerState> kNotLetIn{OwnerState::signedOut, OwnerState::loading,  OwnerState::emailUnverified,
                                  OwnerState::notOwner,  OwnerState::inactive, OwnerState::noAccess,
                                  OwnerState::loadFailed};

// A context before its root view has made a router; nothing in it is reached.
struct RouterlessContext {
    // Members are built in the order of declaration. The address comes first because the others
    // are made from it, and the context comes last because it is given the two clients.
    const QUrl nowhere{QStringLiteral("http://127.0.0.1:9")};
    docs::Firestore firestore{nowhere};
    platform::AuthClient auth{platform::AuthClientOptions{nowhere, {}, {}}};
    core::AppContext context{firestore, auth, platform::SettingsStore::instance(), {nowhere, {}}};
};

}  // namespace

class TstRoutes : public QObject {
    Q_OBJECT
private slots:
    // The clock function installed by homeDoubleBack() refers to a local variable of that test. It
    // has to be dropped after every row, also when a failed check returned early.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    void redirect_data() {
        QTest::addColumn<OwnerState>("state");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("landsOn");  // "" = stays

        // Only an allowed user is sent away from these pages, to /home. The variant with a query
        // makes sure that the query does not keep the sign-in page from being recognised.
        const QStringList signIn{QStringLiteral("/login"), QStringLiteral("/login?from=mail"),
                                 QStringLiteral("/register")};
        // The unknown path is here on purpose: redirect() decides by sign-in state, so an allowed
        // user stays on it and everyone else goes to /login as for a real page.
        const QStringList inside{QStringLiteral("/home"), QStringLiteral("/calendar"),
                                 QStringLiteral("/calendar/reservation/r1"), QStringLiteral("/settings/services"),
                                 QStringLiteral("/unknown")};
        for (const QString &t : signIn)
            QTest::addRow("allowed %s", qPrintable(t)) << OwnerState::allowed << t << "/home";
        for (const QString &t : inside) QTest::addRow("allowed %s", qPrintable(t)) << OwnerState::allowed << t << "";
        // Loading is treated like a refusal, so a deep location is not shown while access is still
        // being worked out. With eight targets for each of the eight states the table has 64 rows.
        for (OwnerState s : kNotLetIn) {
            const QByteArray name = toText(s).toUtf8();
            for (const QString &t : signIn) QTest::addRow("%s %s", name.constData(), qPrintable(t)) << s << t << "";
            for (const QString &t : inside)
                QTest::addRow("%s %s", name.constData(), qPrintable(t)) << s << t << "/login";
        }
    }
    void redirect() {
        QFETCH(OwnerState, state);
        QFETCH(QString, target);
        QFETCH(QString, landsOn);
        // No value means no redirect; it is turned into the empty string that the table uses for
        // staying.
        QCOMPARE(AppRouter::redirect(state, target).value_or(QString()), landsOn);
    }

    void deepLink_data() {
        using P = ReservationFocusLink::Problem;
        QTest::addColumn<QString>("link");
        // Held as an int, with casts on both sides, so the enum needs no meta-type of its own.
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("reservationDocId");
        QTest::addColumn<qint64>("startAtMs");  // -1 = none

        // Ends in an open reservationDocId=, so each row appends the id and, where needed, further
        // parameters.
        const QString q = QStringLiteral("?cityCollection=business_sarajevo&businessId=b1&reservationDocId=");
        const QString focus = QStringLiteral("zentavodesk://reservation_slots_focus") + q;
        const QString details = QStringLiteral("zentavodesk://reservation_slots_details") + q;
        QTest::newRow("focus with start")
            << focus + "r1&startAt=1765800000000" << int(P::None) << false << "r1" << qint64(1765800000000);
        // An unreadable start does not spoil the link; it is valid and simply has no start time.
        QTest::newRow("focus, start not a number")
            << focus + "r1&startAt=soon" << int(P::None) << false << "r1" << qint64(-1);
        QTest::newRow("focus without start") << focus + "r1" << int(P::None) << false << "r1" << qint64(-1);
        // The escape is %20 followed by the digit 2, so the id decodes to "r 2".
        QTest::newRow("details") << details + "r%202" << int(P::None) << true << "r 2" << qint64(-1);
        QTest::newRow("details, empty businessId")
            << "zentavodesk://reservation_slots_details?cityCollection=c&businessId=&reservationDocId=r1"
            << int(P::MissingParams) << true << "" << qint64(-1);
        // Nothing is appended here, so the parameter is present but empty, which counts as
        // missing.
        QTest::newRow("focus, no reservation") << focus << int(P::MissingParams) << false << "" << qint64(-1);
        QTest::newRow("other scheme") << "https://reservation_slots_focus" + q + "r1" << int(P::OtherScheme) << false
                                      << "" << qint64(-1);
        QTest::newRow("other host") << "zentavodesk://open_settings" + q + "r1" << int(P::OtherHost) << false << ""
                                    << qint64(-1);
        QTest::newRow("not a link") << "zentavodesk://reservation slots" << int(P::ParseError) << false << ""
                                    << qint64(-1);
        // Ids end up in document paths and in a location of the router.
        QTest::newRow("id with slash") << details + "r1%2F..%2Fx" << int(P::UnsafeParams) << true << "" << qint64(-1);
        // The escapes decode to ? and, in the next row, #, which would begin a query or a fragment
        // once the id stands in a location. The check therefore has to look at decoded values.
        QTest::newRow("id with question mark")
            << details + "r1%3Fa" << int(P::UnsafeParams) << true << "" << qint64(-1);
        QTest::newRow("id with hash") << details + "r1%23a" << int(P::UnsafeParams) << true << "" << qint64(-1);
        // Two dots contain no separator but would still be a parent step as a path segment, so
        // they are refused on their own.
        QTest::newRow("id with dots") << details + ".." << int(P::UnsafeParams) << true << "" << qint64(-1);
        // The same rule covers the collection: owners%2Fx decodes to owners/x, which would add a
        // segment and shift the rest of the path.
        QTest::newRow("collection with slash")
            << "zentavodesk://reservation_slots_focus?cityCollection=owners%2Fx&businessId=b1&reservationDocId=r1"
            << int(P::UnsafeParams) << false << "" << qint64(-1);
    }
    void deepLink() {
        QFETCH(QString, link);
        QFETCH(int, problem);
        QFETCH(bool, details);
        QFETCH(QString, reservationDocId);
        QFETCH(qint64, startAtMs);
        const ReservationFocusLink parsed = ReservationFocusLink::parse(link);
        QCOMPARE(int(parsed.problem), problem);
        RouterlessContext none;
        // For refused links only the problem is compared; the remaining columns of those rows are
        // just filler.
        if (!parsed.isValid()) {
            // Before any router exists (and for every refused link) nothing is opened.
            QVERIFY(!AppRouter::handleDeeplink(none.context, link));
            return;
        }
        QCOMPARE(parsed.kind == ReservationFocusLink::Kind::Details, details);
        QCOMPARE(parsed.business.path(), QStringLiteral("business_sarajevo/b1"));
        QCOMPARE(parsed.reservationDocId, reservationDocId);
        QCOMPARE(parsed.startAt ? parsed.startAt->toMSecsSinceEpoch() : qint64(-1), startAtMs);
        // A valid link that arrives before the router exists cannot be opened: the caller hears so.
        QVERIFY(!none.context.hasRouter());
        QVERIFY(!AppRouter::handleDeeplink(none.context, link));
    }

    void locationToTab_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("isHome");
        QTest::newRow("home") << "/home" << 0 << true;
        QTest::newRow("home with query") << "/home?x=1" << 0 << true;
        // Index 0 is the home tab and also the fallback, as the /login row shows. Only isHome
        // tells this location from the real home page.
        QTest::newRow("home-like") << "/homework" << 0 << false;
        QTest::newRow("reports") << "/reports" << 1 << false;
        // Pages below a section belong to its tab, so both calendar locations give 2.
        QTest::newRow("calendar overview") << "/calendar/overview" << 2 << false;
        QTest::newRow("reservation") << "/calendar/reservation/r1" << 2 << false;
        QTest::newRow("sales") << "/magacin" << 3 << false;
        QTest::newRow("clients") << "/clients" << 4 << false;
        QTest::newRow("catalog") << "/settings/services" << 5 << false;
        QTest::newRow("notifications") << "/notifications" << 6 << false;
        QTest::newRow("outside the tabs") << "/login" << 0 << false;
    }
    void locationToTab() {
        QFETCH(QString, location);
        QFETCH(int, index);
        QFETCH(bool, isHome);
        QCOMPARE(shell::detail::locationToIndex(location), index);
        QCOMPARE(shell::detail::isHome(location), isHome);
    }

    void layoutMetrics_data() {
        QTest::addColumn<double>("width");
        // The values follow the order of the getters in layoutMetrics(); a new metric has to be
        // added at the same position in both places.
        QTest::addColumn<QList<double>>("metrics");  // the table's seven metrics in order
        const QList<double> narrow{12, 10, 290, 12, 1280, 300, 236};
        // Differs from the wide set in three values only: clients list 320 against 360, reports
        // left pane 328 against 360, settings sidebar 256 against 280.
        const QList<double> middle{16, 14, 320, 18, 1500, 328, 256};
        const QList<double> wide{16, 14, 360, 18, 1500, 360, 280};
        QTest::newRow("1219") << 1219.0 << narrow;
        // A fractional width just under the limit stays narrow, so widths must not be rounded
        // before they are compared. The limits 1220 and 1400 themselves already belong to the
        // wider set.
        QTest::newRow("1219.9") << 1219.9 << narrow;
        QTest::newRow("1220") << 1220.0 << middle;
        QTest::newRow("1399") << 1399.0 << middle;
        QTest::newRow("1400") << 1400.0 << wide;
        // Every ordered comparison with NaN is false, so the outcome depends on how the limits are
        // tested. This row fixes it to the wide set.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << wide;
    }
    void layoutMetrics() {
        QFETCH(double, width);
        QFETCH(QList<double>, metrics);
        const DesktopLayout l(width);
        QCOMPARE((QList<double>{l.panelGap(), l.innerPanelPadding(), l.clientsListWidth(), l.shellMargin(),
                                l.reportsMaxWidth(), l.reportsLeftPaneWidth(), l.settingsSidebarWidth()}),
                 metrics);
    }

    void homeDoubleBack_data() {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<bool>("exits");
        // The limit is inclusive: a second request exactly 2000 ms after the first still exits,
        // while one at 2100 ms does not.
        QTest::newRow("2.0 s apart") << qint64(2000) << true;
        QTest::newRow("0.3 s apart") << qint64(300) << true;
        QTest::newRow("2.1 s apart") << qint64(2100) << false;
    }
    void homeDoubleBack() {
        QFETCH(qint64, gapMs);
        QFETCH(bool, exits);
        QDateTime now = QDateTime::fromMSecsSinceEpoch(1765800000000);
        // The function reads the local variable by reference, so advancing it moves the clock and
        // no real waiting is needed.
        platform::Clock::setNowForTesting([&now] { return now; });
        HomeDoubleBack rule;
        // A new rule has no earlier request to measure from, so the first one can only show the
        // notice.
        QCOMPARE(rule.onBack(), HomeDoubleBack::Outcome::ShowNotice);
        now = now.addMSecs(gapMs);
        QCOMPARE(rule.onBack(), exits ? HomeDoubleBack::Outcome::Exit : HomeDoubleBack::Outcome::ShowNotice);
        if (!exits) {
            // The notice restarted the window: a quick third request now exits.
            now = now.addMSecs(500);
            // With the 2100 ms gap the requests come at 0, 2100 and 2600 ms. The third is too late
            // for the first but only 500 ms after the second, so it exits only if the second was
            // remembered.
            QCOMPARE(rule.onBack(), HomeDoubleBack::Outcome::Exit);
        }
    }
};

ZD_REGISTER_TEST(TstRoutes)

#include "tst_routes.moc"
