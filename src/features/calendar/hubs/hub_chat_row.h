#pragma once

// One row of the chats hub or the consultations sheet: a round avatar with an icon and the
// owner's unread badge ("9+" from 10), the client's name on one line and the row's second line
// on up to two, and a trailing button or chevron. A click on the row opens it.

#include "features/calendar/hubs/desktop_active_chat_entry.h"

#include <QtWidgets/QFrame>

class QToolButton;

namespace calendar::detail {

class HubChatRow : public QFrame {
    Q_OBJECT
public:
    // `trailing` (may be null) goes at the end; without it the row shows a chevron.
    HubChatRow(const DesktopActiveChatEntry &entry, const QString &avatarIcon, QWidget *trailing,
               QWidget *parent = nullptr);
    const DesktopActiveChatEntry &entry() const { return m_entry; }
    QString badgeText() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DesktopActiveChatEntry m_entry;
};

}  // namespace calendar::detail
