/*
 * Shows one card per employee in a grid on a scrolling page, or a single message when the section
 * has no employees. The page parses the section and decides between the two; the view then builds
 * every card at once through employeeCard, including the day tables. The cards copy the texts they
 * need while being built, so neither the page nor the view keeps the rows afterwards.
 */
#include "features/reports/slots_final/employees/reports_employees_page.h"

#include "core/app_context.h"
#include "features/reports/report_format.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "l10n/app_localizations.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

namespace {

// Builds the card from top to bottom: name beside earnings, the four outcome boxes, then the days.
// It is returned without a parent, so the caller has to place it in a widget that takes it over.
QWidget *employeeCard(const EmployeeReportRow &e, const l10n::AppLocalizations &l10n) {
    // Capturing the reference is fine here because t is only called while the card is being built
    // and is not stored.
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    auto *card = new ReportCard({}, nullptr, ReportCard::Corners::square);
    card->setObjectName(QStringLiteral("employeeReportCard"));
    // Employees with few or no days still get a card of this height; the stretch at the end of the
    // inner layout takes up the spare room.
    card->setMinimumHeight(320);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(10);

    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->addWidget(reportLabel(e.employeeName.isEmpty() ? t("(bez imena)", "(no name)") : e.employeeName,
                               platform::ThemeTokens::current().cardTitlePixelSize, 800, TextRole::normal,
                               QStringLiteral("employeeReportName")));
    who->addWidget(reportLabel(QStringLiteral("Ukupno dana: ") + QString::number(e.byDay.size()),
                               platform::ThemeTokens::current().smallPixelSize, 500, TextRole::muted,
                               QStringLiteral("employeeReportDays")));
    // Holds the two labels at the top when the earnings card beside them is taller.
    who->addStretch(1);
    top->addLayout(who, 1);
    // Has the same stretch factor as the name column, so the two share the row's width evenly as
    // far as their minimum sizes allow.
    auto *money = new ReportCard(QStringLiteral("Zarada"), nullptr, ReportCard::Corners::chip);
    money->body()->addWidget(reportStatLine(QStringLiteral("Promet"), fmtEmployeeMoney(e.totals.revenueDone), false,
                                            QStringLiteral("employeeReportRevenue")));
    money->body()->addWidget(reportDivider());
    // The pay comes from the totals of the section and is not worked out from the takings above
    // it.
    money->body()->addWidget(reportStatLine(QStringLiteral("Plata"), fmtEmployeeMoney(e.totals.payrollDone), true,
                                            QStringLiteral("employeeReportPay")));
    top->addWidget(money, 1);
    inner->addLayout(top);

    // Equal stretch factors let the four boxes share the width, whatever the length of their
    // labels.
    auto *kpis = new QHBoxLayout;
    kpis->setSpacing(6);
    kpis->addWidget(
        reportKpiBox(t("Završeno", "Done"), QString::number(e.totals.done), QStringLiteral("employeeReportDone")), 1);
    kpis->addWidget(reportKpiBox(t("Otkazano", "Cancelled"), QString::number(e.totals.cancelled),
                                 QStringLiteral("employeeReportCancelled")),
                    1);
    kpis->addWidget(reportKpiBox(t("Nije došao", "No show"), QString::number(e.totals.noShow),
                                 QStringLiteral("employeeReportNoShow")),
                    1);
    kpis->addWidget(
        reportKpiBox(t("Odbijeno", "Denied"), QString::number(e.totals.denied), QStringLiteral("employeeReportDenied")),
        1);
    inner->addLayout(kpis);

    // Used twice when there are no days: in the header line of the daily card and as its body.
    const QString noDays = t("Nema dnevnih podataka.", "No daily data.");
    auto *daily = new ReportCard(QStringLiteral("Dnevni pregled"), nullptr, ReportCard::Corners::cell);
    // Counts the day rows that were read, the same number as under the employee's name, so 12 rows
    // give "Total days: 12" in English.
    daily->body()->addWidget(reportLabel(
        e.byDay.isEmpty() ? noDays
                          : t("Ukupno dana", "Total days") + QStringLiteral(": ") + QString::number(e.byDay.size()),
        platform::ThemeTokens::current().captionPixelSize, 600, TextRole::muted,
        QStringLiteral("employeeReportDailyHeader")));
    // Without days a label takes the place of the table, so no table with headings alone is shown.
    if (e.byDay.isEmpty()) {
        QLabel *none = reportLabel(noDays, platform::ThemeTokens::current().smallPixelSize, 500, TextRole::muted,
                                   QStringLiteral("employeeReportNoDays"));
        none->setContentsMargins(12, 8, 12, 8);
        daily->body()->addWidget(none);
    } else {
        // The columns are matched by position with the seven texts of each row below, so adding or
        // moving one means changing both lists.
        ReportTableCanvas *table = reportTable({{t("Dan", "Day"), 0, 2, Qt::AlignLeft},
                                                {t("Usp", "Done"), 0, 1, Qt::AlignRight},
                                                {t("Otk", "Can"), 0, 1, Qt::AlignRight},
                                                {t("Nd", "NS"), 0, 1, Qt::AlignRight},
                                                {t("Odb", "Den"), 0, 1, Qt::AlignRight},
                                                {QStringLiteral("BAM"), 0, 1, Qt::AlignRight},
                                                {QStringLiteral("Plata"), 0, 1, Qt::AlignRight}},
                                               QStringLiteral("employeeReportDaysTable"), 30);
        QList<TableRow> rows;
        // Days appear in the order of the list, as nothing sorts them. The indexes 0, 5 and 6 at
        // the end of each row count cells from zero and stand for the day, BAM and Plata columns,
        // so they have to follow when a column moves.
        for (const EmployeeDayRow &d : e.byDay)
            rows << TableRow{
                {fmtYmdShort(d.day), QString::number(d.done), QString::number(d.cancelled), QString::number(d.noShow),
                 QString::number(d.denied), fmtEmployeeDayAmount(d.revenueDone), fmtEmployeeDayAmount(d.payrollDone)},
                TableRow::Tone::normal,
                400,
                -1,
                {0, 5, 6}};
        table->setRows(rows);
        daily->body()->addWidget(table);
    }
    inner->addWidget(daily);
    // Keeps the contents at the top when the card is higher than they need, for example at its
    // minimum height.
    inner->addStretch(1);
    card->body()->addLayout(inner);
    return card;
}

}  // namespace

