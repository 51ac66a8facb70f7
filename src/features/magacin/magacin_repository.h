#pragma once

// The one writer of the warehouse documents below a business: stock items, counter sales, sales
// on a reservation, the day's sales history, the monthly totals, and the rollbacks.
//
// Every sale, rollback and item change runs its reads and writes in one transaction: the reads
// ask the backend (never a cached copy, so an unreachable backend fails the operation instead of
// booking from stale figures) and the commit is refused when another desk changed a document
// that was read, which runs the operation again on the new state. Two desks selling the last
// piece therefore book it once.

#include "core/auth/store_context.h"
#include "features/magacin/magacin_models.h"
#include "platform/docs/listener_registration.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace docs {
class Firestore;
class DocumentReference;
}  // namespace docs

namespace magacin {

using ItemsListener = std::function<void(const QList<WarehouseItem> &)>;
using SalesListener = std::function<void(const QList<MagacinSaleHistoryEntry> &)>;
using WatchErrorListener = std::function<void(const QString &)>;

class MagacinRepository {
public:
    explicit MagacinRepository(docs::Firestore &firestore) : m_firestore(&firestore) {}

    // The store's items, ascending by id, on every change of the items document (none: an empty
    // list). A document that cannot be read (a field of the wrong type) is reported to onError.
    docs::ListenerRegistration watchWarehouseItems(const core::StoreContext &store, ItemsListener onItems,
                                                   WatchErrorListener onError = {}) const;
    // Today's active counter sales, newest first, following the document of the day that is
    // current now (a caller asks again after midnight).
    docs::ListenerRegistration watchManualSalesHistory(const core::StoreContext &store, SalesListener onSales,
                                                       WatchErrorListener onError = {}) const;

    QCoro::Task<WarehouseItem> createWarehouseItem(core::StoreContext store, QString name, qint64 quantity,
                                                   double priceBam) const;
    // With `shownQuantity` (the stock the editor showed), the stock written is the stored stock
    // moved by (quantity - shownQuantity), so that sales booked meanwhile stay counted; a result
    // below 0 is refused. Without it, `quantity` is written as it stands.
    QCoro::Task<> updateWarehouseItem(core::StoreContext store, QString key, QString name, qint64 quantity,
                                      double priceBam, std::optional<qint64> shownQuantity = std::nullopt) const;

    QCoro::Task<MagacinSaleResult> sellItems(core::StoreContext store, MagacinSellRequest request) const;
    QCoro::Task<MagacinSaleResult> sellItemsForReservation(core::StoreContext store, MagacinSellRequest request,
                                                           QString reservationDocPath) const;
    QCoro::Task<> deleteManualSale(core::StoreContext store, QString dayId, QString saleId) const;
    QCoro::Task<> deleteReservationSale(core::StoreContext store, QString reservationDocPath) const;

private:
    docs::Firestore *m_firestore;
};

namespace detail {
// The reservation's id when `reservationDocPath` is a reservation of the store's business
// (businessPath + "/reservations_slots/" + one id); else throws "Rezervacija ne pripada
// odabranoj lokaciji.".
QString checkedReservationId(const core::StoreContext &store, const QString &reservationDocPath);
}  // namespace detail

}  // namespace magacin
