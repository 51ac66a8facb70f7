#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace reporting {

// A stored map of payroll percents (category or service id -> percent): keys trimmed, empty keys
// and values that are not positive numbers dropped, percents clamped to 100. The payroll
// settings and the payroll report read percents by this one rule.
QMap<QString, double> parsePayrollMap(const QVariant &value);

// One employee's pay percents as a payroll entry stores them ("p" and "sp", or their older
// names "payrollByCategory"/"payByCategory" and "payrollByService"/"payByService").
struct PayrollPercents {
    QMap<QString, double> byCategory;
    QMap<QString, double> byService;

    static PayrollPercents fromEntry(const QVariantMap &entry);
    // The category id under which the settings keep the percent of services without one.
    static inline const QString kOtherCategory = QStringLiteral("other");

    // A service's own percent wins over its category's ("other" for a service without a
    // category); 0 when neither is set.
    double percentFor(const QString &serviceId, const QString &categoryId) const;
};

}  // namespace reporting
