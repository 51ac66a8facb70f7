// The calendar tab's page built alone over a test context: it shows what the session allows
// and is made anew when the session changes.
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/calendar_router_page.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "l10n/app_localizations.h"
#include "platform/ui/placeholder_page.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace testsupport;
using calendar::CalendarRouterPage;

// Each test gives one owner a single store, puts a CalendarRouterPage over the context and reads
// which content the page chose. followsTheSession() changes the session under a page that already
// exists, while pictures() signs in first and builds the page afterwards. The context is local to
// each test, so it is gone before cleanup() drops the backend it runs on.
class TstCalendarRouterPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    void init() { m_cloud = std::make_unique<TestCloud>(); }
    void cleanup() {
        core::applyAppTheme(true);
        m_cloud.reset();
    }

    void followsTheSession() {
        addOwner(*m_cloud, kOwner,
                 {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa"))});
        TestContext ctx(*m_cloud);
        // Set before the page is built, so that the English text compared below is there from the
        // start.
        ctx.context().setLocalizations(l10n::lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        CalendarRouterPage page(ctx.context());
        page.resize(900, 600);
        page.show();
        auto *text = findWidget<QLabel>(QStringLiteral("calendarRouterText"), &page);
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("You are not signed in or do not have access."));

        QVERIFY(ctx.signIn(kOwner));
        // No store is selected by hand: the owner's only one is enough. The content is asked for
        // after the sign-in because the page replaces it, and the cast gives null for any other
        // kind of page.
        auto *calendar = qobject_cast<calendar::CalendarSlotsDesktopPage *>(page.content());
        QVERIFY(calendar);
        const auto &values = calendar->shell()->values();
        QCOMPARE((QStringList{values.business.cityCollection(), values.business.businessId(), values.businessName}),
                 (QStringList{QStringLiteral("business_banja_luka"), QStringLiteral("alpha"),
                              QStringLiteral("Salon Alfa")}));

        testsupport::await(ctx.session().signOut());
        // The choice is asked instead of the label found at the start, since that label belonged
        // to content that has been replaced since.
        QVERIFY(waitFor([&] { return page.choice().kind == CalendarRouterPage::Choice::Kind::NoAccess; }));
    }

    void pictures_data() { testsupport::addLookRows(); }
    // A flow without a desktop calendar: the notice the owner of such a store sees.
    void pictures() {
        QFETCH(bool, dark);
        // The access entry's "date" flow is what leads to the notice; the same store with "slots"
        // opens the calendar in the test above.
        addOwner(*m_cloud, kOwner,
                 {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("date"), QStringLiteral("Salon Alfa"))});
        TestContext ctx(*m_cloud);
        core::applyAppTheme(dark);
        QVERIFY(ctx.signIn(kOwner));
        CalendarRouterPage page(ctx.context());
        page.resize(900, 600);
        page.show();
        QVERIFY(findWidget<QWidget>(QStringLiteral("flowNotImplemented"), &page));
        savePicture(&page,
                    dark ? QStringLiteral("calendar_router_flow_dark") : QStringLiteral("calendar_router_flow_light"));
    }
};

ZD_REGISTER_TEST(TstCalendarRouterPage)

#include "tst_calendar_router_page.moc"
