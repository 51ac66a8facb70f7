#pragma once

// The reports home page's rules without a screen: the report menu by role and pay switch, the
// quick periods and the texts that describe the chosen period.

#include "core/auth/store_context.h"
#include "features/reports/report_type.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace reports {

// A period of whole local days, both included.
struct ReportRange {
    QDate start;
    QDate end;

    bool operator==(const ReportRange &) const = default;
};

// One entry of the report menu: the kind and its icon (a Material icon name).
struct ReportMenuItem {
    ReportType type = ReportType::overview;
    QString icon;

    bool operator==(const ReportMenuItem &) const = default;
};

// Every report, payroll only with the pay switch on.
QList<ReportMenuItem> buildReportMenu(bool payEnabled);

class ReportsHomeRules {
public:
    // The quick periods: 0 today, 1 yesterday, 7, 15 and 30 the last days up to today.
    static const QList<int> &presetDays();
    static QString presetLabel(int days);

    // The menu a store's role sees: "employee_plus" only the overview.
    static QList<ReportMenuItem> menuFor(const core::StoreContext &store, bool payEnabled);
    static bool showsVacationCard(const core::StoreContext &store);
    static bool showsMoneyFilterSettings(const core::StoreContext &store);

    // Calendar days: "the last 7 days" are 7 dates whatever the clock does on one of them.
    static ReportRange desktopPresetRange(int days, const QDate &today);
    static bool matchesDesktopPreset(const std::optional<ReportRange> &range, int days, const QDate &today);

    // "01.03.25 → 07.03.25", or the text for no period.
    static QString rangeLabel(const std::optional<ReportRange> &range, bool english);
    static QString reportSubtitle(ReportType type, const std::optional<ReportRange> &range, bool english);
    static QString periodHint(const std::optional<ReportRange> &range, bool english);
};

}  // namespace reports
