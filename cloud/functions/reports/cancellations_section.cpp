/*
 * Builds the cancellations part of a report in one pass over the reservations, then turns the
 * gathered sums into rows. Cancelled and no-show reservations are summed for the whole period, per
 * day, and per employee, category and reason, with CountCents as the running sum throughout;
 * cancelled ones also feed the sums per reason. Other statuses only raise the count of all
 * reservations. Summary and day amounts come from the reservation itself, while the breakdown
 * takes its amounts from the services.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QMap>

#include <algorithm>

namespace cloud {

namespace {

// Fills the reason column of the breakdown for no-shows, whose reasonKey is not read here.
const QString kNoShowLabel = QStringLiteral("No-show");

// Count and money move together through add, so a count of zero means that nothing was added,
// while zero cents alone does not. The builder relies on this to skip unused reasons and to spot a
// new breakdown group.
struct CountCents {
    qint64 count = 0;
    qint64 cents = 0;
    void add(qint64 c) {
        ++count;
        cents += c;
    }
};

// The day columns of the cancellations sheet, by reason key.
const QList<QPair<QString, QString>> &dayColumns() {
    // The second text is the count field in the day row, and the money field is the same name plus
    // TotalPrice: "duplicate" fills duplicateBooking and duplicateBookingTotalPrice. A reason key
    // not listed here would still count in the day's cancelled figure but get no column.
    static const QList<QPair<QString, QString>> columns{
        {QStringLiteral("duplicate"), QStringLiteral("duplicateBooking")},
        {QStringLiteral("unplanned"), QStringLiteral("unexpected")},
        {QStringLiteral("unavailable_worker"), QStringLiteral("employeeUnavailable")},
        {QStringLiteral("other"), QStringLiteral("otherReason")},
        {QStringLiteral("client_cancel"), QStringLiteral("cancelledByClient")},
        {QStringLiteral("uncategorized"), QStringLiteral("withoutReason")},
    };
    return columns;
}

}  // namespace

QVariantMap buildCancellationsSection(const ReportInput &input) {
    struct Day {
        qint64 total = 0;
        CountCents cancelled, noShow;
        QHash<QString, CountCents> reasons;
    };
    QMap<QDate, Day> days;
    // Seeding the inclusive range gives quiet days a row of zeros: the 1st to the 3rd makes three
    // rows even without reservations. An invalid start skips the loop.
    for (QDate d = input.start; d.isValid() && d <= input.end; d = d.addDays(1)) days.insert(d, Day{});
    CountCents cancelled, noShow;
    QHash<QString, CountCents> reasons;
    struct Branch {
        QString employeeId, employeeName, categoryId, categoryName, reason;
        CountCents sum;
    };
    QMap<QString, Branch> breakdown;  // employee \x1f category \x1f reason
    for (const ReportReservation &r : input.reservations) {
        // operator[] creates a day that was not seeded, so a reservation outside the range gets
        // its own row. The total is raised before the status check because it covers every status.
        Day &day = days[r.day];
        ++day.total;
        const bool isCancelled = r.status == QLatin1String("cancelled");
        const bool isNoShow = r.status == QLatin1String("no_show");
        if (!isCancelled && !isNoShow) continue;
        QString label;
        if (isCancelled) {
            cancelled.add(r.cents);
            day.cancelled.add(r.cents);
            reasons[r.reasonKey].add(r.cents);
            day.reasons[r.reasonKey].add(r.cents);
            label = reportReasonLabel(r.reasonKey);
        } else {
            noShow.add(r.cents);
            day.noShow.add(r.cents);
            label = kNoShowLabel;
        }
        // Reservations without an employee id are grouped together, whatever employee name they
        // carry.
        const QString employeeId = r.employeeId.isEmpty() ? QStringLiteral("unknown") : r.employeeId;
        for (const ReportService &s : reportServicesOf(r)) {
            const QString category = reportCategoryKey(s);
            // The separator keeps the joined parts apart, so that "a" + "bc" and "ab" + "c" stay
            // two groups. The last part is the label shown, not the reason key.
            Branch &b = breakdown[employeeId + QChar(0x1f) + category + QChar(0x1f) + label];
            // The first service of a group sets its names; later ones only add to the sum.
            if (b.sum.count == 0) {
                b.employeeId = employeeId;
                b.employeeName = r.employeeName.isEmpty() ? QStringLiteral("Bez radnika") : r.employeeName;
                b.categoryId = category;
                b.categoryName = reportCategoryName(s);
                b.reason = label;
            }
            // Counts services, not reservations: a no-show with two services of 3000 and 2000
            // cents in one category adds 2 and 5000 to its group, but only 1 to the no-show count.
            b.sum.add(s.cents);
        }
    }
    QVariantList reasonRows;
    // Walking the key list instead of the hash gives the rows a fixed order. Reasons that did not
    // occur are left out here, whereas the day rows show them as zero.
    for (const QString &key : reporting::MoneyFilter::reasonKeys()) {
        const CountCents c = reasons.value(key);
        if (c.count == 0) continue;
        reasonRows << QVariantMap{{QStringLiteral("reason"), reportReasonLabel(key)},
                                  {QStringLiteral("cancelledBy"), reportCancelledBy(key)},
                                  {QStringLiteral("count"), reportCount(c.count)},
                                  {QStringLiteral("totalPrice"), reportMoney(c.cents)}};
    }
    QVariantList dayRows;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        const Day &d = it.value();
        // A reservation is either cancelled or a no-show, so the affected figures can add the two
        // without counting one twice.
        QVariantMap row{{QStringLiteral("day"), reportDay(it.key())},
                        {QStringLiteral("totalReservations"), reportCount(d.total)},
                        {QStringLiteral("cancelled"), reportCount(d.cancelled.count)},
                        {QStringLiteral("no_show"), reportCount(d.noShow.count)},
                        {QStringLiteral("affected"), reportCount(d.cancelled.count + d.noShow.count)},
                        {QStringLiteral("cancelledTotalPrice"), reportMoney(d.cancelled.cents)},
                        {QStringLiteral("noShowTotalPrice"), reportMoney(d.noShow.cents)},
                        {QStringLiteral("affectedTotalPrice"), reportMoney(d.cancelled.cents + d.noShow.cents)}};
        for (const auto &[key, field] : dayColumns()) {
            // value gives zeros for a reason the day lacks, so every day row has the same fields.
            const CountCents c = d.reasons.value(key);
            row.insert(field, reportCount(c.count));
            row.insert(field + QStringLiteral("TotalPrice"), reportMoney(c.cents));
        }
        dayRows << row;
    }
    // The map hands out its values in key order and the sort is stable, so groups with equal money
    // keep the order of their joined keys.
    QList<Branch> branches = breakdown.values();
    std::stable_sort(branches.begin(), branches.end(),
                     [](const Branch &a, const Branch &b) { return a.sum.cents > b.sum.cents; });
    QVariantList branchRows;
    for (const Branch &b : branches)
        branchRows << QVariantMap{{QStringLiteral("employeeId"), b.employeeId},
                                  {QStringLiteral("employeeName"), b.employeeName},
                                  {QStringLiteral("categoryId"), b.categoryId},
                                  {QStringLiteral("categoryName"), b.categoryName},
                                  {QStringLiteral("reason"), b.reason},
                                  {QStringLiteral("count"), reportCount(b.sum.count)},
                                  {QStringLiteral("totalPrice"), reportMoney(b.sum.cents)}};
    return {
        {QStringLiteral("summary"),
         QVariantMap{{QStringLiteral("totalReservations"), reportCount(input.reservations.size())},
                     {QStringLiteral("cancelled"), reportCount(cancelled.count)},
                     {QStringLiteral("no_show"), reportCount(noShow.count)},
                     {QStringLiteral("affected"), reportCount(cancelled.count + noShow.count)},
                     {QStringLiteral("cancelledTotalPrice"), reportMoney(cancelled.cents)},
                     {QStringLiteral("noShowTotalPrice"), reportMoney(noShow.cents)},
                     {QStringLiteral("affectedTotalPrice"), reportMoney(cancelled.cents + noShow.cents)}}},
        {QStringLiteral("reasons"), reasonRows},
        {QStringLiteral("byDay"), dayRows},
        {QStringLiteral("byEmployeeCategoryReason"), branchRows},
    };
}

}  // namespace cloud
