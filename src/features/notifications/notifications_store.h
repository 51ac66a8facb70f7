#pragma once

// The notifications of reservation changes kept on this computer, newest first, at most 30 after
// an add, under one settings key for every business the user worked on. Every operation is a
// plain function: a settings write never suspends.

#include "features/notifications/app_notification_item.h"
#include "platform/ui/change_notifier.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace platform {
class SettingsStore;
}  // namespace platform

namespace notifications {

class NotificationsStore : public platform::ChangeNotifier {
    Q_OBJECT
public:
    static inline const QString storageKey = QStringLiteral("client_app_notifications_v1");
    static constexpr int maxItems = 30;

    explicit NotificationsStore(platform::SettingsStore &settings, QObject *parent = nullptr);

    // Reads the stored list once (unreadable entries dropped, latest first; never cut or written
    // back) and notifies; every later call returns at once.
    void load();
    bool isLoaded() const { return m_loaded; }

    // Each of these loads first if needed. A failing settings write throws out of the call; the
    // change in memory stays and no listener is told of it.
    // Adds at the front and cuts to 30, unless an item with the same id is held (then nothing).
    void add(AppNotificationItem item);
    void markRead(const QString &id);
    void markAllRead();
    // Writes the empty list and notifies, also when nothing was held.
    void clearAll();

    // A copy: later changes do not show in it. Empty before the load.
    QList<AppNotificationItem> items() const { return m_items; }
    int unreadCount() const;

private:
    void ensureLoaded();
    void save();

    platform::SettingsStore &m_settings;
    QList<AppNotificationItem> m_items;
    bool m_loaded = false;
};

}  // namespace notifications
