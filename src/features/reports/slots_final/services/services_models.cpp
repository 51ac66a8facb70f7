/*
 * Turns the loosely typed response into plain service and day rows. Parsing runs from the section
 * to its services and from each service to its days; an entry without a name or a day is dropped,
 * while an unreadable amount becomes 0. Sorting happens here, so the page can use the rows in the
 * order it finds them.
 */
#include "features/reports/slots_final/services/services_models.h"

#include "features/reports/report_values.h"
#include "shared/base/value_readers.h"

#include <algorithm>

namespace reports {

namespace {

ReadOptions servicesReading() {
    ReadOptions o;
    o.decimalComma = true;
    o.trimText = true;
    o.textOnly = true;
    return o;
}

// An empty result lets the caller try another key. A readable 0 is a value and stops that
// fallback.
std::optional<double> amountOf(const QVariantMap &m, const char *key) {
    return tryReadReportDouble(m.value(QLatin1String(key)), servicesReading());
}

// A non-empty map; anything else gives no row.
std::optional<QVariantMap> rowMap(const QVariant &value) {
    auto m = base::asMap(value);
    if (!m || m->isEmpty()) return std::nullopt;
    return m;
}

}  // namespace

std::optional<ServiceDayRow> ServiceDayRow::fromAny(const QVariant &value) {
    const auto m = rowMap(value);
    if (!m) return std::nullopt;
    const QString day = readReportText(m->value(QStringLiteral("day")), servicesReading());
    if (day.isEmpty()) return std::nullopt;
    // With "km" 12 and "totalKm" 40 the day gets 12; a service row prefers the keys the other way
    // round.
    return ServiceDayRow{day, amountOf(*m, "km").value_or(amountOf(*m, "totalKm").value_or(0))};
}

std::optional<ServiceRow> ServiceRow::fromAny(const QVariant &value) {
    const auto m = rowMap(value);
    if (!m) return std::nullopt;
    ServiceRow row;
    row.serviceName = readReportText(m->value(QStringLiteral("serviceName")), servicesReading());
    if (row.serviceName.isEmpty()) return std::nullopt;
    // Taken from the service's own entry and not summed from its days, so the two can differ.
    row.revenue = amountOf(*m, "totalKm").value_or(amountOf(*m, "km").value_or(0));
    for (const QVariant &v : readReportList(m->value(QStringLiteral("byDay"))))
        if (auto day = ServiceDayRow::fromAny(v)) row.days << *day;
    // Days are compared as text, which is date order when they are written year first with padded
    // zeros. Equal days stay separate, in the order received.
    std::stable_sort(row.days.begin(), row.days.end(),
                     [](const ServiceDayRow &a, const ServiceDayRow &b) { return a.day < b.day; });
    return row;
}

ServicesSectionData ServicesSectionData::fromAny(const QVariantMap &holder) {
    const QVariant services = holder.value(QStringLiteral("services"));
    // "services" may be the list itself or a map that holds the list under the same key; an empty
    // map here selects the first form.
    const QVariantMap section = readReportMap(services);
    const QVariant list = section.isEmpty() ? services : section.value(QStringLiteral("services"));
    ServicesSectionData d;
    for (const QVariant &v : readReportList(list))
        if (auto row = ServiceRow::fromAny(v)) d.rows << *row;
    // Highest takings first; services with equal takings keep the order of the response.
    std::stable_sort(d.rows.begin(), d.rows.end(),
                     [](const ServiceRow &a, const ServiceRow &b) { return a.revenue > b.revenue; });
    return d;
}

double ServicesSectionData::grandTotalKm() const {
    double sum = 0;
    for (const ServiceRow &r : rows) sum += r.revenue;
    return sum;
}

// The name alone tells keys apart, so renaming a service starts it closed again.
QString serviceDaysKey(const ServiceRow &row) { return QStringLiteral("svc_days_") + row.serviceName; }

}  // namespace reports
