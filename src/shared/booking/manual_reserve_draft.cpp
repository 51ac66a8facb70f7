/*
 * Applies questionnaire answers to a service, totals the services of a draft, and writes a service
 * as the map a reservation stores. `resolvedServicePick` adds the chosen answers' minutes and
 * money to a base pick through `copyWith`; `toReservationMap` later looks the same answer ids up
 * again in the pick's questions to write them out in full. The functions keep no state and change
 * none of their inputs, so their order matters only in that answers must be applied before a pick
 * is totalled or stored.
 */
#include "shared/booking/manual_reserve_draft.h"

#include "platform/docs/model/value.h"

#include <QtCore/QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace booking {

namespace {

// Fixes the variant's type to a 64-bit integer; a plain `QVariant(int)` would carry the type Int,
// which code that tests `typeId()` tells apart.
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

// The ids go into a `QVariantList`, since a variant made straight from a `QStringList` has another
// type. A question with no chosen ids is kept, with an empty list.
QVariantMap answerIdsMap(const QMap<QString, QStringList> &answers) {
    QVariantMap out;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        QVariantList ids;
        for (const QString &id : it.value()) ids.append(id);
        out.insert(it.key(), ids);
    }
    return out;
}

// One entry per chosen answer: questions in the service's order, answers in the question's.
QVariantList questionnaireAnswers(const ServicePick &pick) {
    QVariantList out;
    for (const auto &q : pick.questions) {
        const QStringList chosen = pick.selectedAnswerIdsByQuestion.value(q.questionId);
        if (chosen.isEmpty()) continue;
        for (const auto &a : q.answers) {
            // Walking the question's answers and testing each against the chosen ids drops ids
            // that match no answer and writes an id chosen twice only once.
            if (!chosen.contains(a.answerId)) continue;
            out.append(QVariantMap{
                {QStringLiteral("questionId"), q.questionId},
                {QStringLiteral("question"), q.question},
                {QStringLiteral("answerId"), a.answerId},
                {QStringLiteral("answer"), a.answer},
                {QStringLiteral("extraDurationMin"), integer(a.extraDurationMin)},
                {QStringLiteral("extraPrice"), a.extraPrice},
                {QStringLiteral("targetSegmentId"),
                 a.targetSegmentId ? QVariant(*a.targetSegmentId) : docs::nullValue()},
            });
        }
    }
    return out;
}

}  // namespace

// Depends on `kind` alone, compared case-sensitively; the `isActive` switch is a separate matter
// and is not looked at.
bool ServiceSegmentPick::isActiveKind() const { return kind == QLatin1String("active"); }

QVariantMap ServiceSegmentPick::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("durationMin"), integer(durationMin)},
        {QStringLiteral("position"), integer(position)},
        {QStringLiteral("isActive"), isActive},
    };
}

// `catalogPrice` is not among the changes, so a copy with a new `price` still carries the
// catalog's own price.
ServicePick ServicePick::copyWith(const Changes &changes) const {
    ServicePick copy = *this;
    if (changes.durationMin) copy.durationMin = *changes.durationMin;
    if (changes.price) copy.price = *changes.price;
    if (changes.selectedAnswerIdsByQuestion) copy.selectedAnswerIdsByQuestion = *changes.selectedAnswerIdsByQuestion;
    if (changes.affectsDuration) copy.affectsDuration = *changes.affectsDuration;
    return copy;
}

// A question mapped to an empty list counts as unanswered, so a map that is not empty can still
// give false.
bool ServicePick::hasAnsweredQuestionnaire() const {
    for (const auto &ids : selectedAnswerIdsByQuestion) {
        if (!ids.isEmpty()) return true;
    }
    return false;
}

QVariantMap ServicePick::toReservationMap() const {
    QVariantMap out{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("categoryId"), categoryId},
        {QStringLiteral("categoryName"), categoryName},
        {QStringLiteral("durationMin"), integer(durationMin)},
        {QStringLiteral("price"), integer(price)},
        {QStringLiteral("affectsDuration"), affectsDuration},
        {QStringLiteral("segmentedEnabled"), segmentedEnabled},
    };
    if (dualEmployee) out.insert(QStringLiteral("dualEmployee"), true);
    if (!selectedAnswerIdsByQuestion.isEmpty())
        out.insert(QStringLiteral("selectedAnswerIdsByQuestion"), answerIdsMap(selectedAnswerIdsByQuestion));
    const QVariantList answers = questionnaireAnswers(*this);
    // Can be empty although the id map above was stored, for example when the chosen ids match
    // none of the pick's answers.
    if (!answers.isEmpty()) out.insert(QStringLiteral("questionnaireAnswers"), answers);
    if (!equipment.isEmpty()) out.insert(QStringLiteral("equipment"), equipment.toMap());
    if (!segments.isEmpty()) {
        QVariantList list;
        for (const auto &s : segments) list.append(s.toMap());
        out.insert(QStringLiteral("segments"), list);
    }
    return out;
}

