#pragma once

// The range picker's choice without a screen: the month grid, the taps on days and the cut of
// the result to 31 days. Days are calendar dates: "31 days" counts dates, so a range across a
// clock change is as long as any other.

#include "features/reports/reports_home_rules.h"
#include "shared/reports/report_limits.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace reports::detail {

class ReportRangePickerState {
public:
    static constexpr int kMaxDays = reporting::kMaxReportDays;

    // Opens on the initial range, on the month of its start (of `today` without one).
    ReportRangePickerState(const std::optional<ReportRange> &initial, const QDate &today);

    const std::optional<QDate> &start() const { return m_start; }
    const std::optional<QDate> &end() const { return m_end; }
    const QDate &visibleMonth() const { return m_visibleMonth; }

    void onDayTap(const QDate &day);
    void clear();
    void goPrevMonth();
    void goNextMonth();
    // Start to end, or a one-day range without an end; none without a start.
    std::optional<ReportRange> result() const;

    bool isStartOrEnd(const QDate &day) const;
    bool isInRange(const QDate &day) const;

    // The visible month's cells from Monday: an invalid date for each blank, rows of 7.
    QList<QDate> monthCells() const;

    // "Izaberi početni i završni datum", "Početak: 07.03.25" or "07.03.25 → 10.03.25".
    QString statusText(bool english) const;
    // "Mart 2025" (the same in every language).
    QString monthTitle() const;

    static const QStringList &monthNames();
    static const QStringList &weekdayLetters();

    // The page's side: a range longer than 31 days is cut to the 31 days from its start.
    struct Applied {
        ReportRange range;
        bool cut = false;
    };
    static Applied applyPicked(const ReportRange &picked);

private:
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QDate m_visibleMonth;
};

}  // namespace reports::detail
