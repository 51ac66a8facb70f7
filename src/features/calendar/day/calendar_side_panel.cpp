/*
 * Builds the side panel's widget tree once and afterwards only shows, hides and updates parts of
 * it. Changes reach it through setController, the search field and the search toggle;
 * requestRebuild gathers the first two into one deferred rebuild, while toggleSearch rebuilds at
 * once. rebuild reads the controller and settles on one of three states: collapsed, details or
 * list. In the list state it filters the controller's reservations into m_shown, and updateList
 * then matches the entry widgets to that list, reusing those whose reservation is still there.
 * ListLayout stacks the entries and answers the scroll area's height questions. Button clicks go
 * to the controller and are not applied to the panel directly.
 */
#include "features/calendar/day/calendar_side_panel.h"

#include "core/app_context.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/desktop_detail_blocks.h"
#include "features/calendar/day/reservation_details_view.h"
#include "features/calendar/day/side_panel_entry.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

namespace calendar {

namespace {

// The button is made without a parent; the layout it is added to gives it one, and with that an
// owner.
QToolButton *iconButton(const QString &name, const QString &icon, const QString &tooltip) {
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(platform::materialIcon(icon));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// The list's column: the entries top down at the column's width, each as high as its texts need
// there. A plain column does less per entry than a box layout's stretch and size negotiation,
// which a move of the resize handle repeats for every entry.
class CalendarSidePanel::ListLayout : public QLayout {
public:
    // Passing the content widget to QLayout installs this layout on it, so widgets added later
    // become its children.
    explicit ListLayout(QWidget *content) : QLayout(content) {}
    // Deletes the layout items only; the entry widgets belong to the content widget. The call is
    // qualified because virtual dispatch no longer reaches past this class during destruction.
    ~ListLayout() override {
        while (QLayoutItem *item = ListLayout::takeAt(0)) delete item;
    }

    // An index past the end appends. addChildWidget has to come first: it takes the widget out of
    // any layout it is still in and makes it a child of the content widget.
    void insertWidget(int index, QWidget *widget) {
        addChildWidget(widget);
        m_items.insert(std::clamp<qsizetype>(index, 0, m_items.size()), new QWidgetItemV2(widget));
        invalidate();
    }
    void addItem(QLayoutItem *item) override {
        m_items.append(item);
        invalidate();
    }
    // value() gives null for an index outside the list, which is how QLayout's own loops,
    // removeWidget among them, find the end.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    // Hands the item over to the caller, who must delete it. The widget inside stays alive and
    // keeps its parent.
    QLayoutItem *takeAt(int index) override {
        if (index < 0 || index >= m_items.size()) return nullptr;
        QLayoutItem *item = m_items.takeAt(index);
        invalidate();
        return item;
    }
    int count() const override { return int(m_items.size()); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Sums the heights at this width and remembers the answer for the last width asked, as Qt may
    // ask the same question several times in one layout pass. With margins 0, 0, 4, 0 and spacing
    // 6, a width of 200 leaves 196 for the entries; two of them, 40 and 50 high, give 40 + 6 + 50
    // = 96.
    int heightForWidth(int width) const override {
        if (width != m_hfwWidth) {
            const QMargins m = contentsMargins();
            const int inner = width - m.left() - m.right();
            int height = m.top() + m.bottom();
            int shown = 0;
            for (QLayoutItem *item : m_items) {
                // Hidden entries count as empty. setGeometry skips them in the same way, and the
                // two must agree or the column's height would not fit its contents.
                if (item->isEmpty()) continue;
                // The gap is added before each shown entry but the first, so hidden ones leave no
                // double spacing.
                height += heightOf(item, inner) + (shown++ ? spacing() : 0);
            }
            m_hfwWidth = width;
            m_hfwHeight = height;
        }
        return m_hfwHeight;
    }
    // The widest entry sets the width, and the height is the one that belongs to that width.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        int width = 0;
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty()) width = std::max(width, item->sizeHint().width());
        width += m.left() + m.right();
        return {width, heightForWidth(width)};
    }
    // Names only the margins as height, because the real height depends on the width and comes
    // from heightForWidth. A fixed minimum taken from the entries would be wrong as soon as the
    // column is resized.
    QSize minimumSize() const override {
        const QMargins m = contentsMargins();
        int width = 0;
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty()) width = std::max(width, item->minimumSize().width());
        return {width + m.left() + m.right(), m.top() + m.bottom()};
    }
    // Qt calls this when an entry's size hint changes. Without the reset, heightForWidth would go
    // on answering with the old height for the same width.
    void invalidate() override {
        m_hfwWidth = -1;
        QLayout::invalidate();
    }
    // Places entries with the same heightOf and spacing that heightForWidth adds up. The spacing
    // after the last entry only moves y and takes no room.
    void setGeometry(const QRect &rect) override {
        QLayout::setGeometry(rect);
        const QRect inner = rect.marginsRemoved(contentsMargins());
        int y = inner.top();
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty()) continue;
            const int height = heightOf(item, inner.width());
            item->setGeometry(QRect(inner.left(), y, inner.width(), height));
            y += height + spacing();
        }
    }

