/*
 * Maps each report kind to its texts: the name for identifiers, the section key of a request, the
 * key of the response and the title on screen. The section and response keys both start from
 * reportTypeName, so changing a name there changes requests and the reading of answers together.
 */
#include "features/reports/report_type.h"

namespace reports {

// Listed in the order of the enum; a new kind must be added here by hand, as nothing derives the
// list from the enum.
QList<ReportType> allReportTypes() {
    return {ReportType::overview,      ReportType::reservations, ReportType::reservationDetails,
            ReportType::cancellations, ReportType::finance,      ReportType::employees,
            ReportType::payroll,       ReportType::services,     ReportType::clients,
            ReportType::months};
}

QString reportTypeName(ReportType type) {
    switch (type) {
    case ReportType::overview: return QStringLiteral("overview");
    case ReportType::reservations: return QStringLiteral("reservations");
    case ReportType::reservationDetails: return QStringLiteral("reservationDetails");
    case ReportType::cancellations: return QStringLiteral("cancellations");
    case ReportType::finance: return QStringLiteral("finance");
    case ReportType::employees: return QStringLiteral("employees");
    case ReportType::payroll: return QStringLiteral("payroll");
    case ReportType::services: return QStringLiteral("services");
    case ReportType::clients: return QStringLiteral("clients");
    case ReportType::months: return QStringLiteral("months");
    }
    // Reached only by a value outside the enum, since each kind returns above.
    return {};
}

QString sectionKeyOf(ReportType type) {
    // The one kind whose two keys differ: it is asked for as "reservation_details" and answered
    // under "reservationDetails".
    if (type == ReportType::reservationDetails) return ReportSectionKey::reservationDetails;
    return reportTypeName(type);
}

QString responseKeyOf(ReportType type) { return reportTypeName(type); }

bool fallsBackToWholeResponse(ReportType type) {
    return type == ReportType::overview || type == ReportType::reservations;
}

QString reportTitle(ReportType type, const QString &languageCode) {
    // An empty code counts as "bs"; any code other than "bs" gives the English titles, except for
    // the three kinds that have a single title.
    const bool bs = languageCode.isEmpty() || languageCode == QLatin1String("bs");
    switch (type) {
    case ReportType::overview: return bs ? QStringLiteral("Pregled") : QStringLiteral("Overview");
    case ReportType::reservations: return bs ? QStringLiteral("Rezervacije") : QStringLiteral("Reservations");
    case ReportType::reservationDetails: return QStringLiteral("Detalji rezervacija");
    case ReportType::cancellations: return QStringLiteral("Otkazane rezervacije");
    case ReportType::finance: return bs ? QStringLiteral("Finansije") : QStringLiteral("Finance");
    case ReportType::employees: return bs ? QStringLiteral("Zaposleni") : QStringLiteral("Employees");
    case ReportType::payroll: return QStringLiteral("Plata");
    case ReportType::services: return bs ? QStringLiteral("Usluge") : QStringLiteral("Services");
    case ReportType::clients: return bs ? QStringLiteral("Klijenti") : QStringLiteral("Clients");
    case ReportType::months: return bs ? QStringLiteral("Mjeseci") : QStringLiteral("Months");
    }
    return {};
}

}  // namespace reports
