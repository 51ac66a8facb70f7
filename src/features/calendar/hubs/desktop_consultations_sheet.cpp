/*
 * Builds the content of the consultations sheet: a notice when there is nothing to show, otherwise
 * a title bar over a scrolling list of rows. The constructor lays it all out from the entries it
 * is given, so later changes to the reservations do not reach an open sheet. A click on a row
 * closes the surrounding overlay first and then hands that row's entry to the caller's callback.
 */
#include "features/calendar/hubs/desktop_consultations_sheet.h"

#include "features/calendar/hubs/hub_chat_row.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

DesktopConsultationsSheet::DesktopConsultationsSheet(QList<DesktopActiveChatEntry> entries,
                                                     std::function<void(const DesktopActiveChatEntry &)> openChat,
                                                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("consultationsSheet"));
    setMinimumWidth(480);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(0);
    if (entries.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Trenutno nema konsultacija ni upita."));
        empty->setObjectName(QStringLiteral("consultationsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(220);
        v->addWidget(empty);
        // An empty sheet ends here: it has no title bar, no close button and no minimum height
        // beyond the notice's own 220.
        return;
    }
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 8);
    header->addWidget(new platform::Icon(QStringLiteral("help_outline"), 24));
    auto *title = new QLabel(QStringLiteral("Konsultacije i upiti"));
    title->setObjectName(QStringLiteral("consultationsTitle"));
    platform::setRole(title, QStringLiteral("paneTitle"));
    header->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("consultationsClose"));
    close->setAutoRaise(true);
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close);
    v->addLayout(header);
    v->addWidget(platform::makeDivider());

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DesktopActiveChatEntry entry = entries[i];
        if (i > 0) list->addWidget(platform::makeDivider());
        auto *row = new HubChatRow(entry, QStringLiteral("help_outline"), nullptr);
        // The closure keeps its own copies of the entry and the callback. They are copied again to
        // the stack before closing, because closing may destroy this sheet and the closure with
        // it, and the call afterwards must not read from either.
        connect(row, &HubChatRow::clicked, this, [this, entry, openChat] {
            const auto open = openChat;
            const DesktopActiveChatEntry chosen = entry;
            platform::ModalOverlay::closeOverlayOf(this);
            if (open) open(chosen);
        });
        list->addWidget(row);
    }
    list->addStretch();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    // Grows with the rows up to a cap: 3 rows ask for 120 + 216 = 336, 5 rows for 480, while 6
    // rows would need 552 and get 520.
    setMinimumHeight(std::min<int>(520, 120 + int(entries.size()) * 72));
}

}  // namespace calendar::detail
