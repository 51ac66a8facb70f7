/*
 * Holds the state of a date range picker without any widgets: the chosen start and end, and the
 * month in view. Taps go through onDayTap, which moves from no start, to a start, to a full range
 * and then begins again; the other methods answer from that state what to draw and what to return.
 * Ranges include both end days, so their length is the distance in days plus one. applyPicked is
 * separate from the state and limits a finished range.
 */
#include "features/reports/report_range_picker_state.h"

#include "features/reports/report_format.h"

namespace reports::detail {

ReportRangePickerState::ReportRangePickerState(const std::optional<ReportRange> &initial, const QDate &today) {
    if (initial) {
        m_start = initial->start;
        m_end = initial->end;
    }
    const QDate anchor = m_start ? *m_start : today;
    // Kept on the first of the month: monthCells takes the weekday of this date as that of day 1,
    // and stepping by months from day 1 is never shortened, as it would be from the 31st.
    m_visibleMonth = QDate(anchor.year(), anchor.month(), 1);
}

void ReportRangePickerState::onDayTap(const QDate &day) {
    // No start yet or a complete range: the tap begins a new range, and the old end must go or it
    // would pair with the new start.
    if (!m_start || m_end) {
        m_start = day;
        m_end.reset();
        return;
    }
    // A tap before the start turns the range round, so start <= end holds without an error for the
    // user.
    if (day < *m_start) {
        // Not limited here: the page cuts what is too long.
        m_end = m_start;
        m_start = day;
        return;
    }
    // Tapping the start again gives a range of one day. One that is too long is cut at its end,
    // and the -1 is there because the start counts: with a limit of 7 days, a start on the 1st
    // would end on the 7th.
    if (m_start->daysTo(day) + 1 <= kMaxDays) m_end = day;
    else m_end = m_start->addDays(kMaxDays - 1);
}

void ReportRangePickerState::clear() {
    m_start.reset();
    m_end.reset();
}

void ReportRangePickerState::goPrevMonth() { m_visibleMonth = m_visibleMonth.addMonths(-1); }

void ReportRangePickerState::goNextMonth() { m_visibleMonth = m_visibleMonth.addMonths(1); }

std::optional<ReportRange> ReportRangePickerState::result() const {
    if (!m_start) return std::nullopt;
    // A start without an end counts as that single day, so the user need not tap it twice.
    return ReportRange{*m_start, m_end ? *m_end : *m_start};
}

bool ReportRangePickerState::isStartOrEnd(const QDate &day) const {
    return (m_start && *m_start == day) || (m_end && *m_end == day);
}

bool ReportRangePickerState::isInRange(const QDate &day) const {
    // False while the end is still open; until then only isStartOrEnd marks the start.
    return m_start && m_end && day >= *m_start && day <= *m_end;
}

// Weeks start on Monday and null dates fill the empty cells. March 2025 starts on a Saturday,
// weekday 6, so five blanks lead; with 31 days that makes 36 cells, and six more blanks complete
// the sixth week.
QList<QDate> ReportRangePickerState::monthCells() const {
    QList<QDate> cells;
    for (int i = 1; i < m_visibleMonth.dayOfWeek(); ++i) cells << QDate();
    for (int d = 1; d <= m_visibleMonth.daysInMonth(); ++d)
        cells << QDate(m_visibleMonth.year(), m_visibleMonth.month(), d);
    while (cells.size() % 7 != 0) cells << QDate();
    return cells;
}

QString ReportRangePickerState::statusText(bool english) const {
    if (!m_start)
        return english ? QStringLiteral("Choose a start and end date")
                       : QStringLiteral("Izaberi početni i završni datum");
    if (!m_end)
        return (english ? QStringLiteral("Start") : QStringLiteral("Početak")) + QStringLiteral(": ") +
               fmtDtShort(*m_start);
    return fmtDtShort(*m_start) + QStringLiteral(" → ") + fmtDtShort(*m_end);
}

QString ReportRangePickerState::monthTitle() const {
    // Months count from 1 and the list from 0. The names are in one language only, unlike
    // statusText.
    return monthNames().at(m_visibleMonth.month() - 1) + QLatin1Char(' ') + QString::number(m_visibleMonth.year());
}

const QStringList &ReportRangePickerState::monthNames() {
    static const QStringList names{QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("Mart"),
                                   QStringLiteral("April"),   QStringLiteral("Maj"),      QStringLiteral("Juni"),
                                   QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("Septembar"),
                                   QStringLiteral("Oktobar"), QStringLiteral("Novembar"), QStringLiteral("Decembar")};
    return names;
}

// Monday first, to match the columns of monthCells.
const QStringList &ReportRangePickerState::weekdayLetters() {
    static const QStringList letters{QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("Č"),
                                     QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N")};
    return letters;
}

// The second value tells the caller that the range was shortened. The start is kept and the end
// moved, which also covers the long ranges that onDayTap lets through when the earlier day is
// tapped second.
ReportRangePickerState::Applied ReportRangePickerState::applyPicked(const ReportRange &picked) {
    if (picked.start.daysTo(picked.end) + 1 <= kMaxDays) return {picked, false};
    return {{picked.start, picked.start.addDays(kMaxDays - 1)}, true};
}

}  // namespace reports::detail
