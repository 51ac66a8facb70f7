/*
 * Builds the services page once, in the constructor. The response is parsed into services sorted
 * by takings, and the page then holds either a centred "no data" text or a scrolling list headed
 * by the grand total. Cards are made by a closure that the list calls as scrolling needs them, and
 * a card's day table by a second closure when its section is first opened. Which sections are open
 * is kept in a map outside them, keyed by service, so it can outlast the page when the caller
 * supplies it.
 */
#include "features/reports/slots_final/services/reports_services_page.h"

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

ReportsServicesPage::ReportsServicesPage(core::AppContext &context, const ReportsResponse &response,
                                         QHash<QString, bool> *expansion, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportsServicesPage"));
    const auto &l10n = *context.localizations();
    // The card factory below copies this helper and calls it after the constructor has returned,
    // so the localizations object it refers to must outlive the page.
    const auto t = [&l10n](const char *bs, const char *en) {
        return l10n.text(QString::fromUtf8(bs), QString::fromUtf8(en));
    };
    // The sections keep this raw pointer and write to it on each click, so a map passed in must
    // stay alive as long as the page. With the page's own map the open state is lost with the
    // page.
    ReportExpansionState *state = expansion ? expansion : &m_ownExpansion;
    const ServicesSectionData data = ServicesSectionData::fromAny(response);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Entries rejected while parsing do not count, so a response whose services all lack a name
    // also ends here, without a total card.
    if (data.isEmpty()) {
        outer->addWidget(reportCentredText(
            t("Nema podataka za usluge u odabranom periodu.", "No service data for the selected period."),
            QStringLiteral("servicesEmpty")));
        return;
    }
    auto *total = new ReportCard;
    auto *totalRow = new QHBoxLayout;
    totalRow->setContentsMargins(14, 12, 14, 12);
    totalRow->addWidget(reportLabel(t("Ukupno (sve usluge)", "Total (all services)"),
                                    platform::ThemeTokens::current().cardTitlePixelSize, 900),
                        1);
    totalRow->addWidget(reportPill(fmtKm2(data.grandTotalKm()), QStringLiteral("servicesGrandTotal")));
    total->body()->addLayout(totalRow);

    const QString dayWord = t("Dan", "Day");
    const QString noDays = t("Nema “dan po dan” podataka za ovu uslugu.", "No day-by-day data for this service.");
    // Captured by value because the list calls this during scrolling, when the constructor's
    // locals are gone. `index` is a position in the sorted rows, so card 0 has the highest
    // takings.
    const auto card = [data, state, t, dayWord, noDays](int index) -> QWidget * {
        const ServiceRow &row = data.rows[index];
        auto *c = new ReportCard;
        c->setObjectName(QStringLiteral("serviceCard"));
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(14, 12, 14, 10);
        auto *top = new QHBoxLayout;
        top->addWidget(reportLabel(row.serviceName, platform::ThemeTokens::current().cardTitlePixelSize, 900,
                                   TextRole::normal, QStringLiteral("serviceCardName")),
                       1);
        top->addWidget(reportPill(fmtKm2(row.revenue), QStringLiteral("serviceCardTotal")));
        inner->addLayout(top);
        const QString subtitle = row.days.isEmpty() ? t("Nema dnevnih podataka.", "No daily data.")
                                                    : t("Ukupno dana", "Total days") + QStringLiteral(": ") +
                                                          QString::number(row.days.size());
        // The inner closure needs its own list, as it may run long after `row` has gone out of
        // scope. Copying a QList shares its data, so this costs little.
        const QList<ServiceDayRow> days = row.days;
        inner->addWidget(new CollapsibleSection(
            t("Dan po dan", "Day by day"), subtitle, serviceDaysKey(row), state,
            [days, dayWord, noDays]() -> QWidget * {
                if (days.isEmpty()) return reportEmptyCard(noDays, QStringLiteral("dayByDayEmpty"));
                // The day column takes what the 120 pixels of the amount leave: on a canvas 400
                // wide it gets 280.
                ReportTableCanvas *table =
                    reportTable({{dayWord, 0, 1, Qt::AlignLeft}, {QStringLiteral("BAM"), 120, 0, Qt::AlignRight}},
                                QStringLiteral("serviceDaysTable"), 30);
                QList<TableRow> rows;
                for (const ServiceDayRow &d : days) rows << TableRow{{fmtYmdShort(d.day), fmtWholeOrFixed2(d.revenue)}};
                table->setRows(rows);
                return table;
            }));
        c->body()->addLayout(inner);
        return c;
    };
    // The total card goes in as the list's header, so it scrolls away with the cards and gets its
    // parent there.
    outer->addWidget(new LazyCardList(int(data.rows.size()), card, total, QStringLiteral("servicesList")));
}

}  // namespace reports
