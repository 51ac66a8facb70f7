/*
 * Turns the raw services list and one employee's overrides into what the services screen shows,
 * and turns each edit into new overrides. listEmployeeServices cleans, groups and sorts the
 * entries; serviceRowValues merges one entry with the employee's override. The row's edit methods
 * start from report() and change only what was edited, then updateOverride or toggleCategory
 * returns a changed copy of the employee. serviceOverrideChanges finally compares the result with
 * the overrides held at opening. No function keeps state between calls, so a row derived before an
 * edit still carries the old values and must be derived again before the next one.
 */
#include "features/settings/employees/employee_services_model.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <algorithm>
#include <cmath>

namespace settings::employees {

namespace {

// Sort key of a service without any position: it comes after every service with a lower position,
// and such services tie and fall to the name order.
constexpr qint64 kNoPosition = 1048576;

std::optional<double> numberOf(const QVariant &v) {
    if (!base::isNumber(v)) return std::nullopt;
    return v.toDouble();
}

QString trimmedText(const QVariantMap &m, const char *key) {
    return base::textForm(m.value(QLatin1String(key))).trimmed();
}

// An entry without the flag counts as active, so only a value that is present and not true hides
// it.
bool absentOrTrue(const QVariant &v) { return base::isNone(v) || base::isTrue(v); }

}  // namespace

namespace detail {

// Drops whatever the row could not show or store: elements that are no maps, questions or answers
// with a blank id or text, and questions left without answers. A value that is no list gives an
// empty result.
QList<QuestionnaireQuestionData> parseQuestionnaire(const QVariant &value) {
    QList<QuestionnaireQuestionData> out;
    const auto list = base::asList(value);
    if (!list) return out;
    for (const QVariant &element : *list) {
        const auto q = base::asMap(element);
        if (!q) continue;
        QuestionnaireQuestionData question{trimmedText(*q, "id"), trimmedText(*q, "text"), {}};
        if (question.id.isEmpty() || question.text.isEmpty()) continue;
        if (const auto answers = base::asList(q->value(QStringLiteral("answers")))) {
            for (const QVariant &a : *answers) {
                const auto am = base::asMap(a);
                if (!am) continue;
                QuestionnaireAnswerData answer{trimmedText(*am, "id"), trimmedText(*am, "text"), 0, 0};
                if (answer.id.isEmpty() || answer.text.isEmpty()) continue;
                // An answer without readable extras is kept with 0 for both, unlike one without an
                // id or text.
                answer.extraDurationMin =
                    base::truncatedNumber(am->value(QStringLiteral("extraDurationMin"))).value_or(0);
                answer.extraPrice = numberOf(am->value(QStringLiteral("extraPrice"))).value_or(0);
                question.answers.append(answer);
            }
        }
        // Keeps the rule that a listed question has at least one answer, so a non-empty result
        // means there is something to choose.
        if (!question.answers.isEmpty()) out.append(question);
    }
    return out;
}

// The selection of an employee who has none stored: each valid answer of each question. If two
// questions share an id, the later one's answers replace the earlier one's.
QMap<QString, QStringList> defaultAllowedAnswerIdsByQuestion(const QVariantMap &serviceEntry) {
    QMap<QString, QStringList> out;
    for (const QuestionnaireQuestionData &q : parseQuestionnaire(serviceEntry.value(QStringLiteral("questionnaire")))) {
        QStringList ids;
        for (const QuestionnaireAnswerData &a : q.answers) ids.append(a.id);
        out.insert(q.id, ids);
    }
    return out;
}

// True only if one question both allows the answer and still offers it. With q1 offering a1 and
// allowing [a1, a9], a1 passes and a9 does not, because the catalog no longer has it.
bool containsAnswerId(const QList<QuestionnaireQuestionData> &questions,
                      const QMap<QString, QStringList> &allowedByQuestion, const QString &answerId) {
    for (const QuestionnaireQuestionData &q : questions) {
        if (!allowedByQuestion.value(q.id).contains(answerId)) continue;
        for (const QuestionnaireAnswerData &a : q.answers)
            if (a.id == answerId) return true;
    }
    return false;
}

QString priceText(double value) {
    // Infinity equals its own floor, so the finite check is what keeps it out of the integer cast,
    // which is undefined for it.
    if (std::isfinite(value) && std::floor(value) == value) return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

std::optional<qint64> parseDurationText(const QString &text) { return base::parseIntegerText(text.trimmed()); }

// Replaces the comma before parsing, so "12,50" is read as 12.5.
std::optional<std::optional<double>> parsePriceText(const QString &text) {
    const QString t = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    // Returns a set outer value around an empty inner one, which callers store as a cleared price.
    // A plain std::nullopt here would make them drop the edit instead.
    if (t.isEmpty()) return std::optional<double>();
    const auto v = base::parseDecimalText(t);
    if (!v) return std::nullopt;
    return std::optional<double>(*v);
}

}  // namespace detail

// Works in four steps: collect the active entries in a uniform form, group them by category name,
// sort and count inside each group, then order the groups. The total counts each listed service,
// whether or not the employee performs it.
ServicesListing listEmployeeServices(const QVariantMap &servicesListData, const Employee &employee,
                                     const QString &otherName) {
    ServicesListing listing;
    const QVariantMap services =
        base::asMap(servicesListData.value(QStringLiteral("services"))).value_or(QVariantMap());
    const QVariantMap categories =
        base::asMap(servicesListData.value(QStringLiteral("categories"))).value_or(QVariantMap());

    QList<QVariantMap> entries;
    // The map iterates by key, so entries start in key order, and the stable sort below falls back
    // on that order for services equal in position and name.
    for (auto it = services.cbegin(); it != services.cend(); ++it) {
        const auto value = base::asMap(it.value());
        if (!value) continue;
        QVariantMap entry = *value;
        const QVariant id = entry.value(QStringLiteral("id"));
        // An entry without its own id takes its map key, since overrides are looked up by this
        // text from here on.
        entry.insert(QStringLiteral("id"), id.isValid() ? base::textForm(id) : it.key());
        if (!absentOrTrue(entry.value(QStringLiteral("isActive")))) continue;
        const QVariant duration = entry.value(QStringLiteral("durationMin"));
        // Rounds a fractional duration to whole minutes, 44.6 to 45, because serviceRowValues
        // takes integers directly and sends any other form through text. Values that are not
        // finite stay as they are, having no whole number to round to.
        if (docs::isDouble(duration) && std::isfinite(duration.toDouble()))
            entry.insert(QStringLiteral("durationMin"), qint64(std::llround(duration.toDouble())));
        QString category = base::textForm(entry.value(QStringLiteral("categoryName"))).trimmed();
        // Services with a blank category share one group, together with any whose category is
        // literally named like it.
        if (category.isEmpty()) category = otherName;
        entry.insert(QStringLiteral("categoryName"), category);
        entries.append(entry);
    }
    listing.total = int(entries.size());
    if (entries.isEmpty()) return listing;

    QList<ServicesCategoryGroup> groups;
    for (const QVariantMap &entry : entries) {
        const QString name = entry.value(QStringLiteral("categoryName")).toString();
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const ServicesCategoryGroup &g) { return g.name == name; });
        if (group == groups.end()) {
            groups.append({name, {}, 0});
            // append() may move the list's storage, so the iterator is taken again instead of
            // reusing the old one.
            group = groups.end() - 1;
        }
        group->services.append(entry);
    }
    // The employee's own position wins over the catalog's. With catalog positions 1 and 2 and an
    // override of 0 on the second service, the second is listed first.
    const auto positionOf = [&employee](const QVariantMap &entry) -> qint64 {
        const QString id = entry.value(QStringLiteral("id")).toString();
        const auto o = employee.serviceOverrides.constFind(id);
        if (o != employee.serviceOverrides.cend() && o->position) return *o->position;
        return base::truncatedNumber(entry.value(QStringLiteral("position"))).value_or(kNoPosition);
    };
    for (ServicesCategoryGroup &g : groups) {
        std::stable_sort(g.services.begin(), g.services.end(), [&](const QVariantMap &a, const QVariantMap &b) {
            const qint64 pa = positionOf(a), pb = positionOf(b);
            if (pa != pb) return pa < pb;
            return docs::compareText(base::textForm(a.value(QStringLiteral("name"))),
                                     base::textForm(b.value(QStringLiteral("name")))) < 0;
        });
        for (const QVariantMap &s : g.services) {
            const auto o = employee.serviceOverrides.constFind(s.value(QStringLiteral("id")).toString());
            // An override alone is not enough to count; its flag must be set as well.
            if (o != employee.serviceOverrides.cend() && o->enabled) ++g.enabled;
        }
        listing.enabled += g.enabled;
    }

