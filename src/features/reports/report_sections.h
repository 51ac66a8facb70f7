#pragma once

// Which part of a report response each report view reads.

#include "features/reports/reports_request.h"

#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

// The "overview" (resp. "reservations") entry when it is a map, else the whole response.
QVariantMap extractOverview(const ReportsResponse &response);
QVariantMap extractReservations(const ReportsResponse &response);
// The "reservationDetails" entry; empty when absent or not a map.
QVariantMap extractReservationDetails(const ReportsResponse &response);
// The "months" entry as a map; none when absent or not a map.
std::optional<QVariantMap> extractMonths(const ReportsResponse &response);

}  // namespace reports
