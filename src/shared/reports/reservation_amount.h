#pragma once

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

// An amount in whole cents (half away from zero); reports add cents, never doubles.
qint64 toCents(double amount);

}  // namespace reporting
