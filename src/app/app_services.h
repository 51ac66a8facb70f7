#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace core {
class AppContext;
}
namespace notifications {
class DesktopOwnerNotificationService;
class NotificationsStore;
}  // namespace notifications
namespace platform {
class AppLifecycle;
}

namespace app {

class BackendApp;
class NotificationsBootstrap;

// Everything one run of the desk holds, made in the start-up order and destroyed in the reverse
// one: the backend's clients; the entry's notifications store and service; the nine app-wide
// state objects; the app-wide services of the features; the bridges that keep background work
// on the session's store and the application's lifecycle. The context hands them out. The root
// view owns this (ZentavoDeskBootstrap); tests make one over their backend (TestContext).
class AppServices {
public:
    explicit AppServices(std::unique_ptr<BackendApp> backend);
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    core::AppContext &context() const { return *m_context; }
    BackendApp &backend() const { return *m_backend; }

    // The entry's step: the notifications store, loaded, and its service over it. Once.
    void startNotifications();
    notifications::NotificationsStore &notificationsStore() const;
    notifications::DesktopOwnerNotificationService &notificationService() const;
    NotificationsBootstrap &notificationsBootstrap() const { return *m_notificationsBootstrap; }

    // The bootstrap's step (after startNotifications): the nine app-wide objects, in this order,
    // ThemeManager, OwnerSession (which starts following the sign-in at once),
    // AppLocaleManager, EquipmentColorPreferences, CalendarViewSettingsManager, EmployeesStore,
    // SlotGlobalListener, ReportsController and the notifications store; then the features'
    // app-wide services (the shell's full-screen switch, the reservations repository, the
    // focus bus, the package version, the default-language writer); then the bridges, which start following the session
    // and `lifecycle`. Once.
    void provideAppState(platform::AppLifecycle &lifecycle);
    bool isProvided() const { return m_provided; }

private:
    template <class T, class... Args>
    T &make(Args &&...args);

    std::unique_ptr<BackendApp> m_backend;
    std::unique_ptr<core::AppContext> m_context;
    std::unique_ptr<NotificationsBootstrap> m_notificationsBootstrap;
    // What this made, oldest first; destroyed newest first.
    std::vector<std::shared_ptr<void>> m_made;
    notifications::NotificationsStore *m_notificationsStore = nullptr;
    notifications::DesktopOwnerNotificationService *m_notificationService = nullptr;
    bool m_provided = false;
};

}  // namespace app
