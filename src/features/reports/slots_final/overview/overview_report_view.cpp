/*
 * Lays out an overview model as two boxes of figures side by side, followed by a table for each
 * top list that has rows, or a hint card when none has. All of it happens in the constructor,
 * where the figures are turned into text at once; the view keeps no model, so new data needs a new
 * view. The tables share one builder, and callers supply the wording of the middle column. The
 * finished content is placed in a scroll page last.
 */
#include "features/reports/slots_final/overview/overview_report_view.h"

#include "core/app_context.h"
#include "features/reports/report_format.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "l10n/app_localizations.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

namespace {

// The callback words the middle column for each row, since the count means something different in
// each list. It is called only while the rows are being built and is not kept afterwards.
QWidget *topTable(const QString &title, const QString &middle, const QList<TopRow> &rows,
                  const std::function<QString(const TopRow &)> &info, const QString &name) {
    auto *card = new ReportCard(title);
    ReportTableCanvas *table = reportTable({{QStringLiteral("Naziv"), 0, 1, Qt::AlignLeft},
                                            {middle, 120, 0, Qt::AlignRight},
                                            {QStringLiteral("Iznos"), 118, 0, Qt::AlignRight}},
                                           name);
    QList<TableRow> out;
    // The cell texts must follow the column order declared above: name, info, amount.
    for (const TopRow &r : rows)
        out << TableRow{{r.name, info(r), fmtKm2(r.amount)}, TableRow::Tone::normal, 400, -1, {0, 2}};
    table->setRows(out);
    card->body()->addWidget(table);
    return card;
}

}  // namespace

OverviewReportView::OverviewReportView(core::AppContext &context, OverviewModel m, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("overviewReportView"));
    const auto &l10n = *context.localizations();
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(10);

    // Both boxes get stretch 1 and so share the width equally; top alignment lets the shorter one
    // keep its own height instead of growing to match the other.
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(10);
    boxes->addWidget(
        reportStatsBox(
            t("Statusi", "Statuses"),
            {{t("Ukupno", "Total"), QString::number(m.shownTotal()), false, QStringLiteral("overviewTotal")},
             {t("Završeno", "Done"), QString::number(m.done), false, QStringLiteral("overviewDone")},
             {t("Otkazano", "Cancelled"), QString::number(m.cancelled), false, QStringLiteral("overviewCancelled")},
             {t("Nije došao", "No-show"), QString::number(m.noShow), false, QStringLiteral("overviewNoShow")},
             {t("Odbijeno", "Denied"), QString::number(m.denied), false, QStringLiteral("overviewDenied")}}),
        1, Qt::AlignTop);
    // Each entry holds a label, the finished text, a flag and an object name. The list is built
    // step by step because the warehouse line is optional and belongs between the services and the
    // success rate, so the order of the appends matters.
    QList<std::tuple<QString, QString, bool, QString>> revenue{
        {t("Prihod", "Revenue"), fmtKm2(m.revenueDone), false, QStringLiteral("overviewRevenue")},
        {QStringLiteral("Usluge"), fmtKm2(m.revenueDoneReservations), false, QStringLiteral("overviewServices")}};
    // Sold quantity and takings share one line, such as "3 kom • " followed by the amount. Either
    // of them above 0 is enough to show it.
    if (m.showsWarehouseSales())
        revenue.append(
            {QStringLiteral("Prodaja artikala"),
             QString::number(m.soldItemsQuantity) + QString::fromUtf8(" kom • ") + fmtKm2(m.revenueDoneWarehouse),
             false, QStringLiteral("overviewWarehouse")});
    revenue.append(
        {t("Uspješnost", "Success"), fmtSuccessRate(m.shownSuccessRate()), true, QStringLiteral("overviewSuccess")});
    // The done count appears in both boxes; its own object name here keeps it distinct from
    // "overviewDone".
    revenue.append({t("Završeno", "Done"), QString::number(m.done), false, QStringLiteral("overviewRevenueDone")});
    boxes->addWidget(reportStatsBox(t("Prihod", "Revenue"), revenue), 1, Qt::AlignTop);
    layout->addLayout(boxes);

    // The label is reused in running text after a number, as in "12 done", hence the lower case.
    // The callback below captures it by value.
    const QString doneWord = t("Završeno", "Done").toLower();
    // Each list is checked separately, so an empty one leaves no titled table without rows.
    if (!m.topEmployees.isEmpty())
        layout->addWidget(topTable(
            t("Najbolji zaposlenici", "Top employees"), QStringLiteral("Info"), m.topEmployees,
            [doneWord](const TopRow &r) { return QString::number(r.count) + QLatin1Char(' ') + doneWord; },
            QStringLiteral("overviewTopEmployees")));
    if (!m.topServices.isEmpty())
        layout->addWidget(topTable(
            t("Najbolje usluge", "Top services"), QStringLiteral("Info"), m.topServices,
            [](const TopRow &r) { return QString::number(r.count) + QString::fromUtf8(" ×"); },
            QStringLiteral("overviewTopServices")));
    if (!m.topWarehouseItems.isEmpty())
        layout->addWidget(topTable(
            QStringLiteral("Prodani artikli"), QString::fromUtf8("Količina"), m.topWarehouseItems,
            [](const TopRow &r) { return QString::number(r.count) + QStringLiteral(" kom"); },
            QStringLiteral("overviewTopItems")));
    // Looks at the same three lists as the checks above, so the hint appears exactly when no table
    // was added.
    if (!m.hasTopLists()) {
        layout->addWidget(reportEmptyCard(
            t("Top zaposlenici i usluge će se pojaviti kada pređeš na novi mega overview payload (topEmployees/topServices). "
              "Trenutno koristiš stari KPI format.",
              "Top employees/services will appear when you switch to mega overview payload (topEmployees/topServices). "
              "Currently using old KPI format."),
            QStringLiteral("overviewLegacyHint")));
    }
    // Keeps the boxes and tables at the top when the content is shorter than the page.
    layout->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(reportScrollPage(content, 6, QStringLiteral("overviewScroll")));
}

}  // namespace reports
