/*
 * Builds lists of document paths and fields for report tests: reservations, pay rates, daily sales
 * and monthly totals of one business. Nothing is sent to a backend here; the caller gets the list.
 * Each data set first turns its bookings into reservation documents, then adds what it has of pay
 * and sales, and last derives the monthly totals from the sales days already in the list, so that
 * order has to stay. A sale on a reservation is kept twice, as an entry of the day and as a
 * summary on the reservation, and both must come from the same lines and time.
 */
#include "support/report_seed.h"

#include "platform/docs/model/value.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantList>

namespace testsupport {

namespace {

// Built once, on first use. All wall times of the seeds are read in this zone, so the instants do
// not depend on the time zone of the machine that runs the test.
const QTimeZone &sarajevo() {
    static const QTimeZone zone("Europe/Sarajevo");
    return zone;
}

// Turns a wall time in Sarajevo into an instant. In summer time the zone is two hours ahead of
// UTC, so 00:30 on 1 April 2025 is stored as 22:30 UTC on 31 March.
QVariant at(const QDate &day, int hour, int minute) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(day, QTime(hour, minute), sarajevo())));
}

// The price is a variant and is stored as given, so a number stays a number and a text such as
// "15,50 KM" stays a text. Any category other than "hair" gets the name "Nokti"; a service without
// a category has to be built by hand, as golden() does.
QVariantMap service(const QString &id, const QString &name, const QString &category, const QVariant &price) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("categoryId"), category},
            {QStringLiteral("categoryName"),
             category == QLatin1String("hair") ? QStringLiteral("Kosa") : QStringLiteral("Nokti")},
            {QStringLiteral("price"), price}};
}

// One reservation in short form, expanded by reservationDoc(). The hour and minute are wall time
// in Sarajevo, and the length is in minutes.
struct Booking {
    QString id;
    QDate day;
    int hour;
    int minute;
    int minutes;
    // Written to the document exactly as given, so odd case, spaces and spellings reach the reader
    // of the data.
    QString status;
    QString employee;  // "e1" or "e2"
    QVariantList services;
    // Empty means that the document gets no "cancelReason" field at all.
    QString reason;
};

// The end is the start plus elapsed seconds, not a second wall time. A booking of 30 minutes at
// 01:30 on 30 March 2025 therefore ends at 03:00 on the clock, because the hour from 02:00 is
// skipped that night. Every employee but "e1" is named "Belma" here, so a data set with other
// employees has to replace "employeeName" afterwards.
QPair<QString, QVariantMap> reservationDoc(const QString &business, const Booking &b) {
    QVariantMap m{
        {QStringLiteral("status"), b.status},
        {QStringLiteral("startAt"), at(b.day, b.hour, b.minute)},
        {QStringLiteral("endAt"), QVariant::fromValue(docs::Timestamp::fromDateTime(
                                      QDateTime(b.day, QTime(b.hour, b.minute), sarajevo()).addSecs(b.minutes * 60)))},
        {QStringLiteral("employeeId"), b.employee},
        {QStringLiteral("employeeName"),
         b.employee == QLatin1String("e1") ? QStringLiteral("Amra") : QStringLiteral("Belma")},
        {QStringLiteral("clientName"), QStringLiteral("Klijent ") + b.id},
        {QStringLiteral("services"), b.services}};
    if (!b.reason.isEmpty()) m.insert(QStringLiteral("cancelReason"), b.reason);
    return {business + QStringLiteral("/reservations_slots/") + b.id, m};
}

// One line of a sale entry as the warehouse keeps it: "p" is the line's amount, pieces times the
// price of each piece, summed over the operations that added to the line.
struct SoldLine {
    QString key;  // the item's key in the stock document ("7")
    QString name;
    qint64 quantity;
    double unitPrice;
    // The number of operations that built up the line; it feeds the line's "ops" and, through
    // monthlyTotals(), the item counters.
    qint64 ops = 1;
};

