/*
 * Supports dividing the price of a reservation's services among employees. Stored allocations are
 * read into typed records, and the services are expanded into targets: the whole service, then
 * each usable questionnaire answer. The amount functions then work out what is left for a target,
 * what to propose and whether a typed amount is acceptable. Targets and allocations meet through
 * the service's position in the stored list, so all targets of one service draw on the same price.
 * Nothing is kept between calls.
 */
#include "features/calendar/details/reservation_work_allocation.h"

#include "shared/base/value_readers.h"

#include <cmath>

namespace calendar {

namespace {

QString trimmedText(const QVariantMap &m, const char *key) {
    const QVariant v = m.value(QLatin1String(key));
    return base::isNone(v) ? QString() : base::textForm(v).trimmed();
}

// A number is cut to its whole part and a text has to hold a whole number; anything else gives
// nullopt, so callers can tell a missing index from index 0.
std::optional<int> integerOf(const QVariant &v) {
    if (base::isNone(v)) return std::nullopt;
    if (base::isNumber(v)) {
        const auto t = base::truncatedNumber(v);
        return t ? std::optional<int>(int(*t)) : std::nullopt;
    }
    const auto parsed = base::parseIntegerText(base::textForm(v));
    return parsed ? std::optional<int>(int(*parsed)) : std::nullopt;
}

// Never fails: a missing, unreadable or non-finite text counts as 0, which the callers treat as
// "no amount". A decimal comma is accepted in texts, so "12,50" gives 12.5.
double numberOf(const QVariant &v) {
    if (base::isNumber(v)) return v.toDouble();
    if (base::isNone(v)) return 0;
    QString t = base::textForm(v).trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto d = base::parseDecimalText(t);
    return d && std::isfinite(*d) ? *d : 0;
}

// Rounds to two decimals: 33.333 becomes 3333.3, then 3333, then 33.33.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

QString money(double v) { return QString::number(v, 'f', 2); }

}  // namespace

ReservationWorkAllocation ReservationWorkAllocation::fromMap(const QVariantMap &m) {
    ReservationWorkAllocation a;
    a.employeeId = trimmedText(m, "employeeId");
    a.employeeName = trimmedText(m, "employeeName");
    a.amount = numberOf(m.value(QStringLiteral("amount")));
    // A missing index becomes -1, which storedWorkAllocations() filters out; 0 would wrongly point
    // at the first service.
    a.serviceIndex = integerOf(m.value(QStringLiteral("serviceIndex"))).value_or(-1);
    a.serviceId = trimmedText(m, "serviceId");
    a.serviceName = trimmedText(m, "serviceName");
    // Only an absent key means a whole service. A key that is present but null or blank gives an
    // empty type.
    a.componentType =
        m.contains(QStringLiteral("componentType")) ? trimmedText(m, "componentType") : QStringLiteral("service");
    a.componentLabel = trimmedText(m, "componentLabel");
    a.questionId = trimmedText(m, "questionId");
    a.answerId = trimmedText(m, "answerId");
    a.questionnaireAnswerIndex = integerOf(m.value(QStringLiteral("questionnaireAnswerIndex")));
    return a;
}

QVariantMap ReservationWorkAllocation::toMap() const {
    QVariantMap m{{QStringLiteral("employeeId"), employeeId},
                  {QStringLiteral("employeeName"), employeeName},
                  {QStringLiteral("amount"), amount},
                  {QStringLiteral("serviceIndex"), qint64(serviceIndex)},
                  {QStringLiteral("serviceId"), serviceId},
                  {QStringLiteral("serviceName"), serviceName},
                  {QStringLiteral("componentType"), componentType},
                  {QStringLiteral("componentLabel"), componentLabel}};
    // Optional keys are left out when unset. fromMap() reads a missing key back as empty or unset,
    // so writing and reading again gives the same record.
    if (!questionId.isEmpty()) m.insert(QStringLiteral("questionId"), questionId);
    if (!answerId.isEmpty()) m.insert(QStringLiteral("answerId"), answerId);
    if (questionnaireAnswerIndex)
        m.insert(QStringLiteral("questionnaireAnswerIndex"), qint64(*questionnaireAnswerIndex));
    return m;
}

// Builds an identity from position, type and ids, without names or prices. A whole service at
// index 0 with no ids gives "0|service|-1||"; its third answer might give
// "0|questionnaire_answer|2|q1|a1". The -1 cannot clash with a real answer index, as those start
// at 0.
QString AllocationTarget::key() const {
    return QString::number(serviceIndex) + QLatin1Char('|') + componentType + QLatin1Char('|') +
           QString::number(questionnaireAnswerIndex.value_or(-1)) + QLatin1Char('|') + questionId + QLatin1Char('|') +
           answerId;
}

QString AllocationTarget::label() const {
    if (componentType == QLatin1String("service")) return serviceName + QString::fromUtf8(" — cijela usluga");
    return serviceName + QString::fromUtf8(" — ") + componentLabel;
}

QList<ReservationWorkAllocation> storedWorkAllocations(const QVariantMap &reservation) {
    QList<ReservationWorkAllocation> out;
    const auto list = base::asList(reservation.value(QStringLiteral("workAllocations")));
    if (!list) return out;
    for (const QVariant &e : *list) {
        const auto m = base::asMap(e);
        if (!m) continue;
        const ReservationWorkAllocation a = ReservationWorkAllocation::fromMap(*m);
        // Keeps only entries that name an employee, point at a service position and carry a
        // positive amount, so the sum in remainingForTarget() cannot be lowered by a negative one.
        if (!a.employeeId.isEmpty() && a.serviceIndex >= 0 && a.amount > 0) out.append(a);
    }
    return out;
}

QList<AllocationTarget> buildAllocationTargets(const QVariantMap &reservation) {
    QList<AllocationTarget> out;
    const auto services = base::asList(reservation.value(QStringLiteral("services")));
    if (!services) return out;
    // Goes by index because serviceIndex must be the position in the stored list, counting skipped
    // elements too. If the first of two services has no name, the second still gets index 1.
    for (int i = 0; i < services->size(); ++i) {
        const auto s = base::asMap(services->at(i));
        if (!s) continue;
        const QString name = trimmedText(*s, "name");
        const double price = numberOf(s->value(QStringLiteral("price")));
        // Written as a negated comparison so that a NaN price is rejected as well.
        if (name.isEmpty() || !(price > 0)) continue;
        AllocationTarget whole;
        whole.serviceIndex = i;
        whole.serviceId = trimmedText(*s, "id");
        whole.serviceName = name;
        whole.servicePrice = price;
        whole.componentType = QStringLiteral("service");
        whole.componentLabel = QStringLiteral("Cijela usluga");
        // The whole service precedes its answers, and it is offered even when there are none.
        out.append(whole);
        const auto answers = base::asList(s->value(QStringLiteral("questionnaireAnswers")));
        if (!answers) continue;
        for (int j = 0; j < answers->size(); ++j) {
            const auto a = base::asMap(answers->at(j));
            if (!a) continue;
            QStringList parts;
            // Either part alone is enough: "Length" and "long" give "Length: long", and a question
            // without an answer gives just "Length".
            for (const char *key : {"question", "answer"}) {
                const QString t = trimmedText(*a, key);
                if (!t.isEmpty()) parts.append(t);
            }
            if (parts.isEmpty()) continue;
            // Copying the whole-service target carries over the service's index, id, name and full
            // price; only the component fields differ. The price must stay that of the service,
            // since remainingForTarget() subtracts from it.
            AllocationTarget t = whole;
            t.componentType = QStringLiteral("questionnaire_answer");
            t.componentLabel = parts.join(QStringLiteral(": "));
            t.questionId = trimmedText(*a, "questionId");
            t.answerId = trimmedText(*a, "answerId");
            t.questionnaireAnswerIndex = j;
            t.extraPrice = numberOf(a->value(QStringLiteral("extraPrice")));
            out.append(t);
        }
    }
    return out;
}

// Matches by service position only, ignoring the component. With a price of 100, 30 given for the
// whole service and 20 for one answer, every target of that service has 50 left. The result is
// negative when more than the price was given out.
double remainingForTarget(const AllocationTarget &target, const QList<ReservationWorkAllocation> &allocations) {
    double given = 0;
    for (const ReservationWorkAllocation &a : allocations)
        if (a.serviceIndex == target.serviceIndex) given += a.amount;
    return target.servicePrice - given;
}

// Only a target with an extra price gets a proposal, capped by what is left: an extra of 20 with
// 12.5 remaining proposes 12.5. A result of 0 means there is nothing to propose.
double suggestedAllocationAmount(const AllocationTarget &target, double remaining) {
    if (!(target.extraPrice > 0)) return 0;
    return std::min(target.extraPrice, remaining);
}

// Returns either an amount and an empty message, or no amount and the message to show. With 50
// remaining, "50,00" is accepted and "50.01" is refused.
AllocationAmountCheck checkAllocationAmount(const QString &typed, double remaining) {
    QString t = typed.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto value = base::parseDecimalText(t);
    if (!value || !std::isfinite(*value) || !(*value > 0))
        return {std::nullopt, QString::fromUtf8("Unesi iznos veći od 0.")};
    // The tolerance absorbs floating-point error from the subtraction: 1 - 0.9 leaves slightly
    // less than 0.1, and a typed 0.1 must still pass. It is smaller than 0.01, so one hundredth
    // too much is still caught.
    if (*value > remaining + 0.001)
        return {std::nullopt,
                QStringLiteral("Za ovu uslugu je preostalo ") + money(remaining) + QStringLiteral(" KM.")};
    return {round2(*value), {}};
}

}  // namespace calendar
