#pragma once

// What each catalog editor (the category and service forms, the equipment, inventory, terms,
// segment and questionnaire dialogs) starts with when it opens: a working copy of what it is
// given, which reaches the catalog only through the editor's save. And the edits the question
// card and the answer row make to a question or an answer, each a new copy.

#include "features/settings/services/service_equipment_item.h"
#include "features/settings/services/service_item.h"
#include "features/settings/services/service_question.h"
#include "features/settings/services/service_resource_field.h"
#include "features/settings/services/service_segment.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace settings {

// The service sheet's result and initial values.
struct ServiceFormPayload {
    QString name;
    std::optional<QString> categoryId;
    std::optional<int> durationMin;
    std::optional<double> price;
    QString description;
    bool showPrice = true;
    bool showDuration = true;
    bool questionnaireEnabled = false;
    QList<ServiceQuestion> questionnaire;
    bool segmentedEnabled = false;
    bool detailsEnabled = false;
    QList<ServiceSegment> segments;
    QList<ServiceResourceField> resourceFields;
    QStringList equipmentIds;
    bool consultationRequired = false;
    bool serviceOnDemand = false;
    bool healthCardRequired = false;
    bool dualEmployee = false;
    bool manualOnly = false;
    bool isActive = true;
    bool clearDuration = false;
    bool clearPrice = false;

    // The service's values, `templateFields` as its resource fields, nothing cleared.
    static ServiceFormPayload fromService(const ServiceItem &service,
                                          const std::optional<QList<ServiceResourceField>> &templateFields);
};

struct CategoryFormState {
    QString name;
    QString id;
    bool isActive = true;
    bool busy = false;
    static CategoryFormState initial(const std::optional<QString> &name, const std::optional<QString> &id,
                                     bool isActive);
};

struct ServiceFormState {
    QString name, duration, price, description;
    std::optional<QString> categoryId;
    bool active = true, showPrice = true, showDuration = true, questionnaire = false, segmented = false,
         details = false, equipment = false, consultationRequired = false, onDemand = false, healthCardRequired = false,
         dualEmployee = false, manualOnly = false, busy = false;
    QList<ServiceQuestion> questions;
    QList<ServiceSegment> segments;
    QList<ServiceResourceField> resourceFields;
    QStringList equipmentIds;

    // The sheet's initial category id wins over the payload's.
    static ServiceFormState initial(const std::optional<ServiceFormPayload> &payload,
                                    const std::optional<QString> &initialCategoryId);
    // "" for none, whole prices without decimals, others with two after a point.
    static QString formatPrice(const std::optional<double> &price);
};

struct EquipmentItemDialogState {
    QString name;
    QString capacity;
    bool isActive = true;
    quint32 colorInt = 0;
    static EquipmentItemDialogState initial(const std::optional<ServiceEquipmentItem> &item, quint32 colorInt);
};

struct InventoryItemDialogState {
    QString label;
    QString type;
    QList<ServiceResourceOption> options;
    static InventoryItemDialogState initial(const std::optional<ServiceResourceField> &field);
};

struct OwnerTermsDialogState {
    bool accepted = false;
};

// The segments in ascending position (none counts as 0), equal positions as given.
QList<ServiceSegment> initialSegmentsDialogState(const QList<ServiceSegment> &segments);
// The chosen ids once each.
QSet<QString> initialEquipmentPickerState(const QStringList &chosenIds);

struct SegmentEditorState {
    QString name;
    QString duration;
    QString kind;
    bool isActive = true;
    static SegmentEditorState initial(const std::optional<ServiceSegment> &segment);
};

// ---- the question card and the answer row ----

namespace detail {

// "text": a text question without answers that allows one; "choice": answers and the
// several-answers flag kept.
ServiceQuestion withInputType(const ServiceQuestion &question, const QString &inputType);
// The quick yes/no pair ("yes" "DA" asking for details, "no" "NE"), several answers off.
ServiceQuestion withQuickYesNo(const ServiceQuestion &question);
QList<ServiceQuestionAnswer> quickYesNoAnswers();
// An empty answer "a_<microseconds>".
ServiceQuestionAnswer newAnswer();
// On: the current prompt when not blank, else "Unesite detalje" (localised prompts kept);
// off: no prompt and no localised prompts.
ServiceQuestionAnswer withRequiresDetails(const ServiceQuestionAnswer &answer, bool on);
// The trimmed text as a whole number, 0 when it is none (no range check).
int extraMinutesFromText(const QString &text);
// The trimmed text with "," read as ".", 0 when it is no number.
double extraPriceFromText(const QString &text);
// "" for 0, else the minutes / the price without decimals when whole, with two otherwise.
QString extraMinutesText(int minutes);
QString extraPriceText(double price);
// The segments an answer may extend: the enabled ones.
QList<ServiceSegment> enabledSegments(const QList<ServiceSegment> &segments);

}  // namespace detail

}  // namespace settings
