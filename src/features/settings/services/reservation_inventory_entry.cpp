/*
 * Reads, builds and writes the detail values that a reservation carries for its booked services.
 * storedReservationInventory takes the entries already in the reservation document; when it gives
 * nullopt, reservationInventoryFromTemplates builds unfilled ones from the service templates. An
 * editor changes a field value through copyWith, and reservationInventoryUpdate turns the entries
 * back into document form through the toMap methods. Reading is lenient about missing keys, which
 * fall back to defaults, while entries and fields keep their stored order throughout.
 */
#include "features/settings/services/reservation_inventory_entry.h"

#include "features/settings/services/catalog_readers.h"
#include "features/settings/services/services_inventory_doc.h"
#include "platform/docs/model/value.h"

namespace settings {

using namespace detail;

namespace {
// Writes an unset text as an explicit null and an empty text as an empty string, so the two stay
// distinct in the document.
QVariant orNull(const std::optional<QString> &s) { return s ? QVariant(*s) : docs::nullValue(); }
}  // namespace

ReservationInventoryFieldValue ReservationInventoryFieldValue::fromMap(const QVariantMap &m) {
    ReservationInventoryFieldValue f;
    // A missing id or label becomes an empty text rather than an error, which lets
    // reservationInventoryFieldList drop the field by testing for emptiness. Trimming makes a
    // label of only spaces count as empty too.
    f.id = strictText(m, QStringLiteral("id")).value_or(QString()).trimmed();
    f.label = strictText(m, QStringLiteral("label")).value_or(QString()).trimmed();
    // A missing type keeps the member's default "text"; a stored " Select " becomes "select".
    if (const auto type = strictText(m, QStringLiteral("type"))) f.type = type->trimmed().toLower();
    if (const auto src = strictText(m, QStringLiteral("sourceInventoryId"))) f.sourceInventoryId = src->trimmed();
    f.position = strictInt(m, QStringLiteral("position"));
    f.options =
        readWithin(QStringLiteral("options"), [&] { return resourceOptionList(m.value(QStringLiteral("options"))); });
    // Without a stored text the selection stays unset; a blank one sets it to an empty string,
    // which is how an editor marks a cleared choice.
    if (const auto id = strictText(m, QStringLiteral("selectedOptionId"))) f.selectedOptionId = id->trimmed();
    if (const auto label = strictText(m, QStringLiteral("selectedOptionLabel")))
        f.selectedOptionLabel = label->trimmed();
    f.textValue = strictText(m, QStringLiteral("textValue")).value_or(QString()).trimmed();
    return f;
}

// Copies the definition only: both selections stay unset and textValue stays empty. The options
// are taken over as they are now, so later edits of the template do not reach an entry built
// earlier.
ReservationInventoryFieldValue ReservationInventoryFieldValue::fromTemplate(const ServiceResourceField &field) {
    ReservationInventoryFieldValue f;
    f.id = field.id;
    f.label = field.label;
    f.type = field.type;
    f.sourceInventoryId = field.sourceInventoryId;
    f.position = field.position;
    f.options = field.options;
    return f;
}

QVariantMap ReservationInventoryFieldValue::toMap() const {
    QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("type"), type}};
    // An unset or empty source leaves its key out altogether, unlike position and the selections
    // below, which are written as null when unset.
    if (sourceInventoryId && !sourceInventoryId->isEmpty())
        m.insert(QStringLiteral("sourceInventoryId"), *sourceInventoryId);
    m.insert(QStringLiteral("position"), position ? QVariant(qint64(*position)) : docs::nullValue());
    m.insert(QStringLiteral("options"), optionsToList(options));
    m.insert(QStringLiteral("selectedOptionId"), orNull(selectedOptionId));
    m.insert(QStringLiteral("selectedOptionLabel"), orNull(selectedOptionLabel));
    m.insert(QStringLiteral("textValue"), textValue);
    return m;
}

ReservationInventoryFieldValue ReservationInventoryFieldValue::copyWith(
    const ReservationInventoryFieldChanges &c) const {
    ReservationInventoryFieldValue f = *this;
    // Each test asks whether the optional is set, not what it holds: position 0 is applied, and an
    // empty textValue wipes the text.
    if (c.position) f.position = c.position;
    if (c.selectedOptionId) f.selectedOptionId = c.selectedOptionId;
    if (c.selectedOptionLabel) f.selectedOptionLabel = c.selectedOptionLabel;
    if (c.textValue) f.textValue = *c.textValue;
    return f;
}

