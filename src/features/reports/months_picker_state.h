#pragma once

// The months picker's choice without a screen: months ticked year by year, the sorted "yyyy-MM"
// list and the days it spans.

#include "features/reports/report_key.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace reports::detail {

class MonthsPickerState {
public:
    // Shows the year of `today` with its month ticked.
    explicit MonthsPickerState(const QDate &today);

    int year() const { return m_year; }
    void setYear(int year) { m_year = year; }

    bool isSelected(int year, int month) const;
    void setSelected(int year, int month, bool selected);
    void clear() { m_selected.clear(); }

    // The ticked months of every year, ascending: "2024-11", "2024-12", "2025-01".
    QStringList buildSelectedYmSorted() const;
    // The key of the months report over the list: the first month's first day to the last
    // month's last day. Only while the list is not empty.
    ReportKey keyFor(const base::BusinessPath &business) const;

    // "2024-02" -> "2024-02-29".
    static QString endOfMonthYmd(const QString &ym);
    static const QStringList &chipLabels(bool english);

private:
    int m_year;
    QMap<int, QSet<int>> m_selected;  // no empty sets
};

}  // namespace reports::detail
