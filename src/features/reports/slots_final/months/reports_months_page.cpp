/*
 * Builds the whole months page once, in the constructor, from the section map. The map is read
 * into sorted rows; with no rows the page shows a single message card and construction stops
 * there. Otherwise a summary card, one card per month and a note are stacked in a content widget,
 * which goes into a scroll page at the end. The summary and the months share one card builder, fed
 * with the same set of figures.
 */
#include "features/reports/slots_final/months/reports_months_page.h"

#include "core/app_context.h"
#include "features/reports/report_format.h"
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

// Filled by position in braces, with revenue first, whereas MonthRow keeps its revenue last. The
// five counts have the same type, so swapping two of them still compiles and shows the wrong
// number under a label.
struct Figures {
    double revenue;
    qint64 total, done, cancelled, noShow, denied;
};

// The labels are read by fixed index and must hold six texts in the order revenue, total, done,
// cancelled, no-show, denied. The name is a prefix for the object names inside the card:
// "monthsSummary" gives "monthsSummaryTitle", "monthsSummaryRevenue" and so on.
QWidget *figuresCard(const QString &title, const Figures &f, const QList<QString> &labels, const QString &name) {
    auto *card = new ReportCard;
    card->setObjectName(name);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(8);
    inner->addWidget(reportLabel(title, platform::ThemeTokens::current().subtitlePixelSize, 900, TextRole::normal,
                                 name + QStringLiteral("Title")));
    // The column counts 6, 3 and 2 all divide the six chips, so they fill one, two or three
    // complete rows.
    auto *chips = new ReportColumnsGrid({{900, 6}, {600, 3}, {0, 2}});
    chips->addCard(reportKpiBox(labels[0], fmtKm(f.revenue), name + QStringLiteral("Revenue"), 18));
    chips->addCard(reportKpiBox(labels[1], QString::number(f.total), name + QStringLiteral("Total"), 18));
    chips->addCard(reportKpiBox(labels[2], QString::number(f.done), name + QStringLiteral("Done"), 18));
    chips->addCard(reportKpiBox(labels[3], QString::number(f.cancelled), name + QStringLiteral("Cancelled"), 18));
    chips->addCard(reportKpiBox(labels[4], QString::number(f.noShow), name + QStringLiteral("NoShow"), 18));
    chips->addCard(reportKpiBox(labels[5], QString::number(f.denied), name + QStringLiteral("Denied"), 18));
    inner->addWidget(chips);
    card->body()->addLayout(inner);
    return card;
}

}  // namespace

ReportsMonthsPage::ReportsMonthsPage(core::AppContext &context, const std::optional<QVariantMap> &months,
                                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsMonthsPage"));
    const auto &l10n = *context.localizations();
    // Takes the Bosnian text first, then the English one. It holds the localizations by reference,
    // so it is meant for use during construction and not for storing in a later callback.
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    // A section that was not supplied becomes data without rows, so it ends in the same empty card
    // as a section with an empty list.
    const MonthsSectionData data = months ? MonthsSectionData::fromAny(*months) : MonthsSectionData{};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (data.isEmpty()) {
        QWidget *card = reportEmptyCard(
            t("Nema mjesečnih podataka za odabrane mjesece.", "No monthly data for the selected months."),
            QStringLiteral("monthsEmpty"));
        // The empty card sits directly in the outer layout, without the scroll page and its own
        // spacing of 8, so the zero margins set above are replaced here.
        outer->setContentsMargins(8, 8, 8, 8);
        outer->addWidget(card);
        outer->addStretch(1);
        return;
    }
    const QList<QString> labels{
        t("Prihod (done)", "Revenue (done)"), t("Ukupno", "Total"),   t("Završeno", "Done"), QStringLiteral("Cancel"),
        t("Nije došao", "No show"),           t("Odbijeno", "Denied")};
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(8);
    layout->addWidget(figuresCard(t("Ukupno", "Total"),
                                  {data.grandRevenueDone(), data.grandTotal(), data.grandDone(), data.grandCancelled(),
                                   data.grandNoShow(), data.grandDenied()},
                                  labels, QStringLiteral("monthsSummary")));
    // The rows are already sorted, so the cards run from the earliest month. Every month card uses
    // the same object names; a lookup by name has to expect several matches.
    for (const MonthRow &r : data.rows)
        layout->addWidget(figuresCard(fmtYm(r.ym), {r.revenueDone, r.total, r.done, r.cancelled, r.noShow, r.denied},
                                      labels, QStringLiteral("monthCard")));
    auto *note = new ReportCard;
    QLabel *tip = reportLabel(
        t("Tip: mjesečni report je lagan (agregacija u BigQuery), idealno za pregled zarade i statusa.",
          "Tip: the monthly report is lightweight and ideal for a quick overview of revenue and statuses."),
        platform::ThemeTokens::current().captionPixelSize, 500, TextRole::muted, QStringLiteral("monthsNote"));
    tip->setWordWrap(true);
    tip->setContentsMargins(12, 10, 12, 10);
    note->body()->addWidget(tip);
    layout->addWidget(note);
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    layout->addStretch(1);
    outer->addWidget(reportScrollPage(content, 8, QStringLiteral("monthsScroll")));
}

}  // namespace reports
