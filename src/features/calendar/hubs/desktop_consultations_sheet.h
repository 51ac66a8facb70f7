#pragma once

// The consultations and enquiries of the calendar's consultations hub, as they were when it
// opened: a row opens that reservation's chat.

#include "features/calendar/hubs/desktop_active_chat_entry.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace calendar::detail {

class DesktopConsultationsSheet : public QWidget {
    Q_OBJECT
public:
    // `openChat` runs after the sheet is closed.
    DesktopConsultationsSheet(QList<DesktopActiveChatEntry> entries,
                              std::function<void(const DesktopActiveChatEntry &)> openChat, QWidget *parent = nullptr);
};

}  // namespace calendar::detail
