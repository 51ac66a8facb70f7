/*
 * Builds a screen's fixed parts once, then redraws its list as a whole for each new set of items.
 * show() picks one of the two stack pages, makes the cards from what the callback gives, and swaps
 * the finished content into the scroll area in one step. The ids are remembered in row order while
 * drawing, and movedIds() answers from that memory, so it speaks of the list drawn last. Clicks
 * and row moves are passed on to the caller.
 */
#include "features/settings/services/catalog_list_frame.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::detail {

CatalogListFrame buildCatalogListFrame(QWidget *screen, const QString &title, const QString &emptyText,
                                       const QString &emptyName, const QString &addLabel, const QString &addName) {
    CatalogListFrame frame;
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new platform::AppBar(title));
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    frame.stack = new QStackedWidget;
    frame.emptyPage = new QWidget;
    auto *emptyLayout = new QVBoxLayout(frame.emptyPage);
    QLabel *empty = platform::plainLabel(emptyText, emptyName);
    empty->setAlignment(Qt::AlignCenter);
    // The spare height is split one to two: of 300 free units, 100 go above the text and 200 below
    // it.
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(empty);
    emptyLayout->addStretch(2);
    // A stacked widget makes its first page current, so the empty page shows until show() has rows
    // to draw.
    frame.stack->addWidget(frame.emptyPage);
    frame.scroll = new QScrollArea;
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.stack->addWidget(frame.scroll);
    bodyLayout->addWidget(frame.stack, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    frame.addButton = new QPushButton(platform::materialIcon(QStringLiteral("add")), addLabel);
    frame.addButton->setObjectName(addName);
    bottom->addWidget(frame.addButton);
    bodyLayout->addLayout(bottom);
    layout->addWidget(body, 1);
    return frame;
}

namespace {

QToolButton *rowButton(const QString &name, const QString &icon, const std::function<void()> &onClick) {
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(platform::materialIcon(icon));
    button->setAutoRaise(true);
    // The lambda keeps its own copy of the function, because the row data it came from is gone
    // after the loop step. With no function set, a click does nothing.
    QObject::connect(button, &QToolButton::clicked, button, [onClick] {
        if (onClick) onClick();
    });
    return button;
}

}  // namespace

// The task is taken by value, so it lives in this coroutine's own frame while it is awaited. Only
// exceptions derived from std::exception are swallowed.
QCoro::Task<> writeQuietly(QCoro::Task<> write) {
    try {
        co_await std::move(write);
    } catch (const std::exception &) {
    }
}

CatalogList::CatalogList(const CatalogListFrame &frame, QString kind) : m_frame(frame), m_kind(std::move(kind)) {}

platform::ReorderableList *CatalogList::show(qsizetype count, const std::function<CatalogRow(qsizetype)> &rowAt) {
    // Only the page changes here: the old cards stay in the scroll area until a later call with
    // rows replaces them.
    if (count == 0) {
        m_frame.stack->setCurrentWidget(m_frame.emptyPage);
        return nullptr;
    }
    // Replacing the content would delete the row being dragged. The return comes before m_shownIds
    // is cleared, so the indexes of the coming drop still match the remembered ids.
    if (QWidget *old = m_frame.scroll->widget()) {
        for (const auto *list : old->findChildren<platform::ReorderableList *>()) {
            if (list->isDragging()) return nullptr;
        }
    }
    const QString capitalized = m_kind.left(1).toUpper() + m_kind.mid(1);
    // Read before the swap, since the bar's range follows the content it scrolls.
    const int scrolled = m_frame.scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 72);  // room for the add button under the last row
    auto *list = new platform::ReorderableList;
    list->setObjectName(m_kind + QStringLiteral("List"));
    list->setSpacing(8);
    m_shownIds.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const CatalogRow item = rowAt(i);
        m_shownIds.append(item.id);
        auto *row = new QFrame;
        row->setObjectName(m_kind + QStringLiteral("Row_") + item.id);
        platform::setRole(row, QStringLiteral("outlinedCardPanel"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 10, 8, 10);
        // The layout hands the leading widget and the chips to the row, which deletes them with
        // itself, so rowAt has to make new ones on every call.
        if (item.leading) rowLayout->addWidget(item.leading);
        auto *texts = new QVBoxLayout;
        QLabel *title = platform::plainLabel(item.title, item.titleName);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        texts->addWidget(title);
        auto *chips = new QHBoxLayout;
        for (QWidget *chip : item.chips) chips->addWidget(chip);
        chips->addStretch(1);
        texts->addLayout(chips);
        rowLayout->addLayout(texts, 1);
        QWidget *handle = platform::ReorderableList::makeHandle();
        handle->setObjectName(m_kind + QStringLiteral("Handle:") + item.id);
        rowLayout->addWidget(handle);
        rowLayout->addWidget(rowButton(QStringLiteral("edit") + capitalized + QLatin1Char(':') + item.id,
                                       QStringLiteral("edit"), item.onEdit));
        rowLayout->addWidget(rowButton(QStringLiteral("delete") + capitalized + QLatin1Char(':') + item.id,
                                       QStringLiteral("delete"), item.onDelete));
        list->addRow(item.id, row, handle);
    }
    contentLayout->addWidget(list);
    contentLayout->addStretch(1);
    // Taken out first because setWidget() would delete the old content at once. deleteLater() lets
    // a click handler of one of its own buttons lead to this call.
    if (QWidget *old = m_frame.scroll->takeWidget()) old->deleteLater();
    m_frame.scroll->setWidget(content);
    // setValue() keeps the position within the bar's range, so a list that became shorter is not
    // scrolled past its end.
    m_frame.scroll->verticalScrollBar()->setValue(scrolled);
    m_frame.stack->setCurrentWidget(m_frame.scroll);
    return list;
}

// Gives a reordered list without changing m_shownIds, which keeps the drawn order until show()
// draws rows again.
QStringList CatalogList::movedIds(int oldIndex, int newIndex) const {
    return platform::ReorderableList::movedIds(m_shownIds, oldIndex, newIndex);
}

}  // namespace settings::detail
