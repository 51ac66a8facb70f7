/*
 * Keeps the list in memory and mirrors it as a list of JSON texts under one settings key. The
 * changing methods load first, so a save cannot overwrite stored entries that were never read.
 * They then alter memory, write the whole list and notify, in that order.
 */
#include "features/notifications/notifications_store.h"

#include "platform/desktop/settings_store.h"

#include <algorithm>

namespace notifications {

NotificationsStore::NotificationsStore(platform::SettingsStore &settings, QObject *parent)
    : ChangeNotifier(parent), m_settings(settings) {}

void NotificationsStore::load() {
    if (m_loaded) return;
    const QStringList stored = m_settings.getStringList(storageKey).value_or(QStringList());
    QList<AppNotificationItem> read;
    for (const QString &text : stored) {
        std::optional<AppNotificationItem> item = AppNotificationItem::fromJson(text);
        if (item) read.append(std::move(*item));
    }
    // Stable, so entries with equal times keep their stored order.
    std::stable_sort(read.begin(), read.end(), [](const AppNotificationItem &a, const AppNotificationItem &b) {
        return a.createdAt > b.createdAt;
    });
    m_items = std::move(read);
    // Set before notifying, so a listener that calls back into the store does not start a second
    // load.
    m_loaded = true;
    notifyListeners();
}

void NotificationsStore::ensureLoaded() {
    if (!m_loaded) load();
}

void NotificationsStore::save() {
    QStringList texts;
    texts.reserve(m_items.size());
    for (const AppNotificationItem &item : std::as_const(m_items)) texts.append(item.toJson());
    m_settings.setStringList(storageKey, texts);
}

void NotificationsStore::add(AppNotificationItem item) {
    ensureLoaded();
    const bool held = std::any_of(m_items.cbegin(), m_items.cend(),
                                  [&item](const AppNotificationItem &i) { return i.id == item.id; });
    if (held) return;
    m_items.prepend(std::move(item));
    // New items sit at the front, so the cut drops from the back: with 30 held, the 31st pushes
    // out the last. A longer stored list is also shortened here.
    if (m_items.size() > maxItems) m_items.resize(maxItems);
    save();
    notifyListeners();
}

void NotificationsStore::markRead(const QString &id) {
    ensureLoaded();
    for (AppNotificationItem &item : m_items) {
        if (item.id != id) continue;
        // An item already read, like an unknown id, causes neither a write nor a signal.
        if (item.isRead) return;
        item = item.copyWith();
        save();
        notifyListeners();
        return;
    }
}

void NotificationsStore::markAllRead() {
    ensureLoaded();
    bool changed = false;
    for (AppNotificationItem &item : m_items) {
        if (item.isRead) continue;
        item = item.copyWith();
        changed = true;
    }
    // However many items changed, there is one write and one signal, and none if all were read.
    if (!changed) return;
    save();
    notifyListeners();
}

void NotificationsStore::clearAll() {
    ensureLoaded();
    m_items.clear();
    save();
    notifyListeners();
}

int NotificationsStore::unreadCount() const {
    // Counts what is in memory without loading, so the answer is 0 before the load.
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const AppNotificationItem &i) { return !i.isRead; }));
}

}  // namespace notifications
