#include "app/notifications_bootstrap.h"

#include "features/notifications/notifications_store.h"

namespace app {

NotificationsBootstrap NotificationsBootstrap::_() { return NotificationsBootstrap(); }

NotificationsBootstrap &NotificationsBootstrap::instance() {
    static NotificationsBootstrap bootstrap = _();
    return bootstrap;
}

QCoro::Task<> NotificationsBootstrap::init(notifications::NotificationsStore *store) {
    if (store) co_await store->load();
}

QCoro::Task<> NotificationsBootstrap::refresh(notifications::NotificationsStore *) { co_return; }

}  // namespace app
