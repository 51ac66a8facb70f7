/*
 * Holds the filter's working choice: the employees in display order and the set of chosen ids,
 * which toggle, all and none edit and countText counts.
 */
#include "features/calendar/day/timeline/employees_filter_choice.h"

#include <algorithm>

namespace calendar::detail {

EmployeesFilterChoice::EmployeesFilterChoice(const QHash<QString, EmployeeMini> &employees,
                                             const QSet<QString> &initial)
    : order(employees.values()), chosen(initial) {
    std::sort(order.begin(), order.end(), [](const EmployeeMini &a, const EmployeeMini &b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        const QString an = a.displayName.toLower();
        const QString bn = b.displayName.toLower();
        if (an != bn) return an < bn;
        // The id settles equal names, so the order does not hang on the hash's unspecified
        // iteration order.
        return a.id < b.id;
    });
}

void EmployeesFilterChoice::toggle(const QString &id) {
    // remove() reports whether the id was there, so one lookup decides between dropping and
    // adding.
    if (!chosen.remove(id)) chosen.insert(id);
}

void EmployeesFilterChoice::all() {
    // Clearing first also drops ids that belong to no listed employee.
    chosen.clear();
    for (const EmployeeMini &e : order) chosen.insert(e.id);
}

void EmployeesFilterChoice::none() { chosen.clear(); }

QString EmployeesFilterChoice::countText(bool english) const {
    return QString::number(chosen.size()) + (english ? QStringLiteral(" of ") : QStringLiteral(" od ")) +
           QString::number(order.size());
}

}  // namespace calendar::detail
