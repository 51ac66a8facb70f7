#pragma once

#include "core/auth/store_context.h"
#include "features/notifications/notifications_store.h"

#include <QtCore/QObject>

#include <optional>

namespace notifications {

// Turns reservation changes of the bound store into notifications. Until the notification
// rules arrive it only keeps its store and its binding; nothing is emitted yet.
class DesktopOwnerNotificationService : public QObject {
    Q_OBJECT
public:
    explicit DesktopOwnerNotificationService(NotificationsStore *store, QObject *parent = nullptr)
        : QObject(parent), m_store(store) {}

    NotificationsStore *store() const { return m_store; }
    // The store the service follows, or none.
    void bindTo(const std::optional<core::StoreContext> &store) { m_bound = store; }
    const std::optional<core::StoreContext> &boundStore() const { return m_bound; }

signals:
    // A new notification (the broadcast stream the desktop bridge listens to).
    void notificationAdded(const notifications::AppNotificationItem &item);

private:
    NotificationsStore *m_store;
    std::optional<core::StoreContext> m_bound;
};

}  // namespace notifications
