#pragma once

// A client's figures and reservation history, derived from that client's reservations and
// nothing else: applying a change twice, late, or after a restart gives the same record.
//
// What counts where (the readers of the client book):
//   status (trimmed, lower-cased; "completed"/"finished" = "done", "canceled" = "cancelled",
//   "noshow"/"no-show" = "no_show")  -> counts
//     every reservation of the client (not a block)      -> "total", "employeesCount", "servicesCount"
//     "done"                                              -> "done", and the money below
//     "denied"                                            -> "denied"
//     "no_show"                                           -> "no_show"
//     "cancelled" by the client ("cancelledBy" = "client",
//       or the reason "client_cancel")                    -> "cancel_client"
//     "cancelled" by the business ("cancelledBy" owner,
//       business or employee, or any other reason)        -> "cancel_owner"
//     "cancelled" with neither                            -> "cancel_unknown"
//   money, in KM, of done reservations only: services by the reservation's amount rule (its
//   total, else its services' prices), sales by its "sale" summary's "tp" (a rolled-back sale
//   has none); "totalSpent" is both.

#include "platform/docs/model/document.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace cloud {

struct ClientRecordFigures {
    QVariantList history;  // one entry per reservation, newest first
    QVariantMap counts;
    double totalSpent = 0;
    double totalSpentServices = 0;
    double totalSpentSales = 0;
    QVariantMap employeesCount;
    QVariantMap servicesCount;
    // The index entry's figures: the latest reservation, and the sums.
    QVariantMap last;
    QVariantMap stats;
    // The client as the latest reservation names it (written only where the record has none).
    QString name, email, phone, clientUid;

    // The record's derived fields, as stored.
    QVariantMap recordFields() const;
};

class ClientRecordBuilder {
public:
    // The client a reservation belongs to; "" for a block or a reservation without a client.
    static QString clientIdOf(const QVariantMap &reservation);
    static QString normalizedStatus(const QVariant &status);
    // "cancel_client", "cancel_owner" or "cancel_unknown".
    static QString cancelSide(const QVariantMap &reservation);
    static QVariantMap historyEntry(const docs::Document &reservation);
    // The reservations of one client, in any order.
    static ClientRecordFigures build(const QList<docs::Document> &reservations);
};

}  // namespace cloud
