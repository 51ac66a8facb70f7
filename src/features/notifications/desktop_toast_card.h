#pragma once

#include "features/notifications/app_notification_item.h"
#include "platform/ui/toast.h"

#include <functional>

namespace notifications {

// The toast of one notification: the active bell, the title (bold, two lines at most) over the
// body (three lines at most), and the close cross "Zatvori" (Bosnian in every language). A
// click on the card runs `onOpen`, the cross `onClose`.
class DesktopToastCard : public platform::ToastCard {
    Q_OBJECT
public:
    DesktopToastCard(const AppNotificationItem &item, std::function<void()> onOpen, std::function<void()> onClose,
                     QWidget *parent = nullptr);

    const AppNotificationItem &item() const { return m_item; }
    // What a click on the card does (the toast that shows it calls this).
    void open() const;

private:
    AppNotificationItem m_item;
    std::function<void()> m_onOpen;
};

}  // namespace notifications
