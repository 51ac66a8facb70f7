#include "shared/booking/reservation_move_planner.h"

#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"
#include "shared/booking/equipment_capacities.h"
#include "shared/booking/equipment_planner_v2.h"
#include "shared/booking/manual_engine_employee.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <algorithm>
#include <optional>

namespace booking {

namespace {

[[noreturn]] void refuse(const char *message) { throw base::AppError::stateError(QString::fromUtf8(message)); }

QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString hmOf(const QDateTime &dt) { return dt.toLocalTime().time().toString(QStringLiteral("HH:mm")); }
QVariant timestamp(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

QString text(const QVariant &v) { return base::isNone(v) ? QString() : base::textForm(v); }

QVariantList listOf(const QStringList &texts) {
    QVariantList out;
    for (const QString &t : texts) out.append(t);
    return out;
}

QVariantList listOf(const QList<QVariantMap> &maps) {
    QVariantList out;
    for (const QVariantMap &m : maps) out.append(m);
    return out;
}

// The local date-time of `day` at a wall-clock minute (1440 and later fall on the next days).
QDateTime atMinute(const QDate &day, int minute) {
    return QDateTime(day.addDays(minute / 1440), QTime((minute % 1440) / 60, minute % 60));
}

const QStringList &equipmentAliases() {
    static const QStringList aliases{QStringLiteral("equipment"), QStringLiteral("equipmentEnabled"),
                                     QStringLiteral("equipment_enabled"), QStringLiteral("pribor"),
                                     QStringLiteral("priborEnabled"), QStringLiteral("pribor_enabled")};
    return aliases;
}

// The equipment units the reservation needs: the first present of its requirement fields, each
// value read as a whole number from its text (unreadable is 0, refused).
EquipmentCapacities requirementsOf(const QVariantMap &reservation) {
    const QVariant value =
        base::firstNonNull(reservation, {"equipmentRequirements", "equipment", "pribor", "resources"});
    EquipmentCapacities out;
    const QVariantMap map = detail::map(value);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int units = static_cast<int>(base::parseIntegerText(text(it.value())).value_or(0));
        if (units < 1) refuse("Neispravan kapacitet pribora.");
        out.insert(it.key(), units);
    }
    return out;
}

struct NewLock {
    QString employee;
    int s = 0;
    int e = 0;
    UsedSlotEmployeeLock lock;
};

}  // namespace

namespace detail {

QVariantMap map(const QVariant &value) {
    QVariantMap out;
    if (const auto m = base::asMap(value)) {
        for (auto it = m->cbegin(); it != m->cend(); ++it) out.insert(it.key(), it.value());
    }
    return out;
}

QList<QVariantMap> maps(const QVariant &value) {
    QList<QVariantMap> out;
    if (const auto list = base::asList(value)) {
        for (const QVariant &e : *list) {
            if (base::asMap(e)) out.append(map(e));
        }
    }
    return out;
}

QStringList strings(const QVariant &value) {
    QStringList out;
    if (const auto list = base::asList(value)) {
        for (const QVariant &e : *list) out.append(text(e));
    }
    return out;
}

QDateTime date(const QVariant &value) {
    const auto dt = timestampOrDateTime(value);
    if (!dt || !dt->isValid()) refuse("Rezervacija nema ispravno vrijeme.");
    return dt->toLocalTime();
}

int hm(const QString &hm) {
    const QStringList parts = hm.split(QLatin1Char(':'));
    const auto h = parts.size() == 2 ? base::parseIntegerText(parts[0]) : std::nullopt;
    const auto m = parts.size() == 2 ? base::parseIntegerText(parts[1]) : std::nullopt;
    if (!h || !m) throw base::AppError::formatError(QStringLiteral("Neispravno vrijeme: ") + hm);
    return static_cast<int>(*h * 60 + *m);
}

int minute(const QDateTime &dt) {
    const QTime t = dt.toLocalTime().time();
    return t.hour() * 60 + t.minute();
}

QString dow(const QDate &date) {
    static const char *const keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return QString::fromLatin1(keys[date.dayOfWeek() - 1]);
}

bool fitsDay(const AvailabilityDay &day, int s, int e) {
    if (!day.enabled) return false;
    for (const booking::BreakWindow &b : day.breaks) {
        if (s < hm(b.end) && hm(b.start) < e) return false;
    }
    if (day.manual) {
        QList<ManualSlot> daySlots = day.slots_;
        std::stable_sort(daySlots.begin(), daySlots.end(),
                         [](const ManualSlot &a, const ManualSlot &b) { return a.start < b.start; });
        int covered = s;
        for (const ManualSlot &slot : daySlots) {
            const int from = hm(slot.start);
            int to = hm(slot.end);
            if (to <= from) to = from + day.periodMin;
            if (to <= covered) continue;
            if (from > covered) return false;  // a gap
            if (to >= e) return true;
            covered = to;
        }
        return false;
    }
    return s >= hm(day.shift.start) && e <= hm(day.shift.end);
}

int deriveManualBaseDurationMin(const QVariantMap &reservation) {
    const QVariant stored = reservation.value(QStringLiteral("manualBaseDurationMin"));
    std::optional<qint64> given = base::truncatedNumber(stored);
    if (!given && base::isText(stored)) given = base::parseIntegerText(stored.toString());
    if (given && *given >= 0) return static_cast<int>(*given);

    const auto start = timestampOrDateTime(reservation.value(QStringLiteral("startAt")));
    const auto end = timestampOrDateTime(reservation.value(QStringLiteral("endAt")));
    if (!start || !end) return 0;
    qint64 rest = start->msecsTo(*end) / 60000;
    for (const QVariantMap &service : maps(reservation.value(QStringLiteral("services")))) {
        if (base::isFalse(service.value(QStringLiteral("affectsDuration")))) continue;
        const QVariant d = service.value(QStringLiteral("durationMin"));
        std::optional<qint64> minutes = base::truncatedNumber(d);
        if (!minutes && base::isText(d)) minutes = base::parseIntegerText(d.toString());
        if (minutes && *minutes > 0) rest -= *minutes;
    }
    return rest < 1 ? 0 : static_cast<int>(rest);
}

}  // namespace detail

using namespace detail;

ReservationMovePlanner::ReservationMovePlanner(QString reservationDocId, QVariantMap reservation,
                                               QVariantMap employeesDoc, QVariantMap businessDoc,
                                               QMap<QString, QVariantMap> usedSlotDocs)
    : m_reservationDocId(std::move(reservationDocId)),
      m_reservation(std::move(reservation)),
      m_employeesDoc(std::move(employeesDoc)),
      m_businessDoc(std::move(businessDoc)),
      m_usedSlotDocs(std::move(usedSlotDocs)) {}

QString ReservationMovePlanner::primaryId() const { return text(m_reservation.value(QStringLiteral("employeeId"))); }

QString ReservationMovePlanner::lockReservationId() const {
    const QString id = text(m_reservation.value(QStringLiteral("reservationId"))).trimmed();
    return id.isEmpty() ? m_reservationDocId : id;
}

QStringList ReservationMovePlanner::employeeIds() const {
    QStringList out;
    const auto add = [&out](const QString &id) {
        if (!id.isEmpty() && !out.contains(id)) out << id;
    };
    add(primaryId());
    if (base::isTrue(m_reservation.value(QStringLiteral("dualEmployee")))) {
        for (const QString &id : strings(m_reservation.value(QStringLiteral("employeeIds")))) add(id);
    }
    for (const QVariantMap &segment : maps(m_reservation.value(QStringLiteral("segmentPlan"))))
        add(text(segment.value(QStringLiteral("employeeId"))));
    return out;
}

QVariantMap ReservationMovePlanner::rawEmployees() const { return map(m_employeesDoc.value(QStringLiteral("emps"))); }

QDateTime ReservationMovePlanner::originalStart() const { return date(m_reservation.value(QStringLiteral("startAt"))); }

QDateTime ReservationMovePlanner::originalEnd() const { return date(m_reservation.value(QStringLiteral("endAt"))); }

Employee ReservationMovePlanner::employeeOf(const QString &id) const {
    return Employee::fromMap(id, map(rawEmployees().value(id)));
}

QStringList ReservationMovePlanner::documentIdsForDay(const QDate &day) const {
    QStringList out;
    const auto add = [&out](const QString &id) {
        if (!id.isEmpty() && !out.contains(id)) out << id;
    };
    const QString oldDay = ymd(originalStart().date());
    add(oldDay);
    add(oldDay.left(7));
    add(text(m_reservation.value(QStringLiteral("usedSlotsDocId"))));
    add(ymd(day));
    add(ymd(day).left(7));
    return out;
}

bool ReservationMovePlanner::canPerform(const QString &currentId, const QString &newId) const {
    if (currentId == newId) return true;
    const ManualEngineEmployee employee = ManualEngineEmployee::fromMap(newId, map(rawEmployees().value(newId)));
    for (const QVariantMap &service : maps(m_reservation.value(QStringLiteral("services")))) {
        QString id = text(service.value(QStringLiteral("id")));
        if (id.isEmpty()) id = text(service.value(QStringLiteral("serviceId")));
        if (!id.isEmpty() && !employee.serviceEnabled(id)) return false;
    }
    return true;
}

QList<Employee> ReservationMovePlanner::eligibleEmployees(const QString &currentId) const {
    QList<Employee> out;
    const QVariantMap raw = rawEmployees();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        if (!base::asMap(it.value())) continue;
        const Employee e = Employee::fromMap(it.key(), map(it.value()));
        if (e.isActive && canPerform(currentId, e.id)) out << e;
    }
    std::stable_sort(out.begin(), out.end(), [](const Employee &a, const Employee &b) { return a.name < b.name; });
    return out;
}