private:
    // Entries with wrapping text answer for the given width; others have one height whatever the
    // width.
    static int heightOf(QLayoutItem *item, int width) {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }

    QList<QLayoutItem *> m_items;
    // -1 means nothing is remembered. Both fields are mutable because the const size queries fill
    // them.
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
};

// Sets up all widgets but the details view, which rebuild creates when it is needed. There is no
// controller yet, so the closing rebuild only settles which of the two outer widgets shows.
CalendarSidePanel::CalendarSidePanel(core::AppContext &context, QWidget *parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("calendarSidePanel"));
    const bool en = context.localizations()->isEnglish();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_collapsed = new QWidget;
    auto *collapsedLayout = new QVBoxLayout(m_collapsed);
    m_expand = iconButton(QStringLiteral("sidePanelExpand"), QStringLiteral("chevron_left"),
                          en ? QStringLiteral("Expand panel") : QString::fromUtf8("Proširi panel"));
    collapsedLayout->addStretch(1);
    collapsedLayout->addWidget(m_expand, 0, Qt::AlignHCenter);
    collapsedLayout->addStretch(1);
    root->addWidget(m_collapsed);

    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("sidePanelFrame"));
    // Before the frame is first shown: a frame's edges count in its layout from then on.
    m_frame->setProperty("zdRole", QStringLiteral("sidePanelFrame"));
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(10, 8, 10, 10);
    m_frameLayout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(2);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("sidePanelTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    const QString searchTip = en ? QStringLiteral("Search client...") : QStringLiteral("Traži klijenta...");
    m_searchToggle = iconButton(QStringLiteral("sidePanelSearchToggle"), QStringLiteral("search"), searchTip);
    header->addWidget(m_searchToggle);
    m_collapse = iconButton(QStringLiteral("sidePanelCollapse"), QStringLiteral("chevron_right"),
                            en ? QStringLiteral("Collapse panel") : QStringLiteral("Smanji panel"));
    header->addWidget(m_collapse);
    m_frameLayout->addLayout(header);

    m_searchRow = new QWidget;
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("sidePanelSearch"));
    m_search->setPlaceholderText(searchTip);
    m_search->addAction(platform::materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search, 1);
    m_clear = iconButton(QStringLiteral("sidePanelSearchClear"), QStringLiteral("close"),
                         en ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"));
    searchLayout->addWidget(m_clear);
    m_frameLayout->addWidget(m_searchRow);

    m_tabs = new QWidget;
    auto *tabs = new QHBoxLayout(m_tabs);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(8);
    m_pendingTab = new detail::TabButton(en ? QStringLiteral("Pending") : QString::fromUtf8("Na čekanju"));
    m_pendingTab->setObjectName(QStringLiteral("sidePanelTabPending"));
    m_confirmedTab = new detail::TabButton(en ? QStringLiteral("Confirmed") : QString::fromUtf8("Potvrđena"));
    m_confirmedTab->setObjectName(QStringLiteral("sidePanelTabConfirmed"));
    tabs->addWidget(m_pendingTab, 1);
    tabs->addWidget(m_confirmedTab, 1);
    m_frameLayout->addWidget(m_tabs);

    m_listScroll = new QScrollArea;
    m_listScroll->setObjectName(QStringLiteral("sidePanelList"));
    // The content follows the viewport's width, so the entries wrap to the panel and a horizontal
    // bar is not needed.
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget;
    m_listContent->setObjectName(QStringLiteral("sidePanelListContent"));
    m_listLayout = new ListLayout(m_listContent);
    // The 4 pixels on the right keep the entries off the vertical scroll bar.
    m_listLayout->setContentsMargins(0, 0, 4, 0);
    m_listLayout->setSpacing(6);
    m_listScroll->setWidget(m_listContent);
    m_frameLayout->addWidget(m_listScroll, 1);

    m_noResults = new QWidget;
    m_noResults->setObjectName(QStringLiteral("sidePanelNoResults"));
    auto *nr = new QVBoxLayout(m_noResults);
    nr->addStretch(1);
    auto *nrIcon = new QLabel;
    nrIcon->setPixmap(platform::materialIcon(QStringLiteral("search_off")).pixmap(32, 32));
    nr->addWidget(nrIcon, 0, Qt::AlignHCenter);
    auto *nrText = new QLabel(en ? QStringLiteral("No results") : QStringLiteral("Nema rezultata"));
    nrText->setObjectName(QStringLiteral("sidePanelNoResultsText"));
    nr->addWidget(nrText, 0, Qt::AlignHCenter);
    nr->addStretch(1);
    // Has the same stretch as the list. rebuild shows only one of the two, or the details view in
    // their place, and that one fills the rest of the frame.
    m_frameLayout->addWidget(m_noResults, 1);
    root->addWidget(m_frame);

    // The handlers look up m_controller when clicked, so these connections stay valid when
    // setController brings in another one. It is null before the first call and after the
    // controller is destroyed.
    connect(m_expand, &QToolButton::clicked, this, [this] {
        if (m_controller) m_controller->toggleSideCollapsed();
    });
    connect(m_collapse, &QToolButton::clicked, this, [this] {
        if (m_controller) m_controller->toggleSideCollapsed();
    });
    connect(m_searchToggle, &QToolButton::clicked, this, &CalendarSidePanel::toggleSearch);
    connect(m_search, &QLineEdit::textChanged, this, &CalendarSidePanel::requestRebuild);
    // Clearing emits textChanged, which asks for the rebuild that also hides this button.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
    });
    connect(m_pendingTab, &QPushButton::clicked, this, [this] {
        if (m_controller) m_controller->setTab(DesktopSideTab::pending);
    });
    connect(m_confirmedTab, &QPushButton::clicked, this, [this] {
        if (m_controller) m_controller->setTab(DesktopSideTab::confirmed);
    });
    rebuild();
}

