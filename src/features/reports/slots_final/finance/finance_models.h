#pragma once

// The finance section: a summary (sent, or derived from the lists), takings by day, employee,
// service and sold item, and the takings by weekday and hour. The export also reads the
// three-hour cells, which the page does not show.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace reports {

struct FinanceSummary {
    double totalRevenue = 0, servicesRevenue = 0, warehouseRevenue = 0;
    qint64 doneCount = 0, soldItemsQuantity = 0;
    bool hasWarehouse = false;
};

struct RevenueByDayRow {
    QString day;
    double servicesRevenue = 0, warehouseRevenue = 0, totalRevenue = 0;
    qint64 doneCount = 0, soldItemsQuantity = 0;
    // Whether the "Prodaja" column shows the sales ("-" otherwise).
    bool hasSales() const { return warehouseRevenue > 0 || soldItemsQuantity > 0; }
};

struct RevenueByEmployeeRow {
    QString employeeId, employeeName;
    qint64 doneCount = 0;
    double revenueDone = 0;
};

struct RevenueByServiceRow {
    QString serviceId, serviceName;
    qint64 qty = 0;
    double revenue = 0;
};

struct WarehouseItemRevenueRow {
    QString itemId, itemName;
    qint64 qty = 0;
    double revenue = 0;
};

struct Heatmap3hCell {
    QString day, bucket;
    qint64 qty = 0;
    double revenue = 0;
};

struct FinanceHeatCell {
    qint64 dow = 0, hour = 0, qty = 0;
    double revenue = 0;
};

struct FinanceSectionData {
    FinanceSummary summary;
    QList<RevenueByDayRow> revenueByDay;
    QList<RevenueByEmployeeRow> revenueByEmployee;
    QList<RevenueByServiceRow> revenueByService;
    QList<WarehouseItemRevenueRow> warehouseItems;
    QList<Heatmap3hCell> heatmap3h;
    QList<FinanceHeatCell> heatByHour;

    static FinanceSectionData fromResponse(const QVariantMap &section);
    // All six lists empty (the summary does not count).
    bool isEmpty() const;
};

// "120 KM", "120.50 KM".
QString fmtFinanceKm(double amount);
// "2025-03-07" -> "07.03.25".
QString fmtFinanceDay(const QString &day);
// The name of a row, or its id when the name is empty.
QString financeRowLabel(const QString &name, const QString &id);

}  // namespace reports
