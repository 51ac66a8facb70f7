/*
 * Reduces a loosely typed reservation document to a fixed set of normalized fields. fromDoc reads
 * the start first and gives up without it; the other fields have fallbacks, so missing or oddly
 * typed values do not make it fail. The helpers at the top absorb the type differences, and
 * toNotificationData and deeplink then work from the finished digest alone.
 */
#include "features/notifications/desktop_reservation_digest.h"

#include "features/notifications/reservation_focus_link.h"
#include "platform/docs/model/value.h"

#include <QtCore/QVariantList>

namespace notifications {

namespace {

// An empty string counts as present, which decides when the fallbacks below apply.
bool isAbsent(const QVariant &v) { return !v.isValid() || v.isNull(); }

QString textOf(const QVariant &v) { return isAbsent(v) ? QString() : v.toString(); }

// The first present member's text, trimmed.
QString firstText(const QVariantMap &data, const QString &key, const QString &fallbackKey) {
    // The fallback is read only when the first member is absent. A clientName of "  " is present
    // and trims to empty, so clientEmail is not consulted and clientNameOf returns "Klijent".
    const QVariant v = data.value(key);
    return textOf(isAbsent(v) ? data.value(fallbackKey) : v).trimmed();
}

// A date written as text is not parsed: it yields nothing, as does an invalid QDateTime.
std::optional<QDateTime> startOf(const QVariant &v) {
    if (v.metaType() == QMetaType::fromType<docs::Timestamp>())
        return v.value<docs::Timestamp>().toDateTime().toLocalTime();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime at = v.toDateTime();
        if (at.isValid()) return at.toLocalTime();
    }
    return std::nullopt;
}

// Takes the count as an integer, a floating number or text, and answers 0 for what it cannot read.
// The sign is not checked, so a negative count passes through.
qint64 ownerUnreadOf(const QVariant &chat) {
    if (chat.typeId() != QMetaType::QVariantMap) return 0;
    const QVariant owner = chat.toMap().value(QStringLiteral("owner"));
    switch (owner.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return owner.toLongLong();
    case QMetaType::Double:
    // Truncates toward zero: 2.9 becomes 2.
    case QMetaType::Float: return qint64(owner.toDouble());
    default: break;
    }
    if (isAbsent(owner)) return 0;
    bool ok = false;
    // The text must be a whole number: "3" gives 3, while "3.5" and "abc" give 0.
    const qint64 parsed = owner.toString().toLongLong(&ok);
    return ok ? parsed : 0;
}

}  // namespace

QString DesktopReservationDigest::clientNameOf(const QVariantMap &data) {
    const QString name = firstText(data, QStringLiteral("clientName"), QStringLiteral("clientEmail"));
    return name.isEmpty() ? QStringLiteral("Klijent") : name;
}

QString DesktopReservationDigest::serviceLabelOf(const QVariantMap &data) {
    const QVariant services = data.value(QStringLiteral("services"));
    if (services.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : services.toList()) {
            // Entries that are not maps, or whose name is blank, are passed over: names " " and
            // "Cut" give "Cut". If none is left, the search goes on in serviceNames.
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            const QString name = textOf(entry.toMap().value(QStringLiteral("name"))).trimmed();
            if (!name.isEmpty()) return name;
        }
    }
    const QVariant names = data.value(QStringLiteral("serviceNames"));
    if (names.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : names.toList()) {
            const QString name = textOf(entry).trimmed();
            if (!name.isEmpty()) return name;
        }
    }
    return QStringLiteral("Usluga");
}

std::optional<DesktopReservationDigest> DesktopReservationDigest::fromDoc(const base::BusinessPath &business,
                                                                          const QVariantMap &data, const QString &id) {
    const std::optional<QDateTime> start = startOf(data.value(QStringLiteral("startAt")));
    // The start is the one required field, so callers must expect an empty result.
    if (!start) return std::nullopt;
    DesktopReservationDigest d;
    d.business = business;
    d.reservationDocId = id;
    d.startAt = *start;
    d.status = textOf(data.value(QStringLiteral("status"))).trimmed().toLower();
    // Compared after trimming and lower-casing, so " No-Show " also ends as "no_show" and a mere
    // change of spelling does not look like a change of status.
    if (d.status == QStringLiteral("no-show")) d.status = QStringLiteral("no_show");
    d.ownerUnread = ownerUnreadOf(data.value(QStringLiteral("chat_unread")));
    d.clientName = clientNameOf(data);
    d.employeeName = firstText(data, QStringLiteral("employeeName"), QStringLiteral("employeeId"));
    d.serviceLabel = serviceLabelOf(data);
    // A blocked entry still gets a full digest and is merely flagged. A missing status is an empty
    // string and so counts as notifiable.
    d.notifiable = d.status != QStringLiteral("blocked");
    return d;
}

// The start travels as milliseconds since the epoch, which name the same moment in any time zone,
// unlike the local time held in the field.
QVariantMap DesktopReservationDigest::toNotificationData(const QString &type) const {
    return {{QStringLiteral("type"), type},
            {QStringLiteral("cityCollection"), business.cityCollection()},
            {QStringLiteral("businessId"), business.businessId()},
            {QStringLiteral("reservationDocId"), reservationDocId},
            {QStringLiteral("startAt"), startAt.toMSecsSinceEpoch()},
            {QStringLiteral("status"), status},
            {QStringLiteral("clientName"), clientName},
            {QStringLiteral("employeeName"), employeeName},
            {QStringLiteral("serviceLabel"), serviceLabel}};
}

QString DesktopReservationDigest::deeplink() const {
    return ReservationFocusLink::build(business, reservationDocId, startAt);
}

}  // namespace notifications
