#pragma once

// The stock items manager ("Roba"): the store's items, live, searched by name, with the editor
// that creates an item or changes one's name, price and stock.

#include "core/auth/store_context.h"
#include "features/magacin/magacin_repository.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace magacin::detail {

struct WarehouseEditorResult {
    QString name;         // trimmed
    qint64 quantity = 0;  // the new absolute stock
    double priceBam = 0;
};

class WarehouseItemEditorDialog : public QWidget {
    Q_OBJECT
public:
    explicit WarehouseItemEditorDialog(std::optional<WarehouseItem> item, QWidget *parent = nullptr);

    // Shows the editor and gives what was saved; none when cancelled or dismissed.
    static QCoro::Task<std::optional<WarehouseEditorResult>> open(QPointer<QWidget> context,
                                                                  std::optional<WarehouseItem> item);

    // Validates; closes the dialog with the result when every field is valid.
    void submit();

private:
    void setSubtract(bool subtract);

    std::optional<WarehouseItem> m_item;
    QLineEdit *m_nameCtrl;
    QLineEdit *m_priceCtrl;
    QLineEdit *m_adjustmentCtrl;
    QLabel *m_adjustmentLabel = nullptr;
    QPushButton *m_addMode = nullptr;
    QPushButton *m_subtractMode = nullptr;
    QLabel *m_nameError;
    QLabel *m_quantityError;
    QLabel *m_priceError;
    bool m_subtract = false;
};

class WarehouseManagerSheet : public QWidget {
    Q_OBJECT
public:
    WarehouseManagerSheet(core::StoreContext store, MagacinRepository repository, QWidget *parent = nullptr);

    // The items as the list shows them (after the search).
    QList<WarehouseItem> shownItems() const;

    QCoro::Task<> openItemEditor(std::optional<WarehouseItem> item);

private:
    void refresh();

    core::StoreContext m_store;
    MagacinRepository m_repository;
    docs::ListenerRegistration m_watch;
    QList<WarehouseItem> m_items;
    QString m_query;
    QLineEdit *m_searchCtrl;
    QVBoxLayout *m_list;
};

}  // namespace magacin::detail
