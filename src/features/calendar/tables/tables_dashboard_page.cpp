/*
 * Shows one day's table reservations of a business as a coloured floor plan, under a bar that
 * chooses zone, month and day. Input and state travel in a loop: the widgets' callbacks call the
 * controller, the controller signals changed(), and the view's refresh() reads the state again and
 * hands it to the top bar and the viewport. The top bar and the day strip remember what they last
 * showed, so chips and day cells are rebuilt only when that differs. The page creates the
 * controller, then the view that listens to it, and starts the first load last.
 */
#include "features/calendar/tables/tables_dashboard_page.h"

#include "core/app_context.h"
#include "features/calendar/tables/dashboard_floorplan_painter.h"
#include "features/calendar/tables/floorplan_viewport.h"
#include "features/calendar/tables/table_reservations_sheet.h"
#include "features/calendar/tables/tables_dashboard_texts.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace tables_dashboard {

namespace {

// The strip has no parent yet; the caller's layout takes it over. Being resizable, the content
// fills the strip's width, and a horizontal scroll bar appears only when the row needs more room
// than that.
QScrollArea *horizontalStrip(int height, const QString &name) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(height);
    platform::setRole(scroll, QStringLiteral("clear"));
    return scroll;
}

// The local calendar day by the platform clock, which decides where the current month's strip
// begins.
QDate today() { return platform::Clock::now().toLocalTime().date(); }

}  // namespace

LegendDot::LegendDot(const QColor &color, const QString &label, QWidget *parent) : QWidget(parent), m_color(color) {
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(16, 0, 0, 0);
    h->setSpacing(0);
    auto *text = new QLabel(label);
    text->setObjectName(QStringLiteral("tablesLegendLabel"));
    platform::setRole(text, QStringLiteral("small"));
    h->addWidget(text);
}

void LegendDot::paintEvent(QPaintEvent *) {
    // The dot sits in the left margin: 10 across, 6 before the label.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // Centred on the widget's height: at a height of 20 the dot covers y 5 to 15, whatever the
    // label's font makes the row.
    p.drawEllipse(QRectF(0, height() / 2.0 - 5, 10, 10));
}

// The selection is fixed for the cell's life; DayStrip makes new cells when another day is chosen.
// The object name carries the day's key, as in "tablesDay:2024-03-05", so a single cell can be
// found by its date.
DayCell::DayCell(const QDate &day, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_day(day), m_selected(selected) {
    setObjectName(QStringLiteral("tablesDay:") + TablesDashboardController::dayKey(day));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(46, 44);
}

void DayCell::paintEvent(QPaintEvent *) {
    const auto &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    // Half a pixel in on each side, so that the 1 pixel outline falls on whole pixels and is not
    // cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? t.primary : t.outlineVariant, 1));
    p.setBrush(m_selected ? platform::ThemeTokens::withAlpha(t.primary, 0.12) : QColor(Qt::transparent));
    p.drawRoundedRect(r, platform::ThemeTokens::current().blockRadius, platform::ThemeTokens::current().blockRadius);
    QFont small(t.fontFamily);
    small.setPixelSize(platform::ThemeTokens::current().smallPixelSize);
    small.setWeight(QFont::DemiBold);
    QFont big(t.fontFamily);
    big.setPixelSize(platform::ThemeTokens::current().subtitlePixelSize);
    big.setWeight(QFont::ExtraBold);
    const QFontMetricsF sm(small), bm(big);
    // Both lines and the 2 pixel gap are centred as one block. With line heights of 14 and 20 the
    // total is 36, which leaves 4 pixels above and below in a cell 44 high.
    const double total = sm.height() + 2 + bm.height();
    const double top = (height() - total) / 2;
    p.setFont(small);
    p.setPen(m_selected ? t.primary : t.onSurfaceVariant);
    p.drawText(QRectF(0, top, width(), sm.height()), Qt::AlignCenter, dow(m_day.dayOfWeek()));
    p.setFont(big);
    p.setPen(m_selected ? t.primary : platform::ThemeTokens::withAlpha(t.onSurface, 0.87));
    p.drawText(QRectF(0, top + sm.height() + 2, width(), bm.height()), Qt::AlignCenter, QString::number(m_day.day()));
}

// The scroll area and the label for a past month share one place in the layout. Both are 56 high
// and setValues() shows one of them at a time, so paging between months does not move what lies
// below.
DayStrip::DayStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tablesDayStrip"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_scroll = horizontalStrip(56, QStringLiteral("tablesDayScroll"));
    m_past = new QLabel(QStringLiteral("Ovaj mjesec je u prošlosti."));
    m_past->setObjectName(QStringLiteral("tablesMonthPast"));
    m_past->setFixedHeight(56);
    platform::setRole(m_past, QStringLiteral("hintStrong"));
    v->addWidget(m_scroll);
    v->addWidget(m_past);
    m_past->hide();
}

