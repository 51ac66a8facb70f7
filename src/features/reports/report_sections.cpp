/*
 * Picks the part of a report response that a view reads, with a fallback that differs by view when
 * the part is missing.
 */
#include "features/reports/report_sections.h"

#include "shared/base/value_readers.h"

namespace reports {

namespace {

// An entry that is present but not a map also yields the whole response, so callers cannot tell
// the two cases apart.
QVariantMap entryOrWhole(const ReportsResponse &response, const QString &key) {
    return base::asMap(response.value(key)).value_or(response);
}

}  // namespace

QVariantMap extractOverview(const ReportsResponse &response) {
    return entryOrWhole(response, QStringLiteral("overview"));
}

QVariantMap extractReservations(const ReportsResponse &response) {
    return entryOrWhole(response, QStringLiteral("reservations"));
}

QVariantMap extractReservationDetails(const ReportsResponse &response) {
    return base::asMap(response.value(QStringLiteral("reservationDetails"))).value_or(QVariantMap());
}

std::optional<QVariantMap> extractMonths(const ReportsResponse &response) {
    return base::asMap(response.value(QStringLiteral("months")));
}

}  // namespace reports
