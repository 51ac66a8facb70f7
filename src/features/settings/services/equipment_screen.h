#pragma once

// The owner's equipment ("Pribor"): the shared devices and means whose number limits how many
// bookings run at once, each with its capacity, active flag and calendar colour (kept on this
// device), in the owner's order; added and edited in a dialog, reordered by dragging.

#include "features/settings/services/catalog_list_frame.h"
#include "features/settings/services/service_equipment_item.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLineEdit;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace settings {

class ServicesController;

struct EquipmentFormResult {
    QString name;
    int capacity = 1;
    bool isActive = true;
    quint32 colorInt = 0;
};

class EquipmentItemDialog : public QFrame {
    Q_OBJECT
public:
    EquipmentItemDialog(const std::optional<ServiceEquipmentItem> &item, quint32 colorInt, QWidget *parent = nullptr);
    // None while the name is blank or the capacity is not a whole number above 0.
    std::optional<EquipmentFormResult> result() const;
    quint32 colorInt() const { return m_color; }

private:
    void paintRings();
    QLineEdit *m_name;
    QLineEdit *m_capacity;
    platform::Switch *m_active;
    quint32 m_color;
    QList<QWidget *> m_swatches;
};

QCoro::Task<std::optional<EquipmentFormResult>> showEquipmentItemDialog(QWidget *context,
                                                                        std::optional<ServiceEquipmentItem> item,
                                                                        quint32 colorInt);

class EquipmentScreen : public QWidget {
    Q_OBJECT
public:
    EquipmentScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                    QWidget *parent = nullptr);
    ~EquipmentScreen() override;

    ServicesController &controller() const { return *m_controller; }
    QString businessPath() const;
    void refresh();

    QCoro::Task<> openEditor(std::optional<ServiceEquipmentItem> initial, std::optional<quint32> initialColorInt);
    QCoro::Task<> deleteItem(QString equipmentId);
    void drop(int oldIndex, int newIndex);

private:
    core::AppContext &m_context;
    std::unique_ptr<ServicesController> m_controller;
    detail::CatalogList m_list;
};

}  // namespace settings
