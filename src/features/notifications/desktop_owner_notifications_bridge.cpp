#include "features/notifications/desktop_owner_notifications_bridge.h"

#include <QtWidgets/QVBoxLayout>

namespace notifications {

DesktopOwnerNotificationsBridge::DesktopOwnerNotificationsBridge(DesktopOwnerNotificationService &service,
                                                                 QWidget *parent)
    : QWidget(parent), m_service(service) {
    setObjectName(QStringLiteral("desktopOwnerNotificationsBridge"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void DesktopOwnerNotificationsBridge::setChild(QWidget *child) {
    if (child) layout()->addWidget(child);
}

}  // namespace notifications