QList<ReservationMovePlan> ReservationMovePlanner::options(const MoveAssignments &assignments, const QDate &day,
                                                           const QDateTime &now) const {
    QList<ReservationMovePlan> out;
    const QString assigned = assignments.value(primaryId());
    if (assigned.isEmpty() || !base::asMap(rawEmployees().value(assigned))) return out;
    const AvailabilityDay availability = employeeOf(assigned).availability.dayForDate(ymd(day), dow(day));

    QList<int> minutes;
    if (availability.manual) {
        for (const ManualSlot &slot : availability.slots_) {
            const int m = hm(slot.start);
            if (!minutes.contains(m)) minutes << m;
        }
    } else {
        const int step = availability.periodMin > 0 ? availability.periodMin : 30;
        const int until = hm(availability.shift.end);
        for (int m = hm(availability.shift.start); m < until; m += step) minutes << m;
    }
    std::sort(minutes.begin(), minutes.end());

    for (const int m : minutes) {
        try {
            out << plan(assignments, now, atMinute(day, m));
        } catch (const base::AppError &e) {
            if (e.kind() != base::AppError::Kind::StateError) throw;
        }
    }
    return out;
}

ReservationMovePlan ReservationMovePlanner::plan(const MoveAssignments &assignments, const QDateTime &now,
                                                 const QDateTime &startAt) const {
    const QDateTime start = startAt.toLocalTime();
    const QDate newDay = start.date();
    const QString day = ymd(newDay);
    const QString weekday = dow(newDay);

    // 1-4: what may move, and that something moves.
    const QVariant status = m_reservation.value(QStringLiteral("status"));
    if (!base::isText(status) ||
        (status.toString() != QLatin1String("pending") && status.toString() != QLatin1String("confirmed"))) {
        refuse("Mogu se premjestiti samo aktivne rezervacije.");
    }
    if (!(start > now)) refuse("Izaberite budući termin.");
    const QStringList ids = employeeIds();
    if (ids.isEmpty()) refuse("Izaberite radnika za svaki dio rezervacije.");
    for (const QString &id : ids) {
        if (assignments.value(id).trimmed().isEmpty()) refuse("Izaberite radnika za svaki dio rezervacije.");
    }
    const QDateTime originalStartAt = originalStart();
    const bool unchangedEmployees =
        std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) { return assignments.value(id) == id; });
    if (start == originalStartAt && unchangedEmployees) refuse("Izaberite drugi termin ili radnika.");

    // 5-7: the slot period, segments and the two-employee rule.
    const QString primary = assignments.value(primaryId());
    const Employee primaryEmployee = employeeOf(primary);
    const int primaryPeriod = primaryEmployee.availability.dayForDate(day, weekday).periodMin;
    const int period = primaryPeriod > 0 ? primaryPeriod : 30;
    const QList<QVariantMap> segments = maps(m_reservation.value(QStringLiteral("segmentPlan")));
    const bool segmented = base::isTrue(m_reservation.value(QStringLiteral("segmentedservices"))) ||
                           base::isTrue(m_reservation.value(QStringLiteral("segmentedServices")));
    if (segmented && segments.isEmpty()) refuse("Nedostaje plan segmenata rezervacije.");
    const bool dual = base::isTrue(m_reservation.value(QStringLiteral("dualEmployee")));
    QStringList assignedIds;
    for (const QString &id : ids) {
        if (!assignedIds.contains(assignments.value(id))) assignedIds << assignments.value(id);
    }
    if (dual && assignedIds.size() != ids.size()) refuse("Ova usluga zahtijeva dva različita radnika.");

    // 8-9: the reservation's own entries released everywhere; what others hold.
    const QStringList ownKeys = allReservationUsedSlotKeys(m_reservation);
    const QSet<QString> ownKeySet(ownKeys.cbegin(), ownKeys.cend());
    const QString lockId = lockReservationId();
    QMap<QString, QVariantMap> released;
    for (const QString &docId : documentIdsForDay(newDay))
        released.insert(docId, buildReleasedUsedSlotMaps(m_usedSlotDocs.value(docId), ownKeySet, lockId));
    QList<UsedSlotEmployeeLock> otherLocks;
    QSet<QString> usedEquipment;
    for (const QVariantMap &maps : released) {
        const UsedSlotMonthData data = UsedSlotMonthData::fromStoredMap(maps);
        otherLocks += data.employeeLocks;
        usedEquipment.unite(data.usedKeys);
    }

    // 10-13: equipment.
    const EquipmentCapacities requirements = requirementsOf(m_reservation);
    const bool holdsEquipment = std::any_of(ownKeys.cbegin(), ownKeys.cend(), isEquipmentUsedSlotKey);
    if (requirements.isEmpty() && holdsEquipment)
        refuse("Nedostaju podaci o potrebnom priboru. Uredite usluge prije premještanja.");
    const bool equipmentFeature =
        base::CanonicalBusinessDoc::featureEnabled(m_businessDoc, QStringLiteral("eq"), equipmentAliases());
    if (equipmentFeature && (!segments.isEmpty() || dual) && !requirements.isEmpty())
        refuse("Segmentiranu ili dualnu rezervaciju sa priborom prvo uredite prije premještanja.");
    std::optional<EquipmentPlanV2Result> equipmentPlan;
    int baseDuration = 0;
    if (equipmentFeature && segments.isEmpty() && !dual) {
        const QList<QVariantMap> services = maps(m_reservation.value(QStringLiteral("services")));
        if (services.isEmpty()) refuse("Rezervacija nema podatke o uslugama. Uredite usluge prije premještanja.");
        baseDuration = deriveManualBaseDurationMin(m_reservation);
        equipmentPlan = buildEquipmentPlanV2(requirements, usedEquipment, services, start, baseDuration);
    }

    // 14: the length, within one day.
    const qint64 duration =
        equipmentPlan ? equipmentPlan->durationMin : originalStartAt.msecsTo(originalEnd()) / 60000;
    const QDateTime end = start.addSecs(duration * 60);
    if (duration <= 0 || end.date() != newDay) refuse("Trajanje mora biti unutar jednog dana.");

    // 15: the segments at their new times, with their new employees.
    const qint64 shiftMs = originalStartAt.msecsTo(start);
    QList<QVariantMap> newSegments;
    for (QVariantMap segment : segments) {
        const QDateTime from = date(segment.value(QStringLiteral("startAt"))).addMSecs(shiftMs);
        const QDateTime to = date(segment.value(QStringLiteral("endAt"))).addMSecs(shiftMs);
        segment.insert(QStringLiteral("startAt"), timestamp(from));
        segment.insert(QStringLiteral("endAt"), timestamp(to));
        const QString employee = text(segment.value(QStringLiteral("employeeId")));
        if (!employee.isEmpty()) {
            const QString assignedId = assignments.value(employee);
            segment.insert(QStringLiteral("employeeId"), assignedId);
            segment.insert(QStringLiteral("employeeName"), employeeOf(assignedId).name);
        }
        newSegments << segment;
    }

    // 16-17: the new locks.
    QList<NewLock> locks;
    const auto addRange = [&](const QString &employee, const QDateTime &from, const QDateTime &to) {
        if (from < start || to > end || !(from < to)) refuse("Neispravan raspon segmenta.");
        NewLock l{employee, minute(from), minute(to), {}};
        l.lock = {UsedSlotLockId::of(lockId, employee, l.s, l.e), lockId, employee, day, l.s, l.e};
        locks << l;
    };
    if (!newSegments.isEmpty()) {
        for (const QVariantMap &segment : newSegments) {
            const QString employee = text(segment.value(QStringLiteral("employeeId")));
            if (employee.isEmpty()) continue;
            addRange(employee, date(segment.value(QStringLiteral("startAt"))),
                     date(segment.value(QStringLiteral("endAt"))));
        }
    } else {
        for (const QString &id : ids) addRange(assignments.value(id), start, end);
    }
    if (locks.isEmpty()) refuse("Rezervacija nema radne segmente.");

    // 18: the new employees perform the services.
    const QVariantMap raw = rawEmployees();
    for (const QString &id : ids) {
        const QString assignedId = assignments.value(id);
        if (!base::asMap(raw.value(assignedId)) || !canPerform(id, assignedId))
            refuse("Radnik ne obavlja sve usluge ove rezervacije.");
    }

    // 19: the business's hours ("wh", else the older "workingHours").
    const QVariantMap hours =
        map(base::CanonicalBusinessDoc::readWorkingHours(m_businessDoc).value(weekday));
    if (!hours.isEmpty()) {
        const QString open = text(hours.value(QStringLiteral("start")));
        const QString close = text(hours.value(QStringLiteral("end")));
        if (base::isFalse(hours.value(QStringLiteral("open"))) || (!open.trimmed().isEmpty() && minute(start) < hm(open)) ||
            (!close.trimmed().isEmpty() && minute(end) > hm(close))) {
            refuse("Termin je izvan radnog vremena salona.");
        }
    }

    // 20: each new lock against the employee's day and what others hold.
    for (const NewLock &l : locks) {
        const Employee employee = employeeOf(l.employee);
        const ManualEngineEmployee engineEmployee = ManualEngineEmployee::fromMap(l.employee, map(raw.value(l.employee)));
        const auto vacationDay = employee.vacationDays.constFind(day);
        if (!employee.isActive || (vacationDay != employee.vacationDays.cend() && vacationDay->closed) ||
            employee.vacationRangeFor(start) || engineEmployee.isClosedOn(start, day) ||
            !fitsDay(employee.availability.dayForDate(day, weekday), l.s, l.e)) {
            refuse("Radnik nije dostupan u izabranom terminu.");
        }
        for (const UsedSlotEmployeeLock &other : otherLocks) {
            if (other.employeeId == l.employee && other.dateYmd == day && l.s < other.endMinute &&
                other.startMinute < l.e) {
                refuse("Termin je u međuvremenu zauzet. Izaberite drugi.");
            }
        }
        for (const QVariantMap &maps : released) {
            const QVariantMap keys = map(maps.value(QStringLiteral("keys")));
            for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
                if (!base::isTrue(it.value())) continue;
                const QStringList parts = it.key().split(QLatin1Char('|'));
                if (parts.size() != 3 || parts[0].trimmed() != l.employee || parts[1].trimmed() != day) continue;
                // A time that does not read is no key of a booking: the used-slot readers drop it too.
                int minute = 0;
                try {
                    minute = hm(parts[2].trimmed());
                } catch (const base::AppError &) {
                    continue;
                }
                const bool coveredByLock = std::any_of(otherLocks.cbegin(), otherLocks.cend(), [&](const auto &o) {
                    return o.reservationId != QLatin1String("legacy") && o.employeeId == l.employee &&
                           o.dateYmd == day && o.startMinute <= minute && minute < o.endMinute;
                });
                if (coveredByLock) continue;
                if (l.s < minute + period && minute < l.e) refuse("Termin se preklapa sa postojećom rezervacijom.");
            }
        }
    }

    // 21: one employee, one segment at a time.
    for (qsizetype i = 0; i < locks.size(); ++i) {
        for (qsizetype j = i + 1; j < locks.size(); ++j) {
            if (locks[i].employee == locks[j].employee && locks[i].s < locks[j].e && locks[j].s < locks[i].e)
                refuse("Isti radnik ne može raditi dva segmenta istovremeno.");
        }
    }

    // 22: the equipment keys: the plan's, else the first free unit of each requirement on the
    // quarter-hour grid.
    QStringList equipmentKeys;
    if (equipmentPlan) {
        equipmentKeys = equipmentPlan->keys;
    } else {
        const int from = minute(start);
        const int until = from + static_cast<int>(duration);
        for (const auto &[equipmentId, units] : requirements) {
            bool found = false;
            for (int unit = 0; unit < units && !found; ++unit) {
                QStringList unitKeys;
                bool free = true;
                for (int m = from; m < until && free; m += 15) {
                    const QString key = QStringLiteral("res_") + equipmentId + QLatin1Char('_') +
                                        QString::number(unit) + QLatin1Char('|') + day + QLatin1Char('|') +
                                        detail::minuteToHm(m);
                    const auto projection = projectEquipmentKeyToPeriod(key);
                    free = !(projection && usedEquipment.contains(*projection));
                    unitKeys << key;
                }
                if (free) {
                    equipmentKeys += unitKeys;
                    found = true;
                }
            }
            if (!found) refuse("Nema slobodnog pribora za ovaj termin.");
        }
    }

    // 23: the keys of each employee on the slot period; the new day's document takes them.
    QMap<QString, QStringList> keysByEmployee;
    QStringList usedSlotKeys = equipmentKeys;
    for (const NewLock &l : locks) {
        const QStringList keys = employeeSlotKeys(l.employee, day, l.s, l.e, period);
        keysByEmployee[l.employee] += keys;
        usedSlotKeys += keys;
    }
    usedSlotKeys.removeDuplicates();
    std::sort(usedSlotKeys.begin(), usedSlotKeys.end());
    {
        QVariantMap &newDayMaps = released[day];
        QVariantMap keys = map(newDayMaps.value(QStringLiteral("keys")));
        QVariantMap k = map(newDayMaps.value(QStringLiteral("k")));
        QVariantMap l = map(newDayMaps.value(QStringLiteral("l")));
        for (const QString &key : usedSlotKeys) keys.insert(key, true);
        for (const QString &key : equipmentKeys) k.insert(key, true);
        for (const NewLock &lock : locks) l.insert(lock.lock.lockId, lock.lock.toMap());
        newDayMaps = {{QStringLiteral("keys"), keys}, {QStringLiteral("k"), k}, {QStringLiteral("l"), l}};
    }

    // 24-25: the reservation's new fields.
    QVariantMap data{
        {QStringLiteral("employeeId"), primaryEmployee.id},
        {QStringLiteral("employeeName"), primaryEmployee.name},
        {QStringLiteral("employeeColor"), integer(primaryEmployee.color)},
        {QStringLiteral("primaryEmployeeId"), primaryEmployee.id},
        {QStringLiteral("primaryEmployeeName"), primaryEmployee.name},
        {QStringLiteral("startAt"), timestamp(start)},
        {QStringLiteral("endAt"), timestamp(end)},
        {QStringLiteral("dateYmd"), day},
        {QStringLiteral("usedSlotsDocId"), day},
        {QStringLiteral("monthYyyyMm"), day.left(7)},
        {QStringLiteral("slotKey"), day + QLatin1Char('_') + start.time().toString(QStringLiteral("HH-mm")) + primary},
        {QStringLiteral("snapMinutes"), integer(period)},
        {QStringLiteral("usedSlotKeys"), listOf(usedSlotKeys)},
        {QStringLiteral("usedEquipmentKeys"), listOf(equipmentKeys)},
    };
    QVariantMap byEmployee;
    for (auto it = keysByEmployee.cbegin(); it != keysByEmployee.cend(); ++it) byEmployee.insert(it.key(), listOf(it.value()));
    data.insert(QStringLiteral("usedSlotKeysByEmployee"), byEmployee);

    const QList<QVariantMap> oldSlots = maps(m_reservation.value(QStringLiteral("slots")));
    QVariantList newSlots;
    if (equipmentPlan) {
        QVariantMap slot = oldSlots.value(0);
        slot.insert(QStringLiteral("startAt"), timestamp(start));
        slot.insert(QStringLiteral("endAt"), timestamp(end));
        slot.insert(QStringLiteral("startHm"), hmOf(start));
        slot.insert(QStringLiteral("endHm"), hmOf(end));
        slot.insert(QStringLiteral("durationMin"), integer(duration));
        newSlots << slot;
        data.insert(QStringLiteral("services"), equipmentPlan->services);
        data.insert(QStringLiteral("equipmentPlanVersion"), integer(2));
        data.insert(QStringLiteral("equipmentPlan"), equipmentPlan->equipmentPlan);
        data.insert(QStringLiteral("equipmentPlanExplanation"), equipmentPlan->equipmentPlanExplanation);
        data.insert(QStringLiteral("manualBaseDurationMin"), integer(baseDuration));
    } else {
        for (QVariantMap slot : oldSlots) {
            const QDateTime from = date(slot.value(QStringLiteral("startAt"))).addMSecs(shiftMs);
            const QDateTime to = date(slot.value(QStringLiteral("endAt"))).addMSecs(shiftMs);
            slot.insert(QStringLiteral("startAt"), timestamp(from));
            slot.insert(QStringLiteral("endAt"), timestamp(to));
            slot.insert(QStringLiteral("startHm"), hmOf(from));
            slot.insert(QStringLiteral("endHm"), hmOf(to));
            newSlots << slot;
        }
    }
    data.insert(QStringLiteral("slots"), newSlots);
    if (!newSegments.isEmpty()) data.insert(QStringLiteral("segmentPlan"), listOf(newSegments));
    if (m_reservation.contains(QStringLiteral("employeeIds"))) data.insert(QStringLiteral("employeeIds"), listOf(assignedIds));
    if (m_reservation.contains(QStringLiteral("employeeNames"))) {
        QStringList names;
        for (const QString &id : assignedIds) names << employeeOf(id).name;
        data.insert(QStringLiteral("employeeNames"), listOf(names));
    }
    if (m_reservation.contains(QStringLiteral("employeeColors"))) {
        QVariantMap colors;
        for (const QString &id : assignedIds) colors.insert(id, integer(employeeOf(id).color));
        data.insert(QStringLiteral("employeeColors"), colors);
    }

    return {start, data, released};
}

