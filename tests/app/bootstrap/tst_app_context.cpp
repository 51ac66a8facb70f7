// The run's objects as the bootstrap makes them: every app-wide object a page asks its context
// for is there, one of each, made at once rather than on a first lookup; what was never
// registered is a clear wiring fault, not a search.
#include "app/app_services.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/theme_manager.h"
#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/reports/reports_controller.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "features/shell/desktop_shell_controller.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

#include <stdexcept>

using namespace testsupport;

namespace {

struct NeverRegistered {};

}  // namespace

class TstAppContext : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    void init() { m_cloud = std::make_unique<TestCloud>(); }
    void cleanup() { m_cloud.reset(); }

    void theBootstrapProvidesEveryAppWideObject() {
        TestContext ctx(*m_cloud);
        core::AppContext &c = ctx.context();
        // The nine, then the features' services; each one object for every caller.
        QCOMPARE(&c.theme(), c.find<core::ThemeManager>());
        QCOMPARE(&c.session(), c.find<core::OwnerSession>());
        QCOMPARE(&c.locale(), c.find<core::AppLocaleManager>());
        QCOMPARE(&c.equipmentColors(), c.find<core::EquipmentColorPreferences>());
        QVERIFY(c.find<settings::CalendarViewSettingsManager>());
        QVERIFY(c.find<calendar::EmployeesStore>());
        QVERIFY(c.find<calendar::SlotGlobalListener>());
        QVERIFY(c.find<reports::ReportsController>());
        QCOMPARE(c.find<notifications::NotificationsStore>(), &ctx.services().notificationsStore());
        QVERIFY(c.find<shell::DesktopShellController>());
        QVERIFY(c.find<calendar::OwnerReservationsRepo>());
        QVERIFY(c.find<notifications::OwnerDesktopReservationFocusBus>());
        QCOMPARE(&ctx.services().notificationService().store(), &ctx.services().notificationsStore());
        // Made at once: the session follows the sign-in before anyone looked at it.
        QCOMPARE(c.session().state(), core::OwnerState::signedOut);
        QVERIFY(c.find<notifications::NotificationsStore>()->isLoaded());
        // The router is the root view's; asking before it exists is a fault, not a search.
        QVERIFY(!c.hasRouter());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.router());
    }

    void aMissingOrDoubleRegistrationIsAWiringFault() {
        TestContext ctx(*m_cloud);
        core::AppContext &c = ctx.context();
        QVERIFY(!c.find<NeverRegistered>());
        try {
            c.get<NeverRegistered>();
            QFAIL("no exception");
        } catch (const std::logic_error &e) {
            QVERIFY2(QByteArray(e.what()).contains("NeverRegistered"), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.provide(c.theme()));
    }

    // The session of the context is the one the bootstrap's bridges follow: a sign-in through
    // the context's client reaches the reservation listener.
    void theBridgesFollowTheContextsSession() {
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        TestContext ctx(*m_cloud);
        QVERIFY(ctx.signIn(kOwner));
        QCOMPARE(ctx.session().state(), core::OwnerState::allowed);
        auto &listener = ctx.context().get<calendar::SlotGlobalListener>();
        QVERIFY(waitFor([&] { return listener.serves(base::BusinessPath::parse(kAlpha)); }));
        QCOMPARE(ctx.services().notificationService().boundBusiness(),
                 std::optional(base::BusinessPath::parse(kAlpha)));
    }
};

ZD_REGISTER_TEST(TstAppContext)

#include "tst_app_context.moc"