QString CalendarSidePanel::searchText() const { return m_search->text(); }

void CalendarSidePanel::setController(CalendarSlotsDesktopController &controller, bool dense) {
    if (m_controller != &controller) {
        // The details view was built with a reference to the former controller, so it can't be
        // kept. The pointer is reset by hand because a QPointer turns null only once the deferred
        // deletion runs, and until then rebuild would take the old view for a usable one.
        if (m_details) {
            m_details->hide();
            m_details->deleteLater();
            m_details = nullptr;
        }
        m_controller = &controller;
        m_searchOpen = false;
        // The text still changes, only the signal is held back; the request at the end covers the
        // rebuild.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_dense = dense;
    requestRebuild();
}

// Closing also empties the field, so a search that can't be seen never filters the list.
void CalendarSidePanel::toggleSearch() {
    m_searchOpen = !m_searchOpen;
    if (!m_searchOpen) {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    rebuild();
    if (m_searchOpen) {
        QPointer<QLineEdit> field(m_search);
        // Focus waits for the next turn of the event loop, after rebuild has shown the row. By
        // then the field may be hidden again, by a second toggle for instance, hence the
        // visibility check.
        QTimer::singleShot(0, this, [field] {
            if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Any number of requests before the event loop turns give one rebuild: three quick calls start one
// timer, and the flag turns the other two away.
void CalendarSidePanel::requestRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<CalendarSidePanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Reset before rebuilding, so that a request made during the rebuild, such as by a slot on
        // rebuilt, starts a new timer and isn't lost.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

void CalendarSidePanel::applyLook() {
    const detail::SidePanelLook look = detail::SidePanelLook::current(m_dense);
    detail::setPanelRole(m_title, look, QStringLiteral("sidePanelTitle"));
}

// Each of the three ways out emits rebuilt. Without a controller, or when collapsed, it returns
// before the title and list are touched, so they keep their last state until the panel expands.
void CalendarSidePanel::rebuild() {
    const bool en = m_context.localizations()->isEnglish();
    CalendarSlotsDesktopController *c = m_controller;
    const bool collapsed = c && c->sideCollapsed;
    m_collapsed->setVisible(collapsed);
    m_frame->setVisible(!collapsed);
    if (!c || collapsed) {
        emit rebuilt();
        return;
    }
    applyLook();
    const bool details = c->sideMode == DesktopSideMode::details;
    // Only what changed is set: a new icon or text repaints its widget, on every notification.
    const QString title = details
                              ? (en ? QStringLiteral("Reservation details") : QStringLiteral("Detalji rezervacije"))
                              : (en ? QStringLiteral("Active reservations") : QStringLiteral("Aktivne rezervacije"));
    if (m_title->text() != title) m_title->setText(title);
    m_searchToggle->setVisible(!details);
    // The flag records which icon the button has now. It starts false, matching the search icon
    // set in the constructor.
    if (m_searchToggleShowsClose != m_searchOpen) {
        m_searchToggleShowsClose = m_searchOpen;
        m_searchToggle->setIcon(
            platform::materialIcon(m_searchOpen ? QStringLiteral("close") : QStringLiteral("search")));
    }
    m_searchRow->setVisible(!details && m_searchOpen);
    m_clear->setVisible(!m_search->text().isEmpty());
    m_tabs->setVisible(!details);
    if (details) {
        m_listScroll->hide();
        m_noResults->hide();
        // Created on the first rebuild in details mode and refreshed on later ones, so it keeps
        // its own state for as long as that mode lasts.
        if (!m_details) {
            m_details = new detail::ReservationDetailsView(m_context, *c, m_dense);
            m_frameLayout->addWidget(m_details, 1);
        } else {
            m_details->setDense(m_dense);
            m_details->refresh();
        }
        m_details->show();
        emit rebuilt();
        return;
    }
    if (m_details) {
        m_details->hide();
        m_details->deleteLater();
        m_details = nullptr;
    }
    const detail::SidePanelLook look = detail::SidePanelLook::current(m_dense);
    m_pendingTab->setSelectedLook(look, c->sideTab == DesktopSideTab::pending);
    m_confirmedTab->setSelectedLook(look, c->sideTab == DesktopSideTab::confirmed);
    // Holding a copy of the list is what makes the comparison reliable: while the copy shares the
    // data, a write by the controller must detach to new memory, and isSharedWith then turns
    // false. The date is included so that the first rebuild after midnight reads the list again.
    ListInputs inputs{c->reservations, c->sideTab, m_search->text(), platform::Clock::now().date()};
    if (!m_listInputs || !(*m_listInputs == inputs)) {
        // The search is read from inputs here, so the move has to stay after this line.
        m_shown = detail::filterByClientSearch(c->listForTab(c->sideTab), inputs.search);
        m_listInputs = std::move(inputs);
    }
    // Tests the normalized text, so a field with only spaces is no search, and an empty tab then
    // shows an empty list and not the message.
    const bool noResults = !detail::normalizeClientSearch(m_search->text()).isEmpty() && m_shown.isEmpty();
    m_noResults->setVisible(noResults);
    m_listScroll->setVisible(!noResults);
    // Runs even when m_shown is unchanged, since the look or language may have changed.
    updateList();
    emit rebuilt();
}

void CalendarSidePanel::updateList() {
    const detail::SidePanelLook look = detail::SidePanelLook::current(m_dense);
    const detail::SidePanelEntry::Texts texts{m_context.localizations()->isEnglish(),
                                              m_context.localizations()->locale().bcp47Name()};
    // Joins the parts of the look and language that make existing entries outdated. The look is
    // given to an entry when it is constructed, so a difference here means new widgets.
    const QString lookKey =
        QStringList{look.dark ? QStringLiteral("dark") : QStringLiteral("light"), QString::number(look.scale),
                    look.primary.name(), look.text.name(), texts.localeTag}
            .join(QLatin1Char('|'));
    if (lookKey != m_entriesLook) {
        // Another look or language: every entry is made anew.
        for (detail::SidePanelEntry *entry : std::as_const(m_entries)) {
            m_listLayout->removeWidget(entry);
            entry->hide();
            entry->deleteLater();
        }
        m_entries.clear();
        m_entriesLook = lookKey;
    }
    // Whatever is still in previous after the loop is no longer listed. The clear puts the
    // moved-from hash in a known state before it is filled again.
    QHash<QString, detail::SidePanelEntry *> previous = std::move(m_entries);
    m_entries.clear();
    QHash<QString, int> seen;
    QPointer<CalendarSlotsDesktopController> controller = m_controller;
    for (int i = 0; i < m_shown.size(); ++i) {
        const ReservationBlock &b = m_shown.at(i);
        // Several blocks can share one document id, so a running number keeps them apart: two
        // blocks of "a" get "a#0" and "a#1". With the id alone, the second would replace the first
        // in m_entries.
        const QString key = b.docId + QLatin1Char('#') + QString::number(seen[b.docId]++);
        detail::SidePanelEntry *entry = previous.take(key);
        if (!entry) {
            entry = new detail::SidePanelEntry(look, [this, controller](const ReservationBlock &tapped) {
                // After the click: opening rebuilds the panel.
                QTimer::singleShot(0, this, [controller, tapped] {
                    if (controller) controller->openReservation(tapped);
                });
            });
            entry->setBlock(b, texts);
        } else if (!(entry->block() == b)) {
            entry->setBlock(b, texts);
        }
        m_entries.insert(key, entry);
        // In list order.
        QLayoutItem *at = m_listLayout->itemAt(i);
        // Only entries out of place are moved. From A, B, C with B gone, position 1 holds B where
        // C is wanted, so C is inserted there, giving A, C, B; the loop below then removes B. For
        // a new entry removeWidget finds nothing to remove.
        if (!at || at->widget() != entry) {
            m_listLayout->removeWidget(entry);
            m_listLayout->insertWidget(i, entry);
        }
        // The name follows the position, so a kept entry is renamed when it moves up or down.
        const QString name = QStringLiteral("sidePanelEntry_%1").arg(i);
        if (entry->objectName() != name) entry->setObjectName(name);
    }
    for (detail::SidePanelEntry *gone : std::as_const(previous)) {
        m_listLayout->removeWidget(gone);
        // Deletion waits for the event loop, so the entry is hidden now or it would stay painted
        // until then.
        gone->hide();
        gone->deleteLater();
    }
}

}  // namespace calendar
