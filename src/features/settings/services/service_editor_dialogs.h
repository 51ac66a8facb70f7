#pragma once

// The sub-editors of the service sheet: the segments editor with its segment editor, the
// questionnaire editor (also the health card's), the details template builder and the
// equipment picker. Each works on its own copy and completes with the edited list, or with
// nothing when cancelled or dismissed; none writes a document.

#include "features/settings/services/service_equipment_item.h"
#include "features/settings/services/service_question.h"
#include "features/settings/services/service_resource_field.h"
#include "features/settings/services/service_segment.h"

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace l10n {
class AppLocalizations;
}
namespace platform {
class DialogFrame;
class Switch;
}  // namespace platform

namespace settings {

// ---- segments ----

QCoro::Task<std::optional<QList<ServiceSegment>>> showServiceSegmentsEditor(QWidget *context,
                                                                            QList<ServiceSegment> segments);

class ServiceSegmentsDialog : public QFrame {
    Q_OBJECT
public:
    explicit ServiceSegmentsDialog(const QList<ServiceSegment> &segments, QWidget *parent = nullptr);
    const QList<ServiceSegment> &segments() const { return m_segments; }

    QCoro::Task<> addSegment();
    QCoro::Task<> editSegment(ServiceSegment segment);
    void moveSegment(int from, int to);
    void removeSegment(const QString &id);

private:
    void rebuild();
    QList<ServiceSegment> m_segments;
    QVBoxLayout *m_listArea;
    QWidget *m_listHost = nullptr;
};

// One segment's fields; completes with the new segment on a valid "Sačuvaj".
QCoro::Task<std::optional<ServiceSegment>> showServiceSegmentEditor(QWidget *context,
                                                                    std::optional<ServiceSegment> segment,
                                                                    int startPosition);

class ServiceSegmentEditorDialog : public QFrame {
    Q_OBJECT
public:
    ServiceSegmentEditorDialog(std::optional<ServiceSegment> segment, int startPosition, QWidget *parent = nullptr);
    // The segment to return, none (with the messages shown) while a field is refused.
    std::optional<ServiceSegment> result();

private:
    std::optional<ServiceSegment> m_segment;
    int m_startPosition;
    QLineEdit *m_name;
    QLineEdit *m_duration;
    QComboBox *m_kind;
    platform::Switch *m_active;
    QLabel *m_nameError;
    QLabel *m_durationError;
};

// ---- questionnaire ----

struct QuestionnaireEditorOptions {
    bool allowPriceAndDurationAdjustments = true;
    bool allowTextQuestions = false;
    QList<ServiceSegment> availableSegments;
};

QCoro::Task<std::optional<QList<ServiceQuestion>>> showServiceQuestionnaireEditor(
    QWidget *context, QList<ServiceQuestion> questions, QuestionnaireEditorOptions options,
    std::shared_ptr<const l10n::AppLocalizations> l10n);

class ServiceQuestionnaireDialog : public QFrame {
    Q_OBJECT
public:
    ServiceQuestionnaireDialog(const QList<ServiceQuestion> &questions, QuestionnaireEditorOptions options,
                               std::shared_ptr<const l10n::AppLocalizations> l10n, QWidget *parent = nullptr);
    const QList<ServiceQuestion> &questions() const { return m_questions; }
    void addQuestion();
    // The cleaned list; none (with the snack bar shown) when a question cannot be saved.
    std::optional<QList<ServiceQuestion>> cleaned();

private:
    void rebuild();
    QList<ServiceQuestion> m_questions;
    QuestionnaireEditorOptions m_options;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    QVBoxLayout *m_cardsArea;
    QWidget *m_cardsHost = nullptr;
};

// ---- details template ----

QCoro::Task<std::optional<QList<ServiceResourceField>>> showServiceTemplateBuilder(
    QWidget *context, QList<ServiceResourceField> fields, QList<ServiceResourceField> inventoryItems);

class ServiceTemplateBuilderDialog : public QFrame {
    Q_OBJECT
public:
    ServiceTemplateBuilderDialog(const QList<ServiceResourceField> &fields,
                                 const QList<ServiceResourceField> &inventoryItems, QWidget *parent = nullptr);
    const QList<ServiceResourceField> &fields() const { return m_fields; }

    QCoro::Task<> addFromInventory();
    QCoro::Task<> addCustomText();

private:
    void rebuild();
    QList<ServiceResourceField> m_fields;
    QList<ServiceResourceField> m_inventoryItems;
    QVBoxLayout *m_listArea;
    QWidget *m_listHost = nullptr;
};

// ---- equipment ----

QCoro::Task<std::optional<QStringList>> showEquipmentPicker(QWidget *context,
                                                            QList<ServiceEquipmentItem> equipmentItems,
                                                            QStringList selectedIds);

class EquipmentPickerDialog : public QFrame {
    Q_OBJECT
public:
    EquipmentPickerDialog(const QList<ServiceEquipmentItem> &equipmentItems, const QStringList &selectedIds,
                          QWidget *parent = nullptr);
    // The chosen ids: those it opened with first (shown or not), then the newly ticked ones.
    const QStringList &selectedIds() const { return m_selected; }

private:
    QStringList m_selected;
};

}  // namespace settings
