#pragma once

// What the counter-sale page and the reservation sale sheet share: the search bar, the items
// panel, the check with its lines, the empty views, the unit-price dialog and the sale's
// confirmation. The check's rules are those of magacin_cart.h.

#include "features/magacin/magacin_cart.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace magacin::detail {

// One line of text cut with an ellipsis at whatever width it is given.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A stock icon, "Nema robe u prodaji" and the hint below it.
class EmptyItemsState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyItemsState(QWidget *parent = nullptr);
};

class EmptyCheckState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyCheckState(QWidget *parent = nullptr);
};

// A label above a value in a small box.
QWidget *headerKpi(const QString &label, const QString &value, const QString &objectName);

// The search bar, the items panel and the check: owns the cart of its screen. Side by side
// (7 : 3) from 840 wide, stacked (7 : 3 of the height) below.
class SaleCheckout : public QWidget {
    Q_OBJECT
public:
    explicit SaleCheckout(QWidget *parent = nullptr);

    void setItems(const QList<WarehouseItem> &items);
    const QList<WarehouseItem> &items() const { return m_items; }
    const Cart &cart() const { return m_cart; }
    void clearCart();
    QList<CartEntry> checkLines() const { return detail::checkLines(m_cart, m_items); }
    QLineEdit *searchField() const { return m_search; }

signals:
    void cartChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshItems();
    void refreshCheck();
    void applyDirection();
    void changed();
    QCoro::Task<> editCartUnitPrice(CartEntry entry);

    Cart m_cart;
    QList<WarehouseItem> m_items;
    QString m_query;
    QLineEdit *m_search;
    QBoxLayout *m_area;
    QWidget *m_itemsPanel;
    QWidget *m_checkPanel;
    QLabel *m_itemsCount;
    QLabel *m_checkTotals;
    QVBoxLayout *m_itemsList;
    QVBoxLayout *m_checkList;
};

// The unit price of one line for this check only; none when cancelled.
QCoro::Task<std::optional<double>> showCartUnitPriceDialog(QPointer<QWidget> context, CartEntry entry);

// The body of "Potvrdi prodaju": the payment note, the check lines and their two figures.
class ConfirmSaleDialog : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmSaleDialog(const QList<CartEntry> &lines, QWidget *parent = nullptr);
};

// Asks with ConfirmSaleDialog: true only for "Potvrdi".
QCoro::Task<bool> showConfirmSaleDialog(QPointer<QWidget> context, QList<CartEntry> lines);

// The sell button's label for the cart: "Prodaj", or "Prodaj • " and the cart's total.
QString sellLabel(const Cart &cart);

}  // namespace magacin::detail
