#pragma once

// A warehouse sale on one reservation: the counter sale's search, items and check in a sheet,
// booked onto the reservation (its sale summary) and closed with the sale's result.
//
// Openers (the calendar's side panel, the reservation details page) call
// ReservationSaleSheet::open, or openReservationSale, which also takes the store from the
// session and reports the sale in a snack bar.

#include "core/auth/store_context.h"
#include "features/magacin/magacin_repository.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace core {
class AppContext;
}
namespace docs {
class Firestore;
}

namespace magacin {

namespace detail {
class ElidedLabel;
class SaleCheckout;
}  // namespace detail

class ReservationSaleSheet : public QWidget {
    Q_OBJECT
public:
    ReservationSaleSheet(docs::Firestore &firestore, core::StoreContext store, QString reservationDocPath,
                         QString reservationId, QString clientName, QString employeeId, QWidget *parent = nullptr);

    // Shows the sheet over `context` and gives the sale's result; none when it was closed or
    // dismissed without a sale.
    static QCoro::Task<std::optional<MagacinSaleResult>> open(QPointer<QWidget> context, docs::Firestore &firestore,
                                                              core::StoreContext store, QString reservationDocPath,
                                                              QString reservationId, QString clientName,
                                                              QString employeeId);

    detail::SaleCheckout *checkout() const { return m_checkout; }
    QString subtitle() const;

    QCoro::Task<> confirmAndSell();

private:
    void refreshSellButton();

    docs::Firestore &m_firestore;
    core::StoreContext m_store;
    QString m_reservationDocPath;
    QString m_reservationId;
    QString m_clientName;
    QString m_employeeId;
    detail::SaleCheckout *m_checkout;
    detail::ElidedLabel *m_subtitle;
    QPushButton *m_sell;
    bool m_selling = false;
    docs::ListenerRegistration m_itemsWatch;
};

// Opens the sheet for the session's selected store (nothing without one) and, after a sale,
// shows "Prodaja dodana na rezervaciju: <n> kom".
QCoro::Task<std::optional<MagacinSaleResult>> openReservationSale(QPointer<QWidget> context, core::AppContext &app,
                                                                  QString reservationDocPath, QString reservationId,
                                                                  QString clientName, QString employeeId);

}  // namespace magacin
