#pragma once

#include "features/settings/services/service_resource_field.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

struct ServicesInventoryDoc;

// The changes of ReservationInventoryFieldValue::copyWith: a set option replaces the field, an
// unset one keeps it (a selection cannot be cleared to none; an editor passes empty texts).
struct ReservationInventoryFieldChanges {
    std::optional<int> position{};
    std::optional<QString> selectedOptionId{};
    std::optional<QString> selectedOptionLabel{};
    std::optional<QString> textValue{};
};

// One details field of a reservation with its filled-in value: the chosen option of a
// "select" field, the free text of any other.
struct ReservationInventoryFieldValue {
    QString id;
    QString label;
    QString type = QStringLiteral("text");
    std::optional<QString> sourceInventoryId;
    std::optional<int> position;
    QList<ServiceResourceOption> options;
    std::optional<QString> selectedOptionId;
    std::optional<QString> selectedOptionLabel;
    QString textValue;

    static ReservationInventoryFieldValue fromMap(const QVariantMap &m);
    // A template field, not filled in yet.
    static ReservationInventoryFieldValue fromTemplate(const ServiceResourceField &field);
    QVariantMap toMap() const;
    ReservationInventoryFieldValue copyWith(const ReservationInventoryFieldChanges &changes) const;

    friend bool operator==(const ReservationInventoryFieldValue &, const ReservationInventoryFieldValue &) = default;
};

// The filled details of one booked service: an element of the reservation's "inventory" list.
struct ReservationInventoryEntry {
    QString serviceId;
    QString serviceName;
    QList<ReservationInventoryFieldValue> fields;

    static ReservationInventoryEntry fromMap(const QVariantMap &m);
    QVariantMap toMap() const;

    friend bool operator==(const ReservationInventoryEntry &, const ReservationInventoryEntry &) = default;
};

// The entries a reservation already holds: set when its "inventory" is a non-empty list (then
// nothing else is consulted), nullopt when the entries must come from the templates.
// Throws CatalogTypeError when a value has the wrong kind.
std::optional<QList<ReservationInventoryEntry>> storedReservationInventory(const QVariantMap &reservation);

// Fresh entries from the templates: one per element of the reservation's "services" that is a
// map with a non-blank "id" and "inventory" exactly true, in the reservation's order.
QList<ReservationInventoryEntry> reservationInventoryFromTemplates(const QVariantMap &reservation,
                                                                   const ServicesInventoryDoc &inventory);

// The update of the reservation document that stores `entries` back: "inventory" and
// "updatedAt" (server time).
QVariantMap reservationInventoryUpdate(const QList<ReservationInventoryEntry> &entries);

namespace detail {
// Field values without a non-empty id and label are dropped; the stored order is kept.
QList<ReservationInventoryFieldValue> reservationInventoryFieldList(const QVariant &v);
}  // namespace detail

}  // namespace settings
