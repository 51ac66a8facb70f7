/*
 * Turns one stored service entry into a ServiceItem and back, and makes changed copies of it.
 * fromMap gives a default to what the map does not supply, and toMap leaves out flags, lists and
 * optional values that equal those defaults, so a changed default has to be changed in both.
 * Nested questions, segments and resource fields go through their own readers and toMap methods.
 * copyWith edits a value copy, so the item it is called on stays as it was.
 */
#include "features/settings/services/service_item.h"

namespace settings {

using namespace detail;

namespace {

// True when at least one of the key names passes exactlyTrue, so a flag stored under an older name
// still counts. The names do not rank: {"dualEmployee": false, "dual_employee": true} gives true.
bool anyExactlyTrue(const QVariantMap &m, std::initializer_list<const char *> keys) {
    for (const char *k : keys)
        if (exactlyTrue(m, QString::fromLatin1(k))) return true;
    return false;
}

// Unset and whitespace-only both count as no text, so toMap leaves out a category id of "  ".
bool hasText(const std::optional<QString> &s) { return s && !s->trimmed().isEmpty(); }

}  // namespace

ServiceItem ServiceItem::fromMap(const QVariantMap &m) {
    ServiceItem s;
    s.id = strictText(m, QStringLiteral("id")).value_or(QString());
    s.name = strictText(m, QStringLiteral("name")).value_or(QString());
    s.nameLocalized = localizedStringsMap(m.value(QStringLiteral("nameLocalized")));
    s.categoryId = strictText(m, QStringLiteral("categoryId"));
    s.categoryName = strictText(m, QStringLiteral("categoryName"));
    s.categoryNameLocalized = localizedStringsMap(m.value(QStringLiteral("categoryNameLocalized")));
    s.position = strictInt(m, QStringLiteral("position"));
    s.durationMin = strictInt(m, QStringLiteral("durationMin"));
    s.price = strictReal(m, QStringLiteral("price"));
    s.description = strictText(m, QStringLiteral("description")).value_or(QString());
    // Only a stored bool can hide the price. The text "false", the number 0 and a missing key all
    // have another type id, so each leaves it shown; the duration flag below follows the same
    // rule.
    const QVariant showPrice = m.value(QStringLiteral("showPrice"));
    s.showPrice = showPrice.typeId() == QMetaType::Bool ? showPrice.toBool() : true;
    const QVariant showDuration = m.value(QStringLiteral("showDuration"));
    s.showDuration = showDuration.typeId() == QMetaType::Bool ? showDuration.toBool() : true;
    s.questionnaireEnabled = exactlyTrue(m, QStringLiteral("questionnaireEnabled"));
    // The flag above and this list are read independently, so the questions survive while the
    // questionnaire is off.
    s.questionnaire = readWithin(QStringLiteral("questionnaire"),
                                 [&] { return questionList(m.value(QStringLiteral("questionnaire"))); });
    s.segmentedEnabled = exactlyTrue(m, QStringLiteral("segmentedEnabled"));
    // "inventory" is accepted on reading only; toMap writes "detailsEnabled", so a round trip
    // moves the flag to that name.
    s.detailsEnabled = anyExactlyTrue(m, {"inventory", "detailsEnabled"});
    s.segments =
        readWithin(QStringLiteral("segments"), [&] { return serviceSegmentList(m.value(QStringLiteral("segments"))); });
    s.resourceFields = readWithin(QStringLiteral("resourceFields"),
                                  [&] { return resourceFieldList(m.value(QStringLiteral("resourceFields"))); });
    s.equipmentIds = stringList(base::firstNonNull(m, {"equipmentIds", "priborIds", "resourceIds"}));
    s.consultationRequired = exactlyTrue(m, QStringLiteral("consultationRequired"));
    s.serviceOnDemand = anyExactlyTrue(m, {"serviceOnDemand", "service_on_demand"});
    s.healthCardRequired = anyExactlyTrue(m, {"healthCardRequired", "requiresHealthCard"});
    s.dualEmployee = anyExactlyTrue(m, {"dualEmployee", "dual_employee"});
    s.manualOnly = anyExactlyTrue(m, {"manualOnly", "manualService", "manual_only", "manual_service"});
    s.isActive = strictBool(m, QStringLiteral("isActive")).value_or(true);
    s.createdAt = tsToDate(m.value(QStringLiteral("createdAt")));
    s.updatedAt = tsToDate(m.value(QStringLiteral("updatedAt")));
    return s;
}

// The id and the two times are not put in the map, so a caller that needs them in the stored entry
// has to add them. The name is always present, even when empty.
QVariantMap ServiceItem::toMap() const {
    QVariantMap m;
    m.insert(QStringLiteral("name"), name);
    if (!nameLocalized.isEmpty()) m.insert(QStringLiteral("nameLocalized"), localizedToVariant(nameLocalized));
    if (hasText(categoryId)) m.insert(QStringLiteral("categoryId"), *categoryId);
    if (hasText(categoryName)) m.insert(QStringLiteral("categoryName"), *categoryName);
    if (!categoryNameLocalized.isEmpty())
        m.insert(QStringLiteral("categoryNameLocalized"), localizedToVariant(categoryNameLocalized));
    // Presence is tested here, not the value: a price of 0 is written as 0, while an unset price
    // gives no key, so free and unpriced stay distinct.
    if (position) m.insert(QStringLiteral("position"), qint64(*position));
    if (durationMin) m.insert(QStringLiteral("durationMin"), qint64(*durationMin));
    if (price) m.insert(QStringLiteral("price"), *price);
    if (!description.trimmed().isEmpty()) m.insert(QStringLiteral("description"), description.trimmed());
    // Flags whose default is true are written only as false, the others only as true; fromMap
    // restores the rest.
    if (!showPrice) m.insert(QStringLiteral("showPrice"), false);
    if (!showDuration) m.insert(QStringLiteral("showDuration"), false);
    if (questionnaireEnabled) m.insert(QStringLiteral("questionnaireEnabled"), true);
    if (!questionnaire.isEmpty()) {
        QVariantList list;
        for (const auto &q : questionnaire) list.append(q.toMap());
        m.insert(QStringLiteral("questionnaire"), list);
    }
    if (segmentedEnabled) m.insert(QStringLiteral("segmentedEnabled"), true);
    if (detailsEnabled) m.insert(QStringLiteral("detailsEnabled"), true);
    if (!segments.isEmpty()) {
        QVariantList list;
        for (const auto &s : segments) list.append(s.toMap());
        m.insert(QStringLiteral("segments"), list);
    }
    if (!resourceFields.isEmpty()) {
        QVariantList list;
        for (const auto &f : resourceFields) list.append(f.toMap());
        m.insert(QStringLiteral("resourceFields"), list);
    }
    QVariantList ids;
    // Ids are trimmed and blank ones skipped: [" a ", ""] becomes ["a"]. When none is left, the
    // key is omitted. Duplicates stay.
    for (const QString &id : equipmentIds)
        if (!id.trimmed().isEmpty()) ids.append(id.trimmed());
    if (!ids.isEmpty()) m.insert(QStringLiteral("equipmentIds"), ids);
    if (consultationRequired) m.insert(QStringLiteral("consultationRequired"), true);
    if (serviceOnDemand) m.insert(QStringLiteral("serviceOnDemand"), true);
    if (healthCardRequired) m.insert(QStringLiteral("healthCardRequired"), true);
    if (dualEmployee) m.insert(QStringLiteral("dualEmployee"), true);
    if (manualOnly) m.insert(QStringLiteral("manualOnly"), true);
    if (!isActive) m.insert(QStringLiteral("isActive"), false);
    return m;
}

ServiceItem ServiceItem::create(const QString &id, const QString &name, const std::optional<QString> &categoryId,
                                const std::optional<QString> &categoryName, const QString &description,
                                std::optional<int> durationMin, std::optional<int> position,
                                std::optional<double> price) {
    ServiceItem s;
    s.id = id;
    s.name = name;
    s.categoryId = categoryId;
    s.categoryName = categoryName;
    s.description = description;
    s.durationMin = durationMin;
    s.position = position;
    s.price = price;
    return s;
}

ServiceItem ServiceItem::copyWith(const ServiceItemChanges &c) const {
    ServiceItem s = *this;
    // The id, name and localized name of the category are separate changes: a new categoryId alone
    // keeps the old names, so pass them together when a service moves.
    if (c.categoryId) s.categoryId = c.categoryId;
    if (c.categoryName) s.categoryName = c.categoryName;
    if (c.categoryNameLocalized) s.categoryNameLocalized = *c.categoryNameLocalized;
    // Runs after the assignments above, so clearing wins when both are given: with categoryId "c1"
    // and clearCategory set, the copy has no category. Duration and price keep the same order:
    // durationMin 30 with clearDuration gives none.
    if (c.clearCategory) {
        s.categoryId.reset();
        s.categoryName.reset();
        s.categoryNameLocalized.clear();
    }
    if (c.durationMin) s.durationMin = c.durationMin;
    if (c.clearDuration) s.durationMin.reset();
    if (c.price) s.price = c.price;
    if (c.clearPrice) s.price.reset();
    if (c.consultationRequired) s.consultationRequired = *c.consultationRequired;
    if (c.description) s.description = *c.description;
    if (c.detailsEnabled) s.detailsEnabled = *c.detailsEnabled;
    if (c.dualEmployee) s.dualEmployee = *c.dualEmployee;
    if (c.equipmentIds) s.equipmentIds = *c.equipmentIds;
    if (c.healthCardRequired) s.healthCardRequired = *c.healthCardRequired;
    if (c.isActive) s.isActive = *c.isActive;
    if (c.manualOnly) s.manualOnly = *c.manualOnly;
    if (c.name) s.name = *c.name;
    if (c.nameLocalized) s.nameLocalized = *c.nameLocalized;
    if (c.position) s.position = c.position;
    // Lists are replaced as a whole, not merged, so a caller that edits one question passes the
    // full list.
    if (c.questionnaire) s.questionnaire = *c.questionnaire;
    if (c.questionnaireEnabled) s.questionnaireEnabled = *c.questionnaireEnabled;
    if (c.resourceFields) s.resourceFields = *c.resourceFields;
    if (c.segmentedEnabled) s.segmentedEnabled = *c.segmentedEnabled;
    if (c.segments) s.segments = *c.segments;
    if (c.serviceOnDemand) s.serviceOnDemand = *c.serviceOnDemand;
    if (c.showDuration) s.showDuration = *c.showDuration;
    if (c.showPrice) s.showPrice = *c.showPrice;
    return s;
}

}  // namespace settings
