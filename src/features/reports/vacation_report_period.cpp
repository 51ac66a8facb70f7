/*
 * Finds the July to June vacation year that holds a date, and formats periods as text.
 */
#include "features/reports/vacation_report_period.h"

#include "features/reports/report_format.h"

namespace reports {

VacationReportPeriod activeVacationReportPeriod(const QDate &date) {
    // 30.06.2026. gives 2025, 01.07.2026. gives 2026.
    const int firstYear = date.month() >= 7 ? date.year() : date.year() - 1;
    return {QDate(firstYear, 7, 1), QDate(firstYear + 1, 6, 30)};
}

QString formatVacationDate(const QDate &date) { return fmtDateDotted(date); }

QString vacationReportPeriodLabel(const VacationReportPeriod &period) {
    return formatVacationDate(period.start) + QString::fromUtf8(" \u2013 ") + formatVacationDate(period.end);
}

}  // namespace reports
