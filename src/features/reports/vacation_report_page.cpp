/*
 * Builds the vacation page from the employees store and rebuilds its whole body each time the
 * store reports a change. refresh() computes the rows for the vacation year of today's date, picks
 * one of three states (loading, failed, content) and puts a single new widget in the body. Content
 * is two summary figures over a grid of employee cards, made from the same rows that rows()
 * returns.
 */
#include "features/reports/vacation_report_page.h"

#include "core/app_context.h"
#include "features/calendar/common/employees_store.h"
#include "features/reports/reports_kit_widgets.h"
#include "features/reports/reports_simple_ui.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "platform/desktop/clock.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;
using platform::ThemeTokens;

namespace {

QString daysText(int days) { return QString::number(days) + QStringLiteral(" dana"); }

QWidget *vacationSummaryCard(const QString &label, const QString &value, const QString &name) {
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reportLabel(label, platform::ThemeTokens::current().smallPixelSize, 600, TextRole::muted));
    layout->addWidget(
        reportLabel(value, platform::ThemeTokens::current().largeHeadlinePixelSize, 900, TextRole::normal, name));
    return new ReportsSurface(inner);
}

// Builds one card: a colour bar, the name and the total days on top, then either a short notice or
// the list of ranges.
QWidget *employeeCard(const VacationReportRow &row) {
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *bar = new QFrame;
    bar->setFixedSize(5, 22);
    // The radius is half the bar's width in whole pixels, 5 / 2 = 2, which rounds its ends.
    bar->setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                           .arg(ThemeTokens::css(QColor::fromRgba(quint32(row.employee.color))))
                           .arg(bar->width() / 2));
    top->addWidget(bar);
    QLabel *name = reportLabel(row.employee.displayName, platform::ThemeTokens::current().fontPixelSize, 800,
                               TextRole::normal, QStringLiteral("vacationEmployeeName"));
    // With the width hint ignored, a long name cannot force the card wider than its grid column;
    // the stretch of 1 gives the name the room left beside the days.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    top->addWidget(reportLabel(daysText(row.days), platform::ThemeTokens::current().fontPixelSize, 900,
                               TextRole::accent, QStringLiteral("vacationEmployeeDays")));
    layout->addLayout(top);
    layout->addWidget(reportDivider());
    if (row.ranges.isEmpty()) {
        layout->addWidget(reportLabel(QStringLiteral("Nema evidentiranog godišnjeg."),
                                      platform::ThemeTokens::current().smallPixelSize, 500, TextRole::muted,
                                      QStringLiteral("vacationNoRanges")));
        layout->addStretch(1);
    } else {
        ReportTableCanvas *table = reportTable({{QString(), 0, 1, Qt::AlignLeft}, {QString(), 80, 0, Qt::AlignRight}},
                                               QStringLiteral("vacationRanges"), 26);
        // Both columns are untitled, so a header would be an empty band.
        table->setShowHeader(false);
        QList<TableRow> rows;
        // The ranges were merged when the row was built, and the days come from the same function
        // as row.days, so these lines add up to the total at the top of the card.
        for (const calendar::EmployeeDateRange &r : row.ranges)
            rows << TableRow{{vacationRangeLabel(r), daysText(vacationWorkingDays(row.employee.schedule, r))},
                             TableRow::Tone::normal,
                             400,
                             -1,
                             {0}};
        table->setRows(rows);
        // The card's height is fixed, so a long list of ranges scrolls inside the card instead of
        // stretching it.
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(table);
        layout->addWidget(scroll, 1);
    }
    auto *card = new ReportsSurface(inner);
    card->setObjectName(QStringLiteral("vacationEmployeeCard"));
    // One height for all cards keeps the grid's rows even, whether an employee has no ranges or
    // many.
    card->setFixedHeight(176);
    Q_UNUSED(ui);
    return card;
}

}  // namespace

