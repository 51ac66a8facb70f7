/*
 * Groups the reservations by employee or by client and reports each group's outcomes and done
 * takings, in total and by day. Both builders take the same path: find or create the group, add
 * the reservation to its Outcomes, sort the groups by takings, and let fill write the figures. The
 * employees section also nests each employee's clients and works out pay from that employee's
 * rates, while the clients section drops the pay field.
 */
#include "cloud/functions/reports/report_input.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <algorithm>

namespace cloud {

namespace {

// Running figures of one group. total counts every reservation added, so it exceeds the sum of the
// four outcomes when some are, say, pending or confirmed. Money and pay come from done
// reservations alone.
struct Outcomes {
    qint64 total = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    qint64 revenueCents = 0, payCents = 0;

    void add(const ReportReservation &r, const ReportPayRates &rates) {
        ++total;
        if (r.status == QLatin1String("done")) {
            ++done;
            revenueCents += r.cents;
            // Pay is rounded to whole cents per service and then summed: two services of 1005
            // cents at 50 percent give 503 + 503 = 1006, where rounding once at the end would give
            // 1005.
            for (const ReportService &s : reportServicesOf(r)) payCents += reportPayCents(s, rates.percentFor(s));
        } else if (r.status == QLatin1String("cancelled")) {
            ++cancelled;
        } else if (r.status == QLatin1String("no_show")) {
            ++noShow;
        } else if (r.status == QLatin1String("denied")) {
            ++denied;
        }
    }
    // Leaves total to the callers, because they store it as totalReservations or total, and the
    // day rows do not carry it.
    void fill(QVariantMap &m) const {
        m.insert(QStringLiteral("done"), reportCount(done));
        m.insert(QStringLiteral("cancelled"), reportCount(cancelled));
        m.insert(QStringLiteral("no_show"), reportCount(noShow));
        m.insert(QStringLiteral("denied"), reportCount(denied));
        m.insert(QStringLiteral("revenueDone"), reportMoney(revenueCents));
        m.insert(QStringLiteral("payrollDone"), reportMoney(payCents));
    }
};

// One client as seen by one employee. A client served by two employees has an entry with separate
// figures under each.
struct Client {
    QString name, email;
    QDate lastVisit;
    Outcomes outcomes;
};

// Identifies a client by id, else by email regardless of case, else by name. The prefixes keep an
// email key and a name key from coinciding. Keys are not linked to each other: a client with an id
// on one reservation and only an email on another becomes two entries. Reservations with none of
// the three share the key "#".
QString clientKey(const ReportReservation &r) {
    if (!r.clientId.isEmpty()) return r.clientId;
    if (!r.clientEmail.isEmpty()) return QStringLiteral("@") + r.clientEmail.toLower();
    return QStringLiteral("#") + r.clientName;
}

}  // namespace

QVariantMap buildEmployeesSection(const ReportInput &input) {
    struct Employee {
        QString id, name;
        Outcomes totals;
        QMap<QDate, Outcomes> days;
        QHash<QString, Client> clients;
    };
    QHash<QString, Employee> byKey;
    static const ReportPayRates kNoRates;
    for (const ReportReservation &r : input.reservations) {
        // The \x01 prefix keeps a name used as a key apart from the ids. Employees without an id
        // are told apart by name, and reservations with neither share one group.
        Employee &e = byKey[r.employeeId.isEmpty() ? QStringLiteral("\x01") + r.employeeName : r.employeeId];
        e.id = r.employeeId;
        e.name = r.employeeName.isEmpty() ? QStringLiteral("Bez radnika") : r.employeeName;
        const auto rates = input.payRates.constFind(r.employeeId);
        // Both branches name an existing const object, so the rates are referred to without a
        // copy. kNoRates is static and outlives the reference.
        const ReportPayRates &own = rates == input.payRates.cend() ? kNoRates : rates.value();
        // The same reservation goes into the total, its day and its client, so the days and the
        // clients each add up to the employee's totals.
        e.totals.add(r, own);
        e.days[r.day].add(r, own);
        Client &c = e.clients[clientKey(r)];
        // The first name and email that are not empty stay; later reservations can fill a gap but
        // not replace a value. The employee's name above works the other way, with the last
        // reservation deciding.
        if (c.name.isEmpty()) c.name = r.clientName;
        if (c.email.isEmpty()) c.email = r.clientEmail;
        // The latest day among reservations of any status, so a cancelled one moves it too. The
        // order of the input does not matter.
        if (!c.lastVisit.isValid() || r.day > c.lastVisit) c.lastVisit = r.day;
        c.outcomes.add(r, own);
    }
    QList<Employee> employees = byKey.values();
    // A hash yields its values in no fixed order, so name and id settle equal takings.
    std::sort(employees.begin(), employees.end(), [](const Employee &a, const Employee &b) {
        if (a.totals.revenueCents != b.totals.revenueCents) return a.totals.revenueCents > b.totals.revenueCents;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });
    QVariantList rows;
    for (const Employee &e : employees) {
        QVariantMap totals{{QStringLiteral("totalReservations"), reportCount(e.totals.total)}};
        e.totals.fill(totals);
        QVariantList days;
        // Days come out by date, and only those with a reservation exist; this section does not
        // fill the gaps in the period.
        for (auto it = e.days.cbegin(); it != e.days.cend(); ++it) {
            QVariantMap day{{QStringLiteral("day"), reportDay(it.key())}};
            it.value().fill(day);
            days << day;
        }
        QList<Client> clients = e.clients.values();
        std::sort(clients.begin(), clients.end(), [](const Client &a, const Client &b) {
            if (a.outcomes.revenueCents != b.outcomes.revenueCents)
                return a.outcomes.revenueCents > b.outcomes.revenueCents;
            if (a.name != b.name) return a.name < b.name;
            return a.email < b.email;
        });
        QVariantList clientRows;
        for (const Client &c : clients) {
            QVariantMap row{{QStringLiteral("clientName"), c.name},
                            {QStringLiteral("clientEmail"), c.email},
                            {QStringLiteral("lastVisitDay"), reportDay(c.lastVisit)},
                            {QStringLiteral("total"), reportCount(c.outcomes.total)}};
            c.outcomes.fill(row);
            clientRows << row;
        }
        rows << QVariantMap{{QStringLiteral("employeeId"), e.id},
                            {QStringLiteral("employeeName"), e.name},
                            {QStringLiteral("totals"), totals},
                            {QStringLiteral("byDay"), days},
                            {QStringLiteral("clients"), clientRows}};
    }
    return {{QStringLiteral("employees"), rows}};
}

QVariantMap buildClientsSection(const ReportInput &input) {
    struct Row {
        QString id, name, email;
        Outcomes totals;
        QMap<QDate, Outcomes> days;
    };
    static const ReportPayRates kNoRates;
    QHash<QString, Row> byKey;
    for (const ReportReservation &r : input.reservations) {
        Row &c = byKey[clientKey(r)];
        if (c.id.isEmpty()) c.id = r.clientId;
        if (c.name.isEmpty()) c.name = r.clientName;
        if (c.email.isEmpty()) c.email = r.clientEmail;
        // The missing rates do no harm here, since the pay computed from them is removed from the
        // rows below.
        c.totals.add(r, kNoRates);
        c.days[r.day].add(r, kNoRates);
    }
    QList<Row> clients = byKey.values();
    std::sort(clients.begin(), clients.end(), [](const Row &a, const Row &b) {
        if (a.totals.revenueCents != b.totals.revenueCents) return a.totals.revenueCents > b.totals.revenueCents;
        if (a.name != b.name) return a.name < b.name;
        return a.email + a.id < b.email + b.id;
    });
    QVariantList rows;
    for (const Row &c : clients) {
        QVariantMap totals{{QStringLiteral("totalReservations"), reportCount(c.totals.total)}};
        c.totals.fill(totals);
        // fill writes payrollDone for every caller. Here it was computed without any employee's
        // rates, so it must not reach the output; the day rows drop it for the same reason.
        totals.remove(QStringLiteral("payrollDone"));
        QVariantList days;
        for (auto it = c.days.cbegin(); it != c.days.cend(); ++it) {
            QVariantMap day{{QStringLiteral("day"), reportDay(it.key())}};
            it.value().fill(day);
            day.remove(QStringLiteral("payrollDone"));
            days << day;
        }
        rows << QVariantMap{{QStringLiteral("clientId"), c.id},
                            {QStringLiteral("clientName"), c.name},
                            {QStringLiteral("clientEmail"), c.email},
                            {QStringLiteral("totals"), totals},
                            {QStringLiteral("byDay"), days}};
    }
    return {{QStringLiteral("clients"), rows}};
}

}  // namespace cloud
