/*
 * Checks a list of edited services and works out what a reservation and its day's used-slot maps
 * become when those services replace the old ones. It writes nothing itself: the result is a set
 * of field updates and the finished maps. The new length is settled first, since the end time, the
 * slot keys and the claim on the day all follow from it. Errors thrown by the booking rules are
 * turned into DocsError on the way out, so callers have one error type to handle for them.
 */
#include "cloud/functions/services_update_plan.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/edited_services_plan.h"
#include "shared/booking/equipment_capacities.h"
#include "shared/booking/reservation_create_rules.h"
#include "shared/booking/reservation_payload.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"

#include <QtCore/QSet>

namespace cloud::reservation_functions {

namespace {

// Marked noreturn so that code after a failed check can use the checked value directly.
[[noreturn]] void fail(const char *code, const QString &message) {
    throw docs::DocsError(QString::fromLatin1(code), message);
}

// For data of the wrong shape: the message is the same whichever check failed, and only the code
// tells a bad argument from a bad stored document.
[[noreturn]] void invalidData(const char *code) { fail(code, booking::ReservationCreateRules::invalidDataMessage()); }

// Keeps counts and versions stored as 64-bit integers whatever integer type they were computed in.
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

QVariantList listOf(const QStringList &texts) {
    QVariantList out;
    for (const QString &t : texts) out << t;
    return out;
}

// Text only: a value of another type gives an empty string and is not converted.
QString text(const QVariant &v) { return base::isText(v) ? v.toString() : QString(); }

// A day longer than this is no length of one service.
constexpr qint64 kMaxServiceMinutes = 24 * 60;

}  // namespace

// Checks the shape of each entry first and the booking rules on the whole list afterwards, so
// those rules are given maps with a usable length.
QList<QVariantMap> parseEditedServices(const QVariant &value) {
    const auto list = base::asList(value);
    if (!list) invalidData("invalid-argument");
    QList<QVariantMap> services;
    for (const QVariant &entry : *list) {
        const auto map = base::asMap(entry);
        if (!map) invalidData("invalid-argument");
        const auto minutes = base::truncatedNumber(map->value(QStringLiteral("durationMin")));
        // Zero is accepted for a single service, as is a full day of 1440 minutes; the sum is
        // checked later, when the plan is made.
        if (!minutes || *minutes < 0 || *minutes > kMaxServiceMinutes) invalidData("invalid-argument");
        const QVariant equipment = map->value(QStringLiteral("equipment"));
        if (!base::isNone(equipment) && !base::asMap(equipment)) invalidData("invalid-argument");
        services << *map;
    }
    // The rule's own message is kept, and only the error type and code change.
    try {
        booking::checkEditedServices(services);
    } catch (const base::AppError &e) {
        fail("invalid-argument", e.message());
    }
    return services;
}

// Goes from cheap checks to costly ones: state and kind of the reservation, its start and
// employee, the new length, the keys, and last the claim against other bookings. A failure at any
// stage throws, so the caller gets a complete update or none.
ServicesUpdate planServicesUpdate(const ReservationTarget &target, const std::optional<QVariantMap> &reservation,
                                  const QVariantMap &usedSlotsDoc, const QVariantMap &businessDoc,
                                  const QList<QVariantMap> &services, const QTimeZone &zone) {
    if (!reservation) fail("not-found", QStringLiteral("Rezervacija ne postoji."));
    const QVariantMap &data = *reservation;
    // Trimmed and lower-cased, so a stored " Pending" counts as pending.
    const QString status = base::textForm(data.value(QStringLiteral("status"))).trimmed().toLower();
    if (status != QLatin1String("pending") && status != QLatin1String("confirmed"))
        fail("failed-precondition", QString::fromUtf8("Možeš uređivati samo pending ili confirmed rezervacije."));
    // The reservation itself must be of the kind its new services may be: one employee, no segments.
    const auto plan = base::asList(data.value(QStringLiteral("segmentPlan")));
    // The flag is looked up under both spellings, and a non-empty segment plan is enough without
    // either.
    if ((plan && !plan->isEmpty()) || base::isTrue(data.value(QStringLiteral("segmentedservices"))) ||
        base::isTrue(data.value(QStringLiteral("segmentedServices"))))
        fail("failed-precondition",
             QString::fromUtf8("Segmentirane usluge trenutno nisu podržane u uređivanju usluga."));
    if (base::isTrue(data.value(QStringLiteral("dualEmployee"))))
        fail("failed-precondition",
             QString::fromUtf8("Usluge sa dva radnika trenutno nisu podržane u uređivanju usluga."));

    const std::optional<QDateTime> startAt = booking::timestampOrDateTime(data.value(QStringLiteral("startAt")));
    if (!startAt || !startAt->isValid()) invalidData("failed-precondition");
    // Read in the server's zone, and only when that is the clock the desk wrote the slot on.
    try {
        booking::ReservationCreateRules::checkLocalTimes(data, zone);
    } catch (const base::AppError &e) {
        fail("failed-precondition", e.message());
    }
    // The day and the minutes of the day must come from the same local clock, because both go into
    // the slot keys.
    const QDateTime start = startAt->toTimeZone(zone);
    const QString day = start.date().toString(QStringLiteral("yyyy-MM-dd"));
    // The entries live in the start's own day document; an older month document is not re-keyed here.
    if (usedSlotsDocIdOf(data) != day) invalidData("failed-precondition");
    // The slot keys and the map of keys per employee are both built on this id, so an empty one
    // cannot be planned.
    const QString employee = text(data.value(QStringLiteral("employeeId"))).trimmed();
    if (employee.isEmpty()) invalidData("failed-precondition");

    // The length: the equipment plan's, else the base the owner chose plus the services that count.
    QVariantList orderedServices;
    for (const QVariantMap &s : services) orderedServices << s;
    std::optional<booking::EquipmentPlanV2Result> equipmentPlan;
    qint64 duration = 0;
    try {
        // With equipment, the plan decides both the length and the list of services that is
        // stored; the list as sent is replaced by the plan's.
        if (booking::businessUsesEquipment(businessDoc)) {
            equipmentPlan = booking::planEditedServices(data, usedSlotsDoc, services, start);
            duration = equipmentPlan->durationMin;
            orderedServices = equipmentPlan->services;
        } else {
            // A negative or missing base counts as 0. With a base of 10, a service of 30 and one
            // of 20 whose affectsDuration is false, the length is 40.
            duration = std::max<qint64>(
                0, base::truncatedNumber(data.value(QStringLiteral("manualBaseDurationMin"))).value_or(0));
            for (const QVariantMap &s : services) {
                if (base::isFalse(s.value(QStringLiteral("affectsDuration")))) continue;
                duration += base::truncatedNumber(s.value(QStringLiteral("durationMin"))).value_or(0);
            }
        }
    } catch (const base::AppError &e) {
        fail("failed-precondition", e.message());
    } catch (const booking::UsedSlotsFormatError &e) {
        fail("failed-precondition", e.message());
    }
    if (duration < 1) fail("failed-precondition", QString::fromUtf8("Trajanje usluga mora biti veće od 0."));
    const QDateTime end = start.addSecs(duration * 60);
    // Ending exactly at midnight is still inside the day: a 23:00 start allows 60 minutes, and 75
    // are refused.
    if (end > QDateTime(start.date().addDays(1), QTime(0, 0), zone))
        fail("failed-precondition", QString::fromUtf8("Trajanje mora biti unutar jednog dana."));

    // The keys: the employee's on the reservation's slot period, then the plan's equipment keys.
    const qint64 snap = base::truncatedNumber(data.value(QStringLiteral("snapMinutes"))).value_or(0);
    // A missing, zero or negative snap falls back to 15-minute slots.
    const int period = snap > 0 ? int(snap) : 15;
    const int startMinute = start.time().hour() * 60 + start.time().minute();
    // An end at midnight falls on the next date and would read as minute 0, before the start.
    // Counted as 1440, a booking from 23:00 to midnight covers minutes 1380 to 1440.
    const int endMinute = end.date() > start.date() ? 1440 : end.time().hour() * 60 + end.time().minute();
    const QStringList employeeKeys = booking::employeeSlotKeys(employee, day, startMinute, endMinute, period);
    const QStringList equipmentKeys = equipmentPlan ? equipmentPlan->keys : QStringList();

    // Names and equipment needs are taken from the final list, after a plan may have replaced it,
    // so they match the services stored beside them. Units that do not read as a number are left
    // out.
    QStringList names;
    booking::EquipmentCapacities requirements;
    for (const QVariant &s : orderedServices) {
        const QVariantMap map = s.toMap();
        names << base::textForm(map.value(QStringLiteral("name")));
        if (const auto equipment = base::asMap(map.value(QStringLiteral("equipment")))) {
            for (auto it = equipment->cbegin(); it != equipment->cend(); ++it) {
                if (const auto units = base::truncatedNumber(it.value())) requirements.insert(it.key(), int(*units));
            }
        }
    }
    QList<QVariantMap> oldSlots;
    for (const QVariant &slot : base::asList(data.value(QStringLiteral("slots"))).value_or(QVariantList()))
        if (const auto m = base::asMap(slot)) oldSlots << *m;
    // The first old slot is the base, or an empty map when there is none, so its other fields
    // survive while the times are overwritten. Whatever number of slots was stored, one is written
    // back.
    QVariantMap slot = oldSlots.value(0);
    const QVariantMap entry = booking::ReservationPayload::slotEntry(start, end);
    for (auto it = entry.cbegin(); it != entry.cend(); ++it) slot.insert(it.key(), it.value());
    slot.insert(QStringLiteral("startHm"), start.toString(QStringLiteral("HH:mm")));
    slot.insert(QStringLiteral("endHm"), end.toString(QStringLiteral("HH:mm")));

    ServicesUpdate out;
    QVariantMap &u = out.reservationUpdate;
    u.insert(QStringLiteral("services"), orderedServices);
    u.insert(QStringLiteral("serviceNames"), listOf(names));
    u.insert(QStringLiteral("servicesCount"), integer(names.size()));
    u.insert(QStringLiteral("endAt"), QVariant::fromValue(docs::Timestamp::fromDateTime(end)));
    u.insert(QStringLiteral("slots"), QVariantList{slot});
    // The combined list is sorted so that equal sets of keys are stored in the same order; the
    // lists per employee and for equipment keep their own.
    QStringList allKeys = employeeKeys + equipmentKeys;
    std::sort(allKeys.begin(), allKeys.end());
    u.insert(QStringLiteral("usedSlotKeys"), listOf(allKeys));
    u.insert(QStringLiteral("usedSlotKeysByEmployee"), QVariantMap{{employee, listOf(employeeKeys)}});
    u.insert(QStringLiteral("usedEquipmentKeys"), listOf(equipmentKeys));
    // With no needs left the field is deleted, as leaving it out of the update would keep the old
    // services' needs.
    u.insert(QStringLiteral("equipmentRequirements"),
             requirements.isEmpty() ? docs::FieldValue::deleteField() : QVariant(requirements.toMap()));
    if (equipmentPlan) {
        u.insert(QStringLiteral("equipmentPlanVersion"), integer(2));
        u.insert(QStringLiteral("equipmentPlan"), equipmentPlan->equipmentPlan);
        u.insert(QStringLiteral("equipmentPlanExplanation"), equipmentPlan->equipmentPlanExplanation);
    } else {
        // A plan of the old services would describe services the reservation no longer has.
        for (const char *key : {"equipmentPlanVersion", "equipmentPlan", "equipmentPlanExplanation"})
            if (data.contains(QLatin1String(key))) u.insert(QString::fromLatin1(key), docs::FieldValue::deleteField());
    }
    u.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());

