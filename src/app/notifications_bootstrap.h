#pragma once

#include <QCoro/QCoroTask>

namespace notifications {
class NotificationsStore;
}

namespace app {

// The notifications start-up step. The desk receives no push messages, so both steps only make
// sure the store is loaded.
class NotificationsBootstrap {
public:
    static NotificationsBootstrap &instance();

    // Awaits the store's load (which happens once; a second load completes at once).
    QCoro::Task<> init(notifications::NotificationsStore *store);
    // The refresh step after a return to the foreground: nothing to do on the desk.
    QCoro::Task<> refresh(notifications::NotificationsStore *store);

private:
    NotificationsBootstrap() = default;
    static NotificationsBootstrap _();
};

}  // namespace app
