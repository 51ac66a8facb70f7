#pragma once

// The business's inventory field library ("Asortiman"): reusable detail fields (a list to choose
// from, a free text, a subcategory) that service templates copy, in the owner's order; added
// and edited in a dialog, reordered by dragging, deleted at once.

#include "features/settings/services/catalog_list_frame.h"
#include "features/settings/services/service_resource_field.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings {

class ServicesController;

struct InventoryFormResult {
    QString label;
    QString type;
    QList<ServiceResourceOption> options;
};

class InventoryItemDialog : public QFrame {
    Q_OBJECT
public:
    explicit InventoryItemDialog(const std::optional<ServiceResourceField> &field, QWidget *parent = nullptr);
    // None while the label is blank, or a list has no option with a label.
    std::optional<InventoryFormResult> result() const;
    const QString &type() const { return m_type; }
    const QList<ServiceResourceOption> &options() const { return m_options; }

private:
    void rebuildOptions();
    QLineEdit *m_label;
    QComboBox *m_typeBox;
    QString m_type;
    QList<ServiceResourceOption> m_options;
    QVBoxLayout *m_optionsArea;
    QWidget *m_optionsHost = nullptr;
};

QCoro::Task<std::optional<InventoryFormResult>> showInventoryItemDialog(QWidget *context,
                                                                        std::optional<ServiceResourceField> field);

class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    InventoryScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                    QWidget *parent = nullptr);
    ~InventoryScreen() override;

    ServicesController &controller() const { return *m_controller; }
    void refresh();

    QCoro::Task<> openEditor(std::optional<ServiceResourceField> initial);
    QCoro::Task<> deleteItem(QString itemId);
    void drop(int oldIndex, int newIndex);

private:
    core::AppContext &m_context;
    std::unique_ptr<ServicesController> m_controller;
    detail::CatalogList m_list;
};

}  // namespace settings
