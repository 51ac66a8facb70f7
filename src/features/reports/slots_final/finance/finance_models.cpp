/*
 * Turns the finance part of a report response into typed rows and a summary, and formats its
 * amounts, days and row names. fromResponse() reads each list from its own key and keeps the rows
 * in the order received. A summary sent as a map is used as it is; otherwise the totals are added
 * up from the same lists.
 */
#include "features/reports/slots_final/finance/finance_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "shared/base/value_readers.h"

namespace reports {

namespace {

// This and the next two look up a key and pass the value to a shared reader. A missing key arrives
// there as an invalid QVariant, so the reader decides what it becomes.
QString textOf(const QVariantMap &m, const char *key) { return readReportText(m.value(QLatin1String(key))); }
qint64 intOf(const QVariantMap &m, const char *key) { return readReportInt(m.value(QLatin1String(key))); }
double amountOf(const QVariantMap &m, const char *key) { return readReportDouble(m.value(QLatin1String(key))); }
// The first key's value when present and not null, else the second's.
double amountOr(const QVariantMap &m, const char *key, const char *fallback) {
    return readReportDouble(base::firstNonNull(m, {key, fallback}));
}

}  // namespace

FinanceSectionData FinanceSectionData::fromResponse(const QVariantMap &section) {
    FinanceSectionData d;
    // Days, employees and items are read up front because both their rows and the derived summary
    // need them.
    const QList<QVariantMap> days = readReportMaps(section.value(QStringLiteral("revenueByDay")));
    const QList<QVariantMap> employees = readReportMaps(section.value(QStringLiteral("revenueByEmployee")));
    const QList<QVariantMap> items = readReportMaps(section.value(QStringLiteral("warehouseItems")));
    // The values are matched to the row's members by position, so their order must follow the
    // struct. A day that carries only revenueDone 80 gets 80 as services revenue and as total.
    for (const QVariantMap &m : days)
        d.revenueByDay << RevenueByDayRow{textOf(m, "day"),
                                          amountOr(m, "servicesRevenue", "revenueDone"),
                                          amountOf(m, "warehouseRevenue"),
                                          amountOr(m, "totalRevenue", "revenueDone"),
                                          intOf(m, "doneCount"),
                                          intOf(m, "soldItemsQuantity")};
    for (const QVariantMap &m : employees)
        d.revenueByEmployee << RevenueByEmployeeRow{textOf(m, "employeeId"), textOf(m, "employeeName"),
                                                    intOf(m, "doneCount"), amountOf(m, "revenueDone")};
    for (const QVariantMap &m : readReportMaps(section.value(QStringLiteral("revenueByService"))))
        d.revenueByService << RevenueByServiceRow{textOf(m, "serviceId"), textOf(m, "serviceName"), intOf(m, "qty"),
                                                  amountOf(m, "revenue")};
    for (const QVariantMap &m : items)
        d.warehouseItems << WarehouseItemRevenueRow{textOf(m, "itemId"), textOf(m, "itemName"), intOf(m, "qty"),
                                                    amountOf(m, "revenue")};
    for (const QVariantMap &m : readReportMaps(section.value(QStringLiteral("heatmap3h"))))
        d.heatmap3h << Heatmap3hCell{textOf(m, "day"), textOf(m, "bucket"), intOf(m, "qty"), amountOf(m, "revenue")};
    for (const QVariantMap &m : readReportMaps(section.value(QStringLiteral("heatByHour"))))
        d.heatByHour << FinanceHeatCell{intOf(m, "dow"), intOf(m, "hour"), intOf(m, "qty"), amountOf(m, "revenue")};

    if (const auto summary = base::asMap(section.value(QStringLiteral("summary")))) {
        // Also filled by position. The sent figures are not compared with the lists, so they may
        // differ from the sums of the rows.
        d.summary = FinanceSummary{
            amountOf(*summary, "totalRevenue"),     amountOf(*summary, "servicesRevenue"),
            amountOf(*summary, "warehouseRevenue"), intOf(*summary, "doneCount"),
            intOf(*summary, "soldItemsQuantity"),   readReportTrue(summary->value(QStringLiteral("hasWarehouse")))};
    } else {
        // Revenue is summed from the days, doneCount from the employees and the quantity sold from
        // the items. Two days, one with totalRevenue 100 and one with only revenueDone 50, give a
        // total of 150. The day rows' own counts are not used here.
        FinanceSummary &s = d.summary;
        for (const QVariantMap &m : days) {
            s.totalRevenue += amountOr(m, "totalRevenue", "revenueDone");
            s.servicesRevenue += amountOr(m, "servicesRevenue", "revenueDone");
            s.warehouseRevenue += amountOf(m, "warehouseRevenue");
        }
        for (const QVariantMap &m : employees) s.doneCount += intOf(m, "doneCount");
        for (const QVariantMap &m : items) s.soldItemsQuantity += intOf(m, "qty");
        // Entries of any kind count here, though only maps become rows.
        s.hasWarehouse = !readReportList(section.value(QStringLiteral("warehouseItems"))).isEmpty();
    }
    return d;
}

// ReportsFinancePage shows its empty message on this result, even when a sent summary holds
// amounts.
bool FinanceSectionData::isEmpty() const {
    return revenueByDay.isEmpty() && revenueByEmployee.isEmpty() && revenueByService.isEmpty() &&
           warehouseItems.isEmpty() && heatmap3h.isEmpty() && heatByHour.isEmpty();
}

QString fmtFinanceKm(double amount) { return fmtFixed2DropZeros(amount) + QStringLiteral(" KM"); }

QString fmtFinanceDay(const QString &day) { return fmtYmdShort(day); }

// When both are empty, the label is empty too.
QString financeRowLabel(const QString &name, const QString &id) { return name.isEmpty() ? id : name; }

}  // namespace reports
