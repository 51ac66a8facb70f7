/*
 * Owns the long-lived objects of a run and offers them to the pages through the context. make()
 * constructs an object and keeps it in m_made, and ctx.provide() publishes it under a type.
 * Start-up has two stages: startNotifications() creates the notifications store and its service,
 * and provideAppState() builds the rest, each object after those it needs. The destructor undoes
 * this from the newest object to the oldest.
 */
#include "app/app_services.h"

#include "app/backend_app.h"
#include "app/notifications_bootstrap.h"
#include "app/owner_notifications_lifecycle_bridge.h"
#include "app/package_info.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/theme_manager.h"
#include "core/utils/live_reservations_feed.h"
#include "core/utils/package_version.h"
#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/owner_reservation_listener_bridge.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/move/reservation_move_controller.h"
#include "features/home/default_language_writer.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/desktop_owner_notifications_binding.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/reports/reports_controller.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "features/shell/desktop_shell_controller.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"

#include <QtCore/QDebug>

#include <stdexcept>

namespace app {

namespace {

// A stored setting that cannot be read leaves the defaults; the desk starts all the same.
template <class Manager>
void loadLogged(Manager &manager, const char *what) {
    try {
        manager.load();
    } catch (const std::exception &e) {
        qWarning("Loading %s failed: %s", what, e.what());
    }
}

}  // namespace

AppServices::AppServices(std::unique_ptr<BackendApp> backend)
    : m_backend(std::move(backend)), m_notificationsBootstrap(std::make_unique<NotificationsBootstrap>()) {
    // Tests the member, because the move has already emptied the parameter.
    if (!m_backend) throw std::logic_error("AppServices: no backend");
    core::BackendAddress address{m_backend->baseUrl(), m_backend->options().projectId};
    m_context = std::make_unique<core::AppContext>(m_backend->firestore(), m_backend->auth(),
                                                   platform::SettingsStore::instance(), std::move(address));
}

// The order matters: later objects were built on earlier ones, so they go one by one from the
// back, newest first. The context follows, as it was made from the backend's clients, and the
// backend goes last. The bootstrap outlives m_made because the lifecycle bridge's callback holds a
// plain pointer to it.
AppServices::~AppServices() {
    while (!m_made.empty()) m_made.pop_back();
    m_context.reset();
    m_notificationsBootstrap.reset();
    m_backend.reset();
}

template <class T, class... Args>
T &AppServices::make(Args &&...args) {
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    // Taken before the move empties `made`; the object stays in m_made until the destructor, so
    // callers may keep the reference.
    T &object = *made;
    m_made.push_back(std::move(made));
    return object;
}

void AppServices::startNotifications() {
    // Both appMain() and provideAppState() call this; the later call finds the store and returns,
    // so references handed out earlier stay good.
    if (m_notificationsStore) return;
    auto &store = make<notifications::NotificationsStore>(m_context->settings());
    store.load();
    // Set after load(), so when loading throws, notificationsStore() still reports that the
    // notifications are not started.
    m_notificationsStore = &store;
    m_notificationService = &make<notifications::DesktopOwnerNotificationService>(store);
}

notifications::NotificationsStore &AppServices::notificationsStore() const {
    if (!m_notificationsStore) throw std::logic_error("AppServices: the notifications are not started yet");
    return *m_notificationsStore;
}

notifications::DesktopOwnerNotificationService &AppServices::notificationService() const {
    if (!m_notificationService) throw std::logic_error("AppServices: the notifications are not started yet");
    return *m_notificationService;
}

void AppServices::provideAppState(platform::AppLifecycle &lifecycle) {
    if (m_provided) return;
    startNotifications();
    core::AppContext &ctx = *m_context;

    ctx.provide(make<core::ThemeManager>());
    auto &session = make<core::OwnerSession>(ctx.auth(), ctx.firestore());
    ctx.provide(session);
    session.start();
    auto &locale = make<core::AppLocaleManager>();
    loadLogged(locale, "the interface language");
    ctx.provide(locale);
    auto &colors = make<core::EquipmentColorPreferences>();
    loadLogged(colors, "the equipment colours");
    ctx.provide(colors);
    ctx.provide(make<settings::CalendarViewSettingsManager>());
    auto &employees = make<calendar::EmployeesStore>(ctx.firestore());
    ctx.provide(employees);
    // Publishes the same object under its interface type as well, so users of
    // EmployeesCacheUpdates and of EmployeesStore reach one instance; the listener below is
    // provided twice in the same way.
    ctx.provide<core::EmployeesCacheUpdates>(employees);
    auto &listener = make<calendar::SlotGlobalListener>(ctx.firestore());
    ctx.provide(listener);
    ctx.provide<core::LiveReservationsFeed>(listener);
    calendar::setReservationMoveFlowFirestore(&ctx.firestore());
    ctx.provide(make<reports::ReportsController>());
    ctx.provide(*m_notificationsStore);

    ctx.provide(make<shell::DesktopShellController>());
    ctx.provide(make<calendar::OwnerReservationsRepo>(ctx.firestore(), ctx.auth()));
    ctx.provide(make<notifications::OwnerDesktopReservationFocusBus>());
    ctx.provide(make<core::PackageVersion>(core::PackageVersion{PackageInfo::current().version}));
    ctx.provide(make<home::DefaultLanguageWriter>(ctx.firestore(), ctx.auth()));

    // Made after the four objects it is given, and therefore destroyed before them; the bridge and
    // the binding below depend on the same order.
    make<calendar::OwnerReservationListenerBridge>(session, listener, employees, colors);
    NotificationsBootstrap *bootstrap = m_notificationsBootstrap.get();
    notifications::NotificationsStore *store = m_notificationsStore;
    make<detail::OwnerNotificationsLifecycleBridge>(lifecycle, [bootstrap, store] { bootstrap->refresh(*store); });
    make<notifications::DesktopOwnerNotificationsBinding>(*m_notificationService, session, ctx);
    m_provided = true;
}

}  // namespace app
