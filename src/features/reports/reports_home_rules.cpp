/*
 * Works out what the reports home page offers and says, from the arguments alone, with no widget
 * involved. The menu is built in two steps: the pay switch decides whether payroll is in it, then
 * the store's restriction may cut it down. For the quick periods the day count is the key that
 * links list, label, range and match test. The match is recomputed from the dates, so no chosen
 * preset is stored.
 */
#include "features/reports/reports_home_rules.h"

#include "core/auth/owner_doc.h"
#include "features/reports/report_format.h"

namespace reports {

// The list order is the menu order. Payroll belongs between employees and services, so the tail is
// appended after the switch is checked: ten entries with pay on, nine with it off.
QList<ReportMenuItem> buildReportMenu(bool payEnabled) {
    QList<ReportMenuItem> menu{
        {ReportType::overview, QStringLiteral("dashboard")},
        {ReportType::reservations, QStringLiteral("event_available")},
        {ReportType::reservationDetails, QStringLiteral("view_list")},
        {ReportType::cancellations, QStringLiteral("event_busy")},
        {ReportType::finance, QStringLiteral("payments")},
        {ReportType::employees, QStringLiteral("badge")},
    };
    if (payEnabled) menu.append({ReportType::payroll, QStringLiteral("table_chart")});
    menu.append({ReportType::services, QStringLiteral("content_cut")});
    menu.append({ReportType::clients, QStringLiteral("groups")});
    menu.append({ReportType::months, QStringLiteral("calendar_month")});
    return menu;
}

const QList<int> &ReportsHomeRules::presetDays() {
    static const QList<int> days{0, 1, 7, 15, 30};
    return days;
}

QString ReportsHomeRules::presetLabel(int days) {
    if (days == 0) return QStringLiteral("Danas");
    if (days == 1) return QStringLiteral("Jučer");
    return QStringLiteral("Zadnjih %1 dana").arg(days);
}

QList<ReportMenuItem> ReportsHomeRules::menuFor(const core::StoreContext &store, bool payEnabled) {
    QList<ReportMenuItem> menu = buildReportMenu(payEnabled);
    // Filtering after the build makes the restriction win over the pay switch: a restricted store
    // gets the overview alone even when `payEnabled` is true.
    if (store.hasRestrictedReports())
        menu.removeIf([](const ReportMenuItem &item) { return item.type != ReportType::overview; });
    return menu;
}

bool ReportsHomeRules::showsVacationCard(const core::StoreContext &store) { return !store.hasRestrictedReports(); }

bool ReportsHomeRules::showsMoneyFilterSettings(const core::StoreContext &store) {
    return store.role == core::OwnerRole::owner();
}

// Both ends count, so the start lies days - 1 back: 7 on 10 March gives 4 to 10 March. 0 and 1
// need their own branches, as the formula would start tomorrow for 0 and give today for 1.
ReportRange ReportsHomeRules::desktopPresetRange(int days, const QDate &today) {
    if (days == 0) return {today, today};
    if (days == 1) return {today.addDays(-1), today.addDays(-1)};
    return {today.addDays(-(days - 1)), today};
}

// Compares dates, so a range picked by hand matches too if it covers the same days, and a preset
// stops matching once `today` moves on. No range matches no preset.
bool ReportsHomeRules::matchesDesktopPreset(const std::optional<ReportRange> &range, int days, const QDate &today) {
    return range && *range == desktopPresetRange(days, today);
}

QString ReportsHomeRules::rangeLabel(const std::optional<ReportRange> &range, bool english) {
    if (!range) return english ? QStringLiteral("No period selected") : QStringLiteral("Nije izabran period");
    return fmtDtShort(range->start) + QStringLiteral(" → ") + fmtDtShort(range->end);
}

QString ReportsHomeRules::reportSubtitle(ReportType type, const std::optional<ReportRange> &range, bool english) {
    // Tested before the range, because the months report is not bound to the chosen period and
    // must not show it.
    if (type == ReportType::months)
        return english ? QStringLiteral("Selection by months") : QStringLiteral("Odabir po mjesecima");
    if (range) return rangeLabel(range, english);
    return english ? QStringLiteral("Choose a period for this report")
                   : QStringLiteral("Izaberi period za ovaj izvještaj");
}

QString ReportsHomeRules::periodHint(const std::optional<ReportRange> &range, bool english) {
    if (!range)
        return english ? QStringLiteral("The selected period applies to all reports except the “Months” option.")
                       : QStringLiteral("Period važi za sve izvještaje osim opcije “Mjeseci”.");
    return english ? QStringLiteral("Active period for all reports except “Months”.")
                   : QStringLiteral("Aktivni period za sve izvještaje osim “Mjeseci”.");
}

}  // namespace reports
