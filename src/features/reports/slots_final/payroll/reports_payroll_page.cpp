/*
 * Builds the pay table from two separate tables laid side by side: a fixed-width one with the
 * employee labels and a wider one with the figures. One loop fills both from the same employees,
 * and they share header and row heights, which keeps row n of one level with row n of the other.
 * The figures sit in a sideways scroll area, and that area and the pinned table sit in one
 * vertical scroll area, so no scroll positions have to be synchronised. The page reads the
 * "payroll" entry of the response and shows either this table or an empty card.
 */
#include "features/reports/slots_final/payroll/reports_payroll_page.h"

#include "features/reports/reports_simple_ui.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

namespace {

constexpr int kPinnedWidth = 220;
constexpr int kHeaderHeight = 56;
constexpr int kRowHeight = 44;

}  // namespace

namespace detail {

PayrollTable::PayrollTable(const PayrollSectionData &data, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("payrollTable"));
    m_pinned = reportTable({{QStringLiteral("Radnik"), kPinnedWidth, 0, Qt::AlignLeft}},
                           QStringLiteral("payrollPinned"), kRowHeight);
    m_pinned->setHeaderHeight(kHeaderHeight);
    m_pinned->setZebra(true);
    m_pinned->setFixedWidth(kPinnedWidth);
    QList<TableColumn> columns;
    const QList<QString> headers = payrollColumnHeaders(data);
    const QList<int> widths = payrollColumnWidths(data);
    // Headers and widths are matched by index, so payrollColumnWidths must give at least as many
    // entries as payrollColumnHeaders. The first column is centred, the rest are right-aligned.
    for (qsizetype i = 0; i < headers.size(); ++i)
        columns << TableColumn{headers[i], widths[i], 0, i == 0 ? Qt::AlignHCenter : Qt::AlignRight};
    m_figures = reportTable(columns, QStringLiteral("payrollFigures"), kRowHeight);
    m_figures->setHeaderHeight(kHeaderHeight);
    m_figures->setZebra(true);
    m_figures->setGridLines(true);
    QList<TableRow> pinnedRows, figureRows;
    for (const PayrollEmployeeRow &row : data.employees) {
        pinnedRows << TableRow{{payrollEmployeeLabel(row)}, TableRow::Tone::normal, 800};
        figureRows << TableRow{payrollRowTexts(data, row), TableRow::Tone::normal, 400, -1, {0, 1, 2}};
    }
    m_pinned->setRows(pinnedRows);
    m_figures->setRows(figureRows);
    // Fixing the full width and height leaves the scrolling to the areas around the table. The
    // sizes are read after the rows and header height are set, so that they can take them into
    // account.
    m_figures->setFixedSize(m_figures->minimumTableWidth(), m_figures->sizeHint().height());
    m_pinned->setFixedHeight(m_pinned->sizeHint().height());

    m_horizontal = new QScrollArea;
    m_horizontal->setObjectName(QStringLiteral("payrollHorizontal"));
    m_horizontal->setFrameShape(QFrame::NoFrame);
    m_horizontal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_horizontal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_horizontal->setWidget(m_figures);
    // The sideways bar is always shown and takes its height from the area, so it is added to the
    // table's height. Without it the bar would cover part of the last row.
    m_horizontal->setFixedHeight(m_figures->height() + m_horizontal->horizontalScrollBar()->sizeHint().height());

    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The figures area is taller than the pinned table by its scroll bar. Without the top
    // alignment the layout would centre the shorter table and shift its rows by half that
    // difference.
    row->addWidget(m_pinned, 0, Qt::AlignTop);
    auto *edge = reportDivider();
    edge->setFixedWidth(1);
    edge->setFixedHeight(m_pinned->height());
    row->addWidget(edge, 0, Qt::AlignTop);
    row->addWidget(m_horizontal, 1, Qt::AlignTop);

    m_vertical = new QScrollArea;
    m_vertical->setObjectName(QStringLiteral("payrollVertical"));
    m_vertical->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so a lack of width falls on the figures area,
    // which has the sideways bar.
    m_vertical->setWidgetResizable(true);
    m_vertical->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_vertical->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_vertical->setWidget(inner);

    auto *card = new ReportCard({}, nullptr, ReportCard::Corners::small);
    card->body()->addWidget(m_vertical);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(card);
}

}  // namespace detail

ReportsPayrollPage::ReportsPayrollPage(core::AppContext &, const ReportsResponse &response, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsPayrollPage"));
    const PayrollSectionData data = PayrollSectionData::fromAny(response.value(QStringLiteral("payroll")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (data.isEmpty()) {
        QWidget *card = reportEmptyCard(QStringLiteral("Nema payroll podataka za odabrani period."),
                                        QStringLiteral("payrollEmpty"));
        outer->addStretch(1);
        outer->addWidget(card, 0, Qt::AlignCenter);
        outer->addStretch(1);
        return;
    }
    outer->addWidget(new PayrollTable(data));
}

}  // namespace reports
