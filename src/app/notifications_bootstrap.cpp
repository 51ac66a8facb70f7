#include "app/notifications_bootstrap.h"

#include "features/notifications/notifications_store.h"

namespace app {

NotificationsBootstrap NotificationsBootstrap::_() { return NotificationsBootstrap(); }

NotificationsBootstrap &NotificationsBootstrap::instance() {
    static NotificationsBootstrap bootstrap = _();
    return bootstrap;
}

QCoro::Task<> NotificationsBootstrap::init(home::NotificationsStore *store) {
    if (store) co_await store->load();
}

QCoro::Task<> NotificationsBootstrap::refresh(home::NotificationsStore *) { co_return; }

}  // namespace app
