/*
 * Reads questionnaire questions with their answers from stored maps, writes them back in sparse
 * form and makes changed copies. Reading runs from questionList through ServiceQuestion::fromMap
 * to answerList and ServiceQuestionAnswer::fromMap. The fromMap methods let an empty id or text
 * through, and the two list functions then drop such entries. Both toMap methods leave out
 * optional values at their defaults, which fromMap fills in again.
 */
#include "features/settings/services/service_question.h"

namespace settings {

using namespace detail;

namespace {
// A missing text and one of only spaces both end as an empty string, which is what the list
// filters test for.
QString trimmedText(const QVariantMap &m, const QString &key) {
    return strictText(m, key).value_or(QString()).trimmed();
}
}  // namespace

ServiceQuestionAnswer ServiceQuestionAnswer::fromMap(const QVariantMap &m) {
    ServiceQuestionAnswer a;
    a.id = trimmedText(m, QStringLiteral("id"));
    a.text = trimmedText(m, QStringLiteral("text"));
    a.textLocalized = localizedStringsMap(m.value(QStringLiteral("textLocalized")));
    a.requiresDetails = exactlyTrue(m, QStringLiteral("requiresDetails"));
    a.detailsPrompt = trimmedText(m, QStringLiteral("detailsPrompt"));
    a.detailsPromptLocalized = localizedStringsMap(m.value(QStringLiteral("detailsPromptLocalized")));
    a.extraDurationMin = strictInt(m, QStringLiteral("extraDurationMin")).value_or(0);
    a.extraPrice = strictReal(m, QStringLiteral("extraPrice")).value_or(0);
    // Without a stored text the option stays unset, meaning the answer leads to no segment.
    if (const auto t = strictText(m, QStringLiteral("targetSegmentId"))) a.targetSegmentId = t->trimmed();
    return a;
}

QVariantMap ServiceQuestionAnswer::toMap() const {
    QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}};
    if (!textLocalized.isEmpty()) m.insert(QStringLiteral("textLocalized"), localizedToVariant(textLocalized));
    if (requiresDetails) m.insert(QStringLiteral("requiresDetails"), true);
    if (!detailsPrompt.trimmed().isEmpty()) m.insert(QStringLiteral("detailsPrompt"), detailsPrompt);
    if (!detailsPromptLocalized.isEmpty())
        m.insert(QStringLiteral("detailsPromptLocalized"), localizedToVariant(detailsPromptLocalized));
    // Zero is the value fromMap falls back to, so it needs no key; a negative extra is written
    // like a positive one.
    if (extraDurationMin != 0) m.insert(QStringLiteral("extraDurationMin"), qint64(extraDurationMin));
    if (extraPrice != 0) m.insert(QStringLiteral("extraPrice"), extraPrice);
    if (targetSegmentId && !targetSegmentId->trimmed().isEmpty())
        m.insert(QStringLiteral("targetSegmentId"), *targetSegmentId);
    return m;
}

ServiceQuestionAnswer ServiceQuestionAnswer::copyWith(const ServiceQuestionAnswerChanges &c) const {
    ServiceQuestionAnswer a = *this;
    if (c.detailsPrompt) a.detailsPrompt = *c.detailsPrompt;
    if (c.detailsPromptLocalized) a.detailsPromptLocalized = *c.detailsPromptLocalized;
    if (c.extraDurationMin) a.extraDurationMin = *c.extraDurationMin;
    if (c.extraPrice) a.extraPrice = *c.extraPrice;
    if (c.requiresDetails) a.requiresDetails = *c.requiresDetails;
    // get_if gives null while the change is NotGiven, so the segment stays. With std::nullopt it
    // points to an empty option and the assignment clears the segment; with "s2" it sets that id.
    if (const auto *segment = std::get_if<std::optional<QString>>(&c.targetSegmentId)) a.targetSegmentId = *segment;
    if (c.text) a.text = *c.text;
    if (c.textLocalized) a.textLocalized = *c.textLocalized;
    return a;
}

