/*
 * Turns a reservation document into the keys and employee locks it takes on one day, and tests
 * such a claim against what the day already holds. claimOf() matches the document with the request
 * and hands over to claimOfData(), which reads the times in the given zone, gathers the employees,
 * builds the locks and checks the keys last. checkFree() compares a finished claim with day data
 * its caller supplies and writes nothing. Refusals leave as state errors, so a returned claim
 * holds at least one lock.
 */
#include "shared/booking/reservation_create_rules.h"

#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_keys.h"

#include <QtCore/QDate>
#include <QtCore/QSet>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace booking {

namespace {

[[noreturn]] void invalid() { throw base::AppError::stateError(ReservationCreateRules::invalidDataMessage()); }

// A value that is not text counts as empty instead of being converted, so a stored number does not
// match a text id of the same digits.
QString exactText(const QVariantMap &data, const char *key) {
    const QVariant v = data.value(QString::fromLatin1(key));
    return base::isText(v) ? v.toString() : QString();
}

// A stored time value as a local date-time; anything else refuses the request.
QDateTime timeOf(const QVariantMap &map, const char *key) {
    const auto dt = timestampOrDateTime(map.value(QString::fromLatin1(key)));
    if (!dt || !dt->isValid()) invalid();
    return *dt;
}

// The wall-clock minute of `dt` in `zone` counted from `day`'s midnight: a time on a later
// day is 1440.
int minuteOnDay(const QDateTime &dt, const QDate &day, const QTimeZone &zone) {
    const QDateTime local = dt.toTimeZone(zone);
    if (local.date() > day) return 1440;
    // A time before the day has no minute here; it refuses the request rather than counting below
    // zero.
    if (local.date() < day) invalid();
    return local.time().hour() * 60 + local.time().minute();
}

QString utcOffsetText(int seconds) {
    // The sign is written apart, so the split works on the absolute value: -5400 gives 90 minutes
    // and "UTC-01:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString ReservationCreateRules::zoneMismatchMessage(int deskOffsetSeconds, const QTimeZone &zone, const QDateTime &at) {
    const QString name = QString::fromUtf8(zone.id());
    return QString::fromUtf8(
               "Vrijeme rezervacije je zapisano u zoni %1, a server ga čita u zoni %2 (%3). "
               "Serveru treba podesiti vremensku zonu salona (serve --time-zone).")
        .arg(utcOffsetText(deskOffsetSeconds), name.isEmpty() ? QStringLiteral("?") : name,
             utcOffsetText(zone.offsetFromUtc(at)));
}

void ReservationCreateRules::checkLocalTimes(const QVariantMap &data, const QTimeZone &zone) {
    const QDate day = QDate::fromString(exactText(data, "dateYmd"), QStringLiteral("yyyy-MM-dd"));
    const auto entries = base::asList(data.value(QStringLiteral("slots")));
    if (!entries) return;
    for (const QVariant &value : *entries) {
        const auto slot = base::asMap(value);
        if (!slot) continue;
        for (const auto &[timeKey, hmKey] : {std::pair{"startAt", "startHm"}, std::pair{"endAt", "endHm"}}) {
            const auto at = timestampOrDateTime(slot->value(QString::fromLatin1(timeKey)));
            const QString written = exactText(*slot, hmKey);
            const QTime wall = QTime::fromString(written, QStringLiteral("HH:mm"));
            // Fields that do not read are skipped, not refused: claimOfData() checks the booking's
            // own "startAt" and "endAt" itself after this call.
            if (!at || !at->isValid() || !wall.isValid()) continue;
            // Only the entry at the booking's own start or end: other entries may be older
            // writers' and say nothing of the clock the booking's times were written on.
            const auto own = timestampOrDateTime(data.value(QString::fromLatin1(timeKey)));
            if (!own || *own != *at) continue;
            const QDateTime read = at->toTimeZone(zone);
            if (read.time().toString(QStringLiteral("HH:mm")) == written) continue;
            // The desk's offset as its own fields show it: the written wall-clock time on the
            // booking's day (or the nearest one) less the instant.
            const QDate on = day.isValid() ? day : read.date();
            // Reading the written wall-clock time as if it were UTC leaves the desk's offset as
            // the difference: 10:00 written for the instant 09:00 UTC gives 3600.
            qint64 offset = QDateTime(on, wall, QTimeZone::utc()).toSecsSinceEpoch() - at->toSecsSinceEpoch();
            // A wall-clock time that belongs to a neighbouring date puts the difference a day off,
            // so a day is taken away or added where that brings it nearer to zero. An end written
            // as 00:30 for 23:30 UTC on the booking's day gives -82800 first and 3600 after the
            // second shift.
            for (const qint64 shift : {qint64(86400), qint64(-86400)}) {
                if (std::abs(offset - shift) < std::abs(offset)) offset -= shift;
            }
            throw base::AppError::stateError(zoneMismatchMessage(int(offset), zone, *at));
        }
    }
}

const QString &ReservationCreateRules::invalidDataMessage() {
    static const QString m = QStringLiteral("Neispravni podaci rezervacije.");
    return m;
}

const QString &ReservationCreateRules::slotTakenMessage() {
    static const QString m = QStringLiteral("Termin je u međuvremenu zauzet. Izaberite drugi.");
    return m;
}

const QString &ReservationCreateRules::noEquipmentMessage() {
    static const QString m = QStringLiteral("Nema slobodnog pribora za ovaj termin.");
    return m;
}

QStringList ReservationSlotClaim::equipmentKeys() const {
    QStringList out;
    for (const QString &k : keys) {
        if (isEquipmentUsedSlotKey(k)) out << k;
    }
    return out;
}

// Entries are keyed by slot key and lock id, so a merge puts them beside those of other bookings;
// an equipment key stands in both "keys" and "k".
QVariantMap ReservationSlotClaim::toMergeMap() const {
    QVariantMap all, equipment, locksMap;
    for (const QString &k : keys) {
        all.insert(k, true);
        if (isEquipmentUsedSlotKey(k)) equipment.insert(k, true);
    }
    for (const UsedSlotEmployeeLock &lock : locks) locksMap.insert(lock.lockId, lock.toMap());
    return {{QStringLiteral("keys"), all}, {QStringLiteral("k"), equipment}, {QStringLiteral("l"), locksMap}};
}

ReservationSlotClaim ReservationCreateRules::claimOf(const NewReservationRequest &r, const QTimeZone &zone) {
    const QVariantMap &data = r.data;
    const QDate day = QDate::fromString(r.usedSlotsDocId, QStringLiteral("yyyy-MM-dd"));
    // The day is written back and compared, so only the one spelling with leading zeros is
    // accepted; the same text names the document and goes into each lock.
    if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != r.usedSlotsDocId) invalid();
    if (exactText(data, "dateYmd") != r.usedSlotsDocId || exactText(data, "reservationId") != r.reservationId ||
        exactText(data, "businessId") != r.businessId || exactText(data, "citySlug") != r.citySlug) {
        invalid();
    }
    static const QStringList statuses{QStringLiteral("confirmed"), QStringLiteral("pending"),
                                      QStringLiteral("blocked")};
    if (!statuses.contains(exactText(data, "status")) || exactText(data, "bookingSource") != QLatin1String("owner_app"))
        invalid();
    return claimOfData(r.reservationId, r.usedSlotsDocId, data, zone);
}

