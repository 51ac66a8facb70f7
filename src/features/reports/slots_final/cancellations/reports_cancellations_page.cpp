/*
 * Shows the cancellations report as a column of four tables: totals, status lines, an employee
 * tree that opens and closes, and a table by day. The page parses the response once into a model,
 * hands the tables their rows and does not keep the model. Only EmployeeCategoryTable holds state:
 * its groups, the keys that are expanded and a line list that mirrors the canvas rows; a tap
 * changes a key set and rebuilds the lines and rows. The overall figures in the other tables come
 * from the summary, while the tree adds up its own groups.
 */
#include "features/reports/slots_final/cancellations/reports_cancellations_page.h"

#include "features/reports/slots_final/views/report_view_kit.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

namespace {

const QString kArrowOpen = QString::fromUtf8("\u25BE ");
const QString kArrowClosed = QString::fromUtf8("\u25B8 ");

struct SummaryRow {
    QString label;
    qint64 count;
    double amount;
    bool emphasis;
};

QWidget *simpleTable(const QString &title, const QList<SummaryRow> &rows, const QString &name) {
    auto *card = new ReportCard(title, nullptr, ReportCard::Corners::small);
    ReportTableCanvas *table = reportTable({{QStringLiteral("Status / razlog"), 0, 1, Qt::AlignLeft},
                                            {QStringLiteral("Broj"), 80, 0, Qt::AlignRight},
                                            {QStringLiteral("Ukupno KM"), 120, 0, Qt::AlignRight}},
                                           name, 36);
    QList<TableRow> out;
    for (const SummaryRow &r : rows)
        out << TableRow{{r.label, QString::number(r.count), formatCancellationAmount(r.amount)},
                        r.emphasis ? TableRow::Tone::emphasised : TableRow::Tone::normal,
                        r.emphasis ? 900 : 700};
    table->setRows(out);
    card->body()->addWidget(table);
    return card;
}

QWidget *dailyTable(const CancellationReportModel &m) {
    // A period without days gives one placeholder line with 0 and 0,00 in place of the wide table,
    // under the same name.
    if (m.byDay.isEmpty())
        return simpleTable(QStringLiteral("PO DANIMA"), {{QStringLiteral("Nema podataka"), 0, 0, false}},
                           QStringLiteral("cancellationsDaily"));
    // The statuses of the whole period set the columns, so each day has the same cells even where
    // a status is 0 that day. With two statuses there are 1 + 2 * 2 + 2 = 7 columns, and the
    // header spans 1, 2, 2, 2 have to add up to the same 7.
    const QList<CancellationStatusRow> statuses = m.statusRows();
    QList<TableColumn> columns{{QStringLiteral("Dan"), 94, 0, Qt::AlignLeft}};
    QList<TableHeaderGroup> groups{{QString(), 1}};
    for (const CancellationStatusRow &s : statuses) {
        columns << TableColumn{QStringLiteral("Broj"), 48, 0, Qt::AlignRight}
                << TableColumn{QStringLiteral("KM"), 102, 0, Qt::AlignRight};
        groups << TableHeaderGroup{s.label, 2};
    }
    columns << TableColumn{QStringLiteral("Broj"), 48, 0, Qt::AlignRight}
            << TableColumn{QStringLiteral("KM"), 102, 0, Qt::AlignRight};
    groups << TableHeaderGroup{QStringLiteral("TOTAL"), 2};
    ReportTableCanvas *table = reportTable(columns, QStringLiteral("cancellationsDaily"), 38);
    table->setHeaderGroups(groups, 38);
    table->setHeaderHeight(28);
    table->setGridLines(true);
    table->setMaxLines(2);
    QList<TableRow> rows;
    for (const CancellationDayRow &d : m.byDay) {
        // Cells must follow the order of the columns: day, then count and amount for each status,
        // then the day's total.
        TableRow row{{formatCancellationDay(d.day)}, TableRow::Tone::normal, 600, -1, {0}};
        for (const CancellationStatusRow &s : statuses)
            row.cells << QString::number(d.countForReason(s.label))
                      << formatCancellationAmount(d.priceForReason(s.label));
        // The day's own affected figures, not the sum of the cells before them.
        row.cells << QString::number(d.affected) << formatCancellationAmount(d.affectedTotalPrice);
        rows << row;
    }
    // The bottom line uses the period's status rows and summary instead of adding up the days
    // above.
    TableRow total{{QStringLiteral("TOTAL")}, TableRow::Tone::emphasised, 900};
    for (const CancellationStatusRow &s : statuses)
        total.cells << QString::number(s.count) << formatCancellationAmount(s.totalPrice);
    total.cells << QString::number(m.affected) << formatCancellationAmount(m.affectedTotalPrice);
    rows << total;
    table->setRows(rows);
    // Sizes are fixed after setRows, so that the height is taken with the rows in place. At a
    // fixed width the table is not squeezed into a narrow card; the scroll area moves it sideways
    // instead.
    table->setFixedWidth(table->minimumTableWidth());
    table->setFixedHeight(table->sizeHint().height());

    auto *card = new ReportCard(QStringLiteral("PO DANIMA"), nullptr, ReportCard::Corners::small);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cancellationsDailyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(table);
    // The vertical bar is off, so the area has to be tall enough for the full table; it gets 14
    // pixels more than that.
    scroll->setFixedHeight(table->height() + 14);
    card->body()->addWidget(scroll);
    return card;
}

}  // namespace

