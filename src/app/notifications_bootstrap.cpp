/*
 * Loads the notifications store at start-up; the later refresh step leaves the store untouched.
 */
#include "app/notifications_bootstrap.h"

#include "features/notifications/notifications_store.h"

namespace app {

void NotificationsBootstrap::init(notifications::NotificationsStore &store) { store.load(); }

void NotificationsBootstrap::refresh(notifications::NotificationsStore &) {}

}  // namespace app
