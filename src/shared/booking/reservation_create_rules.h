#pragma once

// The checks of a reservation document that the desk sends for creation, and the used-slots
// entries it takes in its day's document: every key it holds, and one employee lock per
// segment-plan entry with an employee, else per employee of the booking over the whole booking.
// Lock minutes count from the start day's midnight; an end on a later day is 24:00 (1440).
// Days and minutes are read in the zone given (the server's); a reservation whose own local
// fields ("slots" with "startHm" and "endHm") say other times is refused, so no lock ever
// disagrees with the times the desk wrote.

#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantMap>

namespace booking {

// What the server function was asked to create.
struct NewReservationRequest {
    QString citySlug;
    QString businessId;
    QString reservationId;
    QString usedSlotsDocId;
    QVariantMap data;  // time values as docs::Timestamp
};

// What a new reservation takes in the used-slots document of its day.
struct ReservationSlotClaim {
    QString day;       // "yyyy-MM-dd", the used-slots document id
    QStringList keys;  // every key of the reservation, sorted
    QList<UsedSlotEmployeeLock> locks;

    QStringList equipmentKeys() const;
    // {"keys": {key: true}, "k": {equipment key: true}, "l": {lock id: lock}}, for a
    // set-with-merge into the day's document (the caller adds "updatedAt").
    QVariantMap toMergeMap() const;
};

class ReservationCreateRules {
public:
    static const QString &invalidDataMessage();  // "Neispravni podaci rezervacije."
    static const QString &slotTakenMessage();    // "Termin je u međuvremenu zauzet. Izaberite drugi."
    static const QString &noEquipmentMessage();  // "Nema slobodnog pribora za ovaj termin."

    // The request as an owner's booking: "usedSlotsDocId" a real day equal to the data's
    // "dateYmd"; the data's "reservationId", "businessId" and "citySlug" those of the request;
    // status "confirmed", "pending" or "blocked"; "bookingSource" "owner_app"; "startAt" before
    // "endAt" and on that day in local time; every key of that day and, for employee keys, of an
    // employee of the booking; segment-plan entries inside the booking. Throws
    // base::AppError::stateError(invalidDataMessage()) otherwise.
    static ReservationSlotClaim claimOf(const NewReservationRequest &request,
                                        const QTimeZone &zone = QTimeZone::systemTimeZone());

    // The entries of a reservation document, whatever its status or source, in the used-slots
    // document of `day` ("yyyy-MM-dd"), its locks held by `lockReservationId`: the time, key and
    // segment-plan checks of claimOf. Throws base::AppError::stateError(invalidDataMessage()).
    static ReservationSlotClaim claimOfData(const QString &lockReservationId, const QString &day,
                                            const QVariantMap &data,
                                            const QTimeZone &zone = QTimeZone::systemTimeZone());

    // Refuses a reservation whose slot entries' "startHm" and "endHm" are not the times `zone`
    // reads from their "startAt" and "endAt": it was written on a clock of another zone. The
    // state error names both zones (zoneMismatchMessage). Entries without those fields pass.
    static void checkLocalTimes(const QVariantMap &data, const QTimeZone &zone);
    // "The reservation's times were written in UTC+01:00, the server reads them in UTC
    // (UTC+00:00)…", in Bosnian: the zone the desk wrote in, as the offset its fields show at
    // `at`, and the server's zone by name and offset.
    static QString zoneMismatchMessage(int deskOffsetSeconds, const QTimeZone &zone, const QDateTime &at);

    // Refuses a claim that meets the day as stored: a lock overlapping one of the same employee
    // and day (slotTakenMessage), or an equipment key whose quarter hour is in use
    // (noEquipmentMessage). Throws base::AppError::stateError.
    static void checkFree(const ReservationSlotClaim &claim, const UsedSlotMonthData &day);
};

}  // namespace booking
