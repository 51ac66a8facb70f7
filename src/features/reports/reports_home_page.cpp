/*
 * Builds the start page of the reports: a period, preset chips and a card for each report the
 * store may open, in one column or in two panes. The chosen range is the shared state. The picker
 * and the chips write it and then call refresh, which drops the content widget and builds a new
 * one, so labels, chip marks and columns are worked out afresh. Session and theme changes and a
 * width that crosses the breakpoint take the same path. Card taps check the store again before a
 * page opens, and the coroutines guard against the page being destroyed while they wait.
 */
#include "features/reports/reports_home_page.h"

#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/reports/months_picker_sheet.h"
#include "features/reports/report_employee_filter_option.h"
#include "features/reports/report_money_filter_dialog.h"
#include "features/reports/reports_kit_widgets.h"
#include "features/reports/reports_range_picker_sheet.h"
#include "features/reports/reports_runner_page.h"
#include "features/reports/reports_simple_ui.h"
#include "features/reports/vacation_report_page.h"
#include "features/reports/vacation_report_period.h"
#include "features/reports/worker_overview_page.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace reports {

using platform::ThemeTokens;

namespace detail {

ReportsHomeTile::ReportsHomeTile(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }

// Acts on release, not on press, and only while the pointer is still inside, so dragging off the
// tile cancels the tap.
void ReportsHomeTile::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // The signal comes last because its slot may call refresh, which takes this very tile off the
    // page.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated();
}

}  // namespace detail

