/*
 * Derives a client's history, counts, spending and latest contact details from a list of
 * reservations. build() makes one pass: each reservation that belongs to a client becomes a
 * history entry, and the counters and sums then read their prices, service ids and start time from
 * that entry. Sorting and the final rounding follow the pass. Nothing is kept between calls, so
 * the result depends only on the list passed in; the caller must pass one client's reservations,
 * as differing client ids are not separated.
 */
#include "cloud/records/client_record_builder.h"

#include "platform/docs/model/value.h"
#include "shared/reports/reservation_amount.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace cloud {

namespace {

// A value that is not a string reads as empty, the same as a missing one, so a number stored under
// "clientId" names no client.
QString textOf(const QVariantMap &m, const char *key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
}

// Whole cents, so that sums of many prices do not drift.
double roundedKm(double km) { return double(reporting::toCents(km)) / 100.0; }

// Accepts both the document store's timestamp and a plain QDateTime. With neither it gives 0,
// which places the entry after those with a start later than 1970.
qint64 startMillis(const QVariantMap &entry) {
    const QVariant v = entry.value(QStringLiteral("startAt"));
    if (v.typeId() == qMetaTypeId<docs::Timestamp>()) return v.value<docs::Timestamp>().toMillis();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toMSecsSinceEpoch();
    return 0;
}

// Gives 0 for a missing sale, one that is not a map, or a "tp" that is not a positive number, so a
// sale can never lower a total.
double saleTotal(const QVariantMap &reservation) {
    const QVariant sale = reservation.value(QStringLiteral("sale"));
    if (sale.typeId() != QMetaType::QVariantMap) return 0;
    const auto tp = reporting::asDouble(sale.toMap().value(QStringLiteral("tp")));
    return tp && *tp > 0 ? *tp : 0;
}

// A missing key reads as 0, so the first call for an employee or service stores 1.
void addCount(QVariantMap &counts, const QString &key) { counts[key] = counts.value(key).toLongLong() + 1; }

}  // namespace

QString ClientRecordBuilder::clientIdOf(const QVariantMap &reservation) {
    if (normalizedStatus(reservation.value(QStringLiteral("status"))) == QLatin1String("blocked")) return {};
    return textOf(reservation, "clientId");
}

// An unlisted status passes through trimmed and lower-cased; build() then counts it under "total"
// but under no outcome.
QString ClientRecordBuilder::normalizedStatus(const QVariant &status) {
    const QString s = status.toString().trimmed().toLower();
    if (s == QLatin1String("completed") || s == QLatin1String("finished")) return QStringLiteral("done");
    if (s == QLatin1String("canceled")) return QStringLiteral("cancelled");
    if (s == QLatin1String("noshow") || s == QLatin1String("no-show")) return QStringLiteral("no_show");
    return s;
}

