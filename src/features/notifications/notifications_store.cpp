#include "features/notifications/notifications_store.h"

#include <algorithm>

namespace notifications {

QCoro::Task<> NotificationsStore::load() {
    if (_loaded) co_return;
    _loaded = true;
    notifyListeners();
}

QCoro::Task<> NotificationsStore::add(AppNotificationItem item) {
    if (!_loaded) co_await load();
    const bool held = std::any_of(_items.cbegin(), _items.cend(),
                                  [&item](const AppNotificationItem &i) { return i.id == item.id; });
    if (held) co_return;
    _items.prepend(std::move(item));
    notifyListeners();
}

QCoro::Task<> NotificationsStore::markRead(QString id) {
    if (!_loaded) co_await load();
    for (AppNotificationItem &item : _items) {
        if (item.id != id) continue;
        if (item.isRead) co_return;
        item.isRead = true;
        notifyListeners();
        co_return;
    }
}

int NotificationsStore::unreadCount() const {
    return int(std::count_if(_items.cbegin(), _items.cend(), [](const AppNotificationItem &i) { return !i.isRead; }));
}

}  // namespace notifications
