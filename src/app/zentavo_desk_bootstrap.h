#pragma once

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

namespace notifications {
class DesktopOwnerNotificationService;
class NotificationsStore;
}  // namespace notifications

namespace platform {
class AppLifecycle;
class AppScope;
}  // namespace platform

namespace app {

class ZentavoDeskApp;

// The top of the view tree: provides the nine app-wide state objects to every view (each of the
// first eight made the first time a view looks it up; the notifications store is the entry's)
// and wraps the root application view in the bridges that tie background work to the sign-in
// state and the application's lifecycle.
class ZentavoDeskBootstrap : public QWidget {
    Q_OBJECT
public:
    ZentavoDeskBootstrap(notifications::NotificationsStore *store, notifications::DesktopOwnerNotificationService *service,
                         QWidget *parent = nullptr);

    platform::AppScope *scope() const { return m_scope; }
    ZentavoDeskApp *app() const { return m_app; }

    // Registers the providers of the nine objects on `scope`.
    static void provideAppState(platform::AppScope *scope, notifications::NotificationsStore *store);

private:
    platform::AppScope *m_scope;
    ZentavoDeskApp *m_app;
};

namespace detail {

// Runs the notifications refresh step at start and on every return to the foreground, never
// two at once.
class OwnerNotificationsLifecycleBridge : public QWidget {
    Q_OBJECT
public:
    OwnerNotificationsLifecycleBridge(notifications::NotificationsStore *store, platform::AppLifecycle *lifecycle,
                                      QWidget *parent = nullptr);

    // Places the child (the next view inwards).
    void setChild(QWidget *child);
    bool isBusy() const { return m_busy; }
    int refreshesStarted() const { return m_started; }

    QCoro::Task<> _merge();

private:
    notifications::NotificationsStore *m_store;
    bool m_busy = false;
    int m_started = 0;
};

}  // namespace detail

}  // namespace app