EmployeesReportView::EmployeesReportView(core::AppContext &context, EmployeesSectionData data, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("employeesReportView"));
    auto *grid = new ReportColumnsGrid({{980, 2}});
    grid->setObjectName(QStringLiteral("employeesGrid"));
    // Creates all cards here, not as they come into view, so the cost grows with the number of
    // employees and their days. The rows are only read during this loop, which is why data can end
    // with the constructor.
    for (const EmployeeReportRow &e : data.employees) grid->addCard(employeeCard(e, *context.localizations()));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(grid);
    // Keeps the grid at the top when the cards do not fill the height of the page.
    layout->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    // The content widget gets its spacing inside the scroll page, so the layout around that page
    // adds none.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(reportScrollPage(content, 8, QStringLiteral("employeesScroll")));
}

ReportsEmployeesPage::ReportsEmployeesPage(core::AppContext &context, const ReportsResponse &response, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsEmployeesPage"));
    // Takes the section out of the response first; fromAny then looks for the list inside it.
    EmployeesSectionData data = EmployeesSectionData::fromAny(response.value(QStringLiteral("employees")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (data.isEmpty()) {
        QWidget *card = reportEmptyCard(QStringLiteral("Nema podataka za zaposlene u odabranom periodu."),
                                        QStringLiteral("employeesEmpty"));
        // Replaces the zero margins set above, which are meant for the view that fills the page;
        // the lone message card needs space around it.
        outer->setContentsMargins(8, 8, 8, 8);
        outer->addWidget(card);
        // Without this stretch the card would be free to spread over the whole height of the page.
        outer->addStretch(1);
        return;
    }
    // The view takes the data by value, so the move hands the list over without a copy; data must
    // not be read after this, and the check for emptiness has to come before it.
    outer->addWidget(new EmployeesReportView(context, std::move(data)));
}

}  // namespace reports
