#pragma once

#include "core/auth/store_context.h"
#include "features/notifications/app_notification_item.h"
#include "features/notifications/desktop_reservation_digest.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace core {
class LiveReservationsFeed;
}  // namespace core

namespace notifications {

class NotificationsStore;

// Turns the live reservations of the bound "slots" business into notifications: a new
// reservation, a changed status, a rise of the owner's unread chat count. The first complete
// snapshot after a binding only records what exists. Every step is a plain function (the store's
// writes never suspend), so two syncs never overlap.
class DesktopOwnerNotificationService : public QObject {
    Q_OBJECT
public:
    static inline const QString typeCreated = QStringLiteral("reservation_created");
    static inline const QString typeStatusChanged = QStringLiteral("reservation_status_changed");
    static inline const QString typeChat = QStringLiteral("reservation_chat");

    explicit DesktopOwnerNotificationService(NotificationsStore &store, QObject *parent = nullptr);
    ~DesktopOwnerNotificationService() override;

    NotificationsStore &store() const { return m_store; }
    // Binds to the store's business when its flow is "slots" (else unbinds) and runs the first
    // sync; binding again to the business and feed already held does nothing.
    void bindStore(const std::optional<core::StoreContext> &store, core::LiveReservationsFeed *feed);
    // Unbinds; later emits still store their item but no longer broadcast it.
    void dispose();

    // The bound business (its city collection and id), or none.
    const std::optional<base::BusinessPath> &boundBusiness() const { return m_business; }
    bool hasBaseline() const { return m_hasBaseline; }

    // Dates of the notification texts: dd.MM.yyyy HH:mm in local time.
    static QString fmtDateTime(const QDateTime &at);
    static QString statusLabel(const QString &status);

signals:
    // Every notification emitted, also one whose id the store already held.
    void notificationAdded(const notifications::AppNotificationItem &item);

private:
    void detach();
    void syncFromGlobal();
    void emitItem(const AppNotificationItem &item);

    NotificationsStore &m_store;
    core::LiveReservationsFeed *m_feed = nullptr;
    QMetaObject::Connection m_feedConnection;
    std::optional<base::BusinessPath> m_business;
    bool m_hasBaseline = false;
    bool m_disposed = false;
    // One reservation of the last look: its data as the listener held it (an unchanged document
    // keeps sharing it, so its digest is not built again) and its digest.
    struct Seen {
        QString id;
        QVariantMap data;
        DesktopReservationDigest digest;
    };
    // The last look, in the listener's order (shared, so an unchanged entry costs one copy of a
    // pointer per snapshot).
    QList<std::shared_ptr<const Seen>> m_previousDigests;
};

}  // namespace notifications