// A sale entry of a day's "sales_history" document in the warehouse's own form (the counter sale's
// and the reservation sale's fields alike), with its lines' amounts and totals.
QVariantMap saleEntry(const QString &business, const QDateTime &soldAt, const QList<SoldLine> &lines,
                      const QString &reservationId = {}, const QString &employeeId = {}, qint64 operations = 1,
                      bool active = true) {
    // Keyed by the item, so two lines with the same key would leave one item while the totals
    // below still counted both.
    QVariantMap items;
    qint64 quantity = 0;
    double amount = 0;
    for (const SoldLine &l : lines) {
        // Two pieces at 7.35 give 14.70. The entry's totals are summed from these same amounts, so
        // they agree with the lines.
        const double lineAmount = double(l.quantity) * l.unitPrice;
        items.insert(l.key, QVariantMap{{QStringLiteral("n"), l.name},
                                        {QStringLiteral("q"), l.quantity},
                                        {QStringLiteral("p"), lineAmount},
                                        {QStringLiteral("ops"), l.ops}});
        quantity += l.quantity;
        amount += lineAmount;
    }
    // The month and day keys follow the local calendar, not UTC: a sale at 00:30 on 1 April in
    // Sarajevo belongs to "2025-04" and "01". monthlyTotals() groups by these two keys and does
    // not look at the document's path.
    const QDateTime local = soldAt.toTimeZone(sarajevo());
    // An empty reservation id is what makes a sale "manual". "soldAt" is a fixed instant, while
    // "createdAt" and "updatedAt" are filled in by the server at the write, so they differ from
    // run to run.
    QVariantMap m{{QStringLiteral("saleType"),
                   reservationId.isEmpty() ? QStringLiteral("manual") : QStringLiteral("reservation")},
                  {QStringLiteral("active"), active},
                  {QStringLiteral("monthKey"), local.toString(QStringLiteral("yyyy-MM"))},
                  {QStringLiteral("dayKey"), local.toString(QStringLiteral("dd"))},
                  {QStringLiteral("soldAt"), QVariant::fromValue(docs::Timestamp::fromDateTime(soldAt))},
                  {QStringLiteral("totalQuantity"), quantity},
                  {QStringLiteral("totalPriceBam"), amount},
                  {QStringLiteral("operationCount"), operations},
                  {QStringLiteral("items"), items},
                  {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()},
                  {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    // A rolled-back sale keeps its lines and totals; "active" being false is what takes it out of
    // the monthly totals.
    if (!active) m.insert(QStringLiteral("deletedAt"), docs::FieldValue::serverTimestamp());
    // The path must be built like the one in reservationDoc(), or the entry would point at a
    // document that is not there.
    if (!reservationId.isEmpty()) {
        m.insert(QStringLiteral("reservationId"), reservationId);
        m.insert(QStringLiteral("reservationDocPath"),
                 business + QStringLiteral("/reservations_slots/") + reservationId);
        m.insert(QStringLiteral("employeeId"), employeeId);
    }
    return m;
}

// A day's "sales_history" document holding `sales` (sale id -> entry).
QPair<QString, QVariantMap> salesDay(const QString &business, const QDate &day, const QVariantMap &sales) {
    // The id comes from the day that is passed in, and nothing compares it with the entries, so
    // the caller gives sales whose "soldAt" falls on that day in Sarajevo.
    const QString id = day.toString(QStringLiteral("yyyy-MM-dd"));
    return {business + QStringLiteral("/sales_history/") + id,
            {{QStringLiteral("day"), id},
             {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()},
             {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()},
             {QStringLiteral("sales"), sales}}};
}

// The "sale" summary the warehouse writes on a reservation with sales.
void addSaleSummary(QVariantMap &reservation, const QString &reservationId, const QDateTime &soldAt,
                    const QList<SoldLine> &lines) {
    // The sums are made as in saleEntry(), so equal lines give equal totals in both places. The
    // items here carry no "ops".
    QVariantMap items;
    qint64 quantity = 0;
    double amount = 0;
    for (const SoldLine &l : lines) {
        const double lineAmount = double(l.quantity) * l.unitPrice;
        items.insert(l.key, QVariantMap{{QStringLiteral("n"), l.name},
                                        {QStringLiteral("q"), l.quantity},
                                        {QStringLiteral("p"), lineAmount}});
        quantity += l.quantity;
        amount += lineAmount;
    }
    const QString dayId = soldAt.toTimeZone(sarajevo()).toString(QStringLiteral("yyyy-MM-dd"));
    // Changes the reservation in place. "saleId" has to equal the key under which the entry stands
    // in the day's "sales" map, such as "reservation_r1", and the day id has to equal the id that
    // salesDay() makes; together they lead from the reservation to its entry.
    reservation.insert(QStringLiteral("sale"),
                       QVariantMap{{QStringLiteral("tq"), quantity},
                                   {QStringLiteral("tp"), amount},
                                   {QStringLiteral("u"), QVariant::fromValue(docs::Timestamp::fromDateTime(soldAt))},
                                   {QStringLiteral("saleId"), QStringLiteral("reservation_") + reservationId},
                                   {QStringLiteral("saleHistoryDayId"), dayId},
                                   {QStringLiteral("saleHistoryDayIds"), QVariantList{dayId}},
                                   {QStringLiteral("i"), items}});
}

// The "sales_reports_monthly" documents that the warehouse keeps beside the days' sales: the
// running totals of the sales that stand (a rolled-back one was taken out again).
ReportSeed::Documents monthlyTotals(const QString &business, const ReportSeed::Documents &days) {
    // One running document for each month that has a standing sale, in key order. A month in which
    // every sale was rolled back gets none.
    QMap<QString, QVariantMap> months;
    // Adds to a number in the map, with a missing key counting as zero. The type of the added
    // value decides the type of the result: amounts stay doubles, pieces and counters stay whole
    // numbers.
    const auto add = [](QVariantMap &m, const QString &key, const QVariant &by) {
        if (by.typeId() == QMetaType::Double) m.insert(key, m.value(key).toDouble() + by.toDouble());
        else m.insert(key, m.value(key).toLongLong() + by.toLongLong());
    };
    for (const auto &[path, day] : days) {
        // The list also holds reservations and pay, so the sales days are picked out by their
        // path.
        if (!path.contains(QStringLiteral("/sales_history/"))) continue;
        const QVariantMap sales = day.value(QStringLiteral("sales")).toMap();
        for (const QVariant &value : sales) {
            const QVariantMap e = value.toMap();
            if (!e.value(QStringLiteral("active")).toBool()) continue;
            const QString monthKey = e.value(QStringLiteral("monthKey")).toString();
            const QString dayKey = e.value(QStringLiteral("dayKey")).toString();
            const bool manual = e.value(QStringLiteral("saleType")) == QLatin1String("manual");
            const QVariant ops = e.value(QStringLiteral("operationCount"));
            // The month is changed through a reference, but the nested maps below are copies, as a
            // variant map hands out its values by copy. Each one is therefore written back after
            // it has been changed.
            QVariantMap &month = months[monthKey];
            month.insert(QStringLiteral("m"), monthKey);
            QVariantMap dayTotals = month.value(QStringLiteral("d")).toMap().value(dayKey).toMap();
            // The same sums are kept twice, for the month and for the day. smallWeek() has 14.70
            // at the counter and 4.20 on a reservation standing on 2 March, so both levels end
            // with "tq" 3, "tp" 18.90, "tmc" 1 and "trc" 1.
            for (QVariantMap *m : {&month, &dayTotals}) {
                add(*m, QStringLiteral("tq"), e.value(QStringLiteral("totalQuantity")));
                add(*m, QStringLiteral("tp"), e.value(QStringLiteral("totalPriceBam")));
                add(*m, manual ? QStringLiteral("tmc") : QStringLiteral("trc"), ops);
                // Adding zero creates the other counter, so both are present even when a month has
                // sales of one kind.
                add(*m, manual ? QStringLiteral("trc") : QStringLiteral("tmc"), qint64(0));
            }
            // Item totals are kept under the day, not under the month.
            QVariantMap itemTotals = dayTotals.value(QStringLiteral("i")).toMap();
            const QVariantMap lines = e.value(QStringLiteral("items")).toMap();
            for (auto l = lines.cbegin(); l != lines.cend(); ++l) {
                const QVariantMap line = l.value().toMap();
                QVariantMap item = itemTotals.value(l.key()).toMap();
                // The name is set anew by each line, so the last one read wins if an item was sold
                // under two names.
                item.insert(QStringLiteral("n"), line.value(QStringLiteral("n")));
                add(item, QStringLiteral("q"), line.value(QStringLiteral("q")));
                add(item, QStringLiteral("p"), line.value(QStringLiteral("p")));
                // Counts operations, not pieces: the gel line of golden() adds 3 to "q" but 2 to
                // "rc".
                add(item, manual ? QStringLiteral("mc") : QStringLiteral("rc"), line.value(QStringLiteral("ops")));
                add(item, manual ? QStringLiteral("rc") : QStringLiteral("mc"), qint64(0));
                itemTotals.insert(l.key(), item);
            }
            // Written back from the inside out: the items into the day, the day into "d", and "d"
            // into the month. Leaving out a step would lose what this sale added.
            dayTotals.insert(QStringLiteral("i"), itemTotals);
            QVariantMap d = month.value(QStringLiteral("d")).toMap();
            d.insert(dayKey, dayTotals);
            month.insert(QStringLiteral("d"), d);
            const docs::Timestamp soldAt = e.value(QStringLiteral("soldAt")).value<docs::Timestamp>();
            // Keeps the latest sale time of the month, whatever the order of the entries.
            // Rolled-back sales were skipped above, so a later one does not move it.
            if (!month.contains(QStringLiteral("u")) ||
                month.value(QStringLiteral("u")).value<docs::Timestamp>() < soldAt)
                month.insert(QStringLiteral("u"), e.value(QStringLiteral("soldAt")));
        }
    }
    ReportSeed::Documents out;
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        out << QPair<QString, QVariantMap>{business + QStringLiteral("/sales_reports_monthly/") + it.key(), it.value()};
    return out;
}

}  // namespace

// A small set whose sums can be checked by hand. The statuses come in several spellings, among
// them " Completed " with spaces, and "canceled" beside "cancelled", so a reader has to normalise
// them before it counts.
ReportSeed::Documents ReportSeed::smallWeek(const QString &business) {
    const QDate d2(2025, 3, 2), d3(2025, 3, 3), d5(2025, 3, 5), d8(2025, 3, 8);
    const QVariant cut = service(QStringLiteral("s_cut"), QStringLiteral("Šišanje"), QStringLiteral("hair"), 10.1);
    const QVariant dye = service(QStringLiteral("s_dye"), QStringLiteral("Farbanje"), QStringLiteral("hair"), 20.2);
    // The price is a text with a decimal comma and a currency, unlike the two numbers above, so
    // both forms have to be read. r1 comes to 10.10 + 20.20 = 30.30 and r2 to 15.50.
    const QVariant nails = service(QStringLiteral("s_nails"), QStringLiteral("Manikir"), QStringLiteral("nails"),
                                   QStringLiteral("15,50 KM"));
    const QList<Booking> bookings{
        {QStringLiteral("r1"), d2, 9, 0, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut, dye}, {}},
        {QStringLiteral("r2"), d2, 10, 0, 60, QStringLiteral(" Completed "), QStringLiteral("e2"), {nails}, {}},
        {QStringLiteral("r3"), d3, 9, 30, 45, QStringLiteral("no-show"), QStringLiteral("e1"), {cut}, {}},
        {QStringLiteral("r4"),
         d3,
         11,
         0,
         30,
         QStringLiteral("canceled"),
         QStringLiteral("e2"),
         {dye},
         QStringLiteral("Drugo")},
        {QStringLiteral("r5"),
         d5,
         14,
         0,
         30,
         QStringLiteral("cancelled"),
         QStringLiteral("e1"),
         {nails},
         QStringLiteral("Dupla rezervacija")},
        {QStringLiteral("r6"), d5, 15, 0, 90, QStringLiteral("denied"), QStringLiteral("e2"), {cut}, {}},
        {QStringLiteral("r7"), d5, 16, 0, 60, QStringLiteral("blocked"), QStringLiteral("e1"), {}, {}},
        {QStringLiteral("r8"), d8, 12, 0, 30, QStringLiteral("confirmed"), QStringLiteral("e1"), {cut}, {}},
        // 23:30 UTC on 8 March is 00:30 on 9 March in Sarajevo: outside a period ending on the 8th.
        {QStringLiteral("r9"), QDate(2025, 3, 9), 0, 30, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut}, {}},
        {QStringLiteral("r10"), d8, 13, 0, 30, QStringLiteral("done"), QStringLiteral("e2"), {cut}, {}},
    };
    // The bookings go in first and in their order, because the sale summary further down is put on
    // the first document of the list.
    Documents out;
    for (const Booking &b : bookings) {
        auto doc = reservationDoc(business, b);
        // One client with a record and an address comes three times; the others are walk-ins.
        if (b.id == QLatin1String("r1") || b.id == QLatin1String("r8") || b.id == QLatin1String("r9")) {
            // These replace the "Klijent r1" style of name that reservationDoc() gave. The three
            // visits differ in kind: r1 is done, r8 is just confirmed and r9 is on the 9th.
            doc.second.insert(QStringLiteral("clientId"), QStringLiteral("c_amela"));
            doc.second.insert(QStringLiteral("clientName"), QStringLiteral("Amela"));
            doc.second.insert(QStringLiteral("clientEmail"), QStringLiteral("amela@example.ba"));
        }
        out << doc;
    }
    // Pay: Amra 40 % on hair with her own 50 % on dyeing; Belma 30 % on hair and 35 % on nails,
    // kept in the older place (the employees list).
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/payroll/list"),
        {{QStringLiteral("emps"),
          QVariantMap{{QStringLiteral("e1"),
                       QVariantMap{{QStringLiteral("p"), QVariantMap{{QStringLiteral("hair"), 40}}},
                                   {QStringLiteral("sp"), QVariantMap{{QStringLiteral("s_dye"), 50}}}}}}}}};
    // e2 is missing from the pay document above, so her rates can be found here and nowhere else
    // in this set. The keys under "payrollByCategory" are category ids, as under "p" above, while
    // "sp" is keyed by service id.
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/employees/list"),
        {{QStringLiteral("emps"),
          QVariantMap{{QStringLiteral("e2"),
                       QVariantMap{{QStringLiteral("name"), QStringLiteral("Belma")},
                                   {QStringLiteral("payrollByCategory"),
                                    QVariantMap{{QStringLiteral("hair"), 30}, {QStringLiteral("nails"), 35}}}}}}}}};
    // Midday keeps the sales on 2 March in UTC as well as in Sarajevo, so the day is not in
    // question here.
    const QDateTime noon(d2, QTime(12, 0), sarajevo());
    const QList<SoldLine> onR1{{QStringLiteral("2"), QStringLiteral("Gel"), 1, 4.2}};
    // The first document is r1. The summary takes the same lines and the same time, one minute
    // past noon, as the entry "reservation_r1" below; changing one without the other would make
    // the two disagree.
    addSaleSummary(out.first().second, QStringLiteral("r1"), noon.addSecs(60), onR1);
    // The standing sales come to 14.70 + 4.20 = 18.90 for three pieces. The third entry, 5 x 7.35
    // = 36.75, is rolled back and has to stay out of that sum.
    out << salesDay(business, d2,
                    {{QStringLiteral("sale1"),
                      saleEntry(business, noon, {{QStringLiteral("1"), QStringLiteral("Šampon"), 2, 7.35}})},
                     {QStringLiteral("reservation_r1"),
                      saleEntry(business, noon.addSecs(60), onR1, QStringLiteral("r1"), QStringLiteral("e1"))},
                     {QStringLiteral("sale3"),
                      saleEntry(business, noon.addSecs(120), {{QStringLiteral("1"), QStringLiteral("Šampon"), 5, 7.35}},
                                {}, {}, 1, false)}});
    // Comes last, as it reads the sales days from the list itself. The totals are complete before
    // they are appended.
    out << monthlyTotals(business, out);
    return out;
}

