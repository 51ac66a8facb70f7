/*
 * Turns a stored payroll entry into two percent maps and picks the percent that applies to a
 * service. fromEntry sends both maps through parsePayrollMap, so a percent is either above 0 and
 * at most 100 or absent, and percentFor can treat a missing key as "not set".
 */
#include "shared/reports/payroll_map.h"

#include "shared/base/value_readers.h"

#include <algorithm>

namespace reporting {

QMap<QString, double> parsePayrollMap(const QVariant &value) {
    QMap<QString, double> out;
    const auto map = base::asMap(value);
    if (!map) return out;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const QString key = it.key().trimmed();
        if (key.isEmpty() || !base::isNumber(it.value())) continue;
        const double v = it.value().toDouble();
        // The negated test also drops NaN, which compares false with everything. A stored 0 counts
        // as not set, so such a service falls back to its category's percent.
        if (!(v > 0)) continue;
        out.insert(key, std::clamp(v, 0.0, 100.0));
    }
    return out;
}

PayrollPercents PayrollPercents::fromEntry(const QVariantMap &entry) {
    PayrollPercents p;
    p.byCategory = parsePayrollMap(base::firstNonNull(entry, {"p", "payrollByCategory", "payByCategory"}));
    p.byService = parsePayrollMap(base::firstNonNull(entry, {"sp", "payrollByService", "payByService"}));
    return p;
}

double PayrollPercents::percentFor(const QString &serviceId, const QString &categoryId) const {
    if (!serviceId.isEmpty()) {
        const auto own = byService.constFind(serviceId);
        if (own != byService.cend()) return own.value();
    }
    // A service without a category is paid at the percent the settings keep for "other".
    const QString category = categoryId.trimmed();
    return byCategory.value(category.isEmpty() ? kOtherCategory : category, 0.0);
}

}  // namespace reporting
