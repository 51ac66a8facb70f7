/*
 * Builds the finance report as a tree of widgets, all in the constructor. The response is parsed
 * into FinanceSectionData; if all its lists are empty, a centred message is the whole page.
 * Otherwise cards go into a grid in the order summary, days, employees, services, sold items and
 * heat map, and the grid is put into a scrolling page. summary.hasWarehouse controls the sales
 * tile, the items card and the width of the heat map card together, so these must be changed as
 * one.
 */
#include "features/reports/slots_final/finance/reports_finance_page.h"

#include "core/app_context.h"
#include "features/reports/report_values.h"
#include "features/reports/slots_final/heat/report_heat_grid.h"
#include "features/reports/slots_final/views/report_heat_canvas.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "l10n/app_localizations.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

namespace {

// The width from which the grid puts its cards in two columns.
constexpr int kWide = 980;

// One figure of the summary, a muted caption above a larger value. The name is handed to the
// value's label, not to the box.
QWidget *tile(const QString &label, const QString &value, int width, const QString &name) {
    auto *box = new ReportCard({}, nullptr, ReportCard::Corners::chip);
    box->setFixedWidth(width);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(10, 8, 10, 8);
    inner->addWidget(reportLabel(label, platform::ThemeTokens::current().captionPixelSize, 600, TextRole::muted));
    inner->addWidget(
        reportLabel(value, platform::ThemeTokens::current().cardTitlePixelSize, 800, TextRole::normal, name));
    box->body()->addLayout(inner);
    return box;
}

// The common shape of employee, service and item rows, which lets tableCard() serve all three.
struct NamedRow {
    QString name;
    qint64 count;
    double amount;
};

// Only the title and the first two headings vary; the amount column is the same for each caller.
// The callers show an empty card instead when there are no rows, so the list passed here has at
// least one.
QWidget *tableCard(const QString &title, const QString &nameHeader, const QString &countHeader,
                   const QList<NamedRow> &rows, const QString &name) {
    auto *card = new ReportCard(title);
    card->setMinimumHeight(300);
    ReportTableCanvas *table = reportTable({{nameHeader, 0, 1, Qt::AlignLeft},
                                            {countHeader, 90, 0, Qt::AlignRight},
                                            {QStringLiteral("Iznos"), 110, 0, Qt::AlignRight}},
                                           name, 34);
    QList<TableRow> out;
    for (const NamedRow &r : rows)
        out << TableRow{
            {r.name, QString::number(r.count), fmtFinanceKm(r.amount)}, TableRow::Tone::normal, 400, -1, {2}};
    table->setRows(out);
    card->body()->addWidget(table);
    // Takes up the spare height of a card that is at least 300 high, so a short table stays at the
    // top.
    card->body()->addStretch(1);
    return card;
}

}  // namespace