namespace detail {

EmployeeCategoryTable::EmployeeCategoryTable(QList<CancellationEmployeeGroup> groups, QWidget *parent)
    : QWidget(parent), m_groups(std::move(groups)) {
    setObjectName(QStringLiteral("cancellationsEmployeeTable"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new ReportCard(QStringLiteral("PO RADNIKU I KATEGORIJI USLUGE"), nullptr, ReportCard::Corners::small);
    m_canvas = reportTable({{QStringLiteral("Radnik / kategorija / razlog"), 0, 1, Qt::AlignLeft},
                            {QStringLiteral("Broj usluga"), 90, 0, Qt::AlignRight},
                            {QStringLiteral("Ukupno KM"), 120, 0, Qt::AlignRight}},
                           QStringLiteral("cancellationsEmployeeCanvas"), 36);
    m_canvas->setCursor(Qt::PointingHandCursor);
    connect(m_canvas, &ReportTableCanvas::rowClicked, this, &EmployeeCategoryTable::tapRow);
    card->body()->addWidget(m_canvas);
    layout->addWidget(card);
    rebuild();
}

// The row number from the canvas is an index into m_lines, which says what was tapped. Only
// employee and category lines have a key set; reasons, the total and the placeholder are ignored.
void EmployeeCategoryTable::tapRow(int row) {
    if (row < 0 || row >= m_lines.size()) return;
    const Line &line = m_lines[row];
    QSet<QString> *set = line.kind == Line::employee   ? &m_expandedEmployees
                         : line.kind == Line::category ? &m_expandedCategories
                                                       : nullptr;
    if (!set) return;
    // remove returns true when the key was there, so one statement closes an open line and opens a
    // closed one. line refers into m_lines, which rebuild clears, and must not be used after that
    // call.
    if (!set->remove(line.key)) set->insert(line.key);
    rebuild();
}

// Each row given to the canvas needs its entry in m_lines at the same index, so the two lists are
// appended to in pairs. One open employee with two closed categories gives the lines employee,
// category, category, total; a tap on row 2 then toggles the second category.
void EmployeeCategoryTable::rebuild() {
    m_lines.clear();
    QList<TableRow> rows;
    if (m_groups.isEmpty()) {
        m_lines << Line{Line::empty, {}};
        rows << TableRow{
            {QStringLiteral("Nema podataka u izabranom periodu"), QString(), QString()}, TableRow::Tone::raised, 600};
        m_canvas->setRows(rows);
        return;
    }
    qint64 count = 0;
    double total = 0;
    for (const CancellationEmployeeGroup &e : std::as_const(m_groups)) {
        // Counted before the test for open, so closed employees are part of the total line too.
        count += e.count();
        total += e.totalPrice();
        const bool open = m_expandedEmployees.contains(e.employeeId);
        m_lines << Line{Line::employee, e.employeeId};
        rows << TableRow{{(open ? kArrowOpen : kArrowClosed) + e.employeeName, QString::number(e.count()),
                          formatCancellationAmount(e.totalPrice())},
                         TableRow::Tone::raised,
                         900};
        if (!open) continue;
        for (const CancellationCategoryGroup &c : e.categories) {
            // The employee id is part of the key, so a category that two employees share opens
            // under one of them alone: "a::x" and "b::x". The key stays in the set while the
            // employee is closed, and the category is open again when the employee is reopened.
            const QString key = e.employeeId + QStringLiteral("::") + c.categoryId;
            const bool categoryOpen = m_expandedCategories.contains(key);
            m_lines << Line{Line::category, key};
            TableRow row{{(categoryOpen ? kArrowOpen : kArrowClosed) + c.categoryName, QString::number(c.count()),
                          formatCancellationAmount(c.totalPrice())},
                         TableRow::Tone::normal,
                         900};
            row.indent = 22;
            rows << row;
            if (!categoryOpen) continue;
            for (const CancellationStatusRow &r : c.reasons) {
                m_lines << Line{Line::reason, {}};
                TableRow reason{{r.label, QString::number(r.count), formatCancellationAmount(r.totalPrice)},
                                TableRow::Tone::normal,
                                600};
                reason.indent = 44 + 21;  // past the arrows of the lines above
                rows << reason;
            }
        }
    }
    m_lines << Line{Line::total, {}};
    rows << TableRow{{QStringLiteral("TOTAL USLUGE"), QString::number(count), formatCancellationAmount(total)},
                     TableRow::Tone::raised,
                     900};
    m_canvas->setRows(rows);
}

}  // namespace detail

ReportsCancellationsPage::ReportsCancellationsPage(core::AppContext &, const ReportsResponse &response, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsCancellationsPage"));
    // The response may hold the section under its key or be the section itself; anything but a map
    // under the key, a missing value included, selects the second reading.
    const auto section = response.value(QStringLiteral("cancellations"));
    const CancellationReportModel m =
        CancellationReportModel::fromAny(section.typeId() == QMetaType::QVariantMap ? section.toMap() : response);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(10);
    layout->addWidget(
        simpleTable(QStringLiteral("UKUPNO"),
                    {{QStringLiteral("Ukupno otkazane + no-show"), m.affected, m.affectedTotalPrice, true},
                     {QStringLiteral("Otkazane rezervacije"), m.cancelled, m.cancelledTotalPrice, false},
                     {QStringLiteral("No-show"), m.noShow, m.noShowTotalPrice, false}},
                    QStringLiteral("cancellationsTotals")));
    QList<SummaryRow> statuses;
    for (const CancellationStatusRow &s : m.statusRows()) statuses << SummaryRow{s.label, s.count, s.totalPrice, false};
    // Taken from the summary, as in the first table, and not summed from the lines above.
    statuses << SummaryRow{QStringLiteral("TOTAL"), m.affected, m.affectedTotalPrice, true};
    layout->addWidget(
        simpleTable(QStringLiteral("PO STATUSU / RAZLOGU"), statuses, QStringLiteral("cancellationsStatuses")));
    layout->addWidget(new EmployeeCategoryTable(m.employeeGroups()));
    layout->addWidget(dailyTable(m));
    layout->addSpacing(-2);
    layout->addWidget(
        reportLabel(QString::fromUtf8("Iznos predstavlja vrijednost termina prema sačuvanom totalPrice. No-show je "
                                      "uključen u ukupni zbir, ali je prikazan i odvojeno."),
                    platform::ThemeTokens::current().captionPixelSize, 400, TextRole::muted,
                    QStringLiteral("cancellationsFootnote")));
    // Takes up spare height, so the tables stay at the top on a tall page.
    layout->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(reportScrollPage(content, 8, QStringLiteral("cancellationsScroll")));
}

}  // namespace reports
