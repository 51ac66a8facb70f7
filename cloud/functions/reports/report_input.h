#pragma once

// What the report sections are computed from: the period's reservations and sales, read once and
// normalised (local day and hour in the request's zone, status and cancel reason as keys, money
// in whole cents). The section builders are pure functions of it.

#include "shared/reports/money_filter.h"
#include "shared/reports/payroll_map.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace cloud {

struct ReportService {
    QString id;
    QString name;
    QString categoryId;
    QString categoryName;
    qint64 cents = 0;
};

struct ReportReservation {
    QString id;
    QDate day;       // local day of the start
    int dow = 1;     // 1 = Sunday .. 7 = Saturday
    int hour = 0;    // local hour of the start
    int minute = 0;  // local minute of the start
    std::optional<qint64> durationMin;
    QString status;        // normalised: done, cancelled, no_show, denied, pending, confirmed, ...
    QString reasonKey;     // of a cancelled one: one of MoneyFilter::reasonKeys()
    QString cancelReason;  // as stored, trimmed
    QString employeeId;
    QString employeeName;
    QString clientId;
    QString clientName;
    QString clientEmail;
    qint64 cents = 0;  // the amount rule's amount
    QList<ReportService> services;
};

struct ReportSaleItem {
    QString id;
    QString name;
    qint64 quantity = 0;
    qint64 cents = 0;
};

struct ReportSale {
    QDate day;
    QString reservationId;  // empty for a counter sale
    qint64 quantity = 0;
    qint64 cents = 0;
    QList<ReportSaleItem> items;
};

// Pay percents of one employee: a service's own percent wins over its category's.
struct ReportPayRates : reporting::PayrollPercents {
    double percentFor(const ReportService &service) const {
        return PayrollPercents::percentFor(service.id, service.categoryId);
    }
};

struct ReportInput {
    QDate start;
    QDate end;
    QList<ReportReservation> reservations;    // blocks left out
    QList<ReportSale> sales;                  // active ones only
    QHash<QString, ReportPayRates> payRates;  // by employee id
};

// Status and cancel-reason keys of stored texts.
QString reportStatusKey(const QString &stored);
QString reportReasonKey(const QString &cancelReason, const QString &cancelledBy);

// Money as JSON wants it: a whole amount as an integer, else the amount with its cents.
QVariant reportMoney(qint64 cents);
// A count as a JSON integer; a day as "yyyy-MM-dd".
QVariant reportCount(qint64 n);
QString reportDay(const QDate &day);
// The label a cancel reason key is shown under ("duplicate" -> "Dupla rezervacija").
QString reportReasonLabel(const QString &reasonKey);
// Who cancelled, as the cancellations section names it: "client" or "owner".
QString reportCancelledBy(const QString &reasonKey);
// The key and name of a service's category; services without one share "uncategorized".
QString reportCategoryKey(const ReportService &service);
QString reportCategoryName(const ReportService &service);
// A reservation's services, or one stand-in with the reservation's amount when it lists none,
// so that every reservation's money reaches the per-service and per-category figures.
QList<ReportService> reportServicesOf(const ReportReservation &r);
// The pay on one service in whole cents, half away from zero.
qint64 reportPayCents(const ReportService &service, double percent);

// Whether the filter counts a reservation's money.
bool reportCounts(const ReportReservation &r, const reporting::MoneyFilter &filter);

QVariantMap buildOverviewSection(const ReportInput &input, const reporting::MoneyFilter &filter);
QVariantMap buildReservationsSection(const ReportInput &input);
// The reservations the filter covers, employee by employee (excluded employees left out).
QVariantMap buildReservationDetailsSection(const ReportInput &input, const reporting::MoneyFilter &filter);
// Cancelled and not attended reservations: totals, reasons, days and the employee / category /
// reason breakdown.
QVariantMap buildCancellationsSection(const ReportInput &input);
// Takings of done reservations and of sales: by day, employee, service, item and time of week.
QVariantMap buildFinanceSection(const ReportInput &input);
// Each employee's outcomes, takings and pay of done reservations, in total, by day and by client.
QVariantMap buildEmployeesSection(const ReportInput &input);
// Pay per employee and category of the reservations the filter counts; every row holds the
// header's categories in the header's order.
QVariantMap buildPayrollSection(const ReportInput &input, const reporting::MoneyFilter &filter);
// Takings of done reservations per service, with the days.
QVariantMap buildServicesSection(const ReportInput &input);
// Each client's outcomes and takings of done reservations, with the days.
QVariantMap buildClientsSection(const ReportInput &input);
// The figures of one employee: done reservations, and the sales made on that employee's
// reservations (counter sales name no seller and count for nobody).
QVariantMap buildWorkerOverviewSection(const ReportInput &input, const QString &employeeId);

}  // namespace cloud
