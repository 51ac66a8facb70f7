#pragma once

// What a sale or a rollback writes, worked out from the documents as read before anything is
// written: pure functions of the maps, so that every figure can be checked without a store.
// A write names its leaves by segment lists (an id that holds "." stays one key) and is expanded
// into nested maps for a merging set.

#include "features/magacin/magacin_models.h"

#include <QtCore/QPair>
#include <QtCore/QStringList>

namespace magacin::detail {

using PlanWrites = QList<QPair<QStringList, QVariant>>;

// Nested maps holding every leaf of `writes`; a value placed earlier that is not a map gives way
// to a map where a later path goes below it.
QVariantMap expandDotted(const PlanWrites &writes);
// The map at `path` (keys as texts), or empty when a step is missing or not a map.
QVariantMap readNestedMap(const QVariantMap &data, const QStringList &path);
// The number at `path` (0 when missing or not a number), truncated or as a real.
qint64 nestedNumber(const QVariantMap &data, const QStringList &path);
double nestedDouble(const QVariantMap &data, const QStringList &path);
// `data` with the nested maps of `write` merged in leaf by leaf (what a merging set does).
QVariantMap mergedInto(QVariantMap data, const QVariantMap &write);

// The keys of a sale time.
struct SaleKeys {
    QDateTime soldAt;
    QString dayId;
    QString monthKey;
    QString dayKey;
    static SaleKeys of(const QDateTime &soldAt);
};

// A request line after merging the lines of one item.
struct PreparedLine {
    QString key;
    qint64 quantity = 0;
    std::optional<double> unitPriceBamOverride;
};
// Keeps the lines above 0 pieces and merges them by item key (first appearance order; the later
// override wins, an override once given stays). Throws "Prodaja ne sadrzi nijedan artikal." when
// none is left.
QList<PreparedLine> prepareLines(const QList<MagacinSaleLine> &lines);

struct MagacinSaleWritePlan {
    PlanWrites warehouseWrite;
    PlanWrites monthlyWrite;
    QVariantMap dayWrite;
    MagacinSaleResult result;
};

struct MagacinReservationSaleWritePlan {
    PlanWrites warehouseWrite;
    PlanWrites monthlyWrite;
    PlanWrites reservationWrite;
    QVariantMap dayWrite;
    // The day's entry was rolled back: the new entry replaces it whole, so that nothing that was
    // given back is counted again.
    bool replaceEntry = false;
    MagacinSaleResult result;
};

struct MagacinRollbackPlan {
    PlanWrites warehouseWrite;
    PlanWrites monthlyWrite;
};

MagacinSaleWritePlan buildManualSalePlan(const QList<PreparedLine> &lines, const SaleKeys &keys, const QString &saleId,
                                         const QVariantMap &itemsData, const QVariantMap &monthlyData, bool dayExists);

// Throws "Prodaja je dozvoljena samo za aktivnu rezervaciju." before any stock check.
MagacinReservationSaleWritePlan buildReservationSalePlan(
    const QList<PreparedLine> &lines, const SaleKeys &keys, const QString &saleId, const QString &reservationId,
    const QString &reservationDocPath, const std::optional<QString> &employeeId, const QVariantMap &itemsData,
    const QVariantMap &monthlyData, const QVariantMap &reservationData, const QVariantMap &dayData, bool dayExists);

MagacinRollbackPlan buildRollbackPlan(const QVariantMap &monthlyData, const MagacinSaleHistoryEntry &entry,
                                      const QVariantMap &itemsData);

// The day document's write that marks a sale rolled back.
PlanWrites rollbackDayWrite(const QString &saleId);

// The month and day keys a rollback corrects: the stored ones, else those of the stored sale
// time, else those of the day id.
QString rollbackMonthKey(const MagacinSaleHistoryEntry &entry);
QString rollbackDayKey(const MagacinSaleHistoryEntry &entry);

}  // namespace magacin::detail
