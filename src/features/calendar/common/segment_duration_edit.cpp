/*
 * Works out everything that changes when one segment of a reservation's plan gets a new length.
 * The plan is read and checked against what the user saw, later segments are shifted, and
 * employees and equipment are tested against the month's occupied slots without the reservation's
 * own. From the result come the slot keys, the locks and the updated reservation fields. Nothing
 * is stored here: the caller receives the prepared updates, and a broken rule throws before any
 * result is returned.
 */
#include "features/calendar/common/segment_duration_edit.h"

#include "features/calendar/common/employee_range_rules.h"
#include "features/calendar/common/employee_schedule.h"
#include "features/calendar/common/owner_edit_stamp.h"
#include "features/calendar/common/segment_reassignment.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"
#include "shared/booking/used_slot_month_data.h"

#include <algorithm>

namespace calendar::detail {

using base::textForm;

namespace {

[[noreturn]] void fail(const QString &message) { throw base::AppError::stateError(message); }

QVariant timestampOf(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// Sorting comes first because std::unique drops only neighbouring repeats.
QStringList distinctSorted(QStringList keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool isNonEmptyList(const QVariant &v) { return v.typeId() == QMetaType::QVariantList && !v.toList().isEmpty(); }

}  // namespace

// Expects three whole numbers joined by "-". A wrong number of parts or an impossible date such as
// 2024-02-30 raises a state error, while a part that is not a number raises a format error.
QDate parseYmd(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3) fail(QStringLiteral("Neispravan dateYmd: ") + text);
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const auto n = base::parseIntegerText(parts[i]);
        if (!n) throw base::AppError::formatError(QStringLiteral("Neispravan broj: ") + parts[i]);
        numbers[i] = static_cast<int>(*n);
    }
    const QDate d(numbers[0], numbers[1], numbers[2]);
    if (!d.isValid()) fail(QStringLiteral("Neispravan dateYmd: ") + text);
    return d;
}

// Starts from all used keys and takes out the equipment keys this reservation holds, so that it
// does not block itself when its new time overlaps its old one. Employee keys stay in the set;
// employees are checked through locks instead.
QSet<QString> occupiedEquipmentKeysExcludingReservation(const QVariantMap &reservation,
                                                        const booking::UsedSlotMonthData &parsed) {
    QSet<QString> occupied = parsed.usedKeys;
    for (const QString &key : booking::allReservationUsedSlotKeys(reservation)) {
        if (!key.trimmed().startsWith(QLatin1String("res_"))) continue;
        occupied.remove(key);
        // The same booking may also be present under its key projected to the slot period, so that
        // form is released as well.
        if (const auto projected = booking::projectEquipmentKeyToPeriod(key)) occupied.remove(*projected);
    }
    return occupied;
}

// Reads a map of equipment id to count. Blank ids and counts of zero or less are dropped, and
// anything but a map gives an empty list, which later means that no equipment is needed.
QList<std::pair<QString, qint64>> parseEquipmentRequirements(const QVariant &value) {
    QList<std::pair<QString, qint64>> out;
    if (value.typeId() != QMetaType::QVariantMap) return out;
    const QVariantMap m = value.toMap();
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        const QString id = it.key().trimmed();
        std::optional<qint64> count = base::truncatedNumber(it.value());
        // Text is tried only for values that are not numbers, so a count stored as "2" is still
        // accepted.
        if (!count && !base::isNumber(it.value())) count = base::parseIntegerText(textForm(it.value()));
        if (!id.isEmpty() && count && *count > 0) out.append({id, *count});
    }
    return out;
}

// Takes one unit of each required piece of equipment for the whole range. The count is the number
// of units to choose from, numbered from 0, and the first unit free at every step wins. With
// minutes 600 to 660 and a period of 15, a unit must be free at 600, 615, 630 and 645. No result
// means that some equipment had no such unit; an empty list means that none was required.
std::optional<QStringList> allocateEquipmentKeys(const QString &day, int startMinute, int endMinute,
                                                 const QList<std::pair<QString, qint64>> &requirements, int periodMin,
                                                 const QSet<QString> &occupied) {
    QStringList out;
    // Keeps the step positive, as a step of zero would never reach the end minute.
    if (periodMin < 1) periodMin = 1;
    for (const auto &[rawId, count] : requirements) {
        const QString id = rawId.trimmed();
        if (id.isEmpty() || count <= 0) continue;
        bool allocated = false;
        for (qint64 unit = 0; unit < count && !allocated; ++unit) {
            // Collected per unit and added to the result only when the unit is free throughout, so
            // a unit that fails halfway leaves no keys behind.
            QStringList keys;
            bool free = true;
            for (int m = startMinute; m < endMinute; m += periodMin) {
                const QString key = QStringLiteral("res_%1_%2|%3|%4").arg(id).arg(unit).arg(day, minToHm(m));
                if (occupied.contains(key)) {
                    free = false;
                    break;
                }
                keys << key;
            }
            if (free) {
                out += keys;
                allocated = true;
            }
        }
        if (!allocated) return std::nullopt;
    }
    return out;
}

