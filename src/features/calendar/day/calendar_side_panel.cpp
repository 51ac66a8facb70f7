#include "features/calendar/day/calendar_side_panel.h"

#include "core/app_context.h"
#include "core/utils/person_name_script.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/desktop_detail_blocks.h"
#include "features/calendar/day/reservation_details_view.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "l10n/app_localizations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace calendar {

namespace {

// One list entry: a tap opens its block.
class SidePanelEntry : public QFrame {
public:
    SidePanelEntry(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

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
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    m_frameLayout->addWidget(m_noResults, 1);
    root->addWidget(m_frame);

    connect(m_expand, &QToolButton::clicked, this, [this] { if (m_controller) m_controller->toggleSideCollapsed(); });
    connect(m_collapse, &QToolButton::clicked, this, [this] { if (m_controller) m_controller->toggleSideCollapsed(); });
    connect(m_searchToggle, &QToolButton::clicked, this, &CalendarSidePanel::toggleSearch);
    connect(m_search, &QLineEdit::textChanged, this, &CalendarSidePanel::requestRebuild);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
    });
    connect(m_pendingTab, &QPushButton::clicked, this, [this] { if (m_controller) m_controller->setTab(DesktopSideTab::pending); });
    connect(m_confirmedTab, &QPushButton::clicked, this, [this] { if (m_controller) m_controller->setTab(DesktopSideTab::confirmed); });
    rebuild();
}

QString CalendarSidePanel::searchText() const { return m_search->text(); }

void CalendarSidePanel::setController(CalendarSlotsDesktopController &controller, bool dense) {
    if (m_controller != &controller) {
        if (m_details) {
            m_details->hide();
            m_details->deleteLater();
            m_details = nullptr;
        }
        m_controller = &controller;
        m_searchOpen = false;
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_dense = dense;
    requestRebuild();
}

void CalendarSidePanel::toggleSearch() {
    m_searchOpen = !m_searchOpen;
    if (!m_searchOpen) {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    rebuild();
    if (m_searchOpen) {
        QPointer<QLineEdit> field(m_search);
        QTimer::singleShot(0, this, [field] {
            if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
        });
    }
}

void CalendarSidePanel::requestRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<CalendarSidePanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

void CalendarSidePanel::applyLook() {
    const detail::SidePanelLook look = detail::SidePanelLook::current(m_dense);
    const QString frame = QStringLiteral("QFrame#sidePanelFrame{background:%1;border:1px solid %2;border-radius:%3px;}")
                              .arg(detail::cssColor(look.surface), detail::cssColor(look.outline))
                              .arg(CalendarSlotsDesktopConstants::cardRadius);
    if (m_frame->styleSheet() != frame) m_frame->setStyleSheet(frame);
    const QString title = QStringLiteral("color:%1;font-size:%2px;font-weight:800;")
                              .arg(detail::cssColor(look.text))
                              .arg(look.px(16));
    if (m_title->styleSheet() != title) m_title->setStyleSheet(title);
}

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
    m_title->setText(details ? (en ? QStringLiteral("Reservation details") : QStringLiteral("Detalji rezervacije"))
                             : (en ? QStringLiteral("Active reservations") : QStringLiteral("Aktivne rezervacije")));
    m_searchToggle->setVisible(!details);
    m_searchToggle->setIcon(platform::materialIcon(m_searchOpen ? QStringLiteral("close") : QStringLiteral("search")));
    m_searchRow->setVisible(!details && m_searchOpen);
    m_clear->setVisible(!m_search->text().isEmpty());
    m_tabs->setVisible(!details);
    if (details) {
        m_listScroll->hide();
        m_noResults->hide();
        if (!m_details) {
            m_details = new detail::ReservationDetailsView(m_context, *c, m_dense);
            m_frameLayout->addWidget(m_details, 1);
        } else {
            m_details->setDense(m_dense);
            m_details->requestRebuild();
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
    m_shown = detail::filterByClientSearch(c->listForTab(c->sideTab), m_search->text());
    const bool noResults = !detail::normalizeClientSearch(m_search->text()).isEmpty() && m_shown.isEmpty();
    m_noResults->setVisible(noResults);
    m_listScroll->setVisible(!noResults);
    rebuildList();
    emit rebuilt();
}

void CalendarSidePanel::rebuildList() {
    const detail::SidePanelLook look = detail::SidePanelLook::current(m_dense);
    const bool en = m_context.localizations()->isEnglish();
    const QString tag = m_context.localizations()->locale().bcp47Name();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sidePanelListContent"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 4, 0);
    v->setSpacing(6);
    QPointer<CalendarSlotsDesktopController> controller = m_controller;
    for (int i = 0; i < m_shown.size(); ++i) {
        const ReservationBlock b = m_shown[i];
        auto *entry = new SidePanelEntry([this, controller, b] {
            // After the click: opening rebuilds the panel and this entry goes with it.
            QTimer::singleShot(0, this, [controller, b] { if (controller) controller->openReservation(b); });
        });
        entry->setObjectName(QStringLiteral("sidePanelEntry_%1").arg(i));
        entry->setStyleSheet(QStringLiteral("QFrame#%1{background:transparent;border:1px solid %2;border-radius:%3px;}")
                                 .arg(entry->objectName(), detail::cssColor(look.outline))
                                 .arg(CalendarSlotsDesktopConstants::cardRadius));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 8, 0);
        row->setSpacing(8);
        auto *bar = new QFrame;
        bar->setFixedWidth(4);
        bar->setStyleSheet(QStringLiteral("background:%1;border:none;border-radius:2px;")
                               .arg(QColor::fromRgba(quint32(b.employeeColor)).name()));
        row->addWidget(bar);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 6, 0, 6);
        texts->setSpacing(2);
        const QString client = b.clientLine.trimmed().isEmpty() ? (en ? QStringLiteral("Client") : QStringLiteral("Klijent"))
                                                                : b.clientLine;
        auto *first = detail::panelLabel(look,
                                         detail::formatReservationCardDate(b.start) + QString::fromUtf8(" • ") + fmtHm(b.start) +
                                             QString::fromUtf8(" • ") + client,
                                         13, 800, look.text, QStringLiteral("sidePanelEntryTitle"));
        first->setMaximumHeight(first->fontMetrics().lineSpacing() * 2 + 4);
        texts->addWidget(first);
        texts->addWidget(detail::panelLabel(look, core::formatPersonNameForLocaleTag(b.employeeName, tag), 12, 500, look.muted,
                                            QStringLiteral("sidePanelEntryEmployee")));
        const QString services = b.serviceOnlyLine();
        if (!services.isEmpty()) {
            auto *s = detail::panelLabel(look, services, 12, 500, look.muted, QStringLiteral("sidePanelEntryServices"));
            s->setWordWrap(false);
            texts->addWidget(s);
        }
        row->addLayout(texts, 1);
        if (b.ownerUnreadCount > 0) {
            auto *badge = new QLabel(QString::number(b.ownerUnreadCount));
            badge->setObjectName(QStringLiteral("sidePanelEntryBadge"));
            badge->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:9px;padding:1px 7px;"
                                                "font-size:%2px;font-weight:800;}")
                                     .arg(detail::cssColor(look.primary))
                                     .arg(look.px(12)));
            row->addWidget(badge, 0, Qt::AlignVCenter);
        }
        v->addWidget(entry);
    }
    v->addStretch(1);
    m_listScroll->setWidget(content);  // deletes the previous list
    m_listContent = content;
}

}  // namespace calendar
