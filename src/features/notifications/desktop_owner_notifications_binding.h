#pragma once

#include <QtCore/QObject>

namespace core {
class AppContext;
class OwnerSession;
}  // namespace core

namespace notifications {

class DesktopOwnerNotificationService;

// Keeps the notification service bound to the selected store while the session is let in, and
// to none otherwise, from its making on (the desktop bridge's binding; the bridge's view shows
// what the service emits).
class DesktopOwnerNotificationsBinding : public QObject {
    Q_OBJECT
public:
    // The live reservations come from the context's core::LiveReservationsFeed.
    DesktopOwnerNotificationsBinding(DesktopOwnerNotificationService &service, core::OwnerSession &session,
                                     core::AppContext &context, QObject *parent = nullptr);

private:
    void follow();

    DesktopOwnerNotificationService &m_service;
    core::OwnerSession &m_session;
    core::AppContext &m_context;
};

}  // namespace notifications
