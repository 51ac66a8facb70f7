#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace reporting {

// A stored map of payroll percents (category or service id -> percent): keys trimmed, empty keys
// and values that are not positive numbers dropped, percents clamped to 100. The payroll
// settings and the payroll report read percents by this one rule.
QMap<QString, double> parsePayrollMap(const QVariant &value);

}  // namespace reporting