    QStringList activeNames;
    for (const QVariant &c : categories) {
        const auto m = base::asMap(c);
        if (!m || !absentOrTrue(m->value(QStringLiteral("isActive")))) continue;
        // Trimmed like the category names of the entries, since the two are matched by plain
        // equality below.
        const QString name = base::textForm(m->value(QStringLiteral("name"))).trimmed();
        if (!name.isEmpty()) activeNames.append(name);
    }
    const auto byCodeUnits = [](const QString &a, const QString &b) { return docs::compareText(a, b) < 0; };
    std::sort(activeNames.begin(), activeNames.end(), byCodeUnits);
    QStringList order;
    // Keeps an active category only if some service belongs to it, and only once when two
    // categories share a name. With active categories A, B and C and services in C, X and A, the
    // order becomes A, C and then X from the rest.
    for (const QString &n : activeNames)
        if (!order.contains(n) &&
            std::any_of(groups.cbegin(), groups.cend(), [&](const ServicesCategoryGroup &g) { return g.name == n; }))
            order.append(n);
    // Groups whose category is inactive or not in the document still show, after the active ones,
    // so their services stay reachable.
    QStringList rest;
    for (const ServicesCategoryGroup &g : groups)
        if (!order.contains(g.name)) rest.append(g.name);
    std::sort(rest.begin(), rest.end(), byCodeUnits);
    order += rest;
    // The search always finds a group, because each name in the order was either checked against
    // the groups or taken from them; that is why the result is used without a test.
    for (const QString &n : order)
        listing.categories.append(
            *std::find_if(groups.cbegin(), groups.cend(), [&](const ServicesCategoryGroup &g) { return g.name == n; }));
    return listing;
}

