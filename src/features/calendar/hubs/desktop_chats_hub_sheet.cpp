/*
 * Shows the owner's chats in a sheet with an active and an archived tab. The constructor builds
 * the fixed frame once; rebuild() then reads both lists from the listener, updates the tabs and
 * replaces the rows of the shown list. Tab clicks rebuild at once, while listener changes go
 * through requestRebuild(), which gathers them into one later rebuild. Archiving and opening a
 * chat are left to the callbacks in Actions.
 */
#include "features/calendar/hubs/desktop_chats_hub_sheet.h"

#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/hubs/desktop_hub_lists.h"
#include "features/calendar/hubs/hub_chat_row.h"
#include "platform/desktop/clock.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QTimer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

// The order matters at the end: rebuild() uses both tabs and m_list, so it may run only after they
// exist.
DesktopChatsHubSheet::DesktopChatsHubSheet(SlotGlobalListener &listener, base::BusinessPath business,
                                           ChatHubTexts texts, Actions actions, QWidget *parent)
    : QWidget(parent),
      m_listener(&listener),
      m_business(std::move(business)),
      m_texts(std::move(texts)),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("chatsHubSheet"));
    setMinimumWidth(480);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 8);
    header->addWidget(new platform::Icon(QStringLiteral("chat"), 24));
    auto *title = new QLabel(m_texts.title);
    title->setObjectName(QStringLiteral("chatsHubTitle"));
    title->setTextFormat(Qt::PlainText);
    platform::setRole(title, QStringLiteral("paneTitle"));
    header->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("chatsHubClose"));
    close->setAutoRaise(true);
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close);
    v->addLayout(header);

    // The two-part toggle between the active and the archived list.
    auto *toggle = new QHBoxLayout;
    toggle->setContentsMargins(16, 0, 16, 10);
    toggle->setSpacing(0);
    m_activeTab = new QPushButton;
    m_activeTab->setObjectName(QStringLiteral("chatsHubActiveTab"));
    m_archivedTab = new QPushButton;
    m_archivedTab->setObjectName(QStringLiteral("chatsHubArchivedTab"));
    // A button group is exclusive by default, so one tab is always checked and clicking the
    // checked one does not clear it.
    auto *group = new QButtonGroup(this);
    for (QPushButton *b : {m_activeTab, m_archivedTab}) {
        b->setCheckable(true);
        group->addButton(b);
        toggle->addWidget(b, 1);
    }
    m_activeTab->setChecked(true);
    connect(m_activeTab, &QPushButton::clicked, this, [this] {
        m_showArchived = false;
        rebuild();
    });
    connect(m_archivedTab, &QPushButton::clicked, this, [this] {
        m_showArchived = true;
        rebuild();
    });
    v->addLayout(toggle);
    v->addWidget(platform::makeDivider());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("chatsHubScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    // This layout lives as long as the sheet; rebuild() only swaps its items, so the scroll area
    // and its content widget stay in place.
    m_list = new QVBoxLayout(body);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    setMinimumHeight(360);

    // Goes to requestRebuild and not to rebuild, because a change may arrive while a row's click
    // handler is still running.
    connect(&listener, &platform::ChangeNotifier::changed, this, &DesktopChatsHubSheet::requestRebuild);
    rebuild();
}

void DesktopChatsHubSheet::requestRebuild() {
    // Several snapshots in a row, or a snapshot during a row's own click, rebuild once, later.
    if (m_rebuildPending) return;
    // Stays set until the timer fires, so five changes before the next event loop pass lead to one
    // rebuild.
    m_rebuildPending = true;
    QPointer<DesktopChatsHubSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before rebuilding, so that a change arriving during the rebuild schedules
        // another one and is not lost.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

void DesktopChatsHubSheet::rebuild() {
    // One reading of the clock serves both lists, so they cannot disagree about the current time.
    const QDateTime now = platform::Clock::now();
    // Without a listener the lists from the last rebuild stay and are drawn again. Both are read
    // whichever tab is shown, because each tab carries its count, as in "Active (3)".
    if (m_listener) {
        m_active = DesktopHubLists::liveChats(*m_listener, m_business, false, now);
        m_archived = DesktopHubLists::liveChats(*m_listener, m_business, true, now);
    }
    m_activeTab->setText(m_texts.active + QStringLiteral(" (") + QString::number(m_active.size()) + QLatin1Char(')'));
    m_archivedTab->setText(m_texts.archived + QStringLiteral(" (") + QString::number(m_archived.size()) +
                           QLatin1Char(')'));
    // setChecked does not emit clicked, so this cannot start another rebuild through the tab
    // handlers.
    m_activeTab->setChecked(!m_showArchived);
    m_archivedTab->setChecked(m_showArchived);
    // The shown list's part is filled, the other outlined.
    platform::setButtonVariant(m_activeTab, m_showArchived ? QStringLiteral("outlined") : QString());
    platform::setButtonVariant(m_archivedTab, m_showArchived ? QString() : QStringLiteral("outlined"));

    // takeAt hands over the item but not its widget, so each is deleted separately. Widgets go
    // through deleteLater because one of them may still be delivering the click that led here. The
    // closing stretch has no widget and goes with its item.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    const QList<DesktopActiveChatEntry> &rows = shownRows();
    if (rows.isEmpty()) {
        auto *empty = new QLabel(m_showArchived ? m_texts.emptyArchived : m_texts.emptyActive);
        empty->setObjectName(QStringLiteral("chatsHubEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(160);
        m_list->addWidget(empty);
    }
    // Copied into the click handlers, so a button acts for the list its row was built for, even if
    // m_showArchived changes later.
    const bool archived = m_showArchived;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A copy, because the handlers below outlive this loop and a later rebuild replaces the
        // lists.
        const DesktopActiveChatEntry entry = rows[i];
        // Dividers go only between rows: three rows get two.
        if (i > 0) m_list->addWidget(platform::makeDivider());
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("chatsHubArchive_") + entry.docId);
        button->setAutoRaise(true);
        button->setIcon(platform::materialIcon(archived ? QStringLiteral("unarchive") : QStringLiteral("archive")));
        button->setToolTip(archived ? m_texts.restoreTooltip : m_texts.archiveTooltip);
        // Asks for the opposite of the row's present state: in the active list `archived` is
        // false, so true is passed. The handler does not touch the lists itself; the row moves
        // when a later rebuild reads the change from the listener.
        connect(button, &QToolButton::clicked, this, [this, entry, archived] {
            if (m_actions.setArchived) m_actions.setArchived(entry, !archived);
        });
        auto *row = new HubChatRow(entry, QStringLiteral("chat_bubble"), button);
        connect(row, &HubChatRow::clicked, this, [this, entry] {
            // The callback and the entry are copied to locals first, since closing the overlay may
            // destroy the sheet and this handler with its captures. After the close only these
            // locals are used.
            const auto open = m_actions.openChat;
            const DesktopActiveChatEntry chosen = entry;
            platform::ModalOverlay::closeOverlayOf(this);
            if (open) open(chosen);
        });
        m_list->addWidget(row);
    }
    // Takes up the spare height so that a few rows stay at the top.
    m_list->addStretch();
    // Comes last, so receivers find the new rows in place. The emission from the constructor's own
    // rebuild reaches no one, as the creator cannot have connected yet.
    emit rebuilt();
}

}  // namespace calendar::detail
