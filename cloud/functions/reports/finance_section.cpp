/*
 * Sums the takings of done reservations and of sales. One pass over each feeds a shared day map;
 * the reservations also fill the employee, service and time tables, and the sales fill the item
 * table. The summary is added up from the days, so it matches the day rows. Tables kept in a hash
 * go through ranked to get their order, while the day and time tables are ordered maps and need no
 * sort.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <algorithm>

namespace cloud {

namespace {

// One table row in the making. What quantity counts depends on the table: reservations for
// employees and times, service entries for services, units sold for items. The time tables leave
// id and name empty because their map key identifies the row.
struct Tally {
    QString id;
    QString name;
    qint64 quantity = 0;
    qint64 cents = 0;
};

// Highest takings first, then the larger count, then by name.
QList<Tally> ranked(const QHash<QString, Tally> &byKey) {
    QList<Tally> rows = byKey.values();
    // The hash has no order of its own, so the comparison goes on down to the id to settle rows
    // that are equal in all else.
    std::sort(rows.begin(), rows.end(), [](const Tally &a, const Tally &b) {
        if (a.cents != b.cents) return a.cents > b.cents;
        if (a.quantity != b.quantity) return a.quantity > b.quantity;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });
    return rows;
}

// The three-hour band of an hour: "06-09" .. "21-00"; hours before 6 fall in "00-06".
QString bandOf(int hour) {
    if (hour < 6) return QStringLiteral("00-06");
    // The integer division drops the remainder: hour 13 gives 6 + 7 / 3 * 3 = 12, hence "12-15".
    const int from = 6 + (hour - 6) / 3 * 3;
    // The modulo turns the end of the last band from 24 into 00. Padding to two digits also makes
    // the texts sort by time, which the band map relies on.
    return QStringLiteral("%1-%2").arg(from, 2, 10, QLatin1Char('0')).arg((from + 3) % 24, 2, 10, QLatin1Char('0'));
}

}  // namespace

QVariantMap buildFinanceSection(const ReportInput &input) {
    struct Day {
        qint64 serviceCents = 0, saleCents = 0, done = 0, sold = 0;
    };
    QMap<QDate, Day> days;
    // Each day of the period starts at zero, so days without takings still get a row.
    for (QDate d = input.start; d.isValid() && d <= input.end; d = d.addDays(1)) days.insert(d, Day{});
    QHash<QString, Tally> employees, services, items;
    QMap<QPair<QDate, QString>, Tally> bands;
    QMap<QPair<int, int>, Tally> hours;  // (dow, hour)
    for (const ReportReservation &r : input.reservations) {
        // Reservations that are not done leave no trace in this section, not even in a count.
        if (r.status != QLatin1String("done")) continue;
        Day &d = days[r.day];
        d.serviceCents += r.cents;
        ++d.done;
        // Without an id the name becomes the key, so such employees still get separate rows, each
        // with an empty employeeId.
        const QString employeeKey = r.employeeId.isEmpty() ? r.employeeName : r.employeeId;
        Tally &e = employees[employeeKey];
        e.id = r.employeeId;
        e.name = r.employeeName.isEmpty() ? QStringLiteral("Bez radnika") : r.employeeName;
        ++e.quantity;
        e.cents += r.cents;
        // Service rows add up the services' own amounts, while the day, employee and time figures
        // use the reservation's amount.
        for (const ReportService &s : reportServicesOf(r)) {
            Tally &t = services[s.id.isEmpty() ? s.name : s.id];
            t.id = s.id;
            t.name = s.name;
            ++t.quantity;
            t.cents += s.cents;
        }
        // Bands are kept per date, but hours are folded by weekday over the whole period. Done
        // reservations at 10 on two different Mondays make two "09-12" band rows and a single hour
        // row with quantity 2.
        Tally &band = bands[{r.day, bandOf(r.hour)}];
        ++band.quantity;
        band.cents += r.cents;
        Tally &hour = hours[{r.dow, r.hour}];
        ++hour.quantity;
        hour.cents += r.cents;
    }
    for (const ReportSale &sale : input.sales) {
        // A sale counts on its own day, even if it belongs to a reservation on another one. A day
        // not seeded above is added to the map.
        Day &d = days[sale.day];
        d.saleCents += sale.cents;
        d.sold += sale.quantity;
        // The day takes the sale's overall amount and quantity, the item table those of the single
        // lines; the two are summed independently.
        for (const ReportSaleItem &i : sale.items) {
            Tally &t = items[i.id.isEmpty() ? i.name : i.id];
            t.id = i.id;
            // The first name that is not empty stays, so a later line without a name cannot blank
            // it.
            if (t.name.isEmpty()) t.name = i.name;
            t.quantity += i.quantity;
            t.cents += i.cents;
        }
    }
    // The day type doubles as the period total, filled while the rows are written.
    Day total;
    QVariantList dayRows;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        const Day &d = it.value();
        total.serviceCents += d.serviceCents;
        total.saleCents += d.saleCents;
        total.done += d.done;
        total.sold += d.sold;
        dayRows << QVariantMap{{QStringLiteral("day"), reportDay(it.key())},
                               {QStringLiteral("servicesRevenue"), reportMoney(d.serviceCents)},
                               {QStringLiteral("warehouseRevenue"), reportMoney(d.saleCents)},
                               {QStringLiteral("totalRevenue"), reportMoney(d.serviceCents + d.saleCents)},
                               {QStringLiteral("doneCount"), reportCount(d.done)},
                               {QStringLiteral("soldItemsQuantity"), reportCount(d.sold)}};
    }
    QVariantList employeeRows, serviceRows, itemRows, bandRows, hourRows;
    for (const Tally &t : ranked(employees))
        employeeRows << QVariantMap{{QStringLiteral("employeeId"), t.id},
                                    {QStringLiteral("employeeName"), t.name},
                                    {QStringLiteral("doneCount"), reportCount(t.quantity)},
                                    {QStringLiteral("revenueDone"), reportMoney(t.cents)}};
    for (const Tally &t : ranked(services))
        serviceRows << QVariantMap{{QStringLiteral("serviceId"), t.id},
                                   {QStringLiteral("serviceName"), t.name},
                                   {QStringLiteral("qty"), reportCount(t.quantity)},
                                   {QStringLiteral("revenue"), reportMoney(t.cents)}};
    for (const Tally &t : ranked(items))
        itemRows << QVariantMap{{QStringLiteral("itemId"), t.id},
                                {QStringLiteral("itemName"), t.name},
                                {QStringLiteral("qty"), reportCount(t.quantity)},
                                {QStringLiteral("revenue"), reportMoney(t.cents)}};
    // Sorted by date, then band. Only bands with a done reservation appear, unlike the days, which
    // include empty ones.
    for (auto it = bands.cbegin(); it != bands.cend(); ++it)
        bandRows << QVariantMap{{QStringLiteral("day"), reportDay(it.key().first)},
                                {QStringLiteral("bucket"), it.key().second},
                                {QStringLiteral("qty"), reportCount(it.value().quantity)},
                                {QStringLiteral("revenue"), reportMoney(it.value().cents)}};
    // Sorted by weekday, then hour; weekday 1 is Sunday, so Sunday's hours come first.
    for (auto it = hours.cbegin(); it != hours.cend(); ++it)
        hourRows << QVariantMap{{QStringLiteral("dow"), reportCount(it.key().first)},
                                {QStringLiteral("hour"), reportCount(it.key().second)},
                                {QStringLiteral("qty"), reportCount(it.value().quantity)},
                                {QStringLiteral("revenue"), reportMoney(it.value().cents)}};
    // hasWarehouse tells whether the input holds any sale at all, whatever its amount.
    return {
        {QStringLiteral("summary"),
         QVariantMap{{QStringLiteral("totalRevenue"), reportMoney(total.serviceCents + total.saleCents)},
                     {QStringLiteral("servicesRevenue"), reportMoney(total.serviceCents)},
                     {QStringLiteral("warehouseRevenue"), reportMoney(total.saleCents)},
                     {QStringLiteral("doneCount"), reportCount(total.done)},
                     {QStringLiteral("soldItemsQuantity"), reportCount(total.sold)},
                     {QStringLiteral("hasWarehouse"), !input.sales.isEmpty()}}},
        {QStringLiteral("revenueByDay"), dayRows},
        {QStringLiteral("revenueByEmployee"), employeeRows},
        {QStringLiteral("revenueByService"), serviceRows},
        {QStringLiteral("warehouseItems"), itemRows},
        {QStringLiteral("heatmap3h"), bandRows},
        {QStringLiteral("heatByHour"), hourRows},
    };
}

}  // namespace cloud