// Derives a row from the catalog entry and the employee's current override. An employee without
// one gets the disabled constant, so the fields below can be read without a further check.
ServiceRowValues serviceRowValues(const QVariantMap &entry, const Employee &employee, bool segmentedServicesEnabled,
                                  bool selectiveServicesEnabled) {
    ServiceRowValues r;
    r.entry = entry;
    r.id = base::textForm(entry.value(QStringLiteral("id")));
    r.override = employee.serviceOverrides.value(r.id, ServiceOverride::disabled());
    r.catalogPrice = numberOf(entry.value(QStringLiteral("price")));
    // Tests whether a price is present, not its value, so an override of 0 wins over a catalog
    // price of 20.
    r.effectivePrice = r.override.price ? r.override.price : r.catalogPrice;
    r.effectivePosition =
        r.override.position ? r.override.position : base::truncatedNumber(entry.value(QStringLiteral("position")));
    // An empty stored map stands for no selection made and is read as all valid answers.
    r.effectiveAllowed = r.override.allowedAnswerIdsByQuestion.isEmpty()
                             ? detail::defaultAllowedAnswerIdsByQuestion(entry)
                             : r.override.allowedAnswerIdsByQuestion;
    const QVariant duration = entry.value(QStringLiteral("durationMin"));
    // A duration stored as text is parsed, so "45" gives 45; one that cannot be read gives 0.
    r.defaultDuration = docs::isInteger(duration) ? duration.toLongLong()
                                                  : base::parseIntegerText(base::textForm(duration)).value_or(0);
    if (const auto segments = base::asList(entry.value(QStringLiteral("segments")))) {
        for (const QVariant &s : *segments) {
            const auto m = base::asMap(s);
            if (!m || trimmedText(*m, "id").isEmpty()) continue;
            // A segment without a positive duration is left out, as is one without an id, under
            // which its permission would be stored.
            if (base::truncatedNumber(m->value(QStringLiteral("durationMin"))).value_or(0) <= 0) continue;
            r.segments.append(*m);
        }
    }
    const QVariant segmented = entry.value(QStringLiteral("segmentedEnabled"));
    // The flag may be stored as a boolean or as text in any letter case.
    r.segmented = base::isTrue(segmented) || base::textForm(segmented).toLower() == QLatin1String("true");
    // A service marked as segmented shows the section even when none of its segments is valid.
    r.showSegments = segmentedServicesEnabled && (!r.segments.isEmpty() || r.segmented);
    r.questions = detail::parseQuestionnaire(entry.value(QStringLiteral("questionnaire")));
    r.showAnswers = selectiveServicesEnabled && !r.questions.isEmpty();
    return r;
}

