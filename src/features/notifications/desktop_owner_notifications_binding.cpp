#include "features/notifications/desktop_owner_notifications_binding.h"

#include "core/auth/owner_session.h"
#include "features/notifications/desktop_owner_notification_service.h"

namespace notifications {

DesktopOwnerNotificationsBinding::DesktopOwnerNotificationsBinding(DesktopOwnerNotificationService &service,
                                                                   core::OwnerSession &session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session) {
    setObjectName(QStringLiteral("desktopOwnerNotificationsBinding"));
    connect(&session, &core::OwnerSession::changed, this, &DesktopOwnerNotificationsBinding::follow);
    follow();
}

void DesktopOwnerNotificationsBinding::follow() {
    if (m_session.state() == core::OwnerState::allowed) m_service.bindTo(m_session.selectedStore());
    else m_service.bindTo(std::nullopt);
}

}  // namespace notifications
