#pragma once

// What replacing a reservation's services changes, computed from the documents as read: the
// new services with the length they give from the same start, the equipment plan when the
// business uses equipment (the same plan the desk previews), and the reservation's used-slot
// keys and locks re-keyed in its day's document. The function body reads, calls this and
// commits both documents at once.

#include "cloud/functions/reservation_function_plans.h"

#include <QtCore/QList>
#include <QtCore/QTimeZone>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace cloud::reservation_functions {

// The "services" argument: a list of maps, checked as the desk checks the picks it sends.
// Throws docs::DocsError("invalid-argument") with the Bosnian reason.
QList<QVariantMap> parseEditedServices(const QVariant &value);

struct ServicesUpdate {
    QVariantMap reservationUpdate;  // top-level field names; deletions as FieldValue::deleteField()
    QString usedSlotsDocId;         // the reservation's day
    QVariantMap usedSlotMaps;       // {"keys", "k", "l"} of that day after the change
};

// `reservation` none: the document does not exist; `usedSlotsDoc` {} when its day's document
// does not exist. Throws docs::DocsError: "not-found" for a missing reservation,
// "failed-precondition" for a status other than pending or confirmed, a segmented or
// two-employee reservation, data that names no day of its own, and a new length that meets
// another booking or finds no free equipment.
ServicesUpdate planServicesUpdate(const ReservationTarget &target, const std::optional<QVariantMap> &reservation,
                                  const QVariantMap &usedSlotsDoc, const QVariantMap &businessDoc,
                                  const QList<QVariantMap> &services, const QTimeZone &zone);

}  // namespace cloud::reservation_functions
