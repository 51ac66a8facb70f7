/*
 * Fans one service signal out to a sound, a system notification and a toast, then routes the
 * user's answer back. The notifier's signals carry just an id, so m_systemNotifications maps each
 * id to its item until a click, a close or a failure ends the entry. The toast needs no such
 * entry, since its callback holds the item itself. Both ways of opening end in markRead and then
 * follow.
 */
#include "features/notifications/desktop_owner_notifications_bridge.h"

#include "core/app_context.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/desktop_toast_card.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/reservation_link_opener.h"
#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/method_channel.h"
#include "platform/ui/toast.h"

#include <QtCore/QDebug>
#include <QtCore/QUuid>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace notifications {

DesktopOwnerNotificationsBridge::DesktopOwnerNotificationsBridge(DesktopOwnerNotificationService &service,
                                                                 core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_service(service), m_context(context) {
    setObjectName(QStringLiteral("desktopOwnerNotificationsBridge"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&service, &DesktopOwnerNotificationService::notificationAdded, this,
            &DesktopOwnerNotificationsBridge::showToast);
    platform::DesktopNotifier &notifier = platform::DesktopNotifier::instance();
    connect(&notifier, &platform::DesktopNotifier::clicked, this, &DesktopOwnerNotificationsBridge::onSystemClicked);
    connect(&notifier, &platform::DesktopNotifier::closed, this, &DesktopOwnerNotificationsBridge::onSystemClosed);
    connect(&notifier, &platform::DesktopNotifier::failed, this, &DesktopOwnerNotificationsBridge::onSystemFailed);
}

DesktopOwnerNotificationsBridge::~DesktopOwnerNotificationsBridge() {
    // The toast's callbacks capture this bridge, so the toast is dismissed while the bridge is
    // still whole.
    hideToast();
    m_service.dispose();
}

void DesktopOwnerNotificationsBridge::setChild(QWidget *child) {
    // Adding to the layout makes the bridge the child's parent. A null child is ignored, and a
    // second child is placed below the first rather than replacing it.
    if (child) layout()->addWidget(child);
}

void DesktopOwnerNotificationsBridge::showToast(const AppNotificationItem &item) {
    platform::playAlertSound();

    // A fresh id for each showing, not the item's own, so two showings of one item keep separate
    // entries.
    const QString systemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Entered before show(), so that a signal raised during that call would already find its item.
    m_systemNotifications.insert(systemId, item);
    platform::DesktopNotification notification;
    notification.id = systemId;
    notification.title = item.title;
    notification.body = item.body;
    notification.silent = false;
    platform::DesktopNotifier::instance().show(notification);

    // One toast at a time: the new one replaces the last at once, with a full time of its own.
    hideToast();
    auto *card = new DesktopToastCard(
        item, [this, item] { openToast(item); }, [this] { hideToast(); });
    m_toast = platform::Toast::show(this, card, m_toastMs, [card] { card->open(); });
}

void DesktopOwnerNotificationsBridge::hideToast() {
    // The QPointer reads null once the toast has been deleted, so calling this with no toast left
    // does nothing.
    if (m_toast) m_toast->dismiss();
    m_toast = nullptr;
}

void DesktopOwnerNotificationsBridge::openToast(const AppNotificationItem &item) {
    markRead(item.id);
    hideToast();
    follow(item.deeplink);
}

void DesktopOwnerNotificationsBridge::onSystemClicked(const QString &id) {
    const auto found = m_systemNotifications.constFind(id);
    // An id that is unknown or already dealt with is ignored, so a second click on the same
    // notification has no effect.
    if (found == m_systemNotifications.cend()) return;
    // Copied because the erase below destroys the entry, while the id and the link are still
    // needed after it.
    const AppNotificationItem item = *found;
    m_systemNotifications.erase(found);
    markRead(item.id);
    follow(item.deeplink);
    platform::DesktopNotifier::instance().destroy(id);
}

void DesktopOwnerNotificationsBridge::onSystemClosed(const QString &id) { m_systemNotifications.remove(id); }

// remove() returns 0 for an id no longer held, so a late failure after a click or close is not
// logged.
void DesktopOwnerNotificationsBridge::onSystemFailed(const QString &id, const QString &message) {
    // The sound and the toast have happened; the system's refusal only ends this notification.
    if (m_systemNotifications.remove(id) > 0) qDebug().noquote() << "Desktop notification not shown:" << message;
}

void DesktopOwnerNotificationsBridge::markRead(const QString &id) {
    try {
        m_service.store().markRead(id);
    } catch (const std::exception &e) {
        qWarning("Marking a notification read failed: %s", e.what());
    }
}

void DesktopOwnerNotificationsBridge::follow(const QString &link) {
    if (link.isEmpty()) return;
    // With no opener in the context, or one whose function is empty, the item is marked read and
    // nothing opens.
    if (const ReservationLinkOpener *opener = m_context.find<ReservationLinkOpener>(); opener && opener->open)
        opener->open(link);
}

}  // namespace notifications