namespace {

// The label lets mouse events through to the tile around it; otherwise the wording would be a
// target of its own inside the card.
QLabel *text(const QString &value, const QString &role, const QString &name = {}) {
    QLabel *l = platform::plainLabel(value, name);
    platform::setRole(l, role);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Icon, title over subtitle, chevron: the range, report and vacation cards.
detail::ReportsHomeTile *tile(const QString &name, const QString &icon, const QColor &iconColor, const QString &small,
                              const QString &title, const QString &subtitle, const QString &hint = {}) {
    const detail::ReportsUi ui = detail::ReportsUi::of();
    auto *card = new detail::ReportsHomeTile;
    card->setObjectName(name);
    platform::setRole(card, QStringLiteral("reportsTile"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    auto *glyph = new platform::Icon(icon, 26);
    glyph->setColor(iconColor);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    const QString muted = QStringLiteral("reportsMutedSmall");
    // The small line and the hint get no label when empty, so they leave no gap in the column.
    if (!small.isEmpty()) col->addWidget(text(small, muted));
    col->addWidget(text(title, QStringLiteral("reportsTileTitle"), name + QStringLiteral("_title")));
    // At most two lines in the tile's fixed height: a longer text (the vacation period in a
    // narrow column) is cut with an ellipsis, not at the tile's bottom edge.
    auto *under = new platform::ElidedLabel(subtitle, 2);
    // Part names are built from the card's name, as in "reportsRangeCard_subtitle"; renaming a
    // card renames its parts.
    under->setObjectName(name + QStringLiteral("_subtitle"));
    platform::setRole(under, muted);
    under->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(under);
    if (!hint.isEmpty()) col->addWidget(text(hint, muted, name + QStringLiteral("_hint")));
    // The text column takes all spare width, which keeps the chevron at the right edge.
    row->addLayout(col, 1);
    auto *chevron = new platform::Icon(QStringLiteral("chevron_right"), 22);
    chevron->setColor(ui.mutedText);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

}  // namespace

// Builds only the fixed frame, that is the bar and an empty body. Everything that depends on the
// session, theme, range or width is left to refresh.
ReportsHomePage::ReportsHomePage(core::AppContext &context, base::BusinessPath business, QWidget *parent)
    : QWidget(parent), m_context(context), m_business(std::move(business)) {
    setObjectName(QStringLiteral("reportsHomePage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("reportsHomeBar"));
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 12, 0);
    QLabel *title =
        platform::plainLabel(context.localizations()->text(QStringLiteral("Izvještaji"), QStringLiteral("Reports")),
                             QStringLiteral("reportsHomeTitle"));
    title->setObjectName(QStringLiteral("reportsHomeTitle"));
    barRow->addWidget(title, 1);
    m_settings = new QToolButton;
    m_settings->setObjectName(QStringLiteral("reportsMoneyFilterSettings"));
    m_settings->setIconSize(QSize(22, 22));
    m_settings->setAutoRaise(true);
    m_settings->setToolTip(QStringLiteral("Podešavanje statusa izvještaja"));
    // The slot cannot await, so the coroutine is started detached; the text names the task.
    connect(m_settings, &QToolButton::clicked, this, [this] {
        platform::startDetached(openMoneyFilterSettings(), QStringLiteral("Opening the report money filter"));
    });
    barRow->addWidget(m_settings);
    layout->addWidget(bar);

    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);

    connect(&context.session(), &core::OwnerSession::changed, this, &ReportsHomePage::refresh);
    connect(&ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &ReportsHomePage::refresh);
    // Has to come after the bar and the body layout exist, since refresh uses m_settings and
    // m_bodyLayout and finds the title by its object name.
    refresh();
}

// Read from the clock at each use instead of being stored, so a page left open past midnight works
// with the new date.
QDate ReportsHomePage::today() const { return platform::Clock::now().date(); }

void ReportsHomePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the breakpoint. Rebuilding on each resize step would
    // keep replacing the widgets while the window is dragged.
    if ((app::DesktopLayout::of(this).width() >= kDesktopBreakpoint) != m_desktop) refresh();
}

// Safe to repeat at any time after construction: it reads the session, theme and width anew and
// replaces the whole content, so no card has to be updated in place.
void ReportsHomePage::refresh() {
    const detail::ReportsUi ui = detail::ReportsUi::of();
    fillPageBackground(this, ui.pageBackground);
    platform::setRole(findChild<QLabel *>(QStringLiteral("reportsHomeTitle")), QStringLiteral("reportsHomeTitle"));
    m_settings->setIcon(platform::materialIcon(QStringLiteral("tune"), ui.text));
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    // Without a selected store the button is hidden as well.
    m_settings->setVisible(store && ReportsHomeRules::showsMoneyFilterSettings(*store));

    // Stored before the build, so that resizeEvent compares later widths with the layout that is
    // really on show.
    m_desktop = app::DesktopLayout::of(this).width() >= kDesktopBreakpoint;
    // The old content leaves the layout at once, but is deleted only later: refresh can be running
    // inside a signal sent by one of its own tiles, and deleting that tile directly would pull it
    // away under its event handler. The first call has no old content.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = m_desktop ? buildDesktop() : buildNarrow();
    m_bodyLayout->addWidget(m_content);
}

// The range may still be unset; the label and hint are asked for either way, and the card stays
// the way to pick one.
QWidget *ReportsHomePage::rangeCard() {
    const detail::ReportsUi ui = detail::ReportsUi::of();
    const bool en = m_context.localizations()->isEnglish();
    auto *card = tile(QStringLiteral("reportsRangeCard"), QStringLiteral("date_range"), ui.accent,
                      en ? QStringLiteral("Report period") : QStringLiteral("Period izvještaja"),
                      ReportsHomeRules::rangeLabel(m_range, en), ReportsHomeRules::periodHint(m_range, en));
    connect(card, &detail::ReportsHomeTile::activated, this,
            [this] { platform::startDetached(pickRange(), QStringLiteral("Picking the report period")); });
    return card;
}

QWidget *ReportsHomePage::presetChip(int days, bool fullWidth) {
    // The mark comes from comparing the current range with the preset for today, not from
    // remembering which chip was tapped. It is fixed when the chip is built, so a changed range
    // shows only after refresh.
    const bool on = ReportsHomeRules::matchesDesktopPreset(m_range, days, today());
    const QString name = QStringLiteral("reportsPreset_%1").arg(days);
    auto *chip = new detail::ReportsHomeTile;
    chip->setObjectName(name);
    chip->setProperty("selected", on);
    platform::setRole(chip, QStringLiteral("reportsChip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 8, 12, 8);
    // With fullWidth the label takes the whole row, as the stacked chips of the desktop pane need;
    // in the narrow scrolling row it keeps its own width.
    row->addWidget(text(ReportsHomeRules::presetLabel(days),
                        on ? QStringLiteral("reportsPresetOn") : QStringLiteral("reportsPresetOff")),
                   fullWidth ? 1 : 0);
    connect(chip, &detail::ReportsHomeTile::activated, this, [this, days] { applyDesktopPreset(days); });
    return chip;
}

QWidget *ReportsHomePage::reportCard(const ReportMenuItem &item) {
    const detail::ReportsUi ui = detail::ReportsUi::of();
    const bool en = m_context.localizations()->isEnglish();
    // Copied out so that the lambda below holds a plain value; the item belongs to a menu list
    // that is gone by the time the card is tapped.
    const ReportType type = item.type;
    // The object name comes from the report's name, for example "reportCard_finance", so it does
    // not change with the language.
    auto *card = tile(QStringLiteral("reportCard_") + reportTypeName(type), item.icon,
                      type == ReportType::months ? ui.text : ui.accent, QString(),
                      reportTitle(type, en ? QStringLiteral("en") : QStringLiteral("bs")),
                      ReportsHomeRules::reportSubtitle(type, m_range, en));
    connect(card, &detail::ReportsHomeTile::activated, this, [this, type] { openReport(type); });
    return card;
}

QWidget *ReportsHomePage::vacationCard() {
    const detail::ReportsUi ui = detail::ReportsUi::of();
    auto *card = tile(QStringLiteral("reportsVacationCard"), QStringLiteral("beach_access"), ui.accent, QString(),
                      QStringLiteral("Godišnji odmori"), vacationReportSubtitle());
    connect(card, &detail::ReportsHomeTile::activated, this, &ReportsHomePage::openVacationReport);
    return card;
}

// One scrolling column. Without a selected store it still shows the period and the chips, but no
// vacation or report cards.
QWidget *ReportsHomePage::buildNarrow() {
    const l10n::AppLocalizations &l10n = *m_context.localizations();
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportsHomeNarrow"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("reportsHomeColumn"));
    platform::setRole(column, QStringLiteral("reportsHomeGround"));
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(12, 8, 12, 24);
    col->setSpacing(10);
    col->addWidget(
        text(l10n.text(QStringLiteral("Izvještaji"), QStringLiteral("Reports")), QStringLiteral("reportsHomeHeading")));
    col->addWidget(text(l10n.text(QStringLiteral("Izaberi period i otvori detaljan pregled poslovanja."),
                                  QStringLiteral("Choose a period and open a detailed business overview.")),
                        QStringLiteral("reportsMutedSmall")));
    col->addWidget(rangeCard());

    auto *quick = new QFrame;
    quick->setObjectName(QStringLiteral("reportsQuickBox"));
    platform::setRole(quick, QStringLiteral("reportsTile"));
    auto *quickCol = new QVBoxLayout(quick);
    quickCol->setContentsMargins(12, 10, 12, 10);
    quickCol->addWidget(text(QStringLiteral("Brzi periodi"), QStringLiteral("reportsHomeStrong")));
    auto *chipScroll = new QScrollArea;
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("reportsChipRow"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (int days : ReportsHomeRules::presetDays()) chipRow->addWidget(presetChip(days, false));
    // The stretch takes the leftover width, so the chips stay together at the left.
    chipRow->addStretch(1);
    chipScroll->setWidget(chips);
    platform::setRole(chipScroll, QStringLiteral("clear"));
    // Measured after all chips are in, because the hint depends on them. The fixed height keeps
    // this inner scroll area to a single row instead of letting it grow inside the outer one.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 6);
    chipScroll->viewport()->setAutoFillBackground(false);
    quickCol->addWidget(chipScroll);
    col->addWidget(quick);

    // The vacation card leads the list here, while the desktop grid puts it last.
    if (store && ReportsHomeRules::showsVacationCard(*store)) col->addWidget(vacationCard());
    if (store)
        for (const ReportMenuItem &item : ReportsHomeRules::menuFor(*store, m_context.session().payEnabled()))
            col->addWidget(reportCard(item));
    col->addStretch(1);
    // Set once the column has its layout and content, as QScrollArea expects; from then on the
    // scroll area owns the column.
    scroll->setWidget(column);
    return scroll;
}

// Two panes in a box of limited width: period and presets on the left, the report tiles in a grid
// on the right. It depends on the same store and range as buildNarrow, so a change to what is
// offered usually belongs in both.
QWidget *ReportsHomePage::buildDesktop() {
    const l10n::AppLocalizations &l10n = *m_context.localizations();
    const app::DesktopLayout metrics = app::DesktopLayout::of(this);
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportsHomeDesktop"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reportsHomeDesktopPage"));
    platform::setRole(page, QStringLiteral("reportsHomeGround"));
    auto *outer = new QHBoxLayout(page);
    // Used twice: as the page's side margins and again below when the width left for the tiles is
    // worked out. The two must stay equal for the column count to fit.
    const int inset = int(metrics.shellMargin()) + 2;
    outer->setContentsMargins(inset, 8, inset, 24);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("reportsHomeBox"));
    box->setMaximumWidth(int(metrics.reportsMaxWidth()));
    platform::setRole(box, QStringLiteral("reportsHomeBox"));
    outer->addWidget(box, 1, Qt::AlignTop);
    auto *panes = new QHBoxLayout(box);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);

    auto *left = new QFrame;
    left->setObjectName(QStringLiteral("reportsHomeLeft"));
    left->setFixedWidth(int(metrics.reportsLeftPaneWidth()));
    platform::setRole(left, QStringLiteral("reportsHomeLeft"));
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(14, 14, 14, 14);
    leftCol->setSpacing(10);
    leftCol->addWidget(text(l10n.text(QStringLiteral("Izvještaji"), QStringLiteral("Reports")),
                            QStringLiteral("reportsHomeHeadingLarge")));
    leftCol->addWidget(text(l10n.text(QStringLiteral("Izaberi period i otvori detaljan pregled poslovanja."),
                                      QStringLiteral("Choose a period and open a detailed business overview.")),
                            QStringLiteral("reportsMutedSmall")));
    leftCol->addWidget(rangeCard());
    auto *quick = new QFrame;
    quick->setObjectName(QStringLiteral("reportsQuickBox"));
    platform::setRole(quick, QStringLiteral("reportsTileRaised"));
    auto *quickCol = new QVBoxLayout(quick);
    quickCol->setContentsMargins(12, 10, 12, 12);
    quickCol->setSpacing(8);
    quickCol->addWidget(text(QStringLiteral("Brzi periodi"), QStringLiteral("reportsHomeStrong")));
    quickCol->addWidget(
        text(QStringLiteral("Danas i Jučer su zasebni presetovi, a zadnjih 7/15/30 uključuju i današnji dan."),
             QStringLiteral("reportsMutedSmall")));
    for (int days : ReportsHomeRules::presetDays()) quickCol->addWidget(presetChip(days, true));
    leftCol->addWidget(quick);
    leftCol->addStretch(1);
    panes->addWidget(left);

    auto *right = new QWidget;
    auto *rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(14, 14, 14, 14);
    rightCol->setSpacing(10);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("reportsShortcutsHeader"));
    platform::setRole(header, QStringLiteral("reportsChip"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->addWidget(text(l10n.text(QStringLiteral("Kratice izvještaja"), QStringLiteral("Report shortcuts")),
                              QStringLiteral("reportsHomeStrong")));
    rightCol->addWidget(header);

    // The tiles are gathered first, so that the vacation card simply follows the last report in
    // the grid whatever the menu's length.
    QList<QWidget *> tiles;
    if (store)
        for (const ReportMenuItem &item : ReportsHomeRules::menuFor(*store, m_context.session().payEnabled()))
            tiles << reportCard(item);
    if (store && ReportsHomeRules::showsVacationCard(*store)) tiles << vacationCard();
    // Tiles at most 420 wide: as many columns as fit the pane.
    const int paneWidth = int(std::min(metrics.reportsMaxWidth(), metrics.width() - 2 * inset)) -
                          int(metrics.reportsLeftPaneWidth()) - 28;
    // Rounds (paneWidth + 8) / 428 up, where 428 is a tile and its gap. A pane of 848 gives 856 /
    // 428 = 2 columns exactly; 900 gives 2 with 52 left over, hence 3 narrower columns. The lower
    // bound of 1 covers a pane too small for the sum and keeps the division by columns below
    // valid.
    const int columns = std::max(1, (paneWidth + 8) / (420 + 8) + ((paneWidth + 8) % (420 + 8) > 0 ? 1 : 0));
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < tiles.size(); ++i) {
        tiles.at(i)->setFixedHeight(88);
        tiles.at(i)->setMaximumWidth(420);
        // Fills row by row: with 3 columns, tile 4 lands in row 1, column 1, both counted from 0.
        grid->addWidget(tiles.at(i), i / columns, i % columns);
    }
    rightCol->addLayout(grid);
    rightCol->addStretch(1);
    panes->addWidget(right, 1);
    scroll->setWidget(page);
    return scroll;
}

// Serves the chips of both layouts. The range is replaced outright, so one picked by hand before
// is lost.
void ReportsHomePage::applyDesktopPreset(int days) {
    m_range = ReportsHomeRules::desktopPresetRange(days, today());
    refresh();
}

// Callers must stop on false; on true m_range holds a value and may be dereferenced.
bool ReportsHomePage::requireRangeOrWarn() {
    if (m_range) return true;
    platform::Snackbar::show(this,
                             m_context.localizations()->text(QStringLiteral("Molim te izaberi dane."),
                                                             QStringLiteral("Please select days.")),
                             2000);
    return false;
}

// Reads the store at the moment of the tap and applies the role rules again, so opening a report
// does not rest on which cards happened to be drawn.
void ReportsHomePage::openReport(ReportType type) {
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    if (!store || !store->canAccessReports()) return;
    // A store with restricted reports gets the overview alone, and further down that overview
    // opens as the worker page.
    if (store->hasRestrictedReports() && type != ReportType::overview) return;
    platform::Navigator *navigator = platform::Navigator::of(this);
    // Handled before the range check because the sheet lets the user pick months, so no period has
    // to be chosen first.
    if (type == ReportType::months) {
        platform::startDetached(MonthsPickerSheet::open(m_context, this, m_business, today()),
                                QStringLiteral("Picking the report months"));
        return;
    }
    // The range is tested first, so the user gets the warning before the navigator matters. Past
    // this line both can be used without further checks.
    if (!requireRangeOrWarn() || !navigator) return;
    ReportKey key;
    key.business = m_business;
    key.type = type;
    // The key holds dates as texts with year first, such as 2025-03-07, with no time or zone in
    // them.
    key.startYmd = m_range->start.toString(QStringLiteral("yyyy-MM-dd"));
    key.endYmd = m_range->end.toString(QStringLiteral("yyyy-MM-dd"));
    if (store->hasRestrictedReports()) navigator->push(new WorkerOverviewPage(m_context, key));
    else navigator->push(new ReportsRunnerPage(m_context, key));
}

QCoro::Task<> ReportsHomePage::pickRange() {
    // The page can be destroyed while the sheet is open; this pointer then turns null, whereas a
    // plain this would dangle.
    QPointer<ReportsHomePage> self(this);
    auto picking =
        detail::ReportsRangePickerSheet::pick(this, m_range, today(), m_context.localizations()->isEnglish());
    const std::optional<ReportRange> picked = co_await std::move(picking);
    // A cancelled pick leaves the old range in place. No member may be touched between the wait
    // and this check.
    if (!picked || !self) co_return;
    // For example, 1 March to 5 April is cut to 1 to 31 March, while 1 to 31 March passes
    // unchanged and shows no message.
    const detail::ReportRangePickerState::Applied applied = detail::ReportRangePickerState::applyPicked(*picked);
    if (applied.cut)
        platform::Snackbar::show(
            this,
            m_context.localizations()->text(QStringLiteral("Period je ograničen na maksimalno 31 dan."),
                                            QStringLiteral("The period is limited to a maximum of 31 days.")),
            2000);
    m_range = applied.range;
    refresh();
}

QCoro::Task<> ReportsHomePage::openMoneyFilterSettings() {
    QPointer<ReportsHomePage> self(this);
    const core::OwnerSession &session = m_context.session();
    const std::optional<core::StoreContext> store = session.selectedStore();
    // Repeats the condition for showing the button, since the store is read anew here.
    if (!store || !ReportsHomeRules::showsMoneyFilterSettings(*store)) co_return;
    // Copied before the waits, so the choice is saved under the store it was loaded for, even if
    // another one is selected meanwhile.
    const QString businessPath = store->businessPath;
    const ReportMoneyFilterSelection selection =
        ReportMoneyFilterPreferences::load(businessPath, session.includeOthersInPayrollEnabled());
    const base::BusinessPath business = store->business();
    QList<ReportEmployeeFilterOption> options;
    try {
        auto loading = ReportEmployeeFilterOption::load(m_context.firestore(), business);
        options = co_await std::move(loading);
    } catch (const std::exception &) {
        co_return;  // no dialog and no message
    }
    // Checked after each wait, as the page may go away during the loading as well as during the
    // dialog.
    if (!self) co_return;
    auto showing = ReportMoneyFilterDialog::show(this, selection, options);
    const std::optional<ReportMoneyFilterSelection> chosen = co_await std::move(showing);
    // Closing the dialog without a choice leaves the saved selection untouched.
    if (!chosen || !self) co_return;
    ReportMoneyFilterPreferences::save(businessPath, *chosen);
    platform::Snackbar::show(this, QStringLiteral("Podešavanje izvještaja je sačuvano na ovom uređaju."), 4000);
}

// The period follows from today's date alone; the range chosen on this page has no part in it.
QString ReportsHomePage::vacationReportSubtitle() const {
    return QStringLiteral("Aktivni period: ") + vacationReportPeriodLabel(activeVacationReportPeriod(today()));
}

// Needs no chosen range, so it does not call requireRangeOrWarn.
void ReportsHomePage::openVacationReport() {
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    if (!store || store->isEmployee()) return;
    platform::Navigator *navigator = platform::Navigator::of(this);
    if (!navigator) return;
    // Taken from the store selected now, not from the business the page was built with, which
    // openReport uses.
    const base::BusinessPath business = base::BusinessPath::parse(store->businessPath);
    navigator->push(new VacationReportPage(m_context, business));
}

}  // namespace reports
