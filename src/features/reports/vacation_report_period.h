#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>

namespace reports {

// The vacation year of a business: 1 July to 30 June, both days included.
struct VacationReportPeriod {
    QDate start;
    QDate end;

    bool operator==(const VacationReportPeriod &) const = default;
};

// The period that holds `date`.
VacationReportPeriod activeVacationReportPeriod(const QDate &date);
// "01.07.2025. – 30.06.2026."
QString vacationReportPeriodLabel(const VacationReportPeriod &period);
// "01.07.2025." (the text ends with a dot).
QString formatVacationDate(const QDate &date);

}  // namespace reports
