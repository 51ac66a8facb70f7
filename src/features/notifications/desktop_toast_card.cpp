/*
 * Adapts the general toast card to one notification, keeping a copy of the item and the two
 * callbacks. The cross reaches its callback through the closeRequested signal, whereas a click
 * arrives through open(), called from outside. Either callback may be empty, and then nothing
 * happens.
 */
#include "features/notifications/desktop_toast_card.h"

namespace notifications {

DesktopToastCard::DesktopToastCard(const AppNotificationItem &item, std::function<void()> onOpen,
                                   std::function<void()> onClose, QWidget *parent)
    : ToastCard(QStringLiteral("notifications_active"), item.title, item.body, QStringLiteral("Zatvori"), parent),
      m_item(item),
      m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("desktopToastCard"));
    connect(this, &ToastCard::closeRequested, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
}

void DesktopToastCard::open() const {
    if (m_onOpen) m_onOpen();
}

}  // namespace notifications
