#include "features/notifications/notifications_store.h"

#include <algorithm>

namespace notifications {

void NotificationsStore::load() {
    if (m_loaded) return;
    m_loaded = true;
    notifyListeners();
}

void NotificationsStore::add(AppNotificationItem item) {
    if (!m_loaded) load();
    const bool held = std::any_of(m_items.cbegin(), m_items.cend(),
                                  [&item](const AppNotificationItem &i) { return i.id == item.id; });
    if (held) return;
    m_items.prepend(std::move(item));
    notifyListeners();
}

void NotificationsStore::markRead(const QString &id) {
    if (!m_loaded) load();
    for (AppNotificationItem &item : m_items) {
        if (item.id != id) continue;
        if (item.isRead) return;
        item.isRead = true;
        notifyListeners();
        return;
    }
}

int NotificationsStore::unreadCount() const {
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const AppNotificationItem &i) { return !i.isRead; }));
}

}  // namespace notifications
