#include "app/app_entry.h"

#include "app/backend_app.h"
#include "app/notifications_bootstrap.h"
#include "app/zentavo_desk_bootstrap.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/notifications_store.h"
#include "platform/desktop/desktop_notifier.h"
#include "shared/base/app_error.h"

#include <QtWidgets/QApplication>

namespace app {

QCoro::Task<ZentavoDeskBootstrap *> appMain() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw base::AppError::stateError(QStringLiteral("The screen library has not been started."));
    BackendApp::initializeApp();

    // Both live for the whole run.
    auto *store = new notifications::NotificationsStore(QCoreApplication::instance());
    co_await store->load();
    auto *service = new notifications::DesktopOwnerNotificationService(store, QCoreApplication::instance());

    platform::DesktopNotifier::instance().setup(QStringLiteral("Zentavo Desk"));
    co_await NotificationsBootstrap::instance().init(store);

    co_return new ZentavoDeskBootstrap(store, service);
}

}  // namespace app
