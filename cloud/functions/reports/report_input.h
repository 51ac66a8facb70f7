#pragma once

// What the report sections are computed from: the period's reservations and sales, read once and
// normalised (local day and hour in the request's zone, status and cancel reason as keys, money
// in whole cents). The section builders are pure functions of it.

#include "shared/reports/money_filter.h"

#include <QtCore/QDate>
#include <QtCore/QList>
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
    QDate day;                // local day of the start
    int dow = 1;              // 1 = Sunday .. 7 = Saturday
    int hour = 0;             // local hour of the start
    std::optional<qint64> durationMin;
    QString status;           // normalised: done, cancelled, no_show, denied, pending, confirmed, ...
    QString reasonKey;        // of a cancelled one: one of MoneyFilter::reasonKeys()
    QString employeeId;
    QString employeeName;
    qint64 cents = 0;         // the amount rule's amount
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

struct ReportInput {
    QDate start;
    QDate end;
    QList<ReportReservation> reservations;  // blocks left out
    QList<ReportSale> sales;                // active ones only
};

// Status and cancel-reason keys of stored texts.
QString reportStatusKey(const QString &stored);
QString reportReasonKey(const QString &cancelReason, const QString &cancelledBy);

// Money as JSON wants it: a whole amount as an integer, else the amount with its cents.
QVariant reportMoney(qint64 cents);

// Whether the filter counts a reservation's money.
bool reportCounts(const ReportReservation &r, const reporting::MoneyFilter &filter);

QVariantMap buildOverviewSection(const ReportInput &input, const reporting::MoneyFilter &filter);
QVariantMap buildReservationsSection(const ReportInput &input);
// The figures of one employee: done reservations, and the sales made on that employee's
// reservations (counter sales name no seller and count for nobody).
QVariantMap buildWorkerOverviewSection(const ReportInput &input, const QString &employeeId);

}  // namespace cloud
