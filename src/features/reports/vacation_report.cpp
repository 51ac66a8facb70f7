/*
 * Turns vacation ranges into report rows: each employee's ranges are clipped to the period, sorted
 * by start, merged, and then counted day by day against the schedule. Merging comes before
 * counting so that a day covered by two ranges counts once. The functions keep no state, so a
 * caller can rebuild the rows whenever its data changes and sum them afterwards.
 */
#include "features/reports/vacation_report.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace reports {

using calendar::EmployeeDateRange;

namespace detail {

std::optional<EmployeeDateRange> clipRange(const EmployeeDateRange &range, const VacationReportPeriod &period) {
    // Both ends are inclusive: for a period from 1 July, a range of 20 June to 1 July is kept and
    // becomes the single day 1 July.
    if (range.end < period.start || range.start > period.end) return std::nullopt;
    return EmployeeDateRange{std::max(range.start, period.start), std::min(range.end, period.end)};
}

QList<EmployeeDateRange> mergeRanges(const QList<EmployeeDateRange> &sorted) {
    QList<EmployeeDateRange> out;
    for (const EmployeeDateRange &r : sorted) {
        // Touching means the next calendar day: a day of 23 or 25 hours still touches.
        if (!out.isEmpty() && r.start <= out.last().end.addDays(1)) {
            // A range can lie inside the one before it: 1 to 10 followed by 3 to 5 must stay 1 to
            // 10.
            out.last().end = std::max(out.last().end, r.end);
        } else {
            out << r;
        }
    }
    return out;
}

}  // namespace detail

int vacationWorkingDays(const calendar::EmployeeSchedule &schedule, const EmployeeDateRange &range) {
    int n = 0;
    // An invalid start gives 0 days.
    for (QDate d = range.start; d.isValid() && d <= range.end; d = d.addDays(1))
        if (schedule.countsAsAnnualLeaveDay(QDateTime(d, QTime(0, 0)))) ++n;
    return n;
}

QList<VacationReportRow> buildVacationReportRows(const QList<calendar::EmployeeMini> &employees,
                                                 const VacationReportPeriod &period) {
    QList<VacationReportRow> rows;
    for (const calendar::EmployeeMini &e : employees) {
        QList<EmployeeDateRange> clipped;
        for (const EmployeeDateRange &r : e.schedule.vacationRanges)
            if (const auto c = detail::clipRange(r, period)) clipped << *c;
        // mergeRanges() compares each range with the last joined one alone, so it needs this
        // order.
        std::stable_sort(clipped.begin(), clipped.end(),
                         [](const EmployeeDateRange &a, const EmployeeDateRange &b) { return a.start < b.start; });
        VacationReportRow row{e, detail::mergeRanges(clipped), 0};
        for (const EmployeeDateRange &r : row.ranges) row.days += vacationWorkingDays(e.schedule, r);
        rows << row;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const VacationReportRow &a, const VacationReportRow &b) {
        if (a.employee.sortOrder != b.employee.sortOrder) return a.employee.sortOrder < b.employee.sortOrder;
        return a.employee.displayName.toLower() < b.employee.displayName.toLower();
    });
    return rows;
}

QString vacationRangeLabel(const EmployeeDateRange &range) {
    return vacationReportPeriodLabel(VacationReportPeriod{range.start, range.end});
}

VacationReportSummary summarizeVacationRows(const QList<VacationReportRow> &rows) {
    VacationReportSummary s;
    s.employees = int(rows.size());
    for (const VacationReportRow &r : rows) {
        // An employee without counted days still adds to the employees figure.
        if (r.days > 0) ++s.employeesOnLeave;
        s.days += r.days;
    }
    return s;
}

}  // namespace reports
