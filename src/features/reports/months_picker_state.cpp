/*
 * Keeps the ticked months as a set per year and derives the sorted list and report dates from them
 * on demand. Setting and clearing ticks keeps years without ticks out of the map, and both the
 * list and the key rely on the map's ascending order of years.
 */
#include "features/reports/months_picker_state.h"

#include <QtCore/QDate>

#include <algorithm>

namespace reports::detail {

MonthsPickerState::MonthsPickerState(const QDate &today) : m_year(today.year()) {
    m_selected[today.year()].insert(today.month());
}

// value() yields an empty set for an unknown year without adding it to the map, as operator[]
// would.
bool MonthsPickerState::isSelected(int year, int month) const { return m_selected.value(year).contains(month); }

void MonthsPickerState::setSelected(int year, int month, bool selected) {
    if (selected) {
        m_selected[year].insert(month);
        return;
    }
    // find() avoids creating an entry for a year that has none. Once the last month is gone the
    // year goes too, which keeps the map free of empty sets.
    auto it = m_selected.find(year);
    if (it == m_selected.end()) return;
    it->remove(month);
    if (it->isEmpty()) m_selected.erase(it);
}

QStringList MonthsPickerState::buildSelectedYmSorted() const {
    QStringList out;
    for (auto it = m_selected.cbegin(); it != m_selected.cend(); ++it) {
        QList<int> months(it->cbegin(), it->cend());
        // The map gives the years in order, but a set has no order of its own, so each year's
        // months are sorted here.
        std::sort(months.begin(), months.end());
        for (int m : months)
            out << QStringLiteral("%1-%2").arg(it.key(), 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    }
    return out;
}

ReportKey MonthsPickerState::keyFor(const base::BusinessPath &business) const {
    const QStringList months = buildSelectedYmSorted();
    ReportKey key;
    key.business = business;
    key.type = ReportType::months;
    // With no month ticked both dates stay unset.
    if (!months.isEmpty()) {
        key.startYmd = months.first() + QStringLiteral("-01");
        key.endYmd = endOfMonthYmd(months.last());
    }
    return key;
}

QString MonthsPickerState::endOfMonthYmd(const QString &ym) {
    const int year = ym.mid(0, 4).toInt();
    const int month = ym.mid(5, 2).toInt();
    // For "2024-12" this is 2024-12-01; a month later is 2025-01-01, and a day back gives
    // 2024-12-31. Going through the next month handles leap years and the year's end. Text without
    // a valid year and month gives an empty string.
    const QDate first(year, month, 1);
    return first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
}

const QStringList &MonthsPickerState::chipLabels(bool english) {
    // Both lists are built once and live until the program ends, so the returned reference stays
    // valid. January is at index 0.
    static const QStringList bs{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                QStringLiteral("Apr"), QStringLiteral("Maj"), QStringLiteral("Jun"),
                                QStringLiteral("Jul"), QStringLiteral("Avg"), QStringLiteral("Sep"),
                                QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    static const QStringList en{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    return english ? en : bs;
}

}  // namespace reports::detail