// A larger set for a period from 28 March to 1 April 2025, which crosses both the change to summer
// time and the end of a month. Bookings just outside the period lie on either side of it, to show
// whether its limits are drawn in local time.
ReportSeed::Documents ReportSeed::golden(const QString &business) {
    const QVariant cut = service(QStringLiteral("s_cut"), QStringLiteral("Šišanje"), QStringLiteral("hair"), 12.5);
    // A whole number, where the cut has a fraction and the manicure is a text: three forms of
    // price in one set.
    const QVariant dye = service(QStringLiteral("s_dye"), QStringLiteral("Farbanje"), QStringLiteral("hair"), 40);
    const QVariant mani = service(QStringLiteral("s_mani"), QStringLiteral("Manikir"), QStringLiteral("nails"),
                                  QStringLiteral("15,50 KM"));
    // Two services of the catalog without a category.
    const QVariant brow = QVariantMap{{QStringLiteral("id"), QStringLiteral("s_brow")},
                                      {QStringLiteral("name"), QStringLiteral("Obrve")},
                                      {QStringLiteral("price"), 8.3}};
    const QVariant mask = QVariantMap{{QStringLiteral("id"), QStringLiteral("s_mask")},
                                      {QStringLiteral("name"), QStringLiteral("Maska")},
                                      {QStringLiteral("price"), 9.99}};
    const QDate d27(2025, 3, 27), d28(2025, 3, 28), d29(2025, 3, 29), d30(2025, 3, 30), d31(2025, 3, 31),
        a1(2025, 4, 1), a2(2025, 4, 2);
    const QString done = QStringLiteral("done"), cancelled = QStringLiteral("cancelled");
    const QString e1 = QStringLiteral("e1"), e2 = QStringLiteral("e2"), e3 = QStringLiteral("e3");
    // Not in order of time: g01 is the last booking of its day but stands before g02. g19 begins
    // at 23:30 on 31 March and ends at 00:30 on 1 April, so its start and end lie in different
    // months. g26 is at 22:30 UTC on 1 April, so a limit drawn by the UTC date would let it in
    // although it is on 2 April in Sarajevo.
    const QList<Booking> bookings{
        {QStringLiteral("g00"), d27, 23, 30, 30, done, e1, {cut}, {}},  // the evening before the period
        {QStringLiteral("g01"), d28, 23, 30, 30, done, e1, {cut}, {}},
        {QStringLiteral("g02"), d28, 9, 0, 90, done, e1, {cut, dye}, {}},
        {QStringLiteral("g03"), d28, 10, 15, 45, done, e2, {mani}, {}},
        {QStringLiteral("g04"), d28, 11, 0, 30, cancelled, e2, {dye}, QStringLiteral("Drugo")},
        {QStringLiteral("g05"), d28, 12, 0, 60, QStringLiteral("blocked"), e1, {}, {}},
        {QStringLiteral("g06"), d29, 9, 0, 60, done, e3, {brow, mask}, {}},
        {QStringLiteral("g07"), d29, 10, 0, 30, QStringLiteral(" No-Show "), e1, {mani}, {}},
        {QStringLiteral("g08"), d29, 11, 30, 30, cancelled, e1, {cut}, QStringLiteral("Dupla rezervacija")},
        {QStringLiteral("g09"), d29, 13, 0, 60, QStringLiteral("denied"), e2, {cut}, {}},
        {QStringLiteral("g10"), d29, 14, 0, 30, done, e2, {brow}, {}},
        // 30 March: 01:30 is winter time, 03:30 summer time.
        {QStringLiteral("g11"), d30, 1, 30, 30, done, e1, {cut}, {}},
        {QStringLiteral("g12"), d30, 3, 30, 60, done, e2, {dye}, {}},
        {QStringLiteral("g13"), d30, 10, 0, 90, done, e1, {dye, mask}, {}},
        {QStringLiteral("g14"), d30, 12, 0, 30, QStringLiteral("pending"), e3, {cut}, {}},
        {QStringLiteral("g15"), d30, 15, 0, 45, QStringLiteral("confirmed"), e1, {mani}, {}},
        {QStringLiteral("g16"), d31, 9, 0, 45, done, e3, {mani}, {}},
        {QStringLiteral("g17"), d31, 10, 0, 30, cancelled, e1, {brow}, {}},
        {QStringLiteral("g18"), d31, 11, 0, 30, cancelled, e3, {cut}, QStringLiteral("Nedostupan radnik")},
        {QStringLiteral("g19"), d31, 23, 30, 60, done, e2, {cut, mani}, {}},
        {QStringLiteral("g20"), a1, 0, 30, 60, done, e1, {dye}, {}},
        {QStringLiteral("g21"), a1, 9, 0, 30, done, e1, {}, {}},
        {QStringLiteral("g22"), a1, 10, 0, 45, cancelled, e2, {mani}, QStringLiteral("Neplanirano")},
        {QStringLiteral("g23"), a1, 11, 0, 30, cancelled, e2, {cut}, {}},
        {QStringLiteral("g24"), a1, 14, 0, 30, QStringLiteral("completed"), e2, {cut}, {}},
        {QStringLiteral("g25"), a1, 23, 30, 30, done, e3, {cut}, {}},  // the period's last evening
        {QStringLiteral("g26"), a2, 0, 30, 30, done, e1, {cut}, {}},   // the night after it
    };
    // Needed because reservationDoc() knows two names and would call e3 "Belma" too.
    static const QHash<QString, QString> kNames{{QStringLiteral("e1"), QStringLiteral("Amra")},
                                                {QStringLiteral("e2"), QStringLiteral("Belma")},
                                                {QStringLiteral("e3"), QStringLiteral("Cvijeta")}};
    Documents out;
    // An index rather than a reference, since the list may move its elements while it grows. It is
    // used below without a check, so the bookings must contain g13.
    qsizetype g13 = -1;
    for (const Booking &b : bookings) {
        auto doc = reservationDoc(business, b);
        QVariantMap &m = doc.second;
        m.insert(QStringLiteral("employeeName"), kNames.value(b.employee));
        const QString id = b.id;
        if (id == QLatin1String("g01") || id == QLatin1String("g02") || id == QLatin1String("g25")) {
            m.insert(QStringLiteral("clientId"), QStringLiteral("c_amela"));
            m.insert(QStringLiteral("clientName"), QStringLiteral("Amela"));
            m.insert(QStringLiteral("clientEmail"), QStringLiteral("amela@example.ba"));
        } else if (id == QLatin1String("g06") || id == QLatin1String("g16")) {
            m.insert(QStringLiteral("clientId"), QStringLiteral("c_bojan"));
            m.insert(QStringLiteral("clientName"), QStringLiteral("Bojan"));
            m.insert(QStringLiteral("clientEmail"), QStringLiteral("bojan@example.ba"));
        } else if (id == QLatin1String("g03")) {
            m.remove(QStringLiteral("clientName"));  // a guest without a name
        }
        // Totals beside the services' prices: extras, a rounding, a text with a comma, and a
        // reservation that lists no service at all.
        if (id == QLatin1String("g02")) m.insert(QStringLiteral("totalPrice"), 55);
        if (id == QLatin1String("g13")) m.insert(QStringLiteral("totalAmount"), QStringLiteral("52,49"));
        if (id == QLatin1String("g19")) m.insert(QStringLiteral("totalPrice"), 30.0);
        if (id == QLatin1String("g21")) m.insert(QStringLiteral("totalPrice"), 20);
        // g17 has no reason but says who cancelled, while g23 is cancelled with neither.
        if (id == QLatin1String("g17")) m.insert(QStringLiteral("cancelledBy"), QStringLiteral("client"));
        out << doc;
        // The document has just been appended, so it is the last one.
        if (id == QLatin1String("g13")) g13 = out.size() - 1;
    }
    // Pay: Amra 40 % on hair, 20 % on what has no category, her own 50 % on dyeing; Belma 30 %
    // on hair and 35 % on nails, kept in the older place (the employees list), nothing for what
    // has no category; Cvijeta only her own 25 % on manicure.
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/payroll/list"),
        {{QStringLiteral("v"), 1},
         {QStringLiteral("emps"),
          QVariantMap{
              {QStringLiteral("e1"), QVariantMap{{QStringLiteral("v"), 1},
                                                 {QStringLiteral("p"), QVariantMap{{QStringLiteral("hair"), 40},
                                                                                   {QStringLiteral("other"), 20}}},
                                                 {QStringLiteral("sp"), QVariantMap{{QStringLiteral("s_dye"), 50}}}}},
              {QStringLiteral("e3"),
               QVariantMap{{QStringLiteral("v"), 1},
                           {QStringLiteral("sp"), QVariantMap{{QStringLiteral("s_mani"), 25}}}}}}}}};
    // e2 stands in this list alone and e1 and e3 in the pay document alone, so a reader that looks
    // in one place misses somebody's rates.
    out << QPair<QString, QVariantMap>{
        business + QStringLiteral("/employees/list"),
        {{QStringLiteral("emps"),
          QVariantMap{{QStringLiteral("e2"),
                       QVariantMap{{QStringLiteral("name"), QStringLiteral("Belma")},
                                   {QStringLiteral("payrollByCategory"),
                                    QVariantMap{{QStringLiteral("hair"), 30}, {QStringLiteral("nails"), 35}}}}}}}}};
    // Sales: two pieces of 10.50 at the counter, two operations on g13, one piece at the counter
    // on 1 April and one sale there rolled back; one more the day before the period.
    const QString shampoo = QStringLiteral("Šampon"), gel = QStringLiteral("Gel");
    const QString k3 = QStringLiteral("3"), k7 = QStringLiteral("7");
    // The gel line was built by two operations: 3 x 4.45 = 13.35, and with the shampoo at 10.50
    // the sale comes to 23.85 for four pieces.
    const QList<SoldLine> onG13{{k3, shampoo, 1, 10.5}, {k7, gel, 3, 4.45, 2}};
    const QDateTime g13Sale(d30, QTime(11, 40), sarajevo());
    // Uses the same lines and time as the entry "reservation_g13" below. Documents are just
    // appended after the loop, so the index still points at g13.
    addSaleSummary(out[g13].second, QStringLiteral("g13"), g13Sale, onG13);
    // Outside the period but inside March. The month's total is 8.90 + 21.00 + 23.85 = 53.75,
    // while the period's part of March is 44.85, so a period that starts inside a month has to be
    // summed from its days.
    out << salesDay(business, d27,
                    {{QStringLiteral("Xq0sale27aaaaaaaaaaa"),
                      saleEntry(business, QDateTime(d27, QTime(17, 0), sarajevo()), {{k7, gel, 2, 4.45}})}});
    out << salesDay(business, d28,
                    {{QStringLiteral("Mq1sale28aaaaaaaaaaa"),
                      saleEntry(business, QDateTime(d28, QTime(12, 10), sarajevo()), {{k3, shampoo, 2, 10.5}})}});
    out << salesDay(
        business, d30,
        {{QStringLiteral("reservation_g13"), saleEntry(business, g13Sale, onG13, QStringLiteral("g13"), e1, 2)}});
    // Just the 4.45 stands. The rolled-back sale is the later one, so the April total keeps 09:45
    // as its latest time.
    out << salesDay(
        business, a1,
        {{QStringLiteral("Mq2sale01aaaaaaaaaaa"),
          saleEntry(business, QDateTime(a1, QTime(9, 45), sarajevo()), {{k7, gel, 1, 4.45}})},
         {QStringLiteral("Mq3sale01aaaaaaaaaaa"),
          saleEntry(business, QDateTime(a1, QTime(16, 5), sarajevo()), {{k3, shampoo, 5, 10.5}}, {}, {}, 1, false)}});
    // Gives two documents, one for March and one for April, since the sales days fall in both
    // months.
    out << monthlyTotals(business, out);
    return out;
}

