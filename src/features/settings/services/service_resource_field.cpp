/*
 * Converts the details fields of a service, and their options, between stored maps and structs,
 * and makes changed copies. resourceFieldList goes through ServiceResourceField::fromMap, which
 * reads the nested options with resourceOptionList; the way back runs from toMap through
 * optionsToList. The fromMap methods let an empty id or label through, and the list functions drop
 * such entries.
 */
#include "features/settings/services/service_resource_field.h"

#include "features/settings/services/catalog_readers.h"

namespace settings {

using namespace detail;

ServiceResourceOption ServiceResourceOption::fromMap(const QVariantMap &m) {
    return {strictText(m, QStringLiteral("id")).value_or(QString()).trimmed(),
            strictText(m, QStringLiteral("label")).value_or(QString()).trimmed()};
}

QVariantMap ServiceResourceOption::toMap() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

ServiceResourceField ServiceResourceField::fromMap(const QVariantMap &m) {
    ServiceResourceField f;
    f.id = strictText(m, QStringLiteral("id")).value_or(QString()).trimmed();
    f.label = strictText(m, QStringLiteral("label")).value_or(QString()).trimmed();
    // Lower-cased because isSelect compares exactly: " Select " becomes "select". Without a stored
    // type the default "text" stays.
    if (const auto type = strictText(m, QStringLiteral("type"))) f.type = type->trimmed().toLower();
    if (const auto src = strictText(m, QStringLiteral("sourceInventoryId"))) f.sourceInventoryId = src->trimmed();
    f.position = strictInt(m, QStringLiteral("position"));
    f.options =
        readWithin(QStringLiteral("options"), [&] { return resourceOptionList(m.value(QStringLiteral("options"))); });
    return f;
}

// Id, label and type are always written, the type even when it is "text". Whether options are
// written depends only on the list, not on the type.
QVariantMap ServiceResourceField::toMap() const {
    QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("type"), type}};
    if (sourceInventoryId && !sourceInventoryId->trimmed().isEmpty())
        m.insert(QStringLiteral("sourceInventoryId"), *sourceInventoryId);
    if (position) m.insert(QStringLiteral("position"), qint64(*position));
    if (!options.isEmpty()) m.insert(QStringLiteral("options"), optionsToList(options));
    return m;
}

ServiceResourceField ServiceResourceField::copyWith(const ServiceResourceFieldChanges &c) const {
    ServiceResourceField f = *this;
    if (c.id) f.id = *c.id;
    if (c.label) f.label = *c.label;
    if (c.options) f.options = *c.options;
    // Position and source are options themselves, so an unset change means keep; this copy can
    // replace them but not remove them.
    if (c.position) f.position = c.position;
    if (c.sourceInventoryId) f.sourceInventoryId = c.sourceInventoryId;
    if (c.type) f.type = *c.type;
    return f;
}

namespace detail {

QList<ServiceResourceField> resourceFieldList(const QVariant &v) {
    return parsedList<ServiceResourceField>(v, &ServiceResourceField::fromMap, [](const ServiceResourceField &f) {
        return !f.id.isEmpty() && !f.label.isEmpty();
    });
}

// The test sees trimmed text, so a label of only spaces drops the option; the field itself stays
// even with no options left.
QList<ServiceResourceOption> resourceOptionList(const QVariant &v) {
    return parsedList<ServiceResourceOption>(v, &ServiceResourceOption::fromMap, [](const ServiceResourceOption &o) {
        return !o.id.isEmpty() && !o.label.isEmpty();
    });
}

QVariantList optionsToList(const QList<ServiceResourceOption> &options) {
    QVariantList out;
    for (const auto &o : options) out.append(o.toMap());
    return out;
}

}  // namespace detail

}  // namespace settings
