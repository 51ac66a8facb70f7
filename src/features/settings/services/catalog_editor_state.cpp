/*
 * Turns catalog values into the starting states of the editors and produces edited copies of
 * questions and answers. An existing service goes through ServiceFormPayload::fromService() and
 * then ServiceFormState::initial(), where its numbers become the text the inputs show. The text
 * helpers at the end convert an answer's extra minutes and price in both directions. The functions
 * return new values and leave their arguments unchanged, so a cancelled editor has nothing to
 * undo.
 */
#include "features/settings/services/catalog_editor_state.h"

#include "features/settings/services/catalog_ids.h"

#include <algorithm>
#include <cmath>

namespace settings {

// Copies field by field, so a new service property has to be added here and in
// ServiceFormState::initial(), or the form opens with its default. Resource fields come from the
// argument alone; without one the list is empty.
ServiceFormPayload ServiceFormPayload::fromService(const ServiceItem &s,
                                                   const std::optional<QList<ServiceResourceField>> &templateFields) {
    ServiceFormPayload p;
    p.name = s.name;
    p.categoryId = s.categoryId;
    p.durationMin = s.durationMin;
    p.price = s.price;
    p.description = s.description;
    p.showPrice = s.showPrice;
    p.showDuration = s.showDuration;
    p.questionnaireEnabled = s.questionnaireEnabled;
    p.questionnaire = s.questionnaire;
    p.segmentedEnabled = s.segmentedEnabled;
    p.detailsEnabled = s.detailsEnabled;
    p.segments = s.segments;
    p.resourceFields = templateFields.value_or(QList<ServiceResourceField>());
    p.equipmentIds = s.equipmentIds;
    p.consultationRequired = s.consultationRequired;
    p.serviceOnDemand = s.serviceOnDemand;
    p.healthCardRequired = s.healthCardRequired;
    p.dualEmployee = s.dualEmployee;
    p.manualOnly = s.manualOnly;
    p.isActive = s.isActive;
    return p;
}

CategoryFormState CategoryFormState::initial(const std::optional<QString> &name, const std::optional<QString> &id,
                                             bool isActive) {
    // Filled by position in the order name, id, isActive, busy, so reordering the struct's members
    // changes what lands where.
    return {name.value_or(QString()), id.value_or(QString()), isActive, false};
}

QString ServiceFormState::formatPrice(const std::optional<double> &price) {
    if (!price) return {};
    // 25.0 gives "25" and 19.5 gives "19.50". The cast to an integer avoids the exponent form that
    // QString::number uses for large doubles, such as "1.5e+06". A value just off a whole number,
    // like 19.999, takes the other branch and gives "20.00".
    if (*price == std::round(*price)) return QString::number(qint64(std::round(*price)));
    return QString::number(*price, 'f', 2);
}

ServiceFormState ServiceFormState::initial(const std::optional<ServiceFormPayload> &payload,
                                           const std::optional<QString> &initialCategoryId) {
    ServiceFormState s;
    // Set before the early return, so a new service without a payload still opens in the category
    // it was started from.
    s.categoryId = initialCategoryId ? initialCategoryId : (payload ? payload->categoryId : std::nullopt);
    if (!payload) return s;
    const ServiceFormPayload &p = *payload;
    s.name = p.name;
    // A missing duration becomes an empty field, while a stored 0 shows as "0".
    s.duration = p.durationMin ? QString::number(*p.durationMin) : QString();
    s.price = formatPrice(p.price);
    s.description = p.description;
    s.active = p.isActive;
    s.showPrice = p.showPrice;
    s.showDuration = p.showDuration;
    s.questionnaire = p.questionnaireEnabled;
    s.segmented = p.segmentedEnabled;
    s.details = p.detailsEnabled;
    // The payload has no flag for this switch; it is on exactly when equipment ids are present.
    s.equipment = !p.equipmentIds.isEmpty();
    s.consultationRequired = p.consultationRequired;
    s.onDemand = p.serviceOnDemand;
    s.healthCardRequired = p.healthCardRequired;
    s.dualEmployee = p.dualEmployee;
    s.manualOnly = p.manualOnly;
    s.questions = p.questionnaire;
    s.segments = p.segments;
    s.resourceFields = p.resourceFields;
    s.equipmentIds = p.equipmentIds;
    return s;
}

EquipmentItemDialogState EquipmentItemDialogState::initial(const std::optional<ServiceEquipmentItem> &item,
                                                           quint32 colorInt) {
    EquipmentItemDialogState s;
    s.name = item ? item->name : QString();
    // A new item starts with capacity 1, active and without a name.
    s.capacity = QString::number(item ? item->capacity : 1);
    s.isActive = item ? item->isActive : true;
    s.colorInt = colorInt;
    return s;
}

InventoryItemDialogState InventoryItemDialogState::initial(const std::optional<ServiceResourceField> &field) {
    InventoryItemDialogState s;
    s.label = field ? field->label : QString();
    // A new field starts as "select" with no options.
    s.type = field ? field->type : QStringLiteral("select");
    s.options = field ? field->options : QList<ServiceResourceOption>();
    return s;
}

QList<ServiceSegment> initialSegmentsDialogState(const QList<ServiceSegment> &segments) {
    QList<ServiceSegment> out = segments;
    // Positions 2, none, 1 come out as none, 1, 2. The comparison must stay a strict "less than",
    // which the sort requires.
    std::stable_sort(out.begin(), out.end(), [](const ServiceSegment &a, const ServiceSegment &b) {
        return a.position.value_or(0) < b.position.value_or(0);
    });
    return out;
}

QSet<QString> initialEquipmentPickerState(const QStringList &chosenIds) {
    // A set has no order, so the order of chosenIds is lost here.
    return QSet<QString>(chosenIds.cbegin(), chosenIds.cend());
}

SegmentEditorState SegmentEditorState::initial(const std::optional<ServiceSegment> &segment) {
    SegmentEditorState s;
    s.name = segment ? segment->name : QString();
    s.duration = segment ? QString::number(segment->durationMin) : QString();
    // A new segment starts as kActive and enabled, with name and duration blank.
    s.kind = segment ? segment->kind : ServiceSegment::kActive;
    s.isActive = segment ? segment->isActive : true;
    return s;
}

namespace detail {

ServiceQuestion withInputType(const ServiceQuestion &question, const QString &inputType) {
    // Anything other than kText is treated as a choice question. Switching to text drops the
    // answers, so switching back gives a choice question with an empty list. The designated
    // initializers must follow the declaration order of the members they name.
    if (inputType == ServiceQuestion::kText)
        return question.copyWith(
            {.allowMultiple = false, .answers = QList<ServiceQuestionAnswer>(), .inputType = ServiceQuestion::kText});
    return question.copyWith({.inputType = ServiceQuestion::kChoice});
}

QList<ServiceQuestionAnswer> quickYesNoAnswers() {
    ServiceQuestionAnswer yes;
    // The ids are fixed, so they are distinct within one question but the same in every question
    // that uses the pair.
    yes.id = QStringLiteral("yes");
    yes.text = QStringLiteral("DA");
    yes.requiresDetails = true;
    yes.detailsPrompt = QStringLiteral("Unesite detalje");
    ServiceQuestionAnswer no;
    no.id = QStringLiteral("no");
    no.text = QStringLiteral("NE");
    return {yes, no};
}

ServiceQuestion withQuickYesNo(const ServiceQuestion &question) {
    // Replaces the whole answer list; answers entered before are not merged in.
    return question.copyWith({.allowMultiple = false, .answers = quickYesNoAnswers()});
}

ServiceQuestionAnswer newAnswer() {
    ServiceQuestionAnswer a;
    // QuestionCard finds answers by id, so a new one needs an id before it joins the list.
    a.id = deviceMicrosId(QStringLiteral("a_"));
    return a;
}

ServiceQuestionAnswer withRequiresDetails(const ServiceQuestionAnswer &answer, bool on) {
    if (!on)
        return answer.copyWith(
            {.detailsPrompt = QString(), .detailsPromptLocalized = LocalizedStrings(), .requiresDetails = false});
    // Blank includes whitespace only; other prompts are kept untrimmed. Since turning details off
    // clears the prompt, off and on again ends with the default text, not the earlier one.
    const QString prompt =
        answer.detailsPrompt.trimmed().isEmpty() ? QStringLiteral("Unesite detalje") : answer.detailsPrompt;
    return answer.copyWith({.detailsPrompt = prompt, .requiresDetails = true});
}

int extraMinutesFromText(const QString &text) {
    bool ok = false;
    // "15" gives 15 and "-5" gives -5, while "12a", an empty text or a number beyond int gives 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

double extraPriceFromText(const QString &text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString extraMinutesText(int minutes) { return minutes == 0 ? QString() : QString::number(minutes); }

QString extraPriceText(double price) {
    // Unlike formatPrice(), where 0 shows as "0", no extra charge shows as an empty field, which
    // extraPriceFromText() reads back as 0.
    if (price == 0) return {};
    if (price == std::round(price)) return QString::number(qint64(std::round(price)));
    return QString::number(price, 'f', 2);
}

QList<ServiceSegment> enabledSegments(const QList<ServiceSegment> &segments) {
    QList<ServiceSegment> out;
    for (const ServiceSegment &s : segments)
        if (s.isActive) out.append(s);
    return out;
}

}  // namespace detail

}  // namespace settings