// Reports the effective price, position and answers, not just the overridden ones. An edit of
// another field therefore stores them too: with a catalog price of 20 and no own price, typing a
// duration of 45 gives an override with both 45 and 20.
ServiceRowReport ServiceRowValues::report() const {
    return {id,
            override.enabled,
            override.durationMin,
            effectivePrice,
            effectivePosition,
            override.segmentPermissions,
            effectiveAllowed,
            override.answerOverrides};
}

ServiceRowReport ServiceRowValues::switchedOn() const {
    ServiceRowReport r = report();
    r.enabled = true;
    return r;
}

// Clears duration and price in the report; updateOverride drops the whole override for a disabled
// service in any case.
ServiceRowReport ServiceRowValues::switchedOff() const {
    ServiceRowReport r = report();
    r.enabled = false;
    r.durationMin.reset();
    r.price.reset();
    return r;
}

// A text that is no whole number clears the override's duration, so the row falls back to the
// default one, whereas priceTyped drops such an edit.
ServiceRowReport ServiceRowValues::durationTyped(const QString &text) const {
    ServiceRowReport r = report();
    r.durationMin = detail::parseDurationText(text);
    return r;
}

// Clearing the text reports no price, and the next derived row then shows the catalog's price
// again.
std::optional<ServiceRowReport> ServiceRowValues::priceTyped(const QString &text) const {
    const auto price = detail::parsePriceText(text);
    if (!price) return std::nullopt;
    ServiceRowReport r = report();
    r.price = *price;
    return r;
}

// Replaces the segment's permission as a whole, so the caller must pass it complete, starting from
// the current one.
ServiceRowReport ServiceRowValues::segmentChanged(const QString &segmentId,
                                                  const ServiceSegmentPermission &permission) const {
    ServiceRowReport r = report();
    r.segmentPermissions.insert(segmentId, permission);
    return r;
}

// Replaces one question's selection and then removes the answer overrides that no longer apply, so
// no extra price or duration outlives the answer it belongs to.
ServiceRowReport ServiceRowValues::answersSelected(const QString &questionId, const QStringList &selected) const {
    ServiceRowReport r = report();
    QMap<QString, QStringList> allowed = effectiveAllowed;
    // A question without selected answers loses its key instead of keeping an empty list.
    if (selected.isEmpty()) allowed.remove(questionId);
    else allowed.insert(questionId, selected);
    QMap<QString, ServiceQuestionAnswerOverride> overrides = override.answerOverrides;
    // Overrides are keyed by answer id alone. This pass drops those of the question's unselected
    // answers even where another question allows the same id, which the check below would let
    // through.
    for (const detail::QuestionnaireQuestionData &q : questions) {
        if (q.id != questionId) continue;
        for (const detail::QuestionnaireAnswerData &a : q.answers)
            if (!selected.contains(a.id)) overrides.remove(a.id);
    }
    // Also sheds overrides of answers that the catalog no longer offers.
    QMap<QString, ServiceQuestionAnswerOverride> kept;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        if (detail::containsAnswerId(questions, allowed, it.key())) kept.insert(it.key(), it.value());
    r.allowedAnswerIdsByQuestion = allowed;
    r.answerOverrides = kept;
    return r;
}

namespace {

// Common end of both answer edits. An override with neither value is removed instead of stored
// empty, and those of answers no longer allowed or offered go with it.
ServiceRowReport withAnswerOverride(const ServiceRowValues &row, const QString &answerId,
                                    const ServiceQuestionAnswerOverride &next) {
    ServiceRowReport r = row.report();
    QMap<QString, ServiceQuestionAnswerOverride> overrides = row.override.answerOverrides;
    if (!next.extraDurationMin && !next.extraPrice) overrides.remove(answerId);
    else overrides.insert(answerId, next);
    QMap<QString, ServiceQuestionAnswerOverride> kept;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        if (detail::containsAnswerId(row.questions, row.effectiveAllowed, it.key())) kept.insert(it.key(), it.value());
    r.allowedAnswerIdsByQuestion = row.effectiveAllowed;
    r.answerOverrides = kept;
    return r;
}

}  // namespace