ReservationSlotClaim ReservationCreateRules::claimOfData(const QString &lockReservationId, const QString &dayId,
                                                         const QVariantMap &data, const QTimeZone &zone) {
    const QDate day = QDate::fromString(dayId, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != dayId) invalid();
    checkLocalTimes(data, zone);
    const QDateTime start = timeOf(data, "startAt");
    const QDateTime end = timeOf(data, "endAt");
    // Only the start is held to the day. The end may lie on a later one and then counts as minute
    // 1440.
    if (!(start < end) || start.toTimeZone(zone).date() != day) invalid();
    const int startMinute = minuteOnDay(start, day, zone);
    const int endMinute = std::min(minuteOnDay(end, day, zone), 1440);

    // The booking's employees: the lane's, the second of a two-employee booking, and every
    // employee of the segment plan.
    const QString primary = exactText(data, "employeeId").trimmed();
    if (primary.isEmpty()) invalid();
    QStringList employees{primary};
    // The list of ids matters only for a two-employee booking and must then be readable. Repeated
    // ids collapse into one, since without a segment plan each entry of `employees` takes a lock
    // of its own.
    if (base::isTrue(data.value(QStringLiteral("dualEmployee")))) {
        const auto ids = base::asList(data.value(QStringLiteral("employeeIds")));
        if (!ids) invalid();
        for (const QVariant &id : *ids) {
            const QString t = base::isText(id) ? id.toString().trimmed() : QString();
            if (t.isEmpty()) invalid();
            if (!employees.contains(t)) employees << t;
        }
    }

    ReservationSlotClaim claim;
    claim.day = dayId;
    const auto addLock = [&](const QString &employee, int s, int e) {
        // In a booking from 23:00 to 01:00, a segment from 00:15 to 00:45 arrives as 1440 to 1440
        // and leaves no lock.
        if (s >= e) return;  // nothing of it on this day
        claim.locks.append(
            {UsedSlotLockId::of(lockReservationId, employee, s, e), lockReservationId, employee, dayId, s, e});
    };

    const QVariant planValue = data.value(QStringLiteral("segmentPlan"));
    const auto plan = base::asList(planValue);
    // A plan that is present but is not a list is refused, while an absent or empty one leads to
    // locks over the whole booking.
    if (!base::isNone(planValue) && !plan) invalid();
    if (plan && !plan->isEmpty()) {
        for (const QVariant &entryValue : *plan) {
            const auto entry = base::asMap(entryValue);
            if (!entry) invalid();
            const QDateTime from = timeOf(*entry, "startAt");
            const QDateTime to = timeOf(*entry, "endAt");
            if (from < start || to > end || !(from < to)) invalid();
            const QVariant employeeValue = entry->value(QStringLiteral("employeeId"));
            const QString employee = base::isText(employeeValue) ? employeeValue.toString().trimmed() : QString();
            if (employee.isEmpty()) continue;  // a passive segment holds nobody
            // Plan employees join the list before the keys are checked, so somebody who appears
            // only in the plan may own keys of this booking.
            if (!employees.contains(employee)) employees << employee;
            addLock(employee, minuteOnDay(from, day, zone), std::min(minuteOnDay(to, day, zone), 1440));
        }
    } else {
        for (const QString &employee : employees) addLock(employee, startMinute, endMinute);
    }
    // A plan whose segments all lack an employee, or whose worked segments all lie after midnight,
    // would hold nobody's time on this day.
    if (claim.locks.isEmpty()) invalid();

    claim.keys = allReservationUsedSlotKeys(data);
    for (const QString &key : claim.keys) {
        const auto parsed = parseUsedSlotKey(key);
        if (!parsed || parsed->day != claim.day) invalid();
        // An employee key must belong to someone gathered above; otherwise the booking would mark
        // the time of a person it does not involve.
        if (!isEquipmentUsedSlotKey(key) && !employees.contains(parsed->owner)) invalid();
    }
    return claim;
}

void ReservationCreateRules::checkFree(const ReservationSlotClaim &claim, const UsedSlotMonthData &day) {
    for (const UsedSlotEmployeeLock &lock : claim.locks) {
        for (const UsedSlotEmployeeLock &other : day.employeeLocks) {
            // Two spans overlap when each starts before the other ends, so locks that only touch
            // pass: 600 to 630 and 630 to 660 do not collide, 600 to 631 and 630 to 660 do.
            if (other.employeeId == lock.employeeId && other.dateYmd == lock.dateYmd &&
                lock.startMinute < other.endMinute && other.startMinute < lock.endMinute) {
                throw base::AppError::stateError(slotTakenMessage());
            }
        }
    }
    for (const QString &key : claim.equipmentKeys()) {
        // The key is projected onto its quarter hour before the lookup, so a key written off that
        // grid still meets the period it falls in.
        const auto period = projectEquipmentKeyToPeriod(key);
        if (period && day.usedKeys.contains(*period)) throw base::AppError::stateError(noEquipmentMessage());
    }
}

}  // namespace booking
