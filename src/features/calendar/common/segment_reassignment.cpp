/*
 * Moves one segment, or all active segments, of a pending or confirmed segmented reservation to
 * another employee by computing the document writes without performing them. Each kind of move has
 * two stages: a prepare function checks the reservation and derives the released and new slot
 * keys, then a finish function takes that result with the used-slots data and returns the writes.
 * Slot keys, employee locks and plan entries describe the same occupancy in three forms, so a
 * finish function rewrites them together. A failing check throws before any writes are returned,
 * so the caller has nothing partial to commit.
 */
#include "features/calendar/common/segment_reassignment.h"

#include "features/calendar/common/employee_range_rules.h"
#include "features/calendar/common/owner_edit_stamp.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/used_slot_keys.h"

#include <QtCore/QSet>

#include <algorithm>

namespace calendar::detail {

using base::textForm;
using booking::UsedSlotEmployeeLock;

namespace {

// Does not return, so code after a failed check may rely on the checked condition. The text is
// decoded as UTF-8 because the messages contain Bosnian letters.
[[noreturn]] void fail(const char *message) { throw base::AppError::stateError(QString::fromUtf8(message)); }

// Sorting has to come first, since std::unique drops a duplicate only when it stands next to its
// equal. The caller's list stays untouched because the work is done on a copy.
QStringList distinctSorted(const QStringList &keys) {
    QStringList out = keys;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A stored " Confirmed " compares as "confirmed".
QString lowerStatus(const QVariantMap &data) {
    return textForm(data.value(QStringLiteral("status"))).trimmed().toLower();
}

// The all-lowercase field decides whenever it holds a value, even a false one; the camel-case
// field is read only when the first is missing or null.
bool segmentedFlag(const QVariantMap &data) {
    const QVariant first = data.value(QStringLiteral("segmentedservices"));
    const bool hasFirst = !base::isNone(first);
    return booking::parseBool(hasFirst ? first : data.value(QStringLiteral("segmentedServices")));
}

// Shared gate of both prepare functions. The status is tested first, so a reservation that fails
// both tests reports its status.
void checkMovable(const QVariantMap &data) {
    const QString status = lowerStatus(data);
    if (status != QLatin1String("pending") && status != QLatin1String("confirmed")) {
        fail("Možeš premještati samo pending ili confirmed rezervacije.");
    }
    if (!segmentedFlag(data)) fail("Rezervacija nema segmentirani plan.");
}

// Null means the employee has no entry. The pointer leads into the given map, so it must not be
// used after that map is changed; the callers here look up in the prepared map and edit a copy.
const QStringList *keysOf(const booking::KeysByEmployee &map, const QString &employee) {
    for (const auto &entry : map) {
        if (entry.first == employee) return &entry.second;
    }
    return nullptr;
}

// Replaces the list in place and so keeps the order of employees; an unknown employee is added at
// the end.
void setKeysOf(booking::KeysByEmployee &map, const QString &employee, const QStringList &keys) {
    for (auto &entry : map) {
        if (entry.first == employee) {
            entry.second = keys;
            return;
        }
    }
    map.append({employee, keys});
}

// The string lists are turned into variant lists, the list type that readers such as
// normalizedEquipmentKeys test for.
QVariantMap keysByEmployeeMap(const booking::KeysByEmployee &map) {
    QVariantMap out;
    for (const auto &[employee, keys] : map) out.insert(employee, QVariant(keys).toList());
    return out;
}

// An entry that is not a map becomes an empty map instead of being dropped, so the plan keeps its
// length and positions. Such an entry has no "active" kind, so the moves pass over it.
QVariantList planCopy(const QVariant &plan) {
    QVariantList out;
    for (const QVariant &e : plan.toList()) {
        out.append(e.typeId() == QMetaType::QVariantMap ? e : QVariant(QVariantMap()));
    }
    return out;
}

QVariant lockValue(const booking::UsedSlotEmployeeLock &lock) { return lock.toMap(); }

// The conflict check of the target's new locks against other reservations' locks.
void checkTargetLocks(const QList<booking::UsedSlotEmployeeLock> &targetLocks, const QString &lockReservationId,
                      const booking::UsedSlotMonthData &parsed) {
    // The reservation's own locks are left out, otherwise a target who already works on another
    // segment of it could be refused because of the very locks this edit replaces.
    const auto occupied = occupiedEmployeeLocksExcludingReservation(lockReservationId, parsed);
    for (const auto &lock : targetLocks) {
        if (hasEmployeeLockConflict(lock.dateYmd, lock.employeeId, lock.startMinute, lock.endMinute, occupied)) {
            fail("Ciljani zaposlenik više nema slobodan termin u tom rasponu.");
        }
    }
}

// Builds one of two shapes: nested maps to merge when the document is missing, or single
// field-path changes when it exists, which leave other reservations' entries in the document
// alone.
UsedSlotsWrite usedSlotsWrite(const std::optional<QVariantMap> &usedSlotsData, const QStringList &releasedKeys,
                              const QStringList &newKeys, const QList<booking::UsedSlotEmployeeLock> &oldLocks,
                              const QString &lockReservationId, const QList<booking::UsedSlotEmployeeLock> &newLocks) {
    UsedSlotsWrite write;
    // With no document there is nothing to delete, so the released keys and old locks play no part
    // here.
    if (!usedSlotsData) {
        QVariantMap keys;
        for (const QString &k : newKeys) keys.insert(k, true);
        QVariantMap locks;
        for (const auto &lock : newLocks) locks.insert(lock.lockId, lockValue(lock));
        write.createWithMerge = true;
        write.mergeData = {{QStringLiteral("keys"), keys},
                           {QStringLiteral("l"), locks},
                           {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
        return write;
    }
    write.update.set({QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp());
    for (const QString &k : releasedKeys)
        write.update.set({QStringLiteral("keys"), k}, docs::FieldValue::deleteField());
    // Set after the deletions because one key can be in both lists: when a whole reservation
    // moves, a key the target already held is released and taken again, and it must end up
    // present.
    for (const QString &k : newKeys) write.update.set({QStringLiteral("keys"), k}, true);
    addLockWrites(write.update, oldLocks, lockReservationId, *usedSlotsData, newLocks);
    return write;
}

}  // namespace

// For "e1|D|10:15" the result is day "D", time "10:15" and minute 615. The employee part must be
// non-empty but is not returned, since the callers put another employee in its place. The time
// text is kept beside the minute so that a rebuilt key spells it as the stored one did.
std::optional<UsedSlotKeyParts> parseUsedSlotKey(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() != 3) return std::nullopt;
    const QString employee = parts[0].trimmed(), day = parts[1].trimmed(), time = parts[2].trimmed();
    if (employee.isEmpty() || day.isEmpty() || time.isEmpty()) return std::nullopt;
    return UsedSlotKeyParts{day, time, hmToMin(time)};
}

// A missing field or one that is not a list gives an empty result, and null or blank entries are
// dropped.
QStringList normalizedEquipmentKeys(const QVariantMap &reservation) {
    const QVariant list = reservation.value(QStringLiteral("usedEquipmentKeys"));
    if (list.typeId() != QMetaType::QVariantList) return {};
    QStringList out;
    for (const QVariant &e : list.toList()) {
        if (base::isNone(e)) continue;
        const QString k = textForm(e).trimmed();
        if (!k.isEmpty()) out << k;
    }
    return distinctSorted(out);
}

// Accepts 1 to 1440, the minutes of a day; 0, a negative number, 1441 or an unreadable value falls
// back to 15. The upper bound also makes the narrowing to int lossless.
int slotPeriodForNewLocks(const QVariantMap &reservation) {
    const auto snap = base::truncatedNumber(reservation.value(QStringLiteral("snapMinutes")));
    if (snap && *snap > 0 && *snap <= 1440) return static_cast<int>(*snap);
    return 15;
}

void addLockWrites(FieldPathUpdate &update, const QList<booking::UsedSlotEmployeeLock> &oldLocks,
                   const QString &lockReservationId, const QVariantMap &usedSlotsData,
                   const QList<booking::UsedSlotEmployeeLock> &newLocks) {
    // These ids are computed from the reservation, so they are deleted even if the stored document
    // does not list them.
    for (const auto &lock : oldLocks) update.set({QStringLiteral("l"), lock.lockId}, docs::FieldValue::deleteField());
    // Locks of this reservation stored under other ids (another run length, another writer)
    // would otherwise keep blocking the old employee.
    if (!lockReservationId.isEmpty()) {
        // An empty reservation id skips this sweep, because it would equal the "r" of any stored
        // lock where that text is blank.
        const QVariantMap stored = booking::mapField(usedSlotsData, QStringLiteral("l"));
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it.value().typeId() != QMetaType::QVariantMap) continue;
            if (textForm(it.value().toMap().value(QStringLiteral("r"))).trimmed() == lockReservationId) {
                update.set({QStringLiteral("l"), it.key()}, docs::FieldValue::deleteField());
            }
        }
    }
    // Written last so that a lock id deleted above but still needed is stored again.
    for (const auto &lock : newLocks) update.set({QStringLiteral("l"), lock.lockId}, lockValue(lock));
}

// Splits off the keys of the source employee that lie within the segment and derives the target's
// keys from them. It needs the reservation alone; the result also names the used-slots document
// that must be read before finishSegmentMove can run.
SegmentMovePrepared prepareSegmentMove(const SegmentMoveInput &input, const QVariantMap &reservation) {
    checkMovable(reservation);
    SegmentMovePrepared p;
    p.input = input;
    p.reservation = reservation;
    p.day = textForm(reservation.value(QStringLiteral("dateYmd"))).trimmed();
    p.usedSlotsDocId = booking::resolveUsedSlotsDocId(reservation);
    if (p.day.isEmpty() || p.usedSlotsDocId.isEmpty()) fail("Rezervacija nema validne slot podatke.");

    p.keysByEmployee =
        booking::parseUsedSlotKeysByEmployee(reservation.value(QStringLiteral("usedSlotKeysByEmployee")));
    const QStringList *source = keysOf(p.keysByEmployee, input.block.employeeId);
    p.sourceKeys = source ? *source : QStringList();
    if (p.sourceKeys.isEmpty()) fail("Segment nema zaključane slotove na izvornom zaposlenom.");

    // The segment is compared in minutes of the day, the same unit parseUsedSlotKey gives for a
    // key.
    const int startMinute = booking::minuteOfDay(input.block.start);
    const int endMinute = booking::minuteOfDay(input.block.end);
    for (const QString &key : p.sourceKeys) {
        const auto parts = parseUsedSlotKey(key);
        // The start counts and the end does not. For a segment from 10:00 to 10:30 (600 to 630),
        // keys at 600 and 615 move, while one at 630 stays because it belongs to whatever follows.
        // Keys of another day stay too.
        if (parts && parts->day == p.day && startMinute <= parts->minute && parts->minute < endMinute) {
            p.movedKeys << key;
            // Only the employee part changes: "e1|D|10:15" becomes "e2|D|10:15".
            p.newKeys << input.targetEmployeeId + QLatin1Char('|') + parts->day + QLatin1Char('|') + parts->time;
        }
    }
    if (p.movedKeys.isEmpty()) fail("Ne mogu pronaći slot lockove za izabrani segment.");

    // This catches a clash within the same reservation. checkTargetLocks cannot see it later,
    // because it ignores the reservation's own locks.
    const QStringList *target = keysOf(p.keysByEmployee, input.targetEmployeeId);
    for (const QString &key : p.newKeys) {
        if (target && target->contains(key)) fail("Ciljani zaposlenik već ima segment na tom vremenu.");
    }
    return p;
}

// Checks the target against other reservations first, then moves the keys between employees,
// rewrites the plan entry, and finally builds locks from the new keys and new plan. That order
// matters: the locks take their lengths from the plan, so the plan must already name the target.
SegmentEditWrites finishSegmentMove(const SegmentMovePrepared &p, const std::optional<QVariantMap> &usedSlotsData) {
    const SegmentMoveInput &in = p.input;
    const QVariantMap stored = usedSlotsData.value_or(QVariantMap());
    const auto parsed = booking::UsedSlotMonthData::fromStoredMap(stored);
    const QString lockReservationId = booking::resolveReservationIdForLocks(p.reservation, in.reservationDocId);
    const int period = slotPeriodForNewLocks(p.reservation);

    // The moved keys stand for the segment itself: the target is locked from its start to its end.
    const QList<booking::ActiveSegmentSpan> movedSpan{
        {in.targetEmployeeId, p.day, booking::minuteOfDay(in.block.start), booking::minuteOfDay(in.block.end)}};
    // These locks cover the moved keys alone and serve the conflict check. The locks to be stored
    // are built further down for the whole reservation.
    const booking::KeysByEmployee targetKeys{{in.targetEmployeeId, p.newKeys}};
    const auto targetLocks =
        booking::buildEmployeeLocksOfKnownLengths(lockReservationId, targetKeys, movedSpan, period);
    checkTargetLocks(targetLocks, lockReservationId, parsed);

    // The reservation's keys by employee after the move.
    booking::KeysByEmployee updated = p.keysByEmployee;
    const QSet<QString> moved(p.movedKeys.cbegin(), p.movedKeys.cend());
    QStringList remaining;
    // With source keys at 10:00, 10:15 and 10:30 and the first two moved, 10:30 remains with the
    // source employee.
    for (const QString &k : distinctSorted(p.sourceKeys)) {
        if (!moved.contains(k)) remaining << k;
    }
    if (remaining.isEmpty()) {
        // An employee left without keys loses the entry altogether, so no empty list is stored
        // under that id.
        updated.erase(std::remove_if(updated.begin(), updated.end(),
                                     [&](const auto &e) { return e.first == in.block.employeeId; }),
                      updated.end());
    } else {
        setKeysOf(updated, in.block.employeeId, remaining);
    }
    // Looked up in the prepared map, since setKeysOf may append to the updated one and invalidate
    // a pointer into it.
    const QStringList *target = keysOf(p.keysByEmployee, in.targetEmployeeId);
    setKeysOf(updated, in.targetEmployeeId, distinctSorted((target ? *target : QStringList()) + p.newKeys));

    const QStringList equipment = normalizedEquipmentKeys(p.reservation);
    // The flat list combines equipment keys with the keys of all employees, so it is rebuilt from
    // the updated map to stay in step with it. Equipment itself does not change with the employee.
    QStringList all = equipment;
    for (const auto &entry : updated) all += entry.second;
    all = distinctSorted(all);

    const QVariant plan = p.reservation.value(QStringLiteral("segmentPlan"));
    // Tested before copying, because a value of another type could turn into an empty plan and
    // hide the real cause behind the "not found" message.
    if (plan.typeId() != QMetaType::QVariantList) fail("Rezervacija nema validan segment plan.");
    QVariantList newPlan = planCopy(plan);
    const QString blockSegment = in.block.segmentName.value_or(QString()).trimmed();
    bool matched = false;
    for (QVariant &e : newPlan) {
        QVariantMap m = e.toMap();
        const auto s = docs::asTimestamp(m.value(QStringLiteral("startAt")));
        const auto en = docs::asTimestamp(m.value(QStringLiteral("endAt")));
        // An entry is identified by kind, employee, exact start and end in milliseconds, and
        // trimmed name, not by its position. If the plan changed since the block was read, nothing
        // matches and the move is refused. A block without a name matches an entry whose name is
        // blank.
        if (textForm(m.value(QStringLiteral("kind"))).trimmed().toLower() != QLatin1String("active") ||
            textForm(m.value(QStringLiteral("employeeId"))).trimmed() != in.block.employeeId || !s || !en ||
            s->toMillis() != in.block.start.toMSecsSinceEpoch() || en->toMillis() != in.block.end.toMSecsSinceEpoch() ||
            textForm(m.value(QStringLiteral("segmentName"))).trimmed() != blockSegment) {
            continue;
        }
        m.insert(QStringLiteral("employeeId"), in.targetEmployeeId);
        m.insert(QStringLiteral("employeeName"), in.targetEmployeeName);
        // The map is a copy of the entry, so it must be put back. The search stops at the first
        // match, so an identical second entry would keep its employee.
        e = m;
        matched = true;
        break;
    }
    if (!matched) fail("Nisam pronašao segment koji treba premjestiti.");

    // Built from the reservation as read, since these are the locks to remove.
    const auto oldLocks = booking::buildEmployeeLocksFromReservationData(p.reservation, lockReservationId);
    // Covers all employees of the reservation, not just the target: addLockWrites deletes the
    // reservation's stored locks, so those of unmoved segments must be written again or their
    // times would become free.
    const auto newLocks = booking::buildEmployeeLocksOfKnownLengths(lockReservationId, updated,
                                                                    booking::activeSegmentSpans(newPlan), period);

    SegmentEditWrites w;
    if (usedSlotsData) {
        w.usedSlots = usedSlotsWrite(usedSlotsData, p.movedKeys, p.newKeys, oldLocks, lockReservationId, newLocks);
    } else {
        // A missing document starts from an empty "keys" map, so it holds the new keys only.
        w.usedSlots = usedSlotsWrite(std::nullopt, {}, p.newKeys, oldLocks, lockReservationId, newLocks);
    }
    w.reservationUpdate = {{QStringLiteral("segmentPlan"), newPlan},
                           {QStringLiteral("usedSlotKeysByEmployee"), keysByEmployeeMap(updated)},
                           {QStringLiteral("usedSlotKeys"), QVariant(all).toList()},
                           {QStringLiteral("usedEquipmentKeys"), QVariant(equipment).toList()}};
    addOwnerEditStamp(w.reservationUpdate,
                      OwnerEditRecord::segmentReassign(in.block.employeeId, in.targetEmployeeId, in.block.segmentName,
                                                       in.block.start, in.block.end, in.ownerUid, in.ownerEmail),
                      in.ownerUid, in.ownerEmail);
    return w;
}

// Collects the keys of all employees, without a filter on day or time. The day and source keys of
// the result stay empty, and finishWholeSegmentedMove does not read them.
SegmentMovePrepared prepareWholeSegmentedMove(const SegmentMoveInput &input, const QVariantMap &reservation) {
    checkMovable(reservation);
    SegmentMovePrepared p;
    p.input = input;
    p.reservation = reservation;
    p.usedSlotsDocId = booking::resolveUsedSlotsDocId(reservation);
    if (p.usedSlotsDocId.isEmpty()) fail("Rezervacija nema validne slot podatke.");
    p.keysByEmployee =
        booking::parseUsedSlotKeysByEmployee(reservation.value(QStringLiteral("usedSlotKeysByEmployee")));
    QStringList old;
    for (const auto &entry : p.keysByEmployee) old += entry.second;
    p.movedKeys = distinctSorted(old);
    if (p.movedKeys.isEmpty()) fail("Rezervacija nema zaključane segment slotove.");
    QStringList fresh;
    for (const QString &key : p.movedKeys) {
        if (const auto parts = parseUsedSlotKey(key)) {
            fresh << input.targetEmployeeId + QLatin1Char('|') + parts->day + QLatin1Char('|') + parts->time;
        }
    }
    // Keys of two employees at the same time merge once both name the target: "e1|D|10:00" and
    // "e2|D|10:00" give a single "e3|D|10:00".
    p.newKeys = distinctSorted(fresh);
    return p;
}

// Differs from the single move in that the target ends up as the sole employee, so the key map is
// replaced by one entry and no remaining keys have to be worked out.
SegmentEditWrites finishWholeSegmentedMove(const SegmentMovePrepared &p,
                                           const std::optional<QVariantMap> &usedSlotsData) {
    const SegmentMoveInput &in = p.input;
    const auto parsed = booking::UsedSlotMonthData::fromStoredMap(usedSlotsData.value_or(QVariantMap()));
    const QString lockReservationId = booking::resolveReservationIdForLocks(p.reservation, in.reservationDocId);
    const int period = slotPeriodForNewLocks(p.reservation);
    // Every active segment becomes the target's: its keys lock the segments' own times.
    QList<booking::ActiveSegmentSpan> spans =
        booking::activeSegmentSpans(p.reservation.value(QStringLiteral("segmentPlan")));
    // The keys now carry the target's id, so the spans must as well; a key that lies in no span of
    // its own employee gets the fallback period as its length.
    for (auto &span : spans) span.employeeId = in.targetEmployeeId;
    const booking::KeysByEmployee targetKeys{{in.targetEmployeeId, p.newKeys}};
    const auto targetLocks = booking::buildEmployeeLocksOfKnownLengths(lockReservationId, targetKeys, spans, period);
    checkTargetLocks(targetLocks, lockReservationId, parsed);

    const QVariant plan = p.reservation.value(QStringLiteral("segmentPlan"));
    if (plan.typeId() != QMetaType::QVariantList) fail("Rezervacija nema validan segment plan.");
    QVariantList newPlan = planCopy(plan);
    for (QVariant &e : newPlan) {
        QVariantMap m = e.toMap();
        // Entries of other kinds keep their employee fields unchanged.
        if (textForm(m.value(QStringLiteral("kind"))).trimmed().toLower() != QLatin1String("active")) continue;
        m.insert(QStringLiteral("employeeId"), in.targetEmployeeId);
        m.insert(QStringLiteral("employeeName"), in.targetEmployeeName);
        e = m;
    }

    const auto oldLocks = booking::buildEmployeeLocksFromReservationData(p.reservation, lockReservationId);
    const QStringList equipment = normalizedEquipmentKeys(p.reservation);

    SegmentEditWrites w;
    // The locks that passed the conflict check are also the ones stored, since no other employee
    // keeps any part of the reservation.
    w.usedSlots = usedSlotsData
                      ? usedSlotsWrite(usedSlotsData, p.movedKeys, p.newKeys, oldLocks, lockReservationId, targetLocks)
                      : usedSlotsWrite(std::nullopt, {}, p.newKeys, oldLocks, lockReservationId, targetLocks);
    // Beyond the plan and keys, the reservation's own employee, primary employee and colour fields
    // change too. A single-segment move leaves those alone, because other segments may still
    // belong to the earlier employee.
    w.reservationUpdate = {
        {QStringLiteral("segmentPlan"), newPlan},
        {QStringLiteral("usedSlotKeysByEmployee"), QVariantMap{{in.targetEmployeeId, QVariant(p.newKeys).toList()}}},
        {QStringLiteral("usedSlotKeys"), QVariant(distinctSorted(p.newKeys + equipment)).toList()},
        {QStringLiteral("usedEquipmentKeys"), QVariant(equipment).toList()},
        {QStringLiteral("employeeId"), in.targetEmployeeId},
        {QStringLiteral("employeeName"), in.targetEmployeeName},
        {QStringLiteral("primaryEmployeeId"), in.targetEmployeeId},
        {QStringLiteral("primaryEmployeeName"), in.targetEmployeeName},
        {QStringLiteral("employeeColor"), in.targetEmployeeColor}};
    addOwnerEditStamp(
        w.reservationUpdate,
        OwnerEditRecord::wholeSegmentedReassign(in.block.employeeId, in.targetEmployeeId, in.ownerUid, in.ownerEmail),
        in.ownerUid, in.ownerEmail);
    return w;
}

}  // namespace calendar::detail
