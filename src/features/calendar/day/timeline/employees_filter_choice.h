#pragma once

// The working choice of the employees filter sheet: a copy of the caller's choice that the
// sheet's taps change, the employees in their fixed order and the count the sheet shows.

#include "features/calendar/common/employee_mini.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace calendar::detail {

struct EmployeesFilterChoice {
    EmployeesFilterChoice(const QHash<QString, EmployeeMini> &employees, const QSet<QString> &initial);

    QList<EmployeeMini> order;  // sort order, then lower-cased names
    QSet<QString> chosen;

    void toggle(const QString &id);
    void all();
    void none();
    // "3 od 5" ("3 of 5" in English): ids not among the employees count too.
    QString countText(bool english) const;
};

}  // namespace calendar::detail
