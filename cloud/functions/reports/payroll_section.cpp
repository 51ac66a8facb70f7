/*
 * Works out pay as a table of employees by service category, from the reservations the filter
 * counts. One pass collects the categories met and each employee's revenue, pay and rates per
 * category. Both lists are then sorted, and each employee gets a cell for every category, so cells
 * match the header by position. A cell shows the rate that applied or, where several did, the
 * effective one.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace cloud {

namespace {

// Sums of one employee in one category. A rate of 12.5 percent is kept as 1250, and the set holds
// each distinct rate once.
struct CategoryPay {
    qint64 revenueCents = 0;
    qint64 payCents = 0;
    QSet<qint64> percents;  // in hundredths, to tell mixed rates apart without float noise
};

// A percent to two decimals, as JSON wants it (whole ones as integers).
QVariant percentValue(qint64 hundredths) { return reportMoney(hundredths); }

}  // namespace

QVariantMap buildPayrollSection(const ReportInput &input, const reporting::MoneyFilter &filter) {
    struct Category {
        QString id, name;
    };
    struct Employee {
        QString id, name;
        // A set, so that several reservations on one day make one work day.
        QSet<QDate> days;
        QHash<QString, CategoryPay> categories;
        qint64 revenueCents = 0, payCents = 0;
    };
    QHash<QString, Category> categories;
    QHash<QString, Employee> employees;
    static const ReportPayRates kNoRates;
    for (const ReportReservation &r : input.reservations) {
        // Checked before the employee is looked up, so an employee with no counted reservation
        // gets no row.
        if (!reportCounts(r, filter)) continue;
        // The \x01 prefix keeps a name used as a key from matching an id.
        Employee &e = employees[r.employeeId.isEmpty() ? QStringLiteral("\x01") + r.employeeName : r.employeeId];
        e.id = r.employeeId;
        e.name = r.employeeName;
        e.days.insert(r.day);
        const auto found = input.payRates.constFind(r.employeeId);
        const ReportPayRates &rates = found == input.payRates.cend() ? kNoRates : found.value();
        for (const ReportService &s : reportServicesOf(r)) {
            const QString key = reportCategoryKey(s);
            // The first service met in a category gives it its name. The key doubles as the id by
            // which the cells are looked up later.
            if (!categories.contains(key)) categories.insert(key, {key, reportCategoryName(s)});
            const double percent = rates.percentFor(s);
            // Rounded per service. The cell and the employee's total add this same amount, so the
            // totals equal the sum of the cells.
            const qint64 pay = reportPayCents(s, percent);
            CategoryPay &c = e.categories[key];
            c.revenueCents += s.cents;
            c.payCents += pay;
            c.percents.insert(qint64(std::llround(percent * 100)));
            e.revenueCents += s.cents;
            e.payCents += pay;
        }
    }
    QList<Category> header = categories.values();
    // Ignores case in names; the id settles equal names, as the hash has no fixed order.
    std::sort(header.begin(), header.end(), [](const Category &a, const Category &b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    QList<Employee> rows = employees.values();
    std::sort(rows.begin(), rows.end(), [](const Employee &a, const Employee &b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    QVariantList headerRows, employeeRows;
    for (const Category &c : header)
        headerRows << QVariantMap{{QStringLiteral("categoryId"), c.id}, {QStringLiteral("name"), c.name}};
    for (const Employee &e : rows) {
        QVariantList cells;
        for (const Category &c : header) {
            // A category the employee never worked in yields an empty default, and so a cell of
            // zeros that keeps the columns aligned.
            const CategoryPay pay = e.categories.value(c.id);
            const bool mixed = pay.percents.size() > 1;
            // A single rate is shown as it was applied, not derived from the pay: 100 cents at
            // 33.33 percent pay 33 cents, which would read back as 33.
            qint64 percent = pay.percents.isEmpty() ? 0 : *pay.percents.cbegin();
            // Mixed rates are weighted by revenue: 10000 cents at 40 percent and 5000 at 10
            // percent pay 4500, and 4500 * 10000 / 15000 = 3000, shown as 30. Without positive
            // revenue the percent is 0, which avoids dividing by zero.
            if (mixed)
                percent =
                    pay.revenueCents > 0 ? std::llround(double(pay.payCents) * 10000.0 / double(pay.revenueCents)) : 0;
            cells << QVariantMap{{QStringLiteral("categoryId"), c.id},
                                 {QStringLiteral("categoryName"), c.name},
                                 {QStringLiteral("revenueDone"), reportMoney(pay.revenueCents)},
                                 {QStringLiteral("payrollPercent"), percentValue(percent)},
                                 {QStringLiteral("payrollDone"), reportMoney(pay.payCents)},
                                 {QStringLiteral("mixedRates"), mixed}};
        }
        employeeRows << QVariantMap{
            {QStringLiteral("employeeId"), e.id},
            {QStringLiteral("employeeName"), e.name},
            {QStringLiteral("workDays"), reportCount(e.days.size())},
            {QStringLiteral("categories"), cells},
            {QStringLiteral("totals"), QVariantMap{{QStringLiteral("revenueDone"), reportMoney(e.revenueCents)},
                                                   {QStringLiteral("payrollDone"), reportMoney(e.payCents)}}}};
    }
    return {{QStringLiteral("categories"), headerRows}, {QStringLiteral("employees"), employeeRows}};
}

}  // namespace cloud
