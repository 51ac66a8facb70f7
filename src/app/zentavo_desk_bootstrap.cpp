#include "app/zentavo_desk_bootstrap.h"

#include "app/app_router.h"
#include "app/app_services.h"
#include "app/zentavo_desk_app.h"
#include "core/app_context.h"
#include "features/clients/client_details_page.h"
#include "features/notifications/desktop_owner_notifications_bridge.h"
#include "platform/desktop/app_lifecycle.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QVBoxLayout>

namespace app {

ZentavoDeskBootstrap::ZentavoDeskBootstrap(std::unique_ptr<AppServices> services, platform::AppLifecycle *lifecycle,
                                           QWidget *parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("zentavoDeskBootstrap"));
    m_services->provideAppState(lifecycle ? *lifecycle : platform::AppLifecycle::instance());
    // The chat's "Klijent" opens the client book's page, which the calendar cannot name itself.
    m_chatClientPage.make = [](core::AppContext &context, const base::BusinessPath &business,
                               const QString &clientId) -> QWidget * {
        return new clients::ClientDetailsPage(context, business, clientId, false);
    };
    m_services->context().provide(m_chatClientPage);
    // The notifications and their page follow reservation links through the router's deep links.
    core::AppContext *ctx = &m_services->context();
    m_linkOpener.open = [ctx](const QString &link) { return AppRouter::handleDeeplink(*ctx, link); };
    ctx->provide(m_linkOpener);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bridge = new notifications::DesktopOwnerNotificationsBridge(m_services->notificationService(), *ctx);
    m_bridge = bridge;
    layout->addWidget(bridge);
    m_app = new ZentavoDeskApp(m_services->context());
    bridge->setChild(m_app);
}

// The views use the context in their own destructors: they go while it still exists.
ZentavoDeskBootstrap::~ZentavoDeskBootstrap() {
    delete m_bridge;
    m_services.reset();
}

core::AppContext &ZentavoDeskBootstrap::context() const { return m_services->context(); }

}  // namespace app
