/*
 * Stateless helpers: two turn a width into layout choices, the others read, limit and print the
 * numbers typed into the loyalty dialogs.
 */
#include "features/clients/client_details_layout.h"

#include "shared/base/value_readers.h"

#include <algorithm>
#include <cmath>

namespace clients {

MetricsGridShape metricsGridShape(double width) {
    MetricsGridShape s;
    if (width > 1500) s.columns = 6;
    else if (width > 1180) s.columns = 4;
    else if (width > 780) s.columns = 3;
    else s.columns = 2;
    s.aspectRatio = width > 1180 ? 2.35 : 2.05;
    return s;
}

// The bound itself counts as dense: 1100 is, 1099 is not.
bool isDenseWindow(double windowWidth) { return !(windowWidth < 1100); }

std::optional<double> parseTypedNumber(const QString &text) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto v = base::parseDecimalText(t.trimmed());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

double clampLoyaltyPercent(double typed) { return std::clamp(typed, 0.0, 100.0); }

// Example: 0.10 (10 KM) less 12.5 KM is 0.10 - 0.125 = -0.025, which is returned as 0.
double adjustedLoyaltyBalance(double current, double amountKm, bool add) {
    const double step = std::abs(amountKm) / 100.0;
    const double next = add ? current + step : current - step;
    return next < 0 ? 0.0 : next;
}

QString twoDecimals(double value) { return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2); }

}  // namespace clients
