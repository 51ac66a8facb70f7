/*
 * Builds the clients report once, in the constructor: the response is parsed, then either a single
 * empty text or a list of client cards is added to the page. Nothing but the grand total card is
 * built up front; the list gets a function that makes the card for an index, and each card holds a
 * section with a further function for its day table. Both functions run after the constructor may
 * have returned, so they carry copies of the rows and the finished texts. Which sections are open
 * is kept in a map shared by all cards.
 */
#include "features/reports/slots_final/clients/reports_clients_page.h"

#include "core/app_context.h"
#include "features/reports/report_format.h"
#include "features/reports/slots_final/views/report_view_kit.h"
#include "l10n/app_localizations.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using namespace detail;

ReportsClientsPage::ReportsClientsPage(core::AppContext &context, const ReportsResponse &response,
                                       QHash<QString, bool> *expansion, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsClientsPage"));
    const auto &l10n = *context.localizations();
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    // The cards keep this pointer, so a map given by the caller must outlive the page. Without one
    // the page's own map is used, and the open sections are forgotten with the page.
    ReportExpansionState *state = expansion ? expansion : &m_ownExpansion;
    // Takes the whole response, as fromAny looks up "clients" itself.
    const ClientsSectionData data = ClientsSectionData::fromAny(response);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (data.isEmpty()) {
        outer->addWidget(reportCentredText(
            t("Nema podataka za klijente u odabranom periodu.", "No client data for the selected period."),
            QStringLiteral("clientsEmpty")));
        // Without clients there is no total card and no list, only the text.
        return;
    }
    // Not added to the outer layout: it is handed to the list at the end, together with the card
    // function.
    auto *total = new ReportCard;
    auto *totalRow = new QHBoxLayout;
    totalRow->setContentsMargins(14, 12, 14, 12);
    totalRow->addWidget(reportLabel(t("Ukupno (svi klijenti)", "Total (all clients)"),
                                    platform::ThemeTokens::current().cardTitlePixelSize, 900),
                        1);
    totalRow->addWidget(reportPill(fmtKm2(data.grandTotalKm()), QStringLiteral("clientsGrandTotal")));
    total->body()->addLayout(totalRow);

    // Read by index in the card function, so the order has to stay done, cancelled, no show,
    // denied.
    const QList<QString> labels{t("Završeno", "Done"), t("Otkazano", "Cancelled"), t("Nije\ndošao", "No\nshow"),
                                t("Odbijeno", "Denied")};
    const QList<QString> headers{t("Dan", "Day"), t("Usp", "Done"), t("Otk", "Can"), t("Nd", "NS"), t("Odb", "Den")};
    // The texts are resolved here because t holds a reference to a local of this constructor and
    // must not be captured by the card function.
    const QString noDays = t("Nema “dan po dan” podataka za ovog klijenta.", "No day-by-day data for this client.");
    const QString daysTitle = t("Dan po dan", "Day by day");
    const QString noDaily = t("Nema dnevnih podataka.", "No daily data.");
    const QString totalDays = t("Ukupno dana", "Total days");
    // Everything is captured by value except the map behind state, since the list calls this
    // later, when the constructor's locals are gone. QList and QString share their data, so the
    // copies are cheap.
    const auto card = [data, state, labels, headers, noDays, daysTitle, noDaily, totalDays](int index) -> QWidget * {
        // The index must lie within the rows; the list is given data.rows.size() as its count,
        // which keeps it from 0 to size - 1. The reference points into the function's own copy of
        // the data.
        const ClientRow &row = data.rows[index];
        auto *c = new ReportCard;
        c->setObjectName(QStringLiteral("clientCard"));
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(14, 12, 14, 10);
        inner->setSpacing(8);
        auto *top = new QHBoxLayout;
        auto *who = new QVBoxLayout;
        who->setSpacing(0);
        QLabel *name = reportLabel(row.name, platform::ThemeTokens::current().cardTitlePixelSize, 900, TextRole::normal,
                                   QStringLiteral("clientCardName"));
        // Ignored drops the label's width hint, so a long name takes the space that is left
        // instead of widening the card and pushing the takings out.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        who->addWidget(name);
        // When the name fell back to the e-mail, the same text appears on both lines.
        if (!row.email.isEmpty())
            who->addWidget(reportLabel(row.email, platform::ThemeTokens::current().captionPixelSize, 700,
                                       TextRole::muted, QStringLiteral("clientCardEmail")));
        top->addLayout(who, 1);
        // Top alignment keeps the takings level with the name when the e-mail adds a second line.
        top->addWidget(reportPill(fmtKm2(row.totals.revenue), QStringLiteral("clientCardTotal")), 0, Qt::AlignTop);
        inner->addLayout(top);
        auto *stats = new QHBoxLayout;
        stats->setSpacing(6);
        stats->addWidget(reportKpiBox(labels[0], QString::number(row.totals.done), QStringLiteral("clientCardDone")),
                         1);
        stats->addWidget(
            reportKpiBox(labels[1], QString::number(row.totals.cancelled), QStringLiteral("clientCardCancelled")), 1);
        stats->addWidget(
            reportKpiBox(labels[2], QString::number(row.totals.noShow), QStringLiteral("clientCardNoShow")), 1);
        stats->addWidget(
            reportKpiBox(labels[3], QString::number(row.totals.denied), QStringLiteral("clientCardDenied")), 1);
        inner->addLayout(stats);
        // The table function below outlives this call, so it gets its own list rather than the
        // reference to row.
        const QList<ClientDayRow> days = row.days;
        const QString subtitle =
            days.isEmpty() ? noDaily : totalDays + QStringLiteral(": ") + QString::number(days.size());
        // The section finds its open state in the shared map under this key, so a card that is
        // made again for the same client refers to the same entry.
        inner->addWidget(new CollapsibleSection(
            daysTitle, subtitle, clientDaysKey(row), state, [days, headers, noDays]() -> QWidget * {
                if (days.isEmpty()) return reportEmptyCard(noDays, QStringLiteral("dayByDayEmpty"));
                // Seven columns, matched by position with the texts of each row; the one without a
                // title is a spacer and needs the empty text in the same place below.
                ReportTableCanvas *table = reportTable({{headers[0], 0, 1, Qt::AlignLeft},
                                                        {headers[1], 34, 0, Qt::AlignHCenter},
                                                        {headers[2], 34, 0, Qt::AlignHCenter},
                                                        {headers[3], 34, 0, Qt::AlignHCenter},
                                                        {headers[4], 34, 0, Qt::AlignHCenter},
                                                        {QString(), 6, 0, Qt::AlignLeft},
                                                        {QStringLiteral("KM"), 86, 0, Qt::AlignRight}},
                                                       QStringLiteral("clientDaysTable"), 30);
                QList<TableRow> rows;
                // The days were already put in order by ClientRow::fromAny.
                for (const ClientDayRow &d : days)
                    rows << TableRow{{fmtClientDay(d.day), QString::number(d.done), QString::number(d.cancelled),
                                      QString::number(d.noShow), QString::number(d.denied), QString(),
                                      fmtFixed2(d.revenue)}};
                table->setRows(rows);
                return table;
            }));
        c->body()->addLayout(inner);
        return c;
    };
    // The cast is needed because size() gives a qsizetype, while the card function takes an int
    // index.
    outer->addWidget(new LazyCardList(int(data.rows.size()), card, total, QStringLiteral("clientsList")));
}

}  // namespace reports