ServiceQuestion ServiceQuestion::fromMap(const QVariantMap &m) {
    ServiceQuestion q;
    q.id = trimmedText(m, QStringLiteral("id"));
    q.text = trimmedText(m, QStringLiteral("text"));
    q.textLocalized = localizedStringsMap(m.value(QStringLiteral("textLocalized")));
    q.description = trimmedText(m, QStringLiteral("description"));
    q.descriptionLocalized = localizedStringsMap(m.value(QStringLiteral("descriptionLocalized")));
    const QString input = trimmedText(m, QStringLiteral("inputType")).toLower();
    // After trimming and lower-casing, only "text" gives a text question: " TEXT " matches, while
    // "number" or a missing type becomes a choice question. isTextQuestion compares exactly, so it
    // relies on this.
    q.inputType = input == kText ? kText : kChoice;
    const QVariant visible = m.value(QStringLiteral("questionVisible"));
    // Only a stored bool false hides the question; a missing key or the text "false" keeps it
    // visible.
    q.questionVisible = !(visible.typeId() == QMetaType::Bool && !visible.toBool());
    q.allowMultiple = exactlyTrue(m, QStringLiteral("allowMultiple"));
    q.answers = readWithin(QStringLiteral("answers"), [&] { return answerList(m.value(QStringLiteral("answers"))); });
    return q;
}

QVariantMap ServiceQuestion::toMap() const {
    QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}};
    if (!textLocalized.isEmpty()) m.insert(QStringLiteral("textLocalized"), localizedToVariant(textLocalized));
    if (!description.trimmed().isEmpty()) m.insert(QStringLiteral("description"), description.trimmed());
    if (!descriptionLocalized.isEmpty())
        m.insert(QStringLiteral("descriptionLocalized"), localizedToVariant(descriptionLocalized));
    if (isTextQuestion()) m.insert(QStringLiteral("inputType"), kText);
    if (!questionVisible) m.insert(QStringLiteral("questionVisible"), false);
    // A text question has no answers to pick several of.
    if (allowMultiple && !isTextQuestion()) m.insert(QStringLiteral("allowMultiple"), true);
    QVariantList list;
    for (const auto &a : answers) list.append(a.toMap());
    // Unlike the optional keys, the list is written even when empty, and for a text question too.
    m.insert(QStringLiteral("answers"), list);
    return m;
}

ServiceQuestion ServiceQuestion::copyWith(const ServiceQuestionChanges &c) const {
    ServiceQuestion q = *this;
    if (c.allowMultiple) q.allowMultiple = *c.allowMultiple;
    if (c.answers) q.answers = *c.answers;
    if (c.description) q.description = *c.description;
    if (c.descriptionLocalized) q.descriptionLocalized = *c.descriptionLocalized;
    // Taken as given, without the lower-casing of fromMap, so pass kText or kChoice; "Text" would
    // count as a choice question.
    if (c.inputType) q.inputType = *c.inputType;
    if (c.questionVisible) q.questionVisible = *c.questionVisible;
    if (c.text) q.text = *c.text;
    if (c.textLocalized) q.textLocalized = *c.textLocalized;
    return q;
}

namespace detail {

// An entry whose text is "  " is trimmed to empty by fromMap and fails this test. A question whose
// answers are all dropped still stays.
QList<ServiceQuestion> questionList(const QVariant &v) {
    return parsedList<ServiceQuestion>(v, &ServiceQuestion::fromMap,
                                       [](const ServiceQuestion &q) { return !q.id.isEmpty() && !q.text.isEmpty(); });
}

QList<ServiceQuestionAnswer> answerList(const QVariant &v) {
    return parsedList<ServiceQuestionAnswer>(v, &ServiceQuestionAnswer::fromMap, [](const ServiceQuestionAnswer &a) {
        return !a.id.isEmpty() && !a.text.isEmpty();
    });
}

}  // namespace detail

}  // namespace settings
