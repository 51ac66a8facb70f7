#pragma once

#include "features/calendar/chat/owner_chat_client_page.h"
#include "features/notifications/reservation_link_opener.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace core {
class AppContext;
}
namespace platform {
class AppLifecycle;
}

namespace app {

class AppServices;
class ZentavoDeskApp;

// The top of the view tree. It owns the run's services (AppServices), has them make the nine
// app-wide state objects and the bridges, and shows the root application view inside the
// desktop notifications bridge. Everything it made goes with it: the views first, then the
// services, newest first.
class ZentavoDeskBootstrap : public QWidget {
    Q_OBJECT
public:
    // `lifecycle`: the application's own when null.
    explicit ZentavoDeskBootstrap(std::unique_ptr<AppServices> services, platform::AppLifecycle *lifecycle = nullptr,
                                  QWidget *parent = nullptr);
    ~ZentavoDeskBootstrap() override;

    AppServices &services() const { return *m_services; }
    core::AppContext &context() const;
    ZentavoDeskApp *app() const { return m_app; }

private:
    std::unique_ptr<AppServices> m_services;
    calendar::OwnerChatClientPageMaker m_chatClientPage;
    notifications::ReservationLinkOpener m_linkOpener;
    QWidget *m_bridge = nullptr;
    ZentavoDeskApp *m_app = nullptr;
};

}  // namespace app