ServiceRowReport ServiceRowValues::answerDurationTyped(const QString &answerId, const QString &text) const {
    const auto current = override.answerOverrides.constFind(answerId);
    ServiceQuestionAnswerOverride next;
    next.extraDurationMin = detail::parseDurationText(text);
    // The override is replaced as a whole, so the stored price must be carried over or typing a
    // duration would erase it.
    if (current != override.answerOverrides.cend()) next.extraPrice = current->extraPrice;
    return withAnswerOverride(*this, answerId, next);
}

std::optional<ServiceRowReport> ServiceRowValues::answerPriceTyped(const QString &answerId, const QString &text) const {
    const auto price = detail::parsePriceText(text);
    if (!price) return std::nullopt;
    const auto current = override.answerOverrides.constFind(answerId);
    ServiceQuestionAnswerOverride next;
    next.extraPrice = *price;
    // Carries the stored duration over, for the same reason as the price above.
    if (current != override.answerOverrides.cend()) next.extraDurationMin = current->extraDurationMin;
    return withAnswerOverride(*this, answerId, next);
}

// Builds the override from the report alone, without merging the old one, so whatever a report
// leaves out is lost. The employee passed in stays unchanged.
Employee updateOverride(const Employee &employee, const ServiceRowReport &report) {
    Employee next = employee;
    if (report.enabled) {
        ServiceOverride o;
        o.enabled = true;
        o.durationMin = report.durationMin;
        o.price = report.price;
        o.position = report.position;
        o.segmentPermissions = report.segmentPermissions;
        o.allowedAnswerIdsByQuestion = report.allowedAnswerIdsByQuestion;
        o.answerOverrides = report.answerOverrides;
        next.serviceOverrides.insert(report.serviceId, o);
    } else {
        next.serviceOverrides.remove(report.serviceId);
    }
    return next;
}

// Enabling replaces an employee's own price and position with the catalog's: an own price of 25
// over a catalog price of 20 becomes 20. A service switched on for the first time gets all its
// valid answers.
Employee toggleCategory(const Employee &employee, bool enable, const QList<QVariantMap> &services) {
    Employee next = employee;
    for (const QVariantMap &entry : services) {
        const QString id = base::textForm(entry.value(QStringLiteral("id")));
        if (!enable) {
            next.serviceOverrides.remove(id);
            continue;
        }
        // Reads the employee passed in, not the copy being changed, so earlier steps of the loop
        // cannot affect the lookup.
        const auto current = employee.serviceOverrides.constFind(id);
        const bool has = current != employee.serviceOverrides.cend();
        ServiceOverride o;
        o.enabled = true;
        if (has) o.durationMin = current->durationMin;
        o.price = numberOf(entry.value(QStringLiteral("price")));
        o.position = base::truncatedNumber(entry.value(QStringLiteral("position")));
        if (has) {
            o.segmentPermissions = current->segmentPermissions;
            o.allowedAnswerIdsByQuestion = current->allowedAnswerIdsByQuestion;
            o.answerOverrides = current->answerOverrides;
        } else {
            o.allowedAnswerIdsByQuestion = detail::defaultAllowedAnswerIdsByQuestion(entry);
        }
        next.serviceOverrides.insert(id, o);
    }
    return next;
}

// Without overrides the field itself is deleted, so no empty map is left behind.
QVariant serviceOverridesSaveValue(const Employee &employee) {
    if (employee.serviceOverrides.isEmpty()) return docs::FieldValue::deleteField();
    QVariantMap out;
    for (auto it = employee.serviceOverrides.cbegin(); it != employee.serviceOverrides.cend(); ++it)
        out.insert(it.key(), it.value().toMap());
    return out;
}

// Leaves unchanged overrides out, so a save touches only what was edited here. Opened with A and
// B, and now holding a changed A and a new C, the result has A and C with their values and B with
// none, which marks a removal.
ServiceOverrideChanges serviceOverrideChanges(const QMap<QString, ServiceOverride> &opened,
                                              const QMap<QString, ServiceOverride> &edited) {
    ServiceOverrideChanges changes;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        const auto before = opened.constFind(it.key());
        if (before == opened.cend() || *before != it.value()) changes.insert(it.key(), it.value());
    }
    for (auto it = opened.cbegin(); it != opened.cend(); ++it)
        if (!edited.contains(it.key())) changes.insert(it.key(), std::nullopt);
    return changes;
}

}  // namespace settings::employees
