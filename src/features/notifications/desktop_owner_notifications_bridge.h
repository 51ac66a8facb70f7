#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace core {
class OwnerSession;
}  // namespace core

namespace notifications {

class DesktopOwnerNotificationService;

// Just around the root application view: keeps the notification service bound to the selected
// store while the session is let in, and to none otherwise. Showing the notifications arrives
// with the notification rules.
class DesktopOwnerNotificationsBridge : public QWidget {
    Q_OBJECT
public:
    explicit DesktopOwnerNotificationsBridge(DesktopOwnerNotificationService *service, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    DesktopOwnerNotificationService *service() const { return m_service; }

private:
    void follow();

    DesktopOwnerNotificationService *m_service;
    QPointer<core::OwnerSession> m_session;
};

}  // namespace notifications
