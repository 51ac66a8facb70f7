#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reporting {

// A stored number or a text holding one ("45,50 KM" reads 45.5); none for anything else.
std::optional<double> asDouble(const QVariant &value);

// The expected amount of one reservation document: the first positive total among the known
// total fields, else the sum of the services' first positive price fields, else 0. The calendar's
// day summary and the report function both count money by this rule.
double reservationAmount(const QVariantMap &data);

// The reservation's total fields and a service's price fields, in the order the rule reads them
// (a reader that picks fields out of stored documents needs these and "services").
const QStringList &reservationTotalFields();
const QStringList &serviceAmountFields();

// An amount in whole cents (half away from zero); reports add cents, never doubles.
qint64 toCents(double amount);

// A reservation's amount in cents and how it splits over its services, for figures that are
// counted per service (or per category) and must add up to the reservation's own amount.
struct ReservationCents {
    qint64 total = 0;        // toCents(reservationAmount(data))
    QList<qint64> services;  // one share per map in "services", in list order; they sum to `total`
};

// The shares follow the services' own amounts (their first positive price field): the total is
// spread in proportion to them, the cents that rounding down leaves over going one each to the
// largest remainders (the earlier service among equal ones). Extras and roundings in the
// reservation's total thus reach its services; services without amounts share the total
// equally when none has one.
ReservationCents reservationCents(const QVariantMap &data);
// The same over values read already: `total` the first positive total field (none: the services'
// sum counts), `services` each service's own amount (none: it has no price).
ReservationCents reservationCents(const std::optional<double> &total, const QList<std::optional<double>> &services);

// The first value from `from` on that reads as an amount above 0 (the rule's "first positive
// total", over the values of reservationTotalFields()).
std::optional<double> firstPositiveAmount(const QVariantList &values, qsizetype from = 0);
// A service's own amount: its first positive price field ("totalPrice" … "price", "cost").
std::optional<double> serviceAmount(const QVariantMap &service);

}  // namespace reporting