// Empty until the first setValues() call has made a row, and for a past month, whose row has no
// cells.
QList<DayCell *> DayStrip::cells() const {
    return m_row ? m_row->findChildren<DayCell *>(QString(), Qt::FindDirectChildrenOnly) : QList<DayCell *>();
}

void DayStrip::setValues(const QDate &month, const QDate &selectedDay, std::function<void(const QDate &)> onSelectDay) {
    // Stored before the early return below: existing cells look the callback up when they are
    // clicked, so they use the newest one without being rebuilt.
    m_onSelectDay = std::move(onSelectDay);
    const bool enabled = bool(m_onSelectDay);
    const QDate now = today();
    // With the same month, selection and date the cells stay and only their enabled state follows,
    // which also keeps the scroll position while a load starts and ends. Today's date is compared
    // too, because after midnight the current month's strip has to start one day later.
    if (m_row && month == m_month && selectedDay == m_selected && now == m_today) {
        for (DayCell *cell : cells()) cell->setEnabled(enabled);
        return;
    }
    m_month = month;
    m_selected = selectedDay;
    m_today = now;
    const DayStripDays strip = dayStripDays(month, now);
    m_past->setVisible(strip.past);
    m_scroll->setVisible(!strip.past);
    // The old row may hold the cell whose click brought us here: it goes after the click.
    if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
    // m_row moves to the new row at once, so cells() no longer reports the old cells although they
    // live until the event loop deletes them. A past month gets an empty row as well, which lets
    // the next equal call return early.
    m_row = new QWidget;
    auto *h = new QHBoxLayout(m_row);
    h->setContentsMargins(0, 6, 0, 6);
    h->setSpacing(8);
    for (const QDate &day : strip.days) {
        auto *cell = new DayCell(day, day == selectedDay, m_row);
        cell->setEnabled(enabled);
        connect(cell, &DayCell::clicked, this, [this, day] {
            if (m_onSelectDay) m_onSelectDay(day);
        });
        h->addWidget(cell);
    }
    // Takes up the spare width, so that a short strip, such as the last two days of a month, stays
    // at the left edge instead of spreading out.
    h->addStretch();
    // The row gets its layout and cells before it is handed over, as QScrollArea needs the layout
    // in place to size and show it. From here the scroll area owns the row.
    m_scroll->setWidget(m_row);
}

// The arrows read their callbacks at the moment of the click, so the owner may set them after
// construction, and an unset one makes the click do nothing. Chips and the month's text stay empty
// until setValues().
TopBar::TopBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tablesTopBar"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 8, 12, 0);
    v->setSpacing(0);
    m_chipsScroll = horizontalStrip(42, QStringLiteral("tablesZoneChips"));
    v->addWidget(m_chipsScroll);
    v->addSpacing(10);
    auto *month = new QHBoxLayout;
    m_prev = new QToolButton;
    m_prev->setObjectName(QStringLiteral("tablesPrevMonth"));
    m_prev->setIcon(platform::materialIcon(QStringLiteral("chevron_left")));
    m_prev->setAutoRaise(true);
    m_next = new QToolButton;
    m_next->setObjectName(QStringLiteral("tablesNextMonth"));
    m_next->setIcon(platform::materialIcon(QStringLiteral("chevron_right")));
    m_next->setAutoRaise(true);
    m_monthLabel = new QLabel;
    m_monthLabel->setObjectName(QStringLiteral("tablesMonthLabel"));
    m_monthLabel->setAlignment(Qt::AlignCenter);
    platform::setRole(m_monthLabel, QStringLiteral("subheading"));
    connect(m_prev, &QToolButton::clicked, this, [this] {
        if (onPrevMonth) onPrevMonth();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (onNextMonth) onNextMonth();
    });
    month->addWidget(m_prev);
    month->addWidget(m_monthLabel, 1);
    month->addWidget(m_next);
    v->addLayout(month);
    m_days = new DayStrip;
    v->addWidget(m_days);
}

