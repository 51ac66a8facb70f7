/*
 * Sums the revenue of finished reservations per service, with a breakdown by day, and lists the
 * services with the highest revenue first. Reservations without services take part through the
 * placeholder from reportServicesOf.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <algorithm>

namespace cloud {

QVariantMap buildServicesSection(const ReportInput &input) {
    struct Service {
        QString id, name;
        qint64 cents = 0;
        QMap<QDate, qint64> days;
    };
    QHash<QString, Service> byKey;
    for (const ReportReservation &r : input.reservations) {
        if (r.status != QLatin1String("done")) continue;
        for (const ReportService &s : reportServicesOf(r)) {
            // Groups by id when there is one, otherwise by name behind a control character, so a
            // name cannot fall into the group of an equal id.
            Service &row = byKey[s.id.isEmpty() ? QStringLiteral("\x01") + s.name : s.id];
            row.id = s.id;
            // The first entry of a group fixes its name, "Usluga" if it has none; later entries
            // leave it alone.
            if (row.name.isEmpty()) row.name = s.name.isEmpty() ? QStringLiteral("Usluga") : s.name;
            row.cents += s.cents;
            // A day's sum starts at zero on first access, so only days with a finished reservation
            // are listed, in date order.
            row.days[r.day] += s.cents;
        }
    }
    QList<Service> services = byKey.values();
    // The hash gives no fixed order, so ties on revenue go to the name and then to the id.
    std::sort(services.begin(), services.end(), [](const Service &a, const Service &b) {
        if (a.cents != b.cents) return a.cents > b.cents;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });
    QVariantList rows;
    for (const Service &s : services) {
        QVariantList days;
        for (auto it = s.days.cbegin(); it != s.days.cend(); ++it)
            days << QVariantMap{{QStringLiteral("day"), reportDay(it.key())},
                                {QStringLiteral("km"), reportMoney(it.value())}};
        rows << QVariantMap{{QStringLiteral("serviceId"), s.id},
                            {QStringLiteral("serviceName"), s.name},
                            {QStringLiteral("totalKm"), reportMoney(s.cents)},
                            {QStringLiteral("byDay"), days}};
    }
    return {{QStringLiteral("services"), rows}};
}

}  // namespace cloud