QString ClientRecordBuilder::cancelSide(const QVariantMap &reservation) {
    const QString by = textOf(reservation, "cancelledBy").toLower();
    const QString reason = textOf(reservation, "cancelReason");
    // The client's side is tested first and either sign is enough: "cancelledBy" = "owner" with
    // the reason "client_cancel" still gives "cancel_client".
    if (by == QLatin1String("client") || reason.compare(QLatin1String("client_cancel"), Qt::CaseInsensitive) == 0 ||
        reason.compare(QString::fromUtf8("Otkazao klijent"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("cancel_client");
    // Reasons that name the client have already returned above, so whatever text is left counts
    // for the business, even when "cancelledBy" is empty or unknown.
    if (by == QLatin1String("owner") || by == QLatin1String("business") || by == QLatin1String("employee") ||
        !reason.isEmpty())
        return QStringLiteral("cancel_owner");
    return QStringLiteral("cancel_unknown");
}

// Prices are filled in whatever the status is, so a cancelled reservation's entry may show an
// amount; build() is what limits the sums to done ones.
QVariantMap ClientRecordBuilder::historyEntry(const docs::Document &reservation) {
    const QVariantMap &r = reservation.fields;
    QVariantMap entry;
    // The id is the last segment of the document's path.
    entry.insert(QStringLiteral("reservationId"), reservation.path.section(QLatin1Char('/'), -1));
    for (const char *key :
         {"startAt", "endAt", "dateYmd", "startHm", "status", "employeeId", "employeeName", "inventory", "sale"}) {
        const auto it = r.constFind(QLatin1String(key));
        // Absent and null fields are left out of the entry, so its readers must expect these keys
        // to be missing.
        if (it != r.cend() && !it->isNull()) entry.insert(QLatin1String(key), *it);
    }
    QVariantList services;
    QStringList names, ids;
    for (const QVariant &s : r.value(QStringLiteral("services")).toList()) {
        if (s.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap service = s.toMap();
        const QString id = service.value(QStringLiteral("id")).toString();
        const QString name = service.value(QStringLiteral("name")).toString();
        services.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
        // Empty names and ids are skipped separately, so the two lists can differ in length and
        // must not be paired by index; "services" keeps each id with its name.
        if (!name.isEmpty()) names << name;
        if (!id.isEmpty()) ids << id;
    }
    entry.insert(QStringLiteral("services"), services);
    entry.insert(QStringLiteral("serviceNames"), QVariant(names));
    entry.insert(QStringLiteral("serviceIds"), QVariant(ids));
    entry.insert(QStringLiteral("servicesText"), names.join(QStringLiteral(", ")));
    const double services_ = roundedKm(reporting::reservationAmount(r));
    entry.insert(QStringLiteral("totalPrice"), services_);
    // Services of 20.00 and a sale of 5.50 give a "totalPrice" of 20.00 and a combined 25.50.
    entry.insert(QStringLiteral("totalSpentCombined"), roundedKm(services_ + saleTotal(r)));
    return entry;
}

ClientRecordFigures ClientRecordBuilder::build(const QList<docs::Document> &reservations) {
    ClientRecordFigures f;
    // Seeded with zeros so that the record holds every one of these keys, even for an empty list.
    for (const char *key : {"total", "done", "denied", "no_show", "cancel_client", "cancel_owner", "cancel_unknown"})
        f.counts.insert(QLatin1String(key), qint64(0));
    const docs::Document *latest = nullptr;
    qint64 latestMillis = 0;
    double services = 0, sales = 0;
    for (const docs::Document &reservation : reservations) {
        const QVariantMap &r = reservation.fields;
        if (clientIdOf(r).isEmpty()) continue;
        const QVariantMap entry = historyEntry(reservation);
        f.history.append(entry);
        addCount(f.counts, QStringLiteral("total"));
        const QString status = normalizedStatus(r.value(QStringLiteral("status")));
        if (status == QLatin1String("done")) {
            addCount(f.counts, QStringLiteral("done"));
            // Adds the entry's already rounded price, so the services total agrees with the prices
            // shown in the history.
            services += entry.value(QStringLiteral("totalPrice")).toDouble();
            sales += saleTotal(r);
        } else if (status == QLatin1String("denied")) {
            addCount(f.counts, QStringLiteral("denied"));
        } else if (status == QLatin1String("no_show")) {
            addCount(f.counts, QStringLiteral("no_show"));
        } else if (status == QLatin1String("cancelled")) {
            addCount(f.counts, cancelSide(r));
        }
        const QString employee = textOf(r, "employeeId");
        if (!employee.isEmpty()) addCount(f.employeesCount, employee);
        // An id listed twice in one reservation counts twice.
        for (const QVariant &id : entry.value(QStringLiteral("serviceIds")).toList())
            addCount(f.servicesCount, id.toString());
        const qint64 millis = startMillis(entry);
        // The first reservation is taken even when its start reads as 0, so a client whose
        // reservations all lack a start still gets a name and a last status.
        if (!latest || millis > latestMillis) {
            latest = &reservation;
            latestMillis = millis;
        }
    }
    // Newest start first, then the later "dateYmd", then the smaller id. Two entries without a
    // start, dated "2024-05-02" and "2024-05-01", keep that order. The id settles full ties, so
    // the input order does not show in the stored history.
    std::stable_sort(f.history.begin(), f.history.end(), [](const QVariant &a, const QVariant &b) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        const qint64 mx = startMillis(x), my = startMillis(y);
        if (mx != my) return mx > my;
        const QString dx = x.value(QStringLiteral("dateYmd")).toString(),
                      dy = y.value(QStringLiteral("dateYmd")).toString();
        if (dx != dy) return dx > dy;
        return x.value(QStringLiteral("reservationId")).toString() <
               y.value(QStringLiteral("reservationId")).toString();
    });
    f.totalSpentServices = roundedKm(services);
    f.totalSpentSales = roundedKm(sales);
    f.totalSpent = roundedKm(services + sales);
    // Kept small: the index holds every client of the business in one document of at most 1 MiB.
    f.stats = {{QStringLiteral("total"), f.counts.value(QStringLiteral("total"))},
               {QStringLiteral("done"), f.counts.value(QStringLiteral("done"))}};
    // With no reservation that counts, "last" and the contact fields stay empty.
    if (latest) {
        const QVariantMap &r = latest->fields;
        // The status is stored as the reservation has it, not normalized: "finished" stays
        // "finished" here although it was counted as "done".
        f.last = {{QStringLiteral("status"), r.value(QStringLiteral("status"))},
                  {QStringLiteral("dateYmd"), r.value(QStringLiteral("dateYmd"))}};
        f.name = textOf(r, "clientName");
        f.email = textOf(r, "clientEmail").toLower();
        f.phone = textOf(r, "clientPhone");
        f.clientUid = textOf(r, "clientUid");
    }
    return f;
}

// Leaves out "last", "stats" and the contact fields, which a caller has to take from the struct
// itself.
QVariantMap ClientRecordFigures::recordFields() const {
    return {{QStringLiteral("history"), history},
            {QStringLiteral("counts"), counts},
            {QStringLiteral("totalSpent"), totalSpent},
            {QStringLiteral("totalSpentServices"), totalSpentServices},
            {QStringLiteral("totalSpentSales"), totalSpentSales},
            {QStringLiteral("employeesCount"), employeesCount},
            {QStringLiteral("servicesCount"), servicesCount}};
}

}  // namespace cloud
