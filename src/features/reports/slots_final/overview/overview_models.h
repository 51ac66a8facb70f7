#pragma once

// The overview section read into figures, in its newer form (totals, statuses, top lists) or its
// older one (a flat set of key figures). The overview view and the export read the same model.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct TopRow {
    QString name;  // never empty: "-" for a blank name
    qint64 count = 0;
    double amount = 0;
};

struct OverviewModel {
    qint64 totalReservations = 0;
    qint64 done = 0;
    qint64 cancelled = 0;
    qint64 noShow = 0;
    qint64 denied = 0;
    double revenueDone = 0;
    double revenueDoneReservations = 0;
    double revenueDoneWarehouse = 0;
    qint64 soldItemsQuantity = 0;
    std::optional<double> successRate;  // 0..1
    QList<TopRow> topEmployees;
    QList<TopRow> topServices;
    QList<TopRow> topWarehouseItems;

    // None when the section carries neither form.
    static std::optional<OverviewModel> fromAny(const QVariantMap &section);

    // The total the view shows: the stored total, or the sum of the statuses when it is 0.
    qint64 shownTotal() const;
    // The stored rate, else done of the shown total, else 0.
    double shownSuccessRate() const;
    // Whether the revenue box shows the warehouse line.
    bool showsWarehouseSales() const { return revenueDoneWarehouse > 0 || soldItemsQuantity > 0; }
    bool hasTopLists() const {
        return !topEmployees.isEmpty() || !topServices.isEmpty() || !topWarehouseItems.isEmpty();
    }
};

// A rate 0..1 as "85.7%".
QString fmtSuccessRate(double rate);

}  // namespace reports
