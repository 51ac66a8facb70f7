#pragma once

// The counter sale ("Prodaja"): the selected store's items, the check, today's counter sales
// with their rollback, and the stock items manager behind "Roba".

#include "core/auth/store_context.h"
#include "features/magacin/magacin_repository.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace magacin {

namespace detail {
class SaleCheckout;
}

class MagacinPage : public QWidget {
    Q_OBJECT
public:
    explicit MagacinPage(core::AppContext &context, QWidget *parent = nullptr);
    ~MagacinPage() override;

    detail::SaleCheckout *checkout() const { return m_checkout; }
    const QList<MagacinSaleHistoryEntry> &todaySales() const { return m_sales; }

    QCoro::Task<> confirmAndSell();
    QCoro::Task<> confirmDeleteManualSale(MagacinSaleHistoryEntry entry);
    QCoro::Task<> openRobaSheet();

private:
    void followSession();
    void refresh();
    void refreshToday();
    void refreshSellButton();
    void watchToday();

    core::AppContext &m_context;
    std::optional<core::StoreContext> m_store;
    QStackedLayout *m_stack;
    QWidget *m_noStore;
    QWidget *m_working;
    QPushButton *m_roba;
    detail::SaleCheckout *m_checkout;
    QLabel *m_todayCount;
    QVBoxLayout *m_todayList;
    QPushButton *m_sell;
    bool m_selling = false;
    QList<MagacinSaleHistoryEntry> m_sales;
    QString m_todayId;
    QStringList m_deleting;  // sale ids whose rollback is running
    docs::ListenerRegistration m_itemsWatch;
    docs::ListenerRegistration m_salesWatch;
};

}  // namespace magacin