void TopBar::setValues(const QDate &month, const QDate &selectedDay, const QList<ZoneVm> &zones,
                       const std::optional<QString> &selectedZoneId, bool busy) {
    // Only what a chip shows or sends is compared, in order. A renamed, added or moved zone
    // rebuilds the chips; a zone whose default floor plan alone changed does not.
    QList<QPair<QString, QString>> shown;
    for (const ZoneVm &z : zones) shown.append({z.id, z.name});
    if (!m_chips || shown != m_shownZones) {
        m_shownZones = shown;
        // Deleted later rather than now, since this call may come from a click on one of these
        // very chips.
        if (QWidget *old = m_chipsScroll->takeWidget()) old->deleteLater();
        m_chips = new QWidget;
        auto *h = new QHBoxLayout(m_chips);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (const ZoneVm &z : zones) {
            auto *chip = new QPushButton(m_chips);
            // A zone's name is the owner's text: shown as typed, never as markup.
            chip->setText(z.name);
            chip->setObjectName(QStringLiteral("tablesZoneChip:") + z.id);
            chip->setCheckable(true);
            chip->setAutoExclusive(false);
            platform::setButtonVariant(chip, QStringLiteral("outlined"));
            const QString id = z.id;
            connect(chip, &QPushButton::clicked, this, [this, id, chip] {
                // A click toggles a checkable button, so clicking the chosen zone again would
                // uncheck it. Setting it back keeps the chip lit even if the controller sees no
                // change and no refresh follows.
                chip->setChecked(true);
                if (onSelectZone) onSelectZone(id);
            });
            h->addWidget(chip);
        }
        h->addStretch();
        m_chipsScroll->setWidget(m_chips);
    }
    // Runs for new and kept chips alike, matching them by the id in the object name. Without a
    // selected zone no chip is checked.
    for (auto *chip : m_chips->findChildren<QPushButton *>()) {
        const bool selected =
            selectedZoneId && chip->objectName() == QStringLiteral("tablesZoneChip:") + *selectedZoneId;
        chip->setChecked(selected);
        chip->setEnabled(!busy);
        platform::setButtonSelected(chip, selected);
    }
    m_monthLabel->setText(monthName(month.month()) + QStringLiteral(" ") + QString::number(month.year()));
    m_prev->setEnabled(!busy);
    m_next->setEnabled(!busy);
    // Stays empty while busy, which DayStrip takes as the sign to disable its cells.
    std::function<void(const QDate &)> select;
    if (!busy)
        select = [this](const QDate &d) {
            if (onSelectDay) onSelectDay(d);
        };
    m_days->setValues(month, selectedDay, std::move(select));
}

