#pragma once

// The sheet in which the owner adds or edits a service: name, duration, price, visibility,
// description and the switches of the optional booking features the business may use, with
// the questionnaire, segments, details template and equipment editors. It writes nothing: a
// save hands one payload to `onSubmit`, a delete runs `onDelete`.

#include "features/settings/services/catalog_editor_state.h"
#include "features/settings/services/service_equipment_item.h"
#include "features/settings/services/service_form_rules.h"
#include "features/settings/services/service_resource_field.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace l10n {
class AppLocalizations;
}

namespace settings {

namespace detail {
class ToggleCard;
struct SheetUi;
}  // namespace detail

class ServiceFormSheet : public QFrame {
    Q_OBJECT
public:
    using SubmitCallback = std::function<QCoro::Task<>(ServiceFormPayload payload)>;
    using DeleteCallback = std::function<QCoro::Task<>()>;

    ServiceFormSheet(core::AppContext &context, QList<ServiceResourceField> inventoryItems,
                     QList<ServiceEquipmentItem> equipmentItems, bool segmentedServicesEnabled,
                     std::optional<ServiceFormPayload> initial, std::optional<QString> categoryId,
                     SubmitCallback onSubmit, DeleteCallback onDelete = {}, QWidget *parent = nullptr);

    // Opens it as a full-height bottom sheet over `context` and completes when it closes.
    static QCoro::Task<> open(QWidget *context, ServiceFormSheet *sheet);

    bool isEditMode() const { return m_initial.has_value(); }
    ServiceFormGates gates() const;
    // The values as the fields and switches hold them now.
    ServiceFormState state() const;
    bool saving() const { return m_state.busy; }

    QCoro::Task<> save();
    QCoro::Task<> deleteItem();
    QCoro::Task<> editQuestionnaire();
    QCoro::Task<> editSegments();
    QCoro::Task<> editResources();
    QCoro::Task<> editEquipment();

private:
    void addHeader(QVBoxLayout *layout, const detail::SheetUi &ui);
    void addNameSection(QVBoxLayout *layout, const detail::SheetUi &ui);
    void addDurationAndPriceSection(QVBoxLayout *layout, const detail::SheetUi &ui);
    void addDescriptionAndOptionsSection(QVBoxLayout *layout, const detail::SheetUi &ui);
    void addActions(QVBoxLayout *layout);
    QString t(const QString &bs, const QString &en, const QString &sr = {}) const;
    void addToggle(QLayout *into, ServiceToggle toggle, const QString &key, const QString &title,
                   const QString &subtitle);
    QPushButton *editorButton(const QString &icon, const QString &objectName);
    void turn(ServiceToggle toggle, bool on);
    void refresh();
    void setSaving(bool saving);
    void closeSheet();
    bool validate();
    void showError(QLabel *label, const std::optional<QString> &message);
    void readTexts();

    core::AppContext &m_context;
    QList<ServiceResourceField> m_inventoryItems;
    QList<ServiceEquipmentItem> m_equipmentItems;
    bool m_segmentedServicesEnabled;
    std::optional<ServiceFormPayload> m_initial;
    SubmitCallback m_onSubmit;
    DeleteCallback m_onDelete;
    ServiceFormState m_state;

    QLineEdit *m_name;
    QLineEdit *m_duration;
    QLineEdit *m_price;
    QPlainTextEdit *m_description;
    QLabel *m_nameError;
    QLabel *m_durationError;
    QLabel *m_priceError;
    QHash<ServiceToggle, detail::ToggleCard *> m_cards;
    QPushButton *m_questionnaireButton;
    QPushButton *m_segmentsButton;
    QPushButton *m_templateButton;
    QPushButton *m_equipmentButton;
    QPushButton *m_saveButton;
    QPushButton *m_deleteButton = nullptr;
};

}  // namespace settings
