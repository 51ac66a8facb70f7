/*
 * Reads the values of one opened reservation, looking each up in `raw` first. Status, notes and
 * service names fall back to `block`; the service maps, phone and client id come from `raw` alone.
 */
#include "features/calendar/day/calendar_slots_desktop_models.h"

#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/value_readers.h"

namespace calendar {

QString DesktopReservationDetails::status() const {
    // The fallback depends on the key being absent, not on its value: a "status" that is present
    // but empty still goes through `textForm`, and the block's status is not used.
    const auto it = raw.constFind(QStringLiteral("status"));
    return it == raw.cend() ? block.status : base::textForm(*it);
}

QString DesktopReservationDetails::notes() const {
    const auto it = raw.constFind(QStringLiteral("notes"));
    return it == raw.cend() ? block.notes : base::textForm(*it);
}

QList<ReservationServiceDetail> DesktopReservationDetails::serviceDetails() const {
    return parseReservationServiceDetails(raw);
}

QStringList DesktopReservationDetails::services() const {
    QStringList names;
    for (const ReservationServiceDetail &s : serviceDetails()) names.append(s.name);
    return names.isEmpty() ? block.serviceNames : names;
}

QList<QVariantMap> DesktopReservationDetails::rawServices() const {
    QList<QVariantMap> out;
    const auto list = base::asList(raw.value(QStringLiteral("services")));
    // A "services" value that is missing or not a list gives an empty result.
    if (!list) return out;
    for (const QVariant &e : *list)
        if (const auto m = base::asMap(e)) out.append(*m);
    return out;
}

QString DesktopReservationDetails::clientPhone() const {
    const QVariant v = base::firstNonNull(raw, {"clientPhone", "phone", "clientMobile"});
    return base::isNone(v) ? QString() : base::textForm(v);
}

std::optional<QString> DesktopReservationDetails::clientId() const { return reservationClientId(raw); }

}  // namespace calendar