ReservationInventoryEntry ReservationInventoryEntry::fromMap(const QVariantMap &m) {
    ReservationInventoryEntry e;
    e.serviceId = strictText(m, QStringLiteral("serviceId")).value_or(QString()).trimmed();
    e.serviceName = strictText(m, QStringLiteral("serviceName")).value_or(QString()).trimmed();
    e.fields = readWithin(QStringLiteral("fields"),
                          [&] { return reservationInventoryFieldList(m.value(QStringLiteral("fields"))); });
    return e;
}

QVariantMap ReservationInventoryEntry::toMap() const {
    QVariantList list;
    for (const auto &f : fields) list.append(f.toMap());
    return {{QStringLiteral("serviceId"), serviceId},
            {QStringLiteral("serviceName"), serviceName},
            {QStringLiteral("fields"), list}};
}

std::optional<QList<ReservationInventoryEntry>> storedReservationInventory(const QVariantMap &reservation) {
    const auto list = base::asList(reservation.value(QStringLiteral("inventory")));
    if (!list || list->isEmpty()) return std::nullopt;
    QList<ReservationInventoryEntry> out;
    for (qsizetype i = 0; i < list->size(); ++i) {
        const auto m = base::asMap(list->at(i));
        // An element that is not a map is skipped, yet the result stays set. A stored list holding
        // just one text gives an empty list, not nullopt, so the templates are not used for it.
        if (!m) continue;
        // The index in the path is the element's place in the stored list, counting skipped ones:
        // a map after one skipped element is read as "inventory[1]".
        out.append(
            readWithin(QStringLiteral("inventory[%1]").arg(i), [&] { return ReservationInventoryEntry::fromMap(*m); }));
    }
    return out;
}

QList<ReservationInventoryEntry> reservationInventoryFromTemplates(const QVariantMap &reservation,
                                                                   const ServicesInventoryDoc &inventory) {
    QList<ReservationInventoryEntry> out;
    const auto services = base::asList(reservation.value(QStringLiteral("services")));
    if (!services) return out;
    for (const QVariant &element : *services) {
        const auto service = base::asMap(element);
        if (!service || !exactlyTrue(*service, QStringLiteral("inventory"))) continue;
        const QString id = base::textForm(service->value(QStringLiteral("id"))).trimmed();
        if (id.isEmpty()) continue;
        ReservationInventoryEntry entry;
        // Templates are keyed by service id, so the trimmed id must match the key. A service
        // without a template still gets an entry, with its own id and no fields; a service booked
        // twice gets two entries.
        const auto tpl = inventory.templates.constFind(id);
        const bool hasTemplate = tpl != inventory.templates.cend();
        entry.serviceId = hasTemplate ? tpl->serviceId : id;
        // The template's name wins; the name on the reservation is used when there is no template
        // or its name is empty.
        entry.serviceName = hasTemplate && !tpl->serviceName.isEmpty()
                                ? tpl->serviceName
                                : base::textForm(service->value(QStringLiteral("name")));
        if (hasTemplate)
            for (const auto &field : tpl->fields)
                entry.fields.append(ReservationInventoryFieldValue::fromTemplate(field));
        out.append(std::move(entry));
    }
    return out;
}

QVariantMap reservationInventoryUpdate(const QList<ReservationInventoryEntry> &entries) {
    QVariantList list;
    for (const auto &e : entries) list.append(e.toMap());
    return {{QStringLiteral("inventory"), list}, {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
}

namespace detail {
QList<ReservationInventoryFieldValue> reservationInventoryFieldList(const QVariant &v) {
    // The filter runs on the parsed value, after fromMap has trimmed it, so an id or label made of
    // spaces is dropped as well.
    return parsedList<ReservationInventoryFieldValue>(
        v, &ReservationInventoryFieldValue::fromMap,
        [](const ReservationInventoryFieldValue &f) { return !f.id.isEmpty() && !f.label.isEmpty(); });
}
}  // namespace detail

}  // namespace settings
