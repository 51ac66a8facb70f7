#pragma once

#include <QtCore/QVariantMap>

namespace calendar {

// True when the reservation came from the outside import source: "importSource" contains
// "varnoska" or "importBatchId" begins with it (both trimmed, lower-cased). Never fails.
bool isVarnoskaImportedReservation(const QVariantMap &data);

}  // namespace calendar
