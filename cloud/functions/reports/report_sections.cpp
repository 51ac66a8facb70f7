/*
 * Turns loaded reservations and sales into the nested QVariantMaps of three report sections, and
 * holds the helpers that other section builders share. The helpers at the top map stored text to
 * fixed keys, choose fallback names and format days and amounts. Each builder then groups its
 * input by person, service, item or day, adds up integer cents, and converts to money only when it
 * writes a row. Nothing is carried from one call to the next, so each section can be built alone
 * and in any order.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cloud {

namespace {

QVariant count(qint64 n) { return reportCount(n); }

QString ymd(const QDate &d) { return reportDay(d); }

// One row of a ranking while it is being summed. The zero defaults matter, because rows are
// created on first access through the hash's operator[] and added to at once.
struct Tally {
    QString name;
    qint64 quantity = 0;
    qint64 cents = 0;
};

// Highest revenue first, then the larger count, then by name: the same order on every run.
QList<Tally> topOf(const QHash<QString, Tally> &byKey, int limit) {
    // The hash yields its values in no fixed order, and std::sort does not keep the order of equal
    // rows. Rows that tie on all three fields have identical content, so their swapping cannot be
    // seen.
    QList<Tally> rows = byKey.values();
    std::sort(rows.begin(), rows.end(), [](const Tally &a, const Tally &b) {
        if (a.cents != b.cents) return a.cents > b.cents;
        if (a.quantity != b.quantity) return a.quantity > b.quantity;
        return a.name < b.name;
    });
    // The size check is needed because resize on a shorter list would pad it with empty tallies.
    if (rows.size() > limit) rows.resize(limit);
    return rows;
}

// Applies separately to employees, services and items, so the overview holds up to ten rows of
// each.
constexpr int kTopRows = 10;
constexpr int kProblemDays = 7;

}  // namespace

// The sections compare statuses exactly, so variants must be folded into one key first: " No-Show
// " becomes "no_show" and "Canceled" becomes "cancelled". A text without an alias passes through
// trimmed and in lower case, and an empty one stays empty.
QString reportStatusKey(const QString &stored) {
    const QString s = stored.trimmed().toLower();
    if (s == QLatin1String("completed")) return QStringLiteral("done");
    if (s == QLatin1String("no-show") || s == QLatin1String("noshow")) return QStringLiteral("no_show");
    if (s == QLatin1String("canceled")) return QStringLiteral("cancelled");
    return s;
}

// A cancellation made by the client wins over whatever reason text is stored. Otherwise the whole
// trimmed text must equal a key or its display label, ignoring case, so both "other" and "drugo"
// give "other". Empty or free text ends as "uncategorized".
QString reportReasonKey(const QString &cancelReason, const QString &cancelledBy) {
    const QString r = cancelReason.trimmed();
    if (cancelledBy.trimmed().toLower() == QLatin1String("client")) return QStringLiteral("client_cancel");
    // Each entry lists the key itself beside its label, so both stored forms are recognised. The
    // labels must stay equal to those in reportReasonLabel, or a label shown there would no longer
    // map back to its key.
    static const QList<QPair<QString, QStringList>> kLabels{
        {QStringLiteral("client_cancel"), {QStringLiteral("client_cancel"), QStringLiteral("Otkazao klijent")}},
        {QStringLiteral("duplicate"), {QStringLiteral("duplicate"), QStringLiteral("Dupla rezervacija")}},
        {QStringLiteral("unplanned"), {QStringLiteral("unplanned"), QStringLiteral("Neplanirano")}},
        {QStringLiteral("unavailable_worker"),
         {QStringLiteral("unavailable_worker"), QStringLiteral("Nedostupan radnik")}},
        {QStringLiteral("other"), {QStringLiteral("other"), QStringLiteral("Drugo")}},
    };
    for (const auto &[key, texts] : kLabels) {
        for (const QString &t : texts)
            if (r.compare(t, Qt::CaseInsensitive) == 0) return key;
    }
    return QStringLiteral("uncategorized");
}

QVariant reportCount(qint64 n) { return QVariant::fromValue<qint64>(n); }

// Year first with padded parts, so the texts sort in date order. An invalid date gives an empty
// string.
QString reportDay(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// The reverse of reportReasonKey for the five known reasons. "uncategorized" and any unknown key
// share the last label.
QString reportReasonLabel(const QString &reasonKey) {
    if (reasonKey == QLatin1String("client_cancel")) return QStringLiteral("Otkazao klijent");
    if (reasonKey == QLatin1String("duplicate")) return QStringLiteral("Dupla rezervacija");
    if (reasonKey == QLatin1String("unplanned")) return QStringLiteral("Neplanirano");
    if (reasonKey == QLatin1String("unavailable_worker")) return QStringLiteral("Nedostupan radnik");
    if (reasonKey == QLatin1String("other")) return QStringLiteral("Drugo");
    return QStringLiteral("Bez razloga");
}

// Only the client's own cancellation counts as "client"; every other key, "uncategorized"
// included, is attributed to the owner.
QString reportCancelledBy(const QString &reasonKey) {
    return reasonKey == QLatin1String("client_cancel") ? QStringLiteral("client") : QStringLiteral("owner");
}

// Prefers the id, so a renamed category stays one group. reportCategoryName prefers the name
// instead; each falls back to the other field, so a category with only the id "c1" has "c1" as
// both key and name.
QString reportCategoryKey(const ReportService &service) {
    if (!service.categoryId.isEmpty()) return service.categoryId;
    if (!service.categoryName.isEmpty()) return service.categoryName;
    return QStringLiteral("uncategorized");
}

QString reportCategoryName(const ReportService &service) {
    if (!service.categoryName.isEmpty()) return service.categoryName;
    if (!service.categoryId.isEmpty()) return service.categoryId;
    return QStringLiteral("Bez kategorije");
}

QList<ReportService> reportServicesOf(const ReportReservation &r) {
    if (!r.services.isEmpty()) return r.services;
    ReportService none;
    none.name = QStringLiteral("Bez usluge");
    none.cents = r.cents;
    return {none};
}

// Rounds to the nearest cent, with halves away from zero: 1999 cents at 12.5 percent is 24987.5 /
// 100 = 249.875, which gives 250.
qint64 reportPayCents(const ReportService &service, double percent) {
    // Cents times percent is exact for whole and half percents; dividing the amount first is not.
    return std::llround(double(service.cents) * percent / 100.0);
}

// Whole amounts stay integers and others become doubles: 1200 cents gives 12 and 1250 gives 12.5.
// A reader of the report must accept both types for the same field.
QVariant reportMoney(qint64 cents) {
    if (cents % 100 == 0) return QVariant::fromValue<qint64>(cents / 100);
    return double(cents) / 100.0;
}

// Decides whether a reservation's money enters a report. A cancelled one depends on its reason
// key, while "denied" and any unknown status never count, whatever the filter says.
bool reportCounts(const ReportReservation &r, const reporting::MoneyFilter &filter) {
    if (r.status == QLatin1String("done")) return filter.done;
    if (r.status == QLatin1String("no_show")) return filter.noShow;
    if (r.status == QLatin1String("cancelled")) return filter.countsReason(r.reasonKey);
    return false;
}

// Status counts cover all reservations, while the money and the employee and service rankings
// cover only those the filter accepts. Sales are added without any filter.
QVariantMap buildOverviewSection(const ReportInput &input, const reporting::MoneyFilter &filter) {
    qint64 done = 0, cancelled = 0, noShow = 0, denied = 0, reservationCents = 0;
    QHash<QString, Tally> employees, services, items;
    for (const ReportReservation &r : input.reservations) {
        if (r.status == QLatin1String("done")) ++done;
        else if (r.status == QLatin1String("cancelled")) ++cancelled;
        else if (r.status == QLatin1String("no_show")) ++noShow;
        else if (r.status == QLatin1String("denied")) ++denied;
        // Must come after the status counters, otherwise reservations left out of the money would
        // also vanish from the status totals.
        if (!reportCounts(r, filter)) continue;
        reservationCents += r.cents;
        // Employees with different ids stay apart even when they share a name. Reservations with
        // neither id nor name all meet under the empty key.
        const QString employeeKey = r.employeeId.isEmpty() ? r.employeeName : r.employeeId;
        Tally &e = employees[employeeKey];
        // Overwritten each time, so the last counted reservation decides the name shown.
        e.name = r.employeeName.isEmpty() ? QStringLiteral("Bez radnika") : r.employeeName;
        // Counts finished reservations only, while the cents below include everything the filter
        // accepts. An employee with one counted no-show can thus have revenue and a quantity of 0.
        if (r.status == QLatin1String("done")) ++e.quantity;
        e.cents += r.cents;
        for (const ReportService &s : reportServicesOf(r)) {
            // Services are grouped by name here, not by id, so two services with the same name
            // share a row. The quantity counts service entries: a reservation listing one service
            // twice adds 2.
            const QString name = s.name.isEmpty() ? QStringLiteral("Usluga") : s.name;
            Tally &t = services[name];
            t.name = name;
            ++t.quantity;
            t.cents += s.cents;
        }
    }
    qint64 saleCents = 0, soldQuantity = 0;
    // The sale's own total feeds the revenue, while its items feed only the ranking; the two sums
    // are kept independently.
    for (const ReportSale &sale : input.sales) {
        saleCents += sale.cents;
        soldQuantity += sale.quantity;
        for (const ReportSaleItem &i : sale.items) {
            const QString key = i.id.isEmpty() ? i.name : i.id;
            Tally &t = items[key];
            // The first non-empty name is kept, unlike for employees, where the last one wins.
            if (t.name.isEmpty()) t.name = i.name;
            t.quantity += i.quantity;
            t.cents += i.cents;
        }
    }
    QVariantList topEmployees, topServices, topItems;
    for (const Tally &t : topOf(employees, kTopRows))
        topEmployees << QVariantMap{{QStringLiteral("employeeName"), t.name},
                                    {QStringLiteral("reservationsDone"), count(t.quantity)},
                                    {QStringLiteral("revenueDone"), reportMoney(t.cents)}};
    for (const Tally &t : topOf(services, kTopRows))
        topServices << QVariantMap{{QStringLiteral("serviceName"), t.name},
                                   {QStringLiteral("qty"), count(t.quantity)},
                                   {QStringLiteral("revenue"), reportMoney(t.cents)}};
    for (const Tally &t : topOf(items, kTopRows))
        topItems << QVariantMap{{QStringLiteral("itemName"), t.name},
                                {QStringLiteral("qty"), count(t.quantity)},
                                {QStringLiteral("revenue"), reportMoney(t.cents)}};
    // The revenue fields hold whatever the filter accepted, which can include no-shows and
    // cancellations. The four status counts may add up to less than totalReservations, since a
    // reservation with another status is counted only in the total.
    return {
        {QStringLiteral("totals"),
         QVariantMap{{QStringLiteral("totalReservations"), count(input.reservations.size())},
                     {QStringLiteral("revenueDone"), reportMoney(reservationCents + saleCents)},
                     {QStringLiteral("revenueDoneReservations"), reportMoney(reservationCents)},
                     {QStringLiteral("revenueDoneWarehouse"), reportMoney(saleCents)},
                     {QStringLiteral("soldItemsQuantity"), count(soldQuantity)}}},
        {QStringLiteral("status"), QVariantMap{{QStringLiteral("done"), count(done)},
                                               {QStringLiteral("cancelled"), count(cancelled)},
                                               {QStringLiteral("no_show"), count(noShow)},
                                               {QStringLiteral("denied"), count(denied)}}},
        {QStringLiteral("topEmployees"), topEmployees},
        {QStringLiteral("topServices"), topServices},
        {QStringLiteral("warehouseSales"), QVariantMap{{QStringLiteral("topItems"), topItems}}},
    };
}

// Applies no money filter: the trend, heatmap and durations take in reservations of every status.
QVariantMap buildReservationsSection(const ReportInput &input) {
    struct Day {
        qint64 total = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    };
    QMap<QDate, Day> days;
    // Creates a zero row for each day of the period, both ends included, so days without
    // reservations still appear in the trend. An invalid start adds none.
    for (QDate d = input.start; d.isValid() && d <= input.end; d = d.addDays(1)) days.insert(d, Day{});
    QMap<QPair<int, int>, QPair<qint64, qint64>> heat;  // (dow, hour) -> (total, done)
    std::vector<qint64> durations;
    for (const ReportReservation &r : input.reservations) {
        // A reservation dated outside the period would add its own day here, and the map keeps it
        // in date order.
        Day &d = days[r.day];
        ++d.total;
        const bool isDone = r.status == QLatin1String("done");
        if (isDone) ++d.done;
        else if (r.status == QLatin1String("cancelled")) ++d.cancelled;
        else if (r.status == QLatin1String("no_show")) ++d.noShow;
        else if (r.status == QLatin1String("denied")) ++d.denied;
        // The key pair sorts by its first part and then the second, which fixes the heatmap's
        // order. Only combinations with at least one reservation get a cell.
        auto &cell = heat[{r.dow, r.hour}];
        ++cell.first;
        if (isDone) ++cell.second;
        // A reservation without a duration is left out instead of counted as 0, which would pull
        // the average and median down.
        if (r.durationMin) durations.push_back(*r.durationMin);
    }
    QVariantList trend, heatmap, problems;
    struct Problem {
        QDate day;
        qint64 problems, total;
    };
    QList<Problem> problemDays;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        const Day &d = it.value();
        trend << QVariantMap{
            {QStringLiteral("day"), ymd(it.key())},       {QStringLiteral("total"), count(d.total)},
            {QStringLiteral("done"), count(d.done)},      {QStringLiteral("cancelled"), count(d.cancelled)},
            {QStringLiteral("no_show"), count(d.noShow)}, {QStringLiteral("denied"), count(d.denied)}};
        const qint64 p = d.cancelled + d.noShow + d.denied;
        if (p > 0) problemDays << Problem{it.key(), p, d.total};
    }
    // The list was filled in date order and the sort is stable, so among days with equally many
    // problems the earlier comes first and survives the cut to kProblemDays.
    std::stable_sort(problemDays.begin(), problemDays.end(),
                     [](const Problem &a, const Problem &b) { return a.problems > b.problems; });
    if (problemDays.size() > kProblemDays) problemDays.resize(kProblemDays);
    for (const Problem &p : problemDays)
        problems << QVariantMap{{QStringLiteral("day"), ymd(p.day)},
                                {QStringLiteral("problems"), count(p.problems)},
                                {QStringLiteral("total"), count(p.total)}};
    for (auto it = heat.cbegin(); it != heat.cend(); ++it)
        heatmap << QVariantMap{{QStringLiteral("dow"), count(it.key().first)},
                               {QStringLiteral("hour"), count(it.key().second)},
                               {QStringLiteral("total"), count(it.value().first)},
                               {QStringLiteral("done"), count(it.value().second)}};
    // Both stay 0 when no reservation has a duration. The check below also protects the division
    // by n and the index, as size() - 1 on an empty vector would wrap around.
    qint64 median = 0, avgHundredths = 0;
    if (!durations.empty()) {
        std::sort(durations.begin(), durations.end());
        // Takes the lower middle value for an even count, without averaging: for 20, 30, 40, 60
        // the index is 3 / 2 = 1, giving 30.
        median = durations[(durations.size() - 1) / 2];
        qint64 sum = 0;
        for (qint64 m : durations) sum += m;
        const qint64 n = qint64(durations.size());
        // For 20, 30, 30 the sum is 80, and (8000 + 1) / 3 = 2667. reportMoney then divides by
        // 100, giving 26.67 minutes; no currency is involved.
        avgHundredths = (sum * 100 + n / 2) / n;  // to two decimals, half up
    }
    return {{QStringLiteral("trendByDay"), trend},
            {QStringLiteral("heatmap"), heatmap},
            {QStringLiteral("duration"), QVariantMap{{QStringLiteral("medianMin"), count(median)},
                                                     {QStringLiteral("avgMin"), reportMoney(avgHundredths)}}},
            {QStringLiteral("problemDays"), problems}};
}

// Gives one employee's revenue per day, from finished reservations and from sales tied to that
// employee's reservations.
QVariantMap buildWorkerOverviewSection(const ReportInput &input, const QString &employeeId) {
    struct Day {
        qint64 reservationCents = 0, saleCents = 0, reservations = 0;
    };
    QMap<QDate, Day> days;
    for (QDate d = input.start; d.isValid() && d <= input.end; d = d.addDays(1)) days.insert(d, Day{});
    QSet<QString> own;
    for (const ReportReservation &r : input.reservations) {
        if (r.employeeId != employeeId) continue;
        // Recorded before the status check, so a sale tied to a reservation that was not finished
        // still counts for the employee. The set must be complete before the sales are read.
        own.insert(r.id);
        if (r.status != QLatin1String("done")) continue;
        Day &d = days[r.day];
        d.reservationCents += r.cents;
        ++d.reservations;
    }
    for (const ReportSale &sale : input.sales) {
        if (sale.reservationId.isEmpty() || !own.contains(sale.reservationId)) continue;
        // The sale is booked on its own day, which may differ from the reservation's day.
        days[sale.day].saleCents += sale.cents;
    }
    // Summed from the same day rows that are written out, so the totals always match the list.
    Day total;
    QVariantList rows;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        const Day &d = it.value();
        total.reservationCents += d.reservationCents;
        total.saleCents += d.saleCents;
        total.reservations += d.reservations;
        rows << QVariantMap{{QStringLiteral("day"), ymd(it.key())},
                            {QStringLiteral("reservationRevenue"), reportMoney(d.reservationCents)},
                            {QStringLiteral("salesRevenue"), reportMoney(d.saleCents)},
                            {QStringLiteral("totalRevenue"), reportMoney(d.reservationCents + d.saleCents)},
                            {QStringLiteral("reservations"), count(d.reservations)}};
    }
    return {{QStringLiteral("totals"),
             QVariantMap{{QStringLiteral("reservationRevenue"), reportMoney(total.reservationCents)},
                         {QStringLiteral("salesRevenue"), reportMoney(total.saleCents)},
                         {QStringLiteral("totalRevenue"), reportMoney(total.reservationCents + total.saleCents)},
                         {QStringLiteral("reservations"), count(total.reservations)}}},
            {QStringLiteral("days"), rows}};
}

}  // namespace cloud
