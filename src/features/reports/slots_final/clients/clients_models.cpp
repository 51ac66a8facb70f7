/*
 * Reads the loosely typed "clients" section of a response into plain rows that the clients page
 * can draw. The parsers nest: the section reads clients and a client reads its totals and days,
 * and an entry whose parser gives nullopt is passed over without stopping the rest. Fields that
 * cannot be read as numbers become 0. Both lists are sorted here, clients by takings and days by
 * their text, so the page shows them as they come.
 */
#include "features/reports/slots_final/clients/clients_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "shared/base/value_readers.h"

#include <algorithm>

namespace reports {

namespace {

// Applies to amounts and texts only; countOf calls readReportInt without these options.
ReadOptions clientsReading() {
    ReadOptions o;
    o.decimalComma = true;
    o.trimText = true;
    o.textOnly = true;
    return o;
}

// Counts: numbers truncated, texts parsed, anything else 0.
qint64 countOf(const QVariant &v) {
    if (base::isNumber(v) || base::isText(v)) return readReportInt(v);
    return 0;
}
qint64 countOf(const QVariantMap &m, const char *key) { return countOf(m.value(QLatin1String(key))); }
// When both spellings are present, a non-null "no_show" is read before "noShow".
qint64 noShowOf(const QVariantMap &m) { return countOf(base::firstNonNull(m, {"no_show", "noShow"})); }
double amountOf(const QVariantMap &m, const char *key) {
    return tryReadReportDouble(m.value(QLatin1String(key)), clientsReading()).value_or(0);
}
QString textOf(const QVariantMap &m, const char *key) {
    return readReportText(m.value(QLatin1String(key)), clientsReading());
}

// An empty map is treated like a value that is no map, so an entry of {} makes no row instead of a
// row of zeros.
std::optional<QVariantMap> rowMap(const QVariant &value) {
    auto m = base::asMap(value);
    if (!m || m->isEmpty()) return std::nullopt;
    return m;
}

}  // namespace

ClientTotals ClientTotals::fromAny(const QVariantMap &m) {
    // Filled by position: the order must follow the fields of ClientTotals, because five
    // neighbouring counts of one type would swap without a compile error.
    return {
        countOf(m, "totalReservations"), countOf(m, "done"), countOf(m, "cancelled"), noShowOf(m), countOf(m, "denied"),
        amountOf(m, "revenueDone")};
}

std::optional<ClientDayRow> ClientDayRow::fromAny(const QVariant &value) {
    const auto m = rowMap(value);
    if (!m) return std::nullopt;
    const QString day = textOf(*m, "day");
    // The day text is both sort key and first table cell, so an entry without it is dropped.
    if (day.isEmpty()) return std::nullopt;
    return ClientDayRow{day,          countOf(*m, "done"),   countOf(*m, "cancelled"),
                        noShowOf(*m), countOf(*m, "denied"), amountOf(*m, "revenueDone")};
}

std::optional<ClientRow> ClientRow::fromAny(const QVariant &value) {
    const auto m = rowMap(value);
    if (!m) return std::nullopt;
    ClientRow row;
    row.email = textOf(*m, "clientEmail");
    row.name = textOf(*m, "clientName");
    // A client with none of the three texts is still kept, and its takings still count in the
    // grand total.
    if (row.name.isEmpty()) row.name = row.email.isEmpty() ? textOf(*m, "clientId") : row.email;
    row.totals = ClientTotals::fromAny(readReportMap(m->value(QStringLiteral("totals"))));
    for (const QVariant &v : readReportList(m->value(QStringLiteral("byDay"))))
        if (auto day = ClientDayRow::fromAny(v)) row.days << *day;
    // Compares plain text, which is date order for zero-padded, year-first days: "2025-03-07"
    // comes before "2025-03-10". Entries with the same day keep their response order.
    std::stable_sort(row.days.begin(), row.days.end(),
                     [](const ClientDayRow &a, const ClientDayRow &b) { return a.day < b.day; });
    return row;
}

ClientsSectionData ClientsSectionData::fromAny(const QVariantMap &holder) {
    ClientsSectionData d;
    const QVariantMap section = readReportMap(holder.value(QStringLiteral("clients")));
    for (const QVariant &v : readReportList(section.value(QStringLiteral("clients"))))
        if (auto row = ClientRow::fromAny(v)) d.rows << *row;
    // Clients with equal takings keep their response order.
    std::stable_sort(d.rows.begin(), d.rows.end(),
                     [](const ClientRow &a, const ClientRow &b) { return a.totals.revenue > b.totals.revenue; });
    return d;
}

double ClientsSectionData::grandTotalKm() const {
    double sum = 0;
    // Adds the totals sent for each client, not the sums of their day rows.
    for (const ClientRow &r : rows) sum += r.totals.revenue;
    return sum;
}

QString clientDaysKey(const ClientRow &row) {
    return QStringLiteral("client_days_") + (row.email.isEmpty() ? row.name : row.email);
}

QString fmtClientDay(const QString &day) { return fmtYmdShortFirstThree(day); }

}  // namespace reports
