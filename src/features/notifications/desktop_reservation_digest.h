#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace notifications {

// What the notifications compare of one reservation between two snapshots.
struct DesktopReservationDigest {
    base::BusinessPath business;
    QString reservationDocId;
    QDateTime startAt;  // local time
    QString status;     // trimmed, lower case, "no-show" as "no_show"
    qint64 ownerUnread = 0;
    QString clientName;
    QString employeeName;
    QString serviceLabel;
    bool notifiable = true;  // false for a time block

    // None when "startAt" is neither a stored timestamp nor a date-time.
    static std::optional<DesktopReservationDigest> fromDoc(const base::BusinessPath &business, const QVariantMap &data,
                                                           const QString &id);
    // "clientName", else "clientEmail", trimmed; "Klijent" when empty.
    static QString clientNameOf(const QVariantMap &data);
    // The first named service, else the first of "serviceNames", else "Usluga".
    static QString serviceLabelOf(const QVariantMap &data);

    // The notification's data: type, the ids, startAt (ms), status, client, employee, service.
    QVariantMap toNotificationData(const QString &type) const;
    QString deeplink() const;
};

}  // namespace notifications
