#pragma once

// The employees section: per employee the outcomes, takings and pay of the period, in total, by
// day and (for the export) by client. Amounts keep their kind (a whole number stays whole), which
// the export writes as it is.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace reports {

struct EmployeeTotals {
    qint64 totalReservations = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    QVariant revenueDone = qint64(0);
    QVariant payrollDone = qint64(0);
    static EmployeeTotals fromAny(const QVariant &value);
};

struct EmployeeDayRow {
    QString day;
    qint64 done = 0, cancelled = 0, noShow = 0, denied = 0;
    QVariant revenueDone = qint64(0);
    QVariant payrollDone = qint64(0);
    static std::optional<EmployeeDayRow> fromAny(const QVariant &value);
};

struct EmployeeClientRow {
    QString clientName, clientEmail;
    qint64 total = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    QVariant revenueDone = qint64(0);
    QVariant payrollDone = qint64(0);
    QString lastVisitDay;
    static std::optional<EmployeeClientRow> fromAny(const QVariant &value);
};

struct EmployeeReportRow {
    QString employeeName;
    EmployeeTotals totals;
    QList<EmployeeDayRow> byDay;
    QList<EmployeeClientRow> clients;
    static std::optional<EmployeeReportRow> fromAny(const QVariant &value);
};

struct EmployeesSectionData {
    QList<EmployeeReportRow> employees;
    static EmployeesSectionData fromAny(const QVariant &value);
    bool isEmpty() const { return employees.isEmpty(); }
};

// "150.00 KM" (the money column).
QString fmtEmployeeMoney(const QVariant &amount);
// "150.00", "99.50" (the days table: money always with its cents, no suffix).
QString fmtEmployeeDayAmount(const QVariant &amount);

}  // namespace reports
