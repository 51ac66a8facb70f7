#pragma once

#include <QtWidgets/QWidget>

namespace notifications {

class DesktopOwnerNotificationService;

// Just around the root application view: the place where the notifications the service emits
// are shown (toasts, system notifications, the alert sound arrive with the notification rules).
// Binding the service to the session's store is DesktopOwnerNotificationsBinding's.
class DesktopOwnerNotificationsBridge : public QWidget {
    Q_OBJECT
public:
    explicit DesktopOwnerNotificationsBridge(DesktopOwnerNotificationService &service, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    DesktopOwnerNotificationService &service() const { return m_service; }

private:
    DesktopOwnerNotificationService &m_service;
};

}  // namespace notifications