// The view keeps a reference to the controller and does not own it, so the controller has to exist
// for as long as the view can be refreshed or clicked.
TablesDashboardView::TablesDashboardView(TablesDashboardController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("tablesDashboardView"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Tables Dashboard"));
    m_refresh = bar->addIconAction(
        QStringLiteral("tablesRefresh"), QStringLiteral("refresh"), QStringLiteral("Refresh floorplans"), [this] {
            // refreshFloorplans() is a coroutine and nobody waits for it here; its progress and
            // result reach the view through changed().
            platform::startDetached(m_controller.refreshFloorplans(), QStringLiteral("Refreshing the floor plans"));
        });
    v->addWidget(bar);

    m_topBar = new TopBar;
    m_topBar->onPrevMonth = [this] { m_controller.prevMonth(); };
    m_topBar->onNextMonth = [this] { m_controller.nextMonth(); };
    m_topBar->onSelectDay = [this](const QDate &d) { m_controller.selectDay(d); };
    m_topBar->onSelectZone = [this](const QString &id) { m_controller.selectZone(id); };
    v->addWidget(m_topBar);

    auto *legend = new QHBoxLayout;
    legend->setContentsMargins(12, 6, 12, 6);
    legend->setSpacing(14);
    legend->addWidget(new LegendDot(tableStatusColor(TableStatus::Free), QStringLiteral("Nema")));
    legend->addWidget(new LegendDot(tableStatusColor(TableStatus::Booked), QStringLiteral("Ima")));
    // The 60 minutes repeat TablesDashboardController::kSoonSeconds (3600 / 60) by hand, so a new
    // limit there needs a new text here.
    legend->addWidget(new LegendDot(tableStatusColor(TableStatus::Soon), QStringLiteral("U narednih 60m")));
    legend->addStretch();
    m_reservationsProgress = new platform::CircularProgress(18);
    m_reservationsProgress->setObjectName(QStringLiteral("tablesReservationsProgress"));
    legend->addWidget(m_reservationsProgress);
    v->addLayout(legend);

    auto *card = new platform::Card;
    card->setObjectName(QStringLiteral("tablesFloorplanCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_viewport = new FloorplanViewport;
    m_viewport->onTableTap = [this](const QString &id) { onTableTap(id); };
    m_viewport->onEmptyTap = [this] { m_controller.selectTable(std::nullopt); };
    cardLayout->addWidget(m_viewport);
    auto *cardHolder = new QVBoxLayout;
    cardHolder->setContentsMargins(12, 0, 12, 12);
    cardHolder->addWidget(card);
    v->addLayout(cardHolder, 1);

    connect(&m_controller, &TablesDashboardController::changed, this, &TablesDashboardView::refresh);
    // A theme change goes through the same refresh, because the viewport is told with its data
    // whether the theme is dark.
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &TablesDashboardView::refresh);
    // The controller has not signalled anything yet, so the first contents are fetched directly.
    refresh();
}

// Reads the whole state each time instead of following single changes, so it may be called at any
// moment and as often as wanted.
void TablesDashboardView::refresh() {
    const bool plansLoading = m_controller.floorplansLoading();
    const bool dayLoading = m_controller.reservationsLoading();
    m_refresh->setEnabled(!plansLoading);
    // Either load locks the zones, the arrows and the days. The refresh button above is locked by
    // the floor plan load alone, so it stays usable while a day's reservations are being read.
    m_topBar->setValues(m_controller.month(), m_controller.selectedDay(), m_controller.zones(),
                        m_controller.selectedZoneId(), plansLoading || dayLoading);
    m_reservationsProgress->setVisible(dayLoading);
    FloorplanViewportData data;
    data.loading = plansLoading;
    data.error = m_controller.error();
    data.floorplan = m_controller.selectedFloorplan();
    data.tableUi = m_controller.tableUi();
    data.selectedTableId = m_controller.selectedTableId();
    data.isDark = platform::ThemeTokens::current().isDark();
    data.zoneName = m_controller.selectedZoneName();
    m_viewport->setData(std::move(data));
}

void TablesDashboardView::onTableTap(const QString &tableId) {
    // Selected first, so that the plan can mark the table behind the sheet. Nothing here undoes
    // this when the sheet closes; a tap on an empty spot does, through onEmptyTap.
    m_controller.selectTable(tableId);
    // The sheet shows the table as it stands now and is not updated while open.
    platform::startDetached(
        TableReservationsSheet::show(this, m_controller.selectedDay(), m_controller.reservationsForTable(tableId),
                                     tableId, m_controller.findTableLabel(tableId), m_controller.selectedZoneName()),
        QStringLiteral("Showing a table's reservations"));
}

}  // namespace tables_dashboard

// Both the controller and the view are children of the page. The controller comes first because
// the view reads it in its constructor.
TablesDashboardPage::TablesDashboardPage(core::AppContext &context, const base::BusinessPath &business, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TablesDashboardPage"));
    m_controller = new TablesDashboardController(context.firestore(), business, this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_view = new tables_dashboard::TablesDashboardView(*m_controller);
    v->addWidget(m_view);
    // Started after the view has connected to changed(), so that no state set during the load goes
    // unseen.
    platform::startDetached(m_controller->init(), QStringLiteral("Loading the table dashboard"));
}

// This body runs before the base class deletes the children, so the controller learns of the end
// while it still exists.
TablesDashboardPage::~TablesDashboardPage() { m_controller->dispose(); }

}  // namespace calendar
