#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace reports {

// The report kinds; the order is the index that identifiers and export names use.
enum class ReportType {
    overview,
    reservations,
    reservationDetails,
    cancellations,
    finance,
    employees,
    payroll,
    services,
    clients,
    months,
};

// The section keys the report function knows (ReportSectionKey).
namespace ReportSectionKey {
inline const QString overview = QStringLiteral("overview");
inline const QString reservations = QStringLiteral("reservations");
inline const QString reservationDetails = QStringLiteral("reservation_details");
inline const QString cancellations = QStringLiteral("cancellations");
inline const QString finance = QStringLiteral("finance");
inline const QString employees = QStringLiteral("employees");
inline const QString payroll = QStringLiteral("payroll");
inline const QString services = QStringLiteral("services");
inline const QString clients = QStringLiteral("clients");
inline const QString months = QStringLiteral("months");
inline const QString workerOverview = QStringLiteral("worker_overview");
}  // namespace ReportSectionKey

// The response key that holds the worker overview.
inline const QString kWorkerOverviewResponseKey = QStringLiteral("workerOverview");

QList<ReportType> allReportTypes();
// The text used in identifiers and export file names ("reservationDetails").
QString reportTypeName(ReportType type);
QString sectionKeyOf(ReportType type);
QString responseKeyOf(ReportType type);
// Whether the details page reads the whole response when the section's key is missing.
bool fallsBackToWholeResponse(ReportType type);
// The title in the given language ("bs", "en", ...).
QString reportTitle(ReportType type, const QString &languageCode);

}  // namespace reports
