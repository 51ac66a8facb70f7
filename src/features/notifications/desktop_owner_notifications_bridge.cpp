#include "features/notifications/desktop_owner_notifications_bridge.h"

#include "core/auth/owner_session.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "platform/ui/app_scope.h"

#include <QtWidgets/QVBoxLayout>

namespace notifications {

DesktopOwnerNotificationsBridge::DesktopOwnerNotificationsBridge(DesktopOwnerNotificationService *service,
                                                                 QWidget *parent)
    : QWidget(parent), m_service(service) {
    setObjectName(QStringLiteral("desktopOwnerNotificationsBridge"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (platform::AppScope *scope = platform::AppScope::of(this)) m_session = scope->get<core::OwnerSession>();
    if (m_session) connect(m_session, &core::OwnerSession::changed, this, &DesktopOwnerNotificationsBridge::follow);
    follow();
}

void DesktopOwnerNotificationsBridge::setChild(QWidget *child) {
    if (child) layout()->addWidget(child);
}

void DesktopOwnerNotificationsBridge::follow() {
    if (!m_service) return;
    if (m_session && m_session->state() == core::OwnerState::allowed) m_service->bindTo(m_session->selectedStore());
    else m_service->bindTo(std::nullopt);
}

}  // namespace notifications
