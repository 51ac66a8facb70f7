/*
 * Builds one card per employee and fills two tables in it from the same reservations: a six-column
 * table for wide cards and a two-column tile list for narrow ones. Both are built once in the
 * constructor, and resizeEvent only switches which one is visible, so a resize rebuilds no rows.
 * setChip gives a row its status text and colours in either form. The view stacks the cards in a
 * scroll page, or shows a centred text when there are no employees.
 */
#include "features/reports/slots_final/reservation_details/reservation_details_report_view.h"

#include "features/reports/reports_simple_ui.h"
#include "features/reports/slots_final/reservation_details/status_chip_palette.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "platform/ui/decorations.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

namespace {

// Overwrites the cell's text with the chip label, so row.cells must already have an entry at this
// column. Both callers put an empty QString there first: cell 5 in the table, cell 1 in a tile.
void setChip(TableRow &row, int column, const ReservationDetailsRow &r) {
    const ReservationStatusChip chip = reservationStatusChip(r.status, r.cancelReason);
    const StatusChipColours colours = statusChipColours(chip.tone);
    row.chipColumn = column;
    row.chipBase = colours.base;
    row.chipText = colours.text;
    row.cells[column] = chip.label;
}

}  // namespace

namespace detail {

EmployeeReservationsCard::EmployeeReservationsCard(const ReservationDetailsEmployee &e, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("employeeReservationsCard"));
    platform::setRole(this, QStringLiteral("reportsBlock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("employeeReservationsHeader"));
    platform::setRole(header, QStringLiteral("reportsBlockBand"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 10, 14, 10);
    headerLayout->setSpacing(12);
    QLabel *name = reportLabel(e.employeeName, platform::ThemeTokens::current().cardTitlePixelSize, 800,
                               TextRole::normal, QStringLiteral("employeeReservationsName"));
    // Count and total are joined, as in "3 rezervacija • 105.00 KM". The amount is the total read
    // for the employee, not a sum over the rows below.
    QLabel *sum = reportLabel(
        QString::number(e.reservations.size()) + QString::fromUtf8(" rezervacija • ") + fmtDetailsMoney(e.totalPrice),
        platform::ThemeTokens::current().notePixelSize, 600, TextRole::muted,
        QStringLiteral("employeeReservationsSum"));
    name->setWordWrap(true);
    sum->setWordWrap(true);
    headerLayout->addWidget(name, 1);
    headerLayout->addWidget(sum, 0, Qt::AlignRight);
    layout->addWidget(header);

    // The first five widths add up to 800, more than the 760 from which the table is shown, hence
    // the sideways scroll area. Status is declared with width 0; the 140 added to the minimum
    // width below leaves room for its chip.
    m_table = reportTable({{QStringLiteral("Datum"), 110, 0, Qt::AlignLeft},
                           {QStringLiteral("Vrijeme"), 80, 0, Qt::AlignLeft},
                           {QStringLiteral("Klijent"), 170, 0, Qt::AlignLeft},
                           {QStringLiteral("Usluge"), 320, 0, Qt::AlignLeft},
                           {QStringLiteral("Ukupna cijena"), 120, 0, Qt::AlignRight},
                           {QStringLiteral("Status"), 0, 1, Qt::AlignLeft}},
                          QStringLiteral("reservationDetailsTable"), 48);
    m_table->setMaxLines(2);
    m_tiles = reportTable({{QString(), 0, 1, Qt::AlignLeft}, {QString(), 150, 0, Qt::AlignRight}},
                          QStringLiteral("reservationDetailsTiles"), 88);
    m_tiles->setShowHeader(false);
    // Four matches the lines joined into a tile's first cell: date and time, client, services,
    // price.
    m_tiles->setMaxLines(4);
    QList<TableRow> rows, tiles;
    for (const ReservationDetailsRow &r : e.reservations) {
        TableRow row{
            {fmtDetailsDate(r.date), r.time, r.clientName, r.servicesLabel(), fmtDetailsMoney(r.totalPrice), QString()},
            TableRow::Tone::normal,
            400,
            -1,
            {2, 4}};
        setChip(row, 5, r);
        rows << row;
        // LineSeparator is Qt's line break within a paragraph, so a tile stays one cell text:
        // "07.03.2025. • 10:30", then the client, the services and "35.00 KM" on lines of their
        // own.
        const QChar br(QChar::LineSeparator);
        TableRow tile{{fmtDetailsDate(r.date) + QString::fromUtf8(" • ") + r.time + br + r.clientName + br +
                           r.servicesLabel() + br + fmtDetailsMoney(r.totalPrice),
                       QString()},
                      TableRow::Tone::normal,
                      500};
        setChip(tile, 1, r);
        tiles << tile;
    }
    m_table->setRows(rows);
    m_tiles->setRows(tiles);
    // The table keeps its columns' widths and scrolls sideways inside the card.
    m_table->setMinimumWidth(m_table->minimumTableWidth() + 140);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reservationDetailsTableScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_table);
    // The vertical bar is off, so the area must be as tall as the whole table, with 16 more for
    // the sideways bar. The hint is read after setRows so that it can count the rows.
    scroll->setFixedHeight(m_table->sizeHint().height() + 16);
    layout->addWidget(scroll);
    layout->addWidget(m_tiles);
    // Starts in the state that m_showsTable's initial true describes; the first resize event then
    // decides by the real width.
    m_tiles->hide();
}

bool EmployeeReservationsCard::showsTable() const { return m_showsTable; }

void EmployeeReservationsCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // Qt sends the event after the geometry has changed, so width() is already the new one: 759
    // gives the tiles, 760 the table.
    const bool table = width() >= kTableWidth;
    m_showsTable = table;
    // setWidget placed the table inside the area's viewport, so the area is its grandparent.
    // Wrapping the table in a further widget would make this climb end at the viewport instead.
    m_table->parentWidget()->parentWidget()->setVisible(table);  // the scroll area around it
    m_tiles->setVisible(!table);
}

}  // namespace detail

ReservationDetailsReportView::ReservationDetailsReportView(core::AppContext &, ReservationDetailsReport report,
                                                           QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reservationDetailsReportView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The test is on employees alone; one without reservations still gets a card, with a count of
    // 0 and no rows.
    if (report.employees.isEmpty()) {
        outer->addWidget(reportCentredText(QStringLiteral("Nema rezervacija za odabrani period i statuse."),
                                           QStringLiteral("reservationDetailsEmpty")));
        return;
    }
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(12);
    for (const ReservationDetailsEmployee &e : report.employees) layout->addWidget(new EmployeeReservationsCard(e));
    // Takes up the spare height, so a few cards stay at the top instead of being stretched.
    layout->addStretch(1);
    outer->addWidget(reportScrollPage(content, 8, QStringLiteral("reservationDetailsScroll")));
}

}  // namespace reports