namespace {

QVariant canonical(const QVariant &value) {
    if (const auto ts = docs::asTimestamp(value)) return integer(ts->seconds * 1'000'000 + ts->nanoseconds / 1000);
    if (docs::isDateTime(value)) return integer(value.toDateTime().toMSecsSinceEpoch() * 1000);
    if (const auto map = base::asMap(value)) {
        QVariantMap out;  // keys in ascending order
        for (auto it = map->cbegin(); it != map->cend(); ++it) out.insert(it.key(), canonical(it.value()));
        return out;
    }
    if (const auto list = base::asList(value)) {
        QVariantList out;
        for (const QVariant &e : *list) out.append(canonical(e));
        return out;
    }
    return value;
}

}  // namespace

QString reservationMoveVersion(const QVariantMap &reservation) {
    static const char *const keys[] = {
        "status", "reservationId", "startAt", "endAt", "dateYmd", "usedSlotsDocId", "employeeId",
        "primaryEmployeeId", "employeeIds", "dualEmployee", "segmentedservices", "segmentedServices",
        "segmentPlan", "services", "slots", "usedSlotKeys", "usedSlotKeysByEmployee", "usedEquipmentKeys",
        "equipmentRequirements", "equipmentPlanVersion", "equipmentPlan", "manualBaseDurationMin", "equipment",
        "pribor", "resources", "snapMinutes"};
    QVariantMap picked;
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        picked.insert(k, reservation.contains(k) ? reservation.value(k) : docs::nullValue());
    }
    const QJsonObject json = QJsonObject::fromVariantMap(canonical(picked).toMap());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

}  // namespace booking
