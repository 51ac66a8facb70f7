#include "features/notifications/notifications_store.h"

#include <algorithm>

namespace notifications {

void NotificationsStore::load() {
    if (_loaded) return;
    _loaded = true;
    notifyListeners();
}

void NotificationsStore::add(AppNotificationItem item) {
    if (!_loaded) load();
    const bool held = std::any_of(_items.cbegin(), _items.cend(),
                                  [&item](const AppNotificationItem &i) { return i.id == item.id; });
    if (held) return;
    _items.prepend(std::move(item));
    notifyListeners();
}

void NotificationsStore::markRead(const QString &id) {
    if (!_loaded) load();
    for (AppNotificationItem &item : _items) {
        if (item.id != id) continue;
        if (item.isRead) return;
        item.isRead = true;
        notifyListeners();
        return;
    }
}

int NotificationsStore::unreadCount() const {
    return int(std::count_if(_items.cbegin(), _items.cend(), [](const AppNotificationItem &i) { return !i.isRead; }));
}

}  // namespace notifications
