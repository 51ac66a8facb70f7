#pragma once

// The calendar's chats hub: the conversations of the live reservations, active or archived,
// followed while it is open. A row opens its chat; its button archives or restores it.

#include "features/calendar/hubs/desktop_active_chat_entry.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace calendar {

class SlotGlobalListener;

namespace detail {

class DesktopChatsHubSheet : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const DesktopActiveChatEntry &, bool archived)> setArchived;
        std::function<void(const DesktopActiveChatEntry &)> openChat;  // the hub is closed first
    };
    DesktopChatsHubSheet(SlotGlobalListener &listener, base::BusinessPath business, ChatHubTexts texts, Actions actions,
                         QWidget *parent = nullptr);

    bool showsArchived() const { return m_showArchived; }
    const QList<DesktopActiveChatEntry> &shownRows() const { return m_showArchived ? m_archived : m_active; }

signals:
    void rebuilt();

private:
    void requestRebuild();
    void rebuild();

    QPointer<SlotGlobalListener> m_listener;
    base::BusinessPath m_business;
    ChatHubTexts m_texts;
    Actions m_actions;
    bool m_showArchived = false;
    bool m_rebuildPending = false;
    QList<DesktopActiveChatEntry> m_active;
    QList<DesktopActiveChatEntry> m_archived;
    QPushButton *m_activeTab;
    QPushButton *m_archivedTab;
    QVBoxLayout *m_list;
};

}  // namespace detail

}  // namespace calendar