bool ExistingClientPick::hasLoyalty() const {
    return (loyaltyPercentage && *loyaltyPercentage > 0) || (loyaltyTotal && *loyaltyTotal > 0) ||
           (tag && !tag->trimmed().isEmpty());
}

int ManualReserveDraft::totalPrice() const {
    int sum = 0;
    for (const auto &s : services) sum += s.price;
    return sum;
}

// With services of 30 and 15 minutes where the second does not affect the duration, this gives 30,
// while `totalPrice` still counts both prices.
int ManualReserveDraft::totalDurationMin() const {
    int sum = 0;
    for (const auto &s : services) {
        if (s.affectsDuration) sum += s.durationMin;
    }
    return sum;
}

EquipmentCapacities ManualReserveDraft::equipmentCapacitiesById() const {
    EquipmentCapacities out;
    for (const auto &s : services) out.unite(s.equipment);
    return out;
}

// A segmented service booked together with another one gives false: the plan covers exactly one
// service.
bool ManualReserveDraft::hasSingleSegmentedService() const {
    return services.size() == 1 && services.first().isSegmented();
}

bool ManualReserveDraft::hasSingleDualEmployeeService() const {
    return services.size() == 1 && services.first().dualEmployee;
}

QString placeholderEmailDomain() { return QStringLiteral(ZD_PLACEHOLDER_EMAIL_DOMAIN); }

QString zentavoEmailForClientName(const QString &name) {
    // Lower-casing comes first so that the replacements below need only the small letters, and
    // those must run before the filter, which would drop the accented letters. "Žana Đ 2" becomes
    // "zanadj2". Names differing only in dropped characters share an address.
    QString n = name.trimmed().toLower();
    n.replace(QChar(0x0111), QLatin1String("dj"));  // đ
    n.replace(QChar(0x010D), QLatin1Char('c'));     // č
    n.replace(QChar(0x0107), QLatin1Char('c'));     // ć
    n.replace(QChar(0x017E), QLatin1Char('z'));     // ž
    n.replace(QChar(0x0161), QLatin1Char('s'));     // š
    QString local;
    for (const QChar c : n) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            local.append(c);
    }
    if (local.isEmpty()) return {};
    return local + QLatin1Char('@') + placeholderEmailDomain();
}

int roundedPrice(double money) {
    // Must come before the clamp, which lets NaN through; infinities also give 0 here, not the int
    // limits.
    if (!std::isfinite(money)) return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    // llround rounds halves away from zero (9.5 -> 10, -0.5 -> -1).
    return static_cast<int>(std::llround(std::clamp(money, low, high)));
}

// `base` must not have its answers applied yet: the minutes are added to `base.durationMin`, so a
// second pass would count them twice.
ServicePick resolvedServicePick(const ServicePick &base, const QMap<QString, QStringList> &answers) {
    int extraMinutes = 0;
    double extraMoney = 0.0;
    for (const auto &q : base.questions) {
        const QStringList chosen = answers.value(q.questionId);
        for (const auto &a : q.answers) {
            // The loop runs over the answers, so an id listed twice is counted once.
            // `allowMultiple` is not checked: several chosen answers to one question all add up.
            if (!chosen.contains(a.answerId)) continue;
            extraMinutes += a.extraDurationMin;
            extraMoney += a.extraPrice;
        }
    }
    // The sum is rounded once: 17.5 plus 0.5 gives 18, whereas rounding 17.5 first would give 18.5
    // and then 19.
    const int price = roundedPrice(base.catalogPrice.value_or(base.price) + extraMoney);
    return base.copyWith({.durationMin = base.durationMin + extraMinutes,
                          .price = price,
                          .selectedAnswerIdsByQuestion = answers,
                          .affectsDuration = base.affectsDuration});
}

}  // namespace booking
