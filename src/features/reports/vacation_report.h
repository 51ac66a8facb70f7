#pragma once

// The vacation report, computed on the device: for the active vacation year, each active
// employee's vacation ranges (clipped to the year, sorted, touching ones merged) and the planned
// working days they cover.

#include "features/calendar/common/employee_mini.h"
#include "features/reports/vacation_report_period.h"

#include <QtCore/QList>

#include <optional>

namespace reports {

struct VacationReportRow {
    calendar::EmployeeMini employee;
    QList<calendar::EmployeeDateRange> ranges;
    int days = 0;
};

// The rows of the employees, by sortOrder and then by name in lower case.
QList<VacationReportRow> buildVacationReportRows(const QList<calendar::EmployeeMini> &employees,
                                                 const VacationReportPeriod &period);
// The days of the range (both ends included) that count as annual leave for the schedule.
int vacationWorkingDays(const calendar::EmployeeSchedule &schedule, const calendar::EmployeeDateRange &range);
// "01.07.2026. – 10.07.2026."
QString vacationRangeLabel(const calendar::EmployeeDateRange &range);

// The page's two figures: rows with days above 0, and the days of all rows.
struct VacationReportSummary {
    int employeesOnLeave = 0;
    int employees = 0;
    int days = 0;
};
VacationReportSummary summarizeVacationRows(const QList<VacationReportRow> &rows);

namespace detail {
// The part of the range inside the period; none when it lies outside.
std::optional<calendar::EmployeeDateRange> clipRange(const calendar::EmployeeDateRange &range,
                                                     const VacationReportPeriod &period);
// Sorted ranges with overlapping and touching ones (the next calendar day) joined.
QList<calendar::EmployeeDateRange> mergeRanges(const QList<calendar::EmployeeDateRange> &sorted);
}  // namespace detail

}  // namespace reports