// Reservations around the change to summer time, without pay or sales. c1 at 01:30 and c2 at 03:30
// are two hours apart on the clock but one hour apart in fact: 00:30 and 01:30 UTC.
ReportSeed::Documents ReportSeed::clockChange(const QString &business) {
    const QDate day(2025, 3, 30);
    const QVariant cut = service(QStringLiteral("s_cut"), QStringLiteral("Šišanje"), QStringLiteral("hair"), 10);
    Documents out;
    out << reservationDoc(
        business, {QStringLiteral("c1"), day, 1, 30, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut}, {}});
    out << reservationDoc(
        business, {QStringLiteral("c2"), day, 3, 30, 30, QStringLiteral("done"), QStringLiteral("e1"), {cut}, {}});
    // The evening after the change, at 21:30 UTC. It ends exactly at midnight, so its end already
    // carries the date of 1 April.
    out << reservationDoc(business, {QStringLiteral("c3"),
                                     QDate(2025, 3, 31),
                                     23,
                                     30,
                                     30,
                                     QStringLiteral("done"),
                                     QStringLiteral("e2"),
                                     {cut},
                                     {}});
    return out;
}

// Generates a large set from the given counts. The prefix keeps the reservations of two calls
// apart, but the day and month documents carry no prefix and share their paths when the days
// overlap. With no sales days there are no monthly totals either.
ReportSeed::Documents ReportSeed::busy(const QString &business, const QDate &start, int days, int reservations,
                                       int employees, int salesDays, const QString &idPrefix) {
    // One entry is drawn with equal weight, so repeating "done" four times in eight makes about
    // half of the reservations done.
    static const QStringList kStatuses{
        QStringLiteral("done"),      QStringLiteral("done"),      QStringLiteral("done"),    QStringLiteral("done"),
        QStringLiteral("confirmed"), QStringLiteral("cancelled"), QStringLiteral("no_show"), QStringLiteral("denied")};
    // The empty text stands for a cancellation without a reason, which leaves the field out.
    static const QStringList kReasons{QStringLiteral("Drugo"), QStringLiteral("Dupla rezervacija"),
                                      QStringLiteral("Neplanirano"), QString()};
    Documents out;
    // The state starts from the same number in every call, so one call does not influence the
    // draws of another.
    quint32 state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps around by definition, so the overflow is harmless. The result
        // lies between 0 and 65535 and so can be used with a remainder as it is. The first draw
        // from 12345 gives 56342.
        state = state * 1103515245u + 12345u;
        return int((state >> 8) & 0xFFFF);
    };
    for (int i = 0; i < reservations; ++i) {
        // Spreads the reservations evenly and in rising order of day. With 25 of them over 10
        // days, the first falls on day 0 and the last on 24 * 10 / 25 = 9, so the range is not
        // left. The wide type keeps the product from overflowing.
        const QDate day = start.addDays(qint64(i) * days / qMax(1, reservations));
        // With zero employees, everything goes to e1 instead of dividing by zero.
        const int e = next() % qMax(1, employees);
        const QString status = kStatuses.at(next() % kStatuses.size());
        const QString category = next() % 2 ? QStringLiteral("hair") : QStringLiteral("nails");
        const QVariant s =
            service(QStringLiteral("s") + QString::number(next() % 12),
                    QStringLiteral("Usluga ") + QString::number(next() % 12), category, double(10 + next() % 90) + 0.5);
        // The number is padded to six digits, so up to 999999 the ids sort as text in the order
        // they were made. Starts lie between 08:00 and 18:45 on the quarter hour and lengths
        // between 30 and 75 minutes, so a booking ends by 20:00 and stays clear of midnight and of
        // the skipped hour in March.
        Booking b{idPrefix + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                  day,
                  8 + next() % 11,
                  (next() % 4) * 15,
                  30 + (next() % 4) * 15,
                  status,
                  QStringLiteral("e%1").arg(e + 1),
                  {s},
                  status == QLatin1String("cancelled") ? kReasons.at(next() % kReasons.size()) : QString()};
        auto doc = reservationDoc(business, b);
        // Replaces the name from reservationDoc(), which would be the same for everyone but e1.
        doc.second.insert(QStringLiteral("employeeName"), QStringLiteral("Radnik %1").arg(e + 1));
        out << doc;
    }
    // Spreads the sales days over the whole range: ten of them in 30 days fall on day 0, 3, 6 and
    // so on up to 27.
    for (int d = 0; d < salesDays && d < days; ++d) {
        const QDate day = start.addDays(qint64(d) * days / qMax(1, salesDays));
        QVariantMap sales;
        // Three counter sales a day, at 10:00, 11:00 and 12:00, each with one line of one to three
        // pieces at 5.25, so an amount is 5.25, 10.50 or 15.75. The keys "sale0" to "sale2" return
        // every day and are unique within their own day's document.
        for (int k = 0; k < 3; ++k) {
            const QDateTime soldAt(day, QTime(10 + k, 0), sarajevo());
            sales.insert(
                QStringLiteral("sale%1").arg(k),
                saleEntry(business, soldAt,
                          {{QString::number(1 + next() % 20), QStringLiteral("Artikal"), 1 + next() % 3, 5.25}}));
        }
        out << salesDay(business, day, sales);
    }
    // Summed from the generated entries, so the monthly totals match the days whatever numbers
    // were drawn.
    out << monthlyTotals(business, out);
    return out;
}

}  // namespace testsupport