    // The day without the reservation's old entries, then its new ones where nobody else is.
    const QString lockId = booking::resolveReservationIdForLocks(data, target.reservationId);
    // The reservation as it will look after the update, so that the new claim is computed from the
    // new end, slots and keys together with the fields that stay.
    QVariantMap newData = data;
    for (auto it = u.cbegin(); it != u.cend(); ++it) newData.insert(it.key(), it.value());
    // This entry may hold a delete marker in place of a map, so the claim is built without it.
    newData.remove(QStringLiteral("equipmentRequirements"));
    try {
        // Locks and keys to release come from the old data; taken from the new data, entries that
        // only the old services used would stay behind.
        QStringList oldLockIds;
        for (const auto &lock : booking::buildEmployeeLocksFromReservationData(data, lockId)) oldLockIds << lock.lockId;
        const QStringList ownKeys = booking::allReservationUsedSlotKeys(data);
        // Release comes before the check, or the reservation would collide with itself: extending
        // 10:00-10:30 to 11:00 claims the 10:00 time again, which it already holds.
        QVariantMap maps = booking::buildReleasedUsedSlotMaps(
            usedSlotsDoc, QSet<QString>(ownKeys.cbegin(), ownKeys.cend()), lockId, oldLockIds);
        const booking::ReservationSlotClaim claim =
            booking::ReservationCreateRules::claimOfData(lockId, day, newData, zone);
        // Throws when the claim meets an entry left by somebody else, which the handler below
        // reports as "failed-precondition".
        booking::ReservationCreateRules::checkFree(claim, booking::UsedSlotMonthData::fromStoredMap(maps));
        const QVariantMap claimed = claim.toMergeMap();
        // The claim is laid over the released maps key by key, so the entries of other
        // reservations on that day are carried through.
        for (const char *field : {"keys", "k", "l"}) {
            const QString f = QString::fromLatin1(field);
            QVariantMap merged = maps.value(f).toMap();
            const QVariantMap added = claimed.value(f).toMap();
            for (auto it = added.cbegin(); it != added.cend(); ++it) merged.insert(it.key(), it.value());
            maps.insert(f, merged);
        }
        out.usedSlotMaps = maps;
    } catch (const base::AppError &e) {
        fail("failed-precondition", e.message());
    } catch (const booking::UsedSlotsFormatError &e) {
        fail("failed-precondition", e.message());
    }
    out.usedSlotsDocId = day;
    return out;
}

}  // namespace cloud::reservation_functions
