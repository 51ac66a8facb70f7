#pragma once

#include "features/notifications/app_notification_item.h"
#include "platform/ui/toast.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace notifications {

class DesktopOwnerNotificationService;

// Just around the root application view: shows every notification the service emits at once as
// the alert sound, a notification of the operating system and a toast in the window's top right
// corner. Opening the toast or the system notification marks the notification read and follows
// its link (the context's ReservationLinkOpener); closing either leaves it unread. Binding the
// service to the session's store is DesktopOwnerNotificationsBinding's.
class DesktopOwnerNotificationsBridge : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultToastMs = 6000;

    DesktopOwnerNotificationsBridge(DesktopOwnerNotificationService &service, core::AppContext &context,
                                    QWidget *parent = nullptr);
    // Takes the toast away and disposes of the service (nothing is broadcast any more).
    ~DesktopOwnerNotificationsBridge() override;

    void setChild(QWidget *child);
    DesktopOwnerNotificationService &service() const { return m_service; }

    // How long a toast stays (6 s; tests shorten or lengthen it).
    void setToastDurationMs(int ms) { m_toastMs = ms; }
    platform::Toast *toast() const { return m_toast; }
    // The system notifications shown and neither clicked nor closed yet: their id -> the item.
    const QHash<QString, AppNotificationItem> &openSystemNotifications() const { return m_systemNotifications; }

private:
    void showToast(const AppNotificationItem &item);
    void hideToast();
    void openToast(const AppNotificationItem &item);
    void onSystemClicked(const QString &id);
    void onSystemClosed(const QString &id);
    void onSystemFailed(const QString &id, const QString &message);
    // Marks the item read; a failing settings write is logged and the link is followed all the same.
    void markRead(const QString &id);
    void follow(const QString &link);

    DesktopOwnerNotificationService &m_service;
    core::AppContext &m_context;
    QPointer<platform::Toast> m_toast;
    int m_toastMs = defaultToastMs;
    QHash<QString, AppNotificationItem> m_systemNotifications;
};

}  // namespace notifications