VacationReportPage::VacationReportPage(core::AppContext &context, base::BusinessPath business, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_store(&context.get<calendar::EmployeesStore>()) {
    setObjectName(QStringLiteral("vacationReportPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ReportsSimpleUi::of().pageBackground);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Godišnji odmori"));
    bar->addBackButton([this] { platform::Navigator::popPageOf(this); }, QStringLiteral("Nazad"));
    layout->addWidget(bar);
    // refresh() adds to this layout, so it has to exist before the first call at the end of the
    // constructor.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    // The page is the receiver, so Qt drops the connection when the page is destroyed.
    connect(m_store, &platform::ChangeNotifier::changed, this, &VacationReportPage::refresh);
    refresh();
}

// Replaces the body as a whole instead of updating it in place, so pointers to widgets taken from
// an earlier body, grid() included, must not be kept across a store change.
void VacationReportPage::refresh() {
    if (m_shown) {
        // Deletion waits for the event loop, so the old body is hidden at once to keep it from
        // showing beside the new one. The grid lives inside that body, which is why its pointer is
        // cleared too and stays null outside the content state with rows.
        m_shown->hide();
        m_shown->deleteLater();
        m_shown = nullptr;
        m_grid = nullptr;
    }
    // The period is worked out anew on each refresh, so a page left open over 30 June moves to the
    // new year with the next store change.
    const VacationReportPeriod period = activeVacationReportPeriod(platform::Clock::now().date());
    m_rows = buildVacationReportRows(m_store->data().values(), period);
    // Loading and errors take over the page only while there is no data; a reload, or one that
    // fails, leaves the known rows on screen.
    if (m_store->loading() && !m_store->hasData()) {
        m_state = State::loading;
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        auto *spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("vacationLoading"));
        // A range of 0 to 0 makes the progress bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(160);
        l->addWidget(spinner, 0, Qt::AlignCenter);
        m_shown = box;
    } else if (m_store->error() && !m_store->hasData()) {
        m_state = State::failed;
        m_shown = reportCentredText(QStringLiteral("Godišnji odmori nisu dostupni: ") + *m_store->error(),
                                    QStringLiteral("vacationError"));
    } else {
        m_state = State::content;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setSpacing(12);
        layout->addWidget(new ReportsSectionHeader(
            QStringLiteral("Aktivni obračunski period"),
            vacationReportPeriodLabel(period) + QString::fromUtf8(" • računaju se samo planirani radni dani")));
        const VacationReportSummary s = summarizeVacationRows(m_rows);
        auto *cards = new QHBoxLayout;
        // The two cards share the width equally through their stretch of 1 each.
        cards->setSpacing(12);
        cards->addWidget(vacationSummaryCard(
                             QStringLiteral("Radnika na godišnjem"),
                             QString::number(s.employeesOnLeave) + QStringLiteral(" / ") + QString::number(s.employees),
                             QStringLiteral("vacationOnLeave")),
                         1);
        cards->addWidget(vacationSummaryCard(QStringLiteral("Ukupno dana"), QString::number(s.days),
                                             QStringLiteral("vacationTotalDays")),
                         1);
        layout->addLayout(cards);
        if (m_rows.isEmpty()) {
            layout->addWidget(
                reportCentredText(QStringLiteral("Nema aktivnih radnika."), QStringLiteral("vacationNoEmployees")), 1);
        } else {
            // A grid at least 1000 wide gets three columns, at least 650 two, and a narrower one a
            // single column; 800 gives two.
            m_grid = new ReportColumnsGrid({{1000, 3}, {650, 2}}, 12);
            m_grid->setObjectName(QStringLiteral("vacationGrid"));
            for (const VacationReportRow &row : m_rows) m_grid->addCard(employeeCard(row));
            layout->addWidget(m_grid);
            // Takes up the spare height below the grid, so a few cards stay at the top of the
            // page.
            layout->addStretch(1);
        }
        m_shown = reportScrollPage(content, 16, QStringLiteral("vacationScroll"));
    }
    m_body->addWidget(m_shown);
}

}  // namespace reports
