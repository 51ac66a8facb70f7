#include "app/zentavo_desk_bootstrap.h"

#include "app/notifications_bootstrap.h"
#include "app/zentavo_desk_app.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/theme_manager.h"
#include "features/calendar/slots/owner_reservation_listener_bridge.h"
#include "features/calendar/slots/repos/employees_store.h"
#include "features/calendar/slots/slot_global_listener.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/desktop_owner_notifications_bridge.h"
#include "features/notifications/notifications_store.h"
#include "features/reports/reports_controller.h"
#include "features/settings/slots/calendar_view_settings_manager.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/ui/app_scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace app {

namespace {

QVBoxLayout *bareLayout(QWidget *w) {
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The loads are started, not awaited: the managers notify when they are in.
QCoro::Task<> startLoad(QCoro::Task<> load) {
    try {
        co_await std::move(load);
    } catch (const std::exception &e) {
        qWarning("Loading a local setting failed: %s", e.what());
    }
}

}  // namespace

void ZentavoDeskBootstrap::provideAppState(platform::AppScope *scope, notifications::NotificationsStore *store) {
    scope->provide<core::ThemeManager>([] { return new core::ThemeManager; });
    scope->provide<core::OwnerSession>([] {
        auto *session = new core::OwnerSession;
        session->start();
        return session;
    });
    scope->provide<core::AppLocaleManager>([] {
        auto *manager = new core::AppLocaleManager;
        startLoad(manager->load());
        return manager;
    });
    scope->provide<core::EquipmentColorPreferences>([] {
        auto *prefs = new core::EquipmentColorPreferences;
        startLoad(prefs->load());
        return prefs;
    });
    scope->provide<settings::CalendarViewSettingsManager>([] { return new settings::CalendarViewSettingsManager; });
    scope->provide<calendar::EmployeesStore>([] { return new calendar::EmployeesStore; });
    scope->provide<calendar::SlotGlobalListener>([] { return new calendar::SlotGlobalListener; });
    scope->provide<reports::ReportsController>([] { return new reports::ReportsController; });
    scope->provideValue<notifications::NotificationsStore>(store);
}

ZentavoDeskBootstrap::ZentavoDeskBootstrap(notifications::NotificationsStore *store,
                                           notifications::DesktopOwnerNotificationService *service, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zentavoDeskBootstrap"));
    m_scope = new platform::AppScope(this);
    provideAppState(m_scope, store);

    QVBoxLayout *layout = bareLayout(this);
    auto *reservationsBridge = new calendar::OwnerReservationListenerBridge(this);
    layout->addWidget(reservationsBridge);
    auto *lifecycle = new detail::OwnerNotificationsLifecycleBridge(store, &platform::AppLifecycle::instance(), reservationsBridge);
    reservationsBridge->setChild(lifecycle);
    auto *notifications = new notifications::DesktopOwnerNotificationsBridge(service, lifecycle);
    lifecycle->setChild(notifications);
    m_app = new ZentavoDeskApp(notifications);
    notifications->setChild(m_app);
}

namespace detail {

OwnerNotificationsLifecycleBridge::OwnerNotificationsLifecycleBridge(notifications::NotificationsStore *store,
                                                                     platform::AppLifecycle *lifecycle, QWidget *parent)
    : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("ownerNotificationsLifecycleBridge"));
    bareLayout(this);
    if (lifecycle)
        connect(lifecycle, &platform::AppLifecycle::resumed, this, [this] { _merge(); });
    _merge();
}

void OwnerNotificationsLifecycleBridge::setChild(QWidget *child) {
    if (child) layout()->addWidget(child);
}

QCoro::Task<> OwnerNotificationsLifecycleBridge::_merge() {
    if (m_busy) co_return;
    m_busy = true;
    ++m_started;
    QPointer<OwnerNotificationsLifecycleBridge> self(this);
    try {
        co_await NotificationsBootstrap::instance().refresh(m_store);
    } catch (...) {
        if (self) m_busy = false;
        throw;
    }
    if (self) m_busy = false;
}

}  // namespace detail

}  // namespace app
