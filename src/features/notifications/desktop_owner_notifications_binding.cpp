/*
 * Repeats one step, follow(), once at construction and again on each change the session signals.
 * The constructor's own call matters because a session that is already let in need not signal
 * again. The service receives std::nullopt for any state but allowed, while the feed is passed on
 * either way.
 */
#include "features/notifications/desktop_owner_notifications_binding.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/utils/live_reservations_feed.h"
#include "features/notifications/desktop_owner_notification_service.h"

namespace notifications {

DesktopOwnerNotificationsBinding::DesktopOwnerNotificationsBinding(DesktopOwnerNotificationService &service,
                                                                   core::OwnerSession &session,
                                                                   core::AppContext &context, QObject *parent)
    : QObject(parent), m_service(service), m_session(session), m_context(context) {
    setObjectName(QStringLiteral("desktopOwnerNotificationsBinding"));
    connect(&session, &core::OwnerSession::changed, this, &DesktopOwnerNotificationsBinding::follow);
    follow();
}

void DesktopOwnerNotificationsBinding::follow() {
    // Looked up again at each change, so no pointer from an earlier lookup is kept.
    auto *feed = m_context.find<core::LiveReservationsFeed>();
    if (m_session.state() == core::OwnerState::allowed) m_service.bindStore(m_session.selectedStore(), feed);
    else m_service.bindStore(std::nullopt, feed);
}

}  // namespace notifications
