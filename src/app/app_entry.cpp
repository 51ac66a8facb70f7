/*
 * Starts the services in a fixed order and hands them to the bootstrap view, which takes
 * ownership.
 */
#include "app/app_entry.h"

#include "app/app_services.h"
#include "app/backend_app.h"
#include "app/notifications_bootstrap.h"
#include "app/zentavo_desk_bootstrap.h"
#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/settings_store.h"
#include "shared/base/app_error.h"

#include <QtWidgets/QApplication>

namespace app {

ZentavoDeskBootstrap *appMain() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw base::AppError::stateError(QStringLiteral("The screen library has not been started."));
    // The unique_ptr holds the services during the later steps, so an exception from one of them
    // destroys the services and the backend they took over.
    auto services = std::make_unique<AppServices>(BackendApp::connect(platform::SettingsStore::instance()));
    services->startNotifications();
    platform::DesktopNotifier::instance().setup(QStringLiteral("Zentavo Desk"));
    services->notificationsBootstrap().init(services->notificationsStore());
    return new ZentavoDeskBootstrap(std::move(services));
}

}  // namespace app