// Of the texts set here, only the empty message goes through localizations(); the card titles and
// labels are fixed.
ReportsFinancePage::ReportsFinancePage(core::AppContext &context, const ReportsResponse &response, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsFinancePage"));
    const FinanceSectionData d =
        FinanceSectionData::fromResponse(readReportMap(response.value(QStringLiteral("finance"))));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The lists alone decide, so a summary with amounts but no rows also ends here, before any
    // card is made.
    if (d.isEmpty()) {
        outer->addWidget(reportCentredText(
            context.localizations()->text(QStringLiteral("Nema finansijskih podataka u odabranom periodu."),
                                          QStringLiteral("No financial data for the selected period.")),
            QStringLiteral("financeEmpty")));
        return;
    }
    auto *grid = new ReportColumnsGrid({{kWide, 2}});
    grid->setObjectName(QStringLiteral("financeGrid"));

    // Summary.
    auto *summary = new ReportCard(QStringLiteral("Finansije"));
    auto *tiles = new QGridLayout;
    tiles->setContentsMargins(12, 10, 12, 12);
    tiles->setSpacing(8);
    const int tileWidth = 170;
    // The tiles are collected first and placed afterwards, because the sales tile may be left out
    // and the positions then shift.
    QList<QWidget *> tileWidgets{
        tile(QStringLiteral("Total"), fmtFinanceKm(d.summary.totalRevenue), tileWidth, QStringLiteral("financeTotal")),
        tile(QStringLiteral("Usluge"), fmtFinanceKm(d.summary.servicesRevenue), tileWidth,
             QStringLiteral("financeServices"))};
    if (d.summary.hasWarehouse)
        tileWidgets << tile(QStringLiteral("Prodaja"),
                            QString::number(d.summary.soldItemsQuantity) + QString::fromUtf8(" kom • ") +
                                fmtFinanceKm(d.summary.warehouseRevenue),
                            tileWidth, QStringLiteral("financeSales"));
    tileWidgets << tile(QString::fromUtf8("Završeno"), QString::number(d.summary.doneCount), tileWidth,
                        QStringLiteral("financeDone"));
    // Two tiles to a row: index 3 goes to row 3 / 2 = 1, column 3 % 2 = 1. Without the sales tile,
    // the last tile has index 2 and moves to column 0 of that row, so no gap is left.
    for (int i = 0; i < tileWidgets.size(); ++i) tiles->addWidget(tileWidgets[i], i / 2, i % 2, Qt::AlignLeft);
    summary->body()->addLayout(tiles);
    summary->body()->addStretch(1);
    grid->addCard(summary);

    // By day.
    if (d.revenueByDay.isEmpty()) {
        grid->addCard(reportEmptyCard(QStringLiteral("Nema podataka po danima."), QStringLiteral("financeNoDays")));
    } else {
        auto *card = new ReportCard(QStringLiteral("Po danima"));
        ReportTableCanvas *table = reportTable({{QStringLiteral("Dan"), 0, 1, Qt::AlignLeft},
                                                {QStringLiteral("Total"), 110, 0, Qt::AlignRight},
                                                {QStringLiteral("Usluge"), 110, 0, Qt::AlignRight},
                                                {QStringLiteral("Prodaja"), 170, 0, Qt::AlignRight}},
                                               QStringLiteral("financeDays"), 32);
        QList<TableRow> rows;
        for (const RevenueByDayRow &r : d.revenueByDay)
            rows << TableRow{{fmtFinanceDay(r.day), fmtFinanceKm(r.totalRevenue), fmtFinanceKm(r.servicesRevenue),
                              r.hasSales() ? QString::number(r.soldItemsQuantity) + QString::fromUtf8(" kom • ") +
                                                 fmtFinanceKm(r.warehouseRevenue)
                                           : QStringLiteral("-")}};
        table->setRows(rows);
        // In a card narrower than this the table scrolls sideways instead of squeezing its four
        // columns. In a wider one, setWidgetResizable(true) lets it fill the space.
        table->setMinimumWidth(620);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("financeDaysScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(table);
        // With the vertical scroll bar switched off, rows beyond this height could not be reached
        // by a bar, so the height follows the whole table. It is read once, after the rows are
        // set.
        scroll->setFixedHeight(table->sizeHint().height() + 16);
        card->body()->addWidget(scroll);
        grid->addCard(card);
    }

    // The three lists are brought to one shape. The count is doneCount for employees and qty for
    // services and items, and a row without a name is labelled with its id.
    QList<NamedRow> employees, services, items;
    for (const auto &r : d.revenueByEmployee)
        employees << NamedRow{financeRowLabel(r.employeeName, r.employeeId), r.doneCount, r.revenueDone};
    for (const auto &r : d.revenueByService)
        services << NamedRow{financeRowLabel(r.serviceName, r.serviceId), r.qty, r.revenue};
    for (const auto &r : d.warehouseItems) items << NamedRow{financeRowLabel(r.itemName, r.itemId), r.qty, r.revenue};
    // An empty list still fills its place in the grid with an empty card, so the cards after it do
    // not move.
    grid->addCard(
        employees.isEmpty()
            ? reportEmptyCard(QStringLiteral("Nema podataka po zaposlenim."), QStringLiteral("financeNoEmployees"))
            : tableCard(QStringLiteral("Po radniku"), QStringLiteral("Zaposleni"), QString::fromUtf8("Završeno"),
                        employees, QStringLiteral("financeEmployees")));
    grid->addCard(
        services.isEmpty()
            ? reportEmptyCard(QStringLiteral("Nema podataka po uslugama."), QStringLiteral("financeNoServices"))
            : tableCard(QStringLiteral("Usluge ukupno"), QStringLiteral("Usluga"), QString::fromUtf8("Količina"),
                        services, QStringLiteral("financeServicesTable")));
    // Without hasWarehouse there is no items card at all, not even an empty one. A sent summary
    // with the flag off therefore hides any item rows that came with it.
    if (d.summary.hasWarehouse)
        grid->addCard(
            items.isEmpty()
                ? reportEmptyCard(QStringLiteral("Nema prodanih artikala u periodu."), QStringLiteral("financeNoItems"))
                : tableCard(QStringLiteral("Artikli ukupno"), QStringLiteral("Artikal"), QString::fromUtf8("Količina"),
                            items, QStringLiteral("financeItems")));

    // Built first and added at the end, since either kind of card can go into a normal or a wide
    // place.
    QWidget *heat = nullptr;
    if (d.heatByHour.isEmpty()) {
        heat = reportEmptyCard(QStringLiteral("Nema heatmap podataka u odabranom periodu."),
                               QStringLiteral("financeNoHeat"));
    } else {
        QList<HeatInputCell> cells;
        // Takings are the value that sets a cell's colour; the quantity goes along as the count
        // for the tooltip.
        for (const FinanceHeatCell &c : d.heatByHour) cells << HeatInputCell{c.dow, c.hour, c.revenue, double(c.qty)};
        auto *card = new ReportCard(QStringLiteral("Heatmap"));
        auto *inset = new QVBoxLayout;
        inset->setContentsMargins(12, 8, 12, 10);
        inset->addWidget(
            reportLabel(QString::fromUtf8("Pon-Ned • 06:00-24:00 • svaka kockica = zarada i broj rezervacija"),
                        platform::ThemeTokens::current().captionPixelSize, 500, TextRole::muted));
        // bin() groups the hours into three-hour bands and leaves out those before 06:00, in line
        // with the caption above.
        inset->addWidget(new ReportHeatCanvas(ReportHeatGrid::bin(cells), HeatGridConfig::finance(), 6));
        card->body()->addLayout(inset);
        heat = card;
    }
    // With the items card this is the sixth card and completes the third pair. Without it this is
    // the fifth, and the wide card avoids an empty place beside it.
    if (d.summary.hasWarehouse) grid->addCard(heat);
    else grid->addWideCard(heat);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(grid);
    // Takes the free height below, so the grid stays at the top of a tall window.
    layout->addStretch(1);
    outer->addWidget(reportScrollPage(content, 8, QStringLiteral("financeScroll")));
}

}  // namespace reports
