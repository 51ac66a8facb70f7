/*
 * Lays the reservations model out as one scrolling column: two boxes of figures, the trend table,
 * the heat map, the problem days and a closing note. The constructor does all of it from rows that
 * are already read, and nothing here updates the widgets later, so new figures or another language
 * need a new view. A missing trend or heat map is replaced by an empty card, while an empty list
 * of problem days leaves its card out.
 */
#include "features/reports/slots_final/reservations/reservations_report_view.h"

#include "core/app_context.h"
#include "features/reports/slots_final/heat/report_heat_grid.h"
#include "features/reports/slots_final/views/report_heat_canvas.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "l10n/app_localizations.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

ReservationsReportView::ReservationsReportView(core::AppContext &context, ReservationsModel m, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reservationsReportView"));
    // The context must already have its localisations, because the pointer is dereferenced at
    // once. The reference and the helper below are used only while the constructor runs.
    const auto &l10n = *context.localizations();
    // Picks between the two texts through the localisations. fromUtf8 is needed because the first
    // one can hold letters outside ASCII, such as the š in "Uspješne".
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(10);

    // Both boxes get stretch 1 and so share the width evenly. The top alignment lets the box with
    // three lines keep its own height beside the one with five.
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    // Each figure is summed from its own column of the day rows. Total is not computed from the
    // four outcomes, so they need not add up to it.
    boxes->addWidget(
        reportStatsBox(
            t("Statusi (ukupno)", "Statuses (total)"),
            {{t("Ukupno", "Total"), QString::number(m.shownTotal()), false, QStringLiteral("reservationsTotal")},
             {t("Uspješne", "Successful"), QString::number(m.done()), false, QStringLiteral("reservationsDone")},
             {t("Otkazane", "Cancelled"), QString::number(m.cancelled()), false,
              QStringLiteral("reservationsCancelled")},
             {t("Nije došao", "No-show"), QString::number(m.noShow()), false, QStringLiteral("reservationsNoShow")},
             {t("Odbijene", "Denied"), QString::number(m.denied()), false, QStringLiteral("reservationsDenied")}}),
        1, Qt::AlignTop);
    // The success rate is derived from the day rows, while the median and average come straight
    // from the section's durations. The median is a whole number and the average gets one decimal,
    // so 42.27 is shown as "42.3 min".
    boxes->addWidget(
        reportStatsBox(
            QStringLiteral("Trajanje"),
            {{t("Uspješnost", "Success"), m.successRateText(), true, QStringLiteral("reservationsSuccess")},
             {t("Median trajanje", "Median duration"), QString::number(m.duration.medianMin) + QStringLiteral(" min"),
              false, QStringLiteral("reservationsMedian")},
             {t("Avg trajanje", "Avg duration"), QString::number(m.duration.avgMin, 'f', 1) + QStringLiteral(" min"),
              false, QStringLiteral("reservationsAverage")}}),
        1, Qt::AlignTop);
    layout->addLayout(boxes);

    if (m.trendByDay.isEmpty()) {
        layout->addWidget(reportEmptyCard(QStringLiteral("Nema trend podataka u odabranom periodu."),
                                          QStringLiteral("reservationsNoTrend")));
    } else {
        auto *card = new ReportCard(t("Trend po danu", "Trend by day"));
        // The cells of the rows below follow this column order. The five number columns take 260
        // together (64 + 54 + 54 + 44 + 44), and the day column has the stretch.
        ReportTableCanvas *table = reportTable({{QStringLiteral("Dan"), 0, 1, Qt::AlignLeft},
                                                {QStringLiteral("Ukupno"), 64, 0, Qt::AlignRight},
                                                {QStringLiteral("Done"), 54, 0, Qt::AlignRight},
                                                {QStringLiteral("Can"), 54, 0, Qt::AlignRight},
                                                {QStringLiteral("NS"), 44, 0, Qt::AlignRight},
                                                {QStringLiteral("Den"), 44, 0, Qt::AlignRight}},
                                               QStringLiteral("reservationsTrend"), 32);
        QList<TableRow> rows;
        for (const DayTrendRow &r : m.trendByDay)
            rows << TableRow{{fmtDayShort(r.day), QString::number(r.total), QString::number(r.done),
                              QString::number(r.cancelled), QString::number(r.noShow), QString::number(r.denied)}};
        table->setRows(rows);
        card->body()->addWidget(table);
        layout->addWidget(card);
    }

    if (m.heatmap.isEmpty()) {
        layout->addWidget(reportEmptyCard(QStringLiteral("Nema heatmap podataka u odabranom periodu."),
                                          QStringLiteral("reservationsNoHeat")));
    } else {
        QList<HeatInputCell> cells;
        // The counts are converted explicitly because a brace list does not accept the narrowing
        // from qint64 to double. Weekday and hour keep the numbering they were read with.
        for (const HeatCell &c : m.heatmap) cells << HeatInputCell{c.dow, c.hour, double(c.total), double(c.done)};
        auto *card = new ReportCard;
        auto *canvas = new ReportHeatCanvas(ReportHeatGrid::bin(cells), HeatGridConfig::reservations(), 2);
        // The canvas gets its margins from this extra layout, unlike the tables, which go directly
        // into the card's body.
        auto *inset = new QVBoxLayout;
        inset->setContentsMargins(12, 10, 12, 10);
        inset->addWidget(canvas);
        card->body()->addLayout(inset);
        layout->addWidget(card);
    }

    if (!m.problemDays.isEmpty()) {
        auto *card = new ReportCard(t("Problematični dani (Prvih 7)", "Problem days (first 7)"));
        // Day, problem count, an empty 8 wide gap and the day's total. The gap is a real column,
        // so each row needs an empty cell in third place; without it the total would land in the
        // gap.
        ReportTableCanvas *table = reportTable({{QString(), 0, 1, Qt::AlignLeft},
                                                {QString(), 80, 0, Qt::AlignRight},
                                                {QString(), 8, 0, Qt::AlignRight},
                                                {QString(), 70, 0, Qt::AlignRight}},
                                               QStringLiteral("reservationsProblemDays"), 32);
        table->setShowHeader(false);
        QList<TableRow> rows;
        // Rows appear in the order and number in which the model holds them; the list is not cut
        // to seven here.
        for (const ProblemDayRow &r : m.problemDays)
            rows << TableRow{{fmtDayShort(r.day), QString::number(r.problems), QString(), QString::number(r.total)},
                             TableRow::Tone::normal,
                             400,
                             1,
                             {1}};
        table->setRows(rows);
        card->body()->addWidget(table);
        layout->addWidget(card);
    }

    // Added whatever the data holds; reportEmptyCard serves here for a plain note and does not
    // mean that figures are absent.
    layout->addWidget(
        reportEmptyCard(t("Napomena: trenutno u BigQuery view-u nema createdAt/cancelledBy, pa ne možemo prikazati "
                          "lead-time i ko je otkazao (owner/client).",
                          "Note: the current BigQuery view does not include createdAt/cancelledBy yet, so lead time "
                          "and who cancelled cannot be shown."),
                        QStringLiteral("reservationsHint")));
    // Absorbs the spare height, so the cards keep to the top when the page is taller than they
    // are.
    layout->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(reportScrollPage(content, 8, QStringLiteral("reservationsScroll")));
}

}  // namespace reports
