#pragma once

// Booking access by client: an employee may accept bookings only from chosen clients. Clients
// are named there by a one-way hash of their user id; the employee entry holds the allowed set
// under "clientBookingFilter" = {"enabled": true, "allowedClientUidHashes": {hash: true, ...}}.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace core {

// The SHA-256 of the trimmed uid's UTF-8 bytes as 64 lower-case hexadecimal digits; "" for a
// blank uid. The uid's letter case is kept.
QString clientUidHash(const QString &uid);

// The allowed hashes of an employee entry; none when the employee has no filter (every client
// may book): "clientBookingFilter" is not a map or its "enabled" is not the boolean true. An
// enabled filter without an "allowedClientUidHashes" map allows nobody (empty set).
std::optional<QSet<QString>> parseAllowedClientUidHashes(const QVariantMap &employeeEntry);

// The "clientBookingFilter" map to store for these hashes (trimmed, lower-cased, once each,
// sorted).
QVariantMap clientBookingFilterMap(const QStringList &hashes);
QVariantMap clientBookingFilterMap(const QSet<QString> &hashes);

}  // namespace core
