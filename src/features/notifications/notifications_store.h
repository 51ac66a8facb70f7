#pragma once

// The notifications of reservation changes kept on this computer, newest first. Only what the
// shell and the start-up rely on is here: loading once, the unread count, adding and marking
// read. Reading and writing the stored list arrive with the notifications screens.

#include "platform/ui/change_notifier.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace notifications {

struct AppNotificationItem {
    QString id{};
    QString title{};
    QString body{};
    QString deeplink{};  // "" = none
    QDateTime createdAt{};
    bool isRead = false;
    QVariantMap data{};
};

class NotificationsStore : public platform::ChangeNotifier {
    Q_OBJECT
public:
    explicit NotificationsStore(QObject *parent = nullptr) : ChangeNotifier(parent) {}

    // Once: marks the store loaded and notifies; every later call completes at once.
    void load();
    bool isLoaded() const { return m_loaded; }

    // Stores a new notification, newest first, unless one with the same id is held already.
    void add(AppNotificationItem item);
    void markRead(const QString &id);

    QList<AppNotificationItem> items() const { return m_items; }
    int unreadCount() const;

private:
    QList<AppNotificationItem> m_items;
    bool m_loaded = false;
};

}  // namespace notifications
