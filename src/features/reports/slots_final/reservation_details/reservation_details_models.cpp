/*
 * Turns the loosely typed section map into plain structs and gives the texts shown for them.
 * Reading goes top down: the report reads its employees, an employee its reservations, a
 * reservation its services, and entries are appended in the order the shared readers return them.
 * The status is kept as raw text in the row; reservationStatusChip turns it into a label and a
 * tone when a chip is needed.
 */
#include "features/reports/slots_final/reservation_details/reservation_details_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"

#include <QtCore/QStringList>

namespace reports {

ReservationDetailsService ReservationDetailsService::fromAny(const QVariantMap &map) {
    return {readReportText(map.value(QStringLiteral("name")), QString())};
}

ReservationDetailsRow ReservationDetailsRow::fromAny(const QVariantMap &map) {
    ReservationDetailsRow r;
    r.date = readReportText(map.value(QStringLiteral("date")), QString());
    r.time = readReportText(map.value(QStringLiteral("time")), QString());
    r.clientName = readReportText(map.value(QStringLiteral("clientName")), QStringLiteral("Gost"));
    for (const QVariantMap &s : readReportMaps(map.value(QStringLiteral("services"))))
        r.services << ReservationDetailsService::fromAny(s);
    r.totalPrice = readReportDouble(map.value(QStringLiteral("totalPrice")));
    r.status = readReportText(map.value(QStringLiteral("status")), QString());
    r.cancelReason = readReportText(map.value(QStringLiteral("cancelReason")), QString());
    return r;
}

QString ReservationDetailsRow::servicesLabel() const {
    if (services.isEmpty()) return QStringLiteral("Bez usluge");
    QStringList names;
    // Names are joined as they are, so a service with an empty name still keeps its place: "A", ""
    // and "B" give "A, , B".
    for (const ReservationDetailsService &s : services) names << s.name;
    return names.join(QStringLiteral(", "));
}

ReservationDetailsEmployee ReservationDetailsEmployee::fromAny(const QVariantMap &map) {
    ReservationDetailsEmployee e;
    e.employeeName = readReportText(map.value(QStringLiteral("employeeName")), QStringLiteral("Bez radnika"));
    // The employee's total comes from the map and is not summed from the reservations, so the two
    // can differ.
    e.totalPrice = readReportDouble(map.value(QStringLiteral("totalPrice")));
    for (const QVariantMap &r : readReportMaps(map.value(QStringLiteral("reservations"))))
        e.reservations << ReservationDetailsRow::fromAny(r);
    return e;
}

ReservationDetailsReport ReservationDetailsReport::fromAny(const QVariant &value) {
    ReservationDetailsReport report;
    for (const QVariantMap &e : readReportMaps(readReportMap(value).value(QStringLiteral("employees"))))
        report.employees << ReservationDetailsEmployee::fromAny(e);
    return report;
}

// The comparison is exact and case-sensitive: "Done" matches no branch and is shown unchanged with
// the tone other. The cancel reason is used for "cancelled" alone.
ReservationStatusChip reservationStatusChip(const QString &status, const QString &cancelReason) {
    if (status == QLatin1String("done")) return {QStringLiteral("Završena"), ReservationStatusTone::done};
    if (status == QLatin1String("cancelled")) {
        // A reason of blanks counts as none and gives plain "Otkazana", while " bolest " gives
        // "Otkazana • bolest".
        const QString reason = cancelReason.trimmed();
        return {reason.isEmpty() ? QStringLiteral("Otkazana") : QStringLiteral("Otkazana • ") + reason,
                ReservationStatusTone::cancelled};
    }
    if (status == QLatin1String("no_show")) return {QStringLiteral("Nije došao"), ReservationStatusTone::noShow};
    if (status == QLatin1String("denied")) return {QStringLiteral("Odbijena"), ReservationStatusTone::denied};
    return {status, ReservationStatusTone::other};
}

QString fmtDetailsDate(const QString &date) { return fmtYmdDotted(date); }

QString fmtDetailsMoney(double amount) { return fmtKm2(amount); }

}  // namespace reports
