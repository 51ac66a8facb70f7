/*
 * Lists the reservations that count towards revenue under each employee, with a total per
 * employee. One pass groups them by employee and adds up the cents; employees are then sorted by
 * name and each one's reservations by day and time before the rows are written.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QMap>

#include <algorithm>

namespace cloud {

namespace {

// Pads both parts to two digits, so 9 and 5 give "09:05".
QString timeText(const ReportReservation &r) {
    return QStringLiteral("%1:%2").arg(r.hour, 2, 10, QLatin1Char('0')).arg(r.minute, 2, 10, QLatin1Char('0'));
}

}  // namespace

QVariantMap buildReservationDetailsSection(const ReportInput &input, const reporting::MoneyFilter &filter) {
    struct Employee {
        QString name;
        qint64 cents = 0;
        // Points into input.reservations instead of copying. The pointers hold only while that
        // list is unchanged, so they must not outlive this call.
        QList<const ReportReservation *> rows;
    };
    QMap<QString, Employee> byKey;
    for (const ReportReservation &r : input.reservations) {
        if (!reportCounts(r, filter) || filter.excludedEmployeeIds.contains(r.employeeId)) continue;
        // The control character in front keeps a name from colliding with an equal id: an employee
        // with the id "Ana" and one known only by the name "Ana" stay separate.
        const QString key = r.employeeId.isEmpty() ? QStringLiteral("\x01") + r.employeeName : r.employeeId;
        Employee &e = byKey[key];
        e.name = r.employeeName.isEmpty() ? QStringLiteral("Bez radnika") : r.employeeName;
        e.cents += r.cents;
        e.rows << &r;
    }
    QList<Employee> employees = byKey.values();
    // The map's values arrive in key order, so the stable sort leaves employees with equal names
    // in a repeatable order.
    std::stable_sort(employees.begin(), employees.end(),
                     [](const Employee &a, const Employee &b) { return a.name.toLower() < b.name.toLower(); });
    QVariantList out;
    for (Employee &e : employees) {
        std::stable_sort(e.rows.begin(), e.rows.end(), [](const ReportReservation *a, const ReportReservation *b) {
            if (a->day != b->day) return a->day < b->day;
            // Compares minutes since midnight: 9:30 is 570 and sorts before 10:05, which is 605.
            // Equal times keep their input order.
            return a->hour * 60 + a->minute < b->hour * 60 + b->minute;
        });
        QVariantList rows;
        for (const ReportReservation *r : e.rows) {
            QVariantList services;
            // Reads the stored services directly, so a reservation without any shows an empty list
            // and no placeholder.
            for (const ReportService &s : r->services) services << QVariantMap{{QStringLiteral("name"), s.name}};
            rows << QVariantMap{
                {QStringLiteral("date"), reportDay(r->day)},
                {QStringLiteral("time"), timeText(*r)},
                {QStringLiteral("clientName"), r->clientName.isEmpty() ? QStringLiteral("Gost") : r->clientName},
                {QStringLiteral("services"), services},
                {QStringLiteral("totalPrice"), reportMoney(r->cents)},
                {QStringLiteral("status"), r->status},
                {QStringLiteral("cancelReason"), r->cancelReason}};
        }
        out << QVariantMap{{QStringLiteral("employeeName"), e.name},
                           {QStringLiteral("totalPrice"), reportMoney(e.cents)},
                           {QStringLiteral("reservations"), rows}};
    }
    return {{QStringLiteral("employees"), out}};
}

}  // namespace cloud