// The start minute counts from midnight and must lie within the day for the time to be valid: 615
// becomes 10:15, and with a duration of 90 the slot ends at 11:45.
QVariantMap slotMap(const QDate &date, int durationMin, int startMinute) {
    const QDateTime start(date, QTime(startMinute / 60, startMinute % 60));
    return {{QStringLiteral("startAt"), timestampOf(start)},
            {QStringLiteral("endAt"), timestampOf(start.addSecs(qint64(durationMin) * 60))},
            {QStringLiteral("startHm"), minToHm(startMinute)},
            {QStringLiteral("endHm"), minToHm(startMinute + durationMin)},
            {QStringLiteral("durationMin"), qint64(durationMin)}};
}

// Sets the duration on the first service flagged as segmented and copies the others unchanged.
// Elements that are not maps are left out of the returned list.
QVariantList updateServiceDurations(const QVariant &services, int durationMin) {
    QVariantList out;
    if (services.typeId() != QMetaType::QVariantList) return out;
    bool updated = false;
    for (const QVariant &s : services.toList()) {
        if (s.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap copy = s.toMap();
        if (!updated && booking::parseBool(copy.value(QStringLiteral("segmentedEnabled")))) {
            copy.insert(QStringLiteral("durationMin"), qint64(durationMin));
            updated = true;
        }
        out.append(copy);
    }
    return out;
}

const QString &segmentPlanChangedMessage() {
    static const QString m =
        QStringLiteral("Plan segmenata je u međuvremenu promijenjen. Osvježi prikaz i pokušaj ponovo.");
    return m;
}

// Checks run from cheap to costly: status and plan, then the segment's identity, then employee and
// equipment availability. The reservation and the used slots must be the stored state the edit is
// based on, since both the comparison with the shown segment and the keys to release are taken
// from them.
SegmentedDurationEditComputed buildSegmentedDurationEdit(const QVariantMap &employeesListData, int newDurationMin,
                                                         const QString &ownerEmail, const QString &ownerUid,
                                                         int slotPeriodMin, const QVariantMap &reservation,
                                                         const SegmentAddress &segment,
                                                         const QVariantMap &usedSlotsData,
                                                         const QString &reservationDocId) {
    // The period is the step of the key loop further down, which would not end with a step of
    // zero.
    if (slotPeriodMin < 1) fail(QStringLiteral("Neispravan period slota."));
    const QString status = textForm(reservation.value(QStringLiteral("status"))).trimmed().toLower();
    if (status != QLatin1String("pending") && status != QLatin1String("confirmed")) {
        fail(QStringLiteral("Možeš urediti samo pending ili confirmed rezervacije."));
    }
    const QVariant plan = reservation.value(QStringLiteral("segmentPlan"));
    const QVariant segFirst = reservation.value(QStringLiteral("segmentedservices"));
    // The all-lowercase field wins whenever it holds a value, even a false one. The flag alone is
    // not enough to go on: it only decides which message an empty plan gets.
    const bool segmented =
        booking::parseBool(!base::isNone(segFirst) ? segFirst : reservation.value(QStringLiteral("segmentedServices")));
    if (!segmented && !isNonEmptyList(plan)) fail(QStringLiteral("Rezervacija nema segmentirani plan."));
    const QString day = textForm(reservation.value(QStringLiteral("dateYmd"))).trimmed();
    if (day.isEmpty() || !isNonEmptyList(plan)) fail(QStringLiteral("Rezervacija nema validan segment plan."));

    // Every entry with both times readable, as the editor lists them: an entry of no length
    // is shown there, so it keeps its place here and moves with the segments after it.
    const QVariantList stored = plan.toList();
    QList<EditableSegmentPlanItem> items;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i].typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = stored[i].toMap();
        const auto s = booking::timestampOrWallClock(m.value(QStringLiteral("startAt")));
        const auto en = booking::timestampOrWallClock(m.value(QStringLiteral("endAt")));
        if (!s || !en) continue;
        // The first value is the index in the stored list, counting skipped entries too, so it can
        // be compared with the position in the segment's address.
        items.append({i, m, *s, *en, textForm(m.value(QStringLiteral("employeeId"))).trimmed(),
                      textForm(m.value(QStringLiteral("employeeName"))).trimmed(),
                      textForm(m.value(QStringLiteral("kind"))).trimmed(),
                      textForm(m.value(QStringLiteral("segmentName"))).trimmed()});
    }
    if (items.isEmpty()) fail(QStringLiteral("Rezervacija nema parsabilne segmente."));
    // Which segments come after the edited one is decided by start time, not by stored order.
    // Stability keeps entries with equal starts in their stored order.
    std::stable_sort(
        items.begin(), items.end(),
        [](const EditableSegmentPlanItem &a, const EditableSegmentPlanItem &b) { return a.start < b.start; });
    qsizetype segmentIndex = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].position == segment.position) segmentIndex = i;
    }
    if (segmentIndex < 0) fail(QStringLiteral("Traženi segment ne postoji."));

    const EditableSegmentPlanItem &edited = items[segmentIndex];
    const QVariant storedId = edited.source.value(QStringLiteral("segmentId"));
    const QString editedId = base::isNone(storedId) ? QString() : textForm(storedId).trimmed();
    // The position alone could now point at another entry, so the id and both times must match as
    // well. Times are compared as instants, which makes a difference in time zone between the two
    // values irrelevant.
    if (editedId != segment.segmentId.trimmed() || !segment.start.isValid() || !segment.end.isValid() ||
        edited.start.toMSecsSinceEpoch() != segment.start.toMSecsSinceEpoch() ||
        edited.end.toMSecsSinceEpoch() != segment.end.toMSecsSinceEpoch()) {
        fail(segmentPlanChangedMessage());
    }
    const qint64 oldDurationMin = edited.start.secsTo(edited.end) / 60;
    if (oldDurationMin == newDurationMin) fail(QStringLiteral("Trajanje segmenta je već isto."));
    // Negative when the segment gets shorter. Going from 30 to 45 minutes gives 900 seconds: a
    // segment at 10:00–10:30 then ends at 10:45, and one following at 10:30–11:00 moves to
    // 10:45–11:15.
    const qint64 diffSecs = (qint64(newDurationMin) - oldDurationMin) * 60;

    // Entries without readable times are not shown by the editor and stay out of the plan.
    QList<EditableSegmentPlanItem> newItems;
    QVariantList newPlan;
    for (qsizetype i = 0; i < items.size(); ++i) {
        EditableSegmentPlanItem item = items[i];
        const QDateTime start = i > segmentIndex ? item.start.addSecs(diffSecs) : item.start;
        QDateTime end = item.end;
        if (i == segmentIndex) end = start.addSecs(qint64(newDurationMin) * 60);
        else if (i > segmentIndex) end = item.end.addSecs(diffSecs);
        // Slot keys carry a single day plus a minute of that day, so a segment may not span two
        // dates. An end at exactly midnight already belongs to the next date and is refused.
        if (booking::localDate(end) != booking::localDate(start)) {
            fail(QStringLiteral("Segment ne može preći u drugi dan."));
        }
        item.start = start;
        item.end = end;
        // Only the two times are replaced in the copied source map, so the entry's other stored
        // fields survive the edit.
        item.source.insert(QStringLiteral("startAt"), timestampOf(start));
        item.source.insert(QStringLiteral("endAt"), timestampOf(end));
        newItems.append(item);
    }
    // Written in stored order, so that only the times change.
    QList<EditableSegmentPlanItem> inStoredOrder = newItems;
    std::sort(
        inStoredOrder.begin(), inStoredOrder.end(),
        [](const EditableSegmentPlanItem &a, const EditableSegmentPlanItem &b) { return a.position < b.position; });
    for (const EditableSegmentPlanItem &item : inStoredOrder) newPlan.append(item.source);

    const QStringList oldKeys = booking::allReservationUsedSlotKeys(reservation);
    const auto parsed = booking::UsedSlotMonthData::fromStoredMap(usedSlotsData);
    const QString lockReservationId = booking::resolveReservationIdForLocks(reservation, reservationDocId);
    const QSet<QString> occupiedEquipment = occupiedEquipmentKeysExcludingReservation(reservation, parsed);
    // The reservation's own locks are left out, so a segment may move into time that the same
    // reservation held before.
    const auto occupiedLocks = occupiedEmployeeLocksExcludingReservation(lockReservationId, parsed);

    const QVariant empsValue = employeesListData.value(QStringLiteral("emps"));
    // A missing map passes and simply yields no employees, so the first active segment then fails
    // as not found. A value of another type is reported as a broken document.
    if (!base::isNone(empsValue) && empsValue.typeId() != QMetaType::QVariantMap) {
        fail(QStringLiteral("Neispravan dokument zaposlenih: polje \"emps\" nije mapa."));
    }
    QHash<QString, booking::Employee> employees;
    const QVariantMap emps = empsValue.toMap();
    for (auto it = emps.cbegin(); it != emps.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap)
            employees.insert(it.key(), booking::Employee::fromMap(it.key(), it.value().toMap()));
    }
    const QString weekday = weekdayKey(parseYmd(day));

    booking::KeysByEmployee newKeysByEmployee;
    for (const auto &item : newItems) {
        // Passive and zero-length segments move with the plan but occupy no employee, so they need
        // no availability check and produce no keys.
        if (item.kind.toLower() != QLatin1String("active") || !(item.start < item.end)) continue;
        if (item.employeeId.isEmpty()) fail(QStringLiteral("Aktivni segment nema zaposlenog."));
        const auto employee = employees.constFind(item.employeeId);
        if (employee == employees.cend()) fail(QStringLiteral("Zaposleni za segment nije pronađen."));
        if (!employeeCanTakeRange(day, weekday, *employee, item.start, item.end, occupiedLocks, slotPeriodMin)) {
            fail(QStringLiteral("Nema slobodnog rasporeda za segment \"%1\" u tom vremenu.").arg(item.segmentName));
        }
        auto entry = std::find_if(newKeysByEmployee.begin(), newKeysByEmployee.end(),
                                  [&](const auto &e) { return e.first == item.employeeId; });
        if (entry == newKeysByEmployee.end()) {
            newKeysByEmployee.append({item.employeeId, {}});
            // Looked up again after the append, because growing the list can invalidate the
            // earlier iterator.
            entry = std::prev(newKeysByEmployee.end());
        }
        const int endMinute = booking::minuteOfDay(item.end);
        // The end minute is excluded, leaving that slot free for the next booking: 10:00 to 10:45
        // with a period of 15 gives keys for 10:00, 10:15 and 10:30.
        for (int m = booking::minuteOfDay(item.start); m < endMinute; m += slotPeriodMin) {
            entry->second << item.employeeId + QLatin1Char('|') + day + QLatin1Char('|') + minToHm(m);
        }
    }

    // The whole list is scanned because the order by start settles neither bound: an early long
    // segment can end last, and shortening can pull an overlapping later segment ahead of the
    // edited one.
    QDateTime newStart = newItems.first().start;
    QDateTime newEnd = newItems.first().end;
    for (const auto &item : newItems) {
        newStart = std::min(newStart, item.start);
        newEnd = std::max(newEnd, item.end);
    }
    QVariant requirementsValue;
    // The first field holding a value is used, even if that value is not a map, and the later
    // names are then not consulted.
    for (const char *field : {"equipmentRequirements", "equipment", "pribor", "resources"}) {
        const QVariant v = reservation.value(QString::fromLatin1(field));
        if (!base::isNone(v)) {
            requirementsValue = v;
            break;
        }
    }
    // Equipment is requested for the full span from the earliest start to the latest end, passive
    // time included, unlike employees, who are held only during their active segments.
    const auto equipmentKeys =
        allocateEquipmentKeys(day, booking::minuteOfDay(newStart), booking::minuteOfDay(newEnd),
                              parseEquipmentRequirements(requirementsValue), slotPeriodMin, occupiedEquipment);
    if (!equipmentKeys) fail(QStringLiteral("Nema slobodnog pribora za novo trajanje rezervacije."));

    QStringList all = *equipmentKeys;
    for (const auto &entry : newKeysByEmployee) all += entry.second;
    all = distinctSorted(all);

    // This is the length of the whole reservation, not of the edited segment, and it goes into
    // both the single slot and the segmented service.
    const int durationMin = static_cast<int>(newStart.secsTo(newEnd) / 60);
    const QVariantList slotList{slotMap(booking::localDate(newStart), durationMin, booking::minuteOfDay(newStart))};
    const QVariantList services = updateServiceDurations(reservation.value(QStringLiteral("services")), durationMin);

    // Built from the reservation as it was before the edit, so that the lock writes can tell old
    // locks from new ones.
    const auto oldLocks = booking::buildEmployeeLocksFromReservationData(reservation, lockReservationId);
    // Each active segment's keys lock that segment's own times: never the passive time between
    // two segments of one employee, never past the reservation's end.
    const auto newLocks = booking::buildEmployeeLocksOfKnownLengths(
        lockReservationId, newKeysByEmployee, booking::activeSegmentSpans(newPlan), slotPeriodMin);

    SegmentedDurationEditComputed out;
    FieldPathUpdate &u = out.usedSlotsUpdate;
    u.set({QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp());
    // Deletions are entered before additions because a key can be in both the old and the new set,
    // and such a key has to end up as held. Equipment keys are kept under both "keys" and "k", so
    // each must be cleared and set in both places.
    for (const QString &k : oldKeys) {
        u.set({QStringLiteral("keys"), k}, docs::FieldValue::deleteField());
        if (k.startsWith(QLatin1String("res_"))) u.set({QStringLiteral("k"), k}, docs::FieldValue::deleteField());
    }
    for (const QString &k : all) {
        u.set({QStringLiteral("keys"), k}, true);
        if (k.startsWith(QLatin1String("res_"))) u.set({QStringLiteral("k"), k}, true);
    }
    addLockWrites(u, oldLocks, lockReservationId, usedSlotsData, newLocks);

    // The same additions as nested maps instead of field paths. This form holds only the new keys
    // and locks and carries no deletions.
    QVariantMap mergeKeys, mergeK, mergeL;
    for (const QString &k : all) {
        mergeKeys.insert(k, true);
        if (k.startsWith(QLatin1String("res_"))) mergeK.insert(k, true);
    }
    for (const auto &lock : newLocks) mergeL.insert(lock.lockId, lock.toMap());
    out.usedSlotsSetMerge = {{QStringLiteral("keys"), mergeKeys},
                             {QStringLiteral("k"), mergeK},
                             {QStringLiteral("l"), mergeL},
                             {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};

    // Grouped by employee without the equipment keys, which go into a field of their own;
    // "usedSlotKeys" holds both kinds together.
    QVariantMap byEmployee;
    for (const auto &[employee, keys] : newKeysByEmployee)
        byEmployee.insert(employee, QVariant(distinctSorted(keys)).toList());
    QVariantMap &r = out.reservationUpdate;
    r.insert(QStringLiteral("segmentPlan"), newPlan);
    r.insert(QStringLiteral("usedSlotKeysByEmployee"), byEmployee);
    r.insert(QStringLiteral("usedSlotKeys"), QVariant(all).toList());
    r.insert(QStringLiteral("usedEquipmentKeys"), QVariant(*equipmentKeys).toList());
    // The document the entries were written to: an older per-month document keeps them, so a
    // later release must find them there, not in a day document that never held them.
    r.insert(QStringLiteral("usedSlotsDocId"), booking::resolveUsedSlotsDocId(reservation));
    r.insert(QStringLiteral("startAt"), timestampOf(newStart));
    r.insert(QStringLiteral("endAt"), timestampOf(newEnd));
    r.insert(QStringLiteral("slots"), slotList);
    // With no usable service entries the field is left out of the update, so the stored value is
    // not replaced by an empty list.
    if (!services.isEmpty()) r.insert(QStringLiteral("services"), services);
    // The edited item still refers to the plan as it was read, so the record pairs the segment's
    // name with its old and new length.
    addOwnerEditStamp(
        r,
        OwnerEditRecord::segmentDurationEdit(edited.segmentName, oldDurationMin, newDurationMin, ownerUid, ownerEmail),
        ownerUid, ownerEmail);
    return out;
}

}  // namespace calendar::detail
