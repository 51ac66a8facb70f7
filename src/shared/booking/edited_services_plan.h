#pragma once

// The equipment plan a reservation would get with other services at the same start: the day's
// used keys without the reservation's own equipment keys, the new services' equipment as the
// capacity. The details page shows it before the owner confirms a service change.

#include "shared/booking/equipment_planner_v2.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QVariantMap>

namespace booking {

// The services a reservation's services may be replaced with, as reservation service maps:
// at least one, none segmented (a segment list with segmentation on) and none for two
// employees. Throws base::AppError::stateError with the Bosnian reason.
void checkEditedServices(const QList<QVariantMap> &services);

// The business document's equipment switch ("eq" or one of its older names).
bool businessUsesEquipment(const QVariantMap &businessDoc);

// `usedSlotsDoc`: the stored used-slots document of the reservation's day ({} when missing).
// Fails with base::AppError::stateError as buildEquipmentPlanV2 does.
EquipmentPlanV2Result planEditedServices(const QVariantMap &reservation, const QVariantMap &usedSlotsDoc,
                                         const QList<QVariantMap> &newServices, const QDateTime &start);

}  // namespace booking
