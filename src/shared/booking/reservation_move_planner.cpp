/*
 * Plans the move of a reservation to another time or other employees and returns its changed
 * fields with the updated used-slots maps, storing nothing itself. The planner keeps the documents
 * it was given; plan() hands each candidate to a Run, whose steps share its fields and depend on
 * their order: own entries are released, the length is fixed, segments and locks follow, and only
 * checked locks become keys. A refusal is a state error, which options() turns into a start time
 * left out. reservationMoveVersion() gives a text by which two readings of a reservation can be
 * compared.
 */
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

// Raises the one kind of error that options() passes over. An unreadable clock text raises a
// format error in hm() instead, and that ends the whole listing.
[[noreturn]] void refuse(const char *message) { throw base::AppError::stateError(QString::fromUtf8(message)); }

QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString hmOf(const QDateTime &dt) { return dt.toLocalTime().time().toString(QStringLiteral("HH:mm")); }
QVariant timestamp(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

// A value that counts as none becomes an empty text, so callers need only one test, for emptiness.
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
    // Minute 1500 gives 01:00 on the next day: one whole day of 1440 and a rest of 60 minutes.
    return QDateTime(day.addDays(minute / 1440), QTime((minute % 1440) / 60, minute % 60));
}

const QStringList &equipmentAliases() {
    static const QStringList aliases{QStringLiteral("equipment"),         QStringLiteral("equipmentEnabled"),
                                     QStringLiteral("equipment_enabled"), QStringLiteral("pribor"),
                                     QStringLiteral("priborEnabled"),     QStringLiteral("pribor_enabled")};
    return aliases;
}

// The equipment units the reservation needs: the first present of its requirement fields, each
// value read as a whole number from its text (unreadable is 0, refused).
EquipmentCapacities requirementsOf(const QVariantMap &reservation) {
    const QVariant value =
        base::firstNonNull(reservation, {"equipmentRequirements", "equipment", "pribor", "resources"});
    EquipmentCapacities out;
    // A value that is not a map leaves this empty, and the booking then counts as needing no
    // equipment; planEquipment() refuses that if the booking holds equipment keys.
    const QVariantMap map = detail::map(value);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int units = static_cast<int>(base::parseIntegerText(text(it.value())).value_or(0));
        if (units < 1) refuse("Neispravan kapacitet pribora.");
        out.insert(it.key(), units);
    }
    return out;
}

// A planned lock with the values the checks compare: `s` and `e` are minutes of the new day, the
// start included and the end not, and `lock` is the entry to be stored.
struct NewLock {
    QString employee;
    int s = 0;
    int e = 0;
    UsedSlotEmployeeLock lock;
};

}  // namespace

namespace detail {

// Gives an empty map for anything that is not one, so callers can look through missing levels
// without testing each of them.
QVariantMap map(const QVariant &value) {
    QVariantMap out;
    if (const auto m = base::asMap(value)) {
        for (auto it = m->cbegin(); it != m->cend(); ++it) out.insert(it.key(), it.value());
    }
    return out;
}

// Elements that are not maps are dropped, so the result can be shorter than the stored list and
// its positions may differ.
QList<QVariantMap> maps(const QVariant &value) {
    QList<QVariantMap> out;
    if (const auto list = base::asList(value)) {
        for (const QVariant &e : *list) {
            if (base::asMap(e)) out.append(map(e));
        }
    }
    return out;
}

// Unlike maps(), this keeps one entry for each element; one without a value becomes an empty text,
// which employeeIds() then leaves out.
QStringList strings(const QVariant &value) {
    QStringList out;
    if (const auto list = base::asList(value)) {
        for (const QVariant &e : *list) out.append(text(e));
    }
    return out;
}

// Refuses rather than returning an invalid time. The result is local because the planner takes its
// days and minutes from local time.
QDateTime date(const QVariant &value) {
    const auto dt = timestampOrDateTime(value);
    if (!dt || !dt->isValid()) refuse("Rezervacija nema ispravno vrijeme.");
    return dt->toLocalTime();
}

// Turns "09:30" into 570, and "24:00" into 1440, which serves as the end of a day. A text that is
// not two whole numbers around one colon throws a format error, not a refusal.
int hm(const QString &hm) {
    const QStringList parts = hm.split(QLatin1Char(':'));
    const auto h = parts.size() == 2 ? base::parseIntegerText(parts[0]) : std::nullopt;
    const auto m = parts.size() == 2 ? base::parseIntegerText(parts[1]) : std::nullopt;
    if (!h || !m) throw base::AppError::formatError(QStringLiteral("Neispravno vrijeme: ") + hm);
    return static_cast<int>(*h * 60 + *m);
}

// Midnight counts as 0 and never as 1440. It can stand for the end of a booking only because
// fixTheLength() keeps that end on the day of the start.
int minute(const QDateTime &dt) {
    const QTime t = dt.toLocalTime().time();
    return t.hour() * 60 + t.minute();
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. The date must be valid,
// since an invalid one gives 0 and would index before the table.
QString dow(const QDate &date) {
    static const char *const keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return QString::fromLatin1(keys[date.dayOfWeek() - 1]);
}

// Tells whether the minutes from `s` up to `e` are working time. An overlapping break rules them
// out first; then either the manual slots must cover them without a gap, or the shift must enclose
// them.
bool fitsDay(const AvailabilityDay &day, int s, int e) {
    if (!day.enabled) return false;
    for (const booking::BreakWindow &b : day.breaks) {
        // Touching a break is allowed: with one from 12:00 to 12:30, work that ends at 720 or
        // starts at 750 passes.
        if (s < hm(b.end) && hm(b.start) < e) return false;
    }
    if (day.manual) {
        QList<ManualSlot> daySlots = day.slots_;
        // The starts are compared as texts, which is the order of time for two-digit hours. The
        // walk below needs that order to recognise a gap.
        std::stable_sort(daySlots.begin(), daySlots.end(),
                         [](const ManualSlot &a, const ManualSlot &b) { return a.start < b.start; });
        // The minute up to which the slots join so far. For 540 to 630 with slots 09:00 to 10:00
        // and 10:00 to 11:00 it moves from 540 to 600, and the second slot then reaches past 630.
        // If that slot began at 10:15, its 615 would lie beyond 600 and leave a gap.
        int covered = s;
        for (const ManualSlot &slot : daySlots) {
            const int from = hm(slot.start);
            int to = hm(slot.end);
            if (!booking::detail::manualSlotWithinDay(from, to)) continue;
            // An end that is not after the start is replaced by one period: a slot from 10:00 with
            // a period of 30 reaches 630.
            if (to <= from) to = from + day.periodMin;
            if (to <= covered) continue;
            if (from > covered) return false;  // a gap
            if (to >= e) return true;
            covered = to;
        }
        return false;
    }
    // The bounds themselves are allowed. The default shift of 00:00 to 00:00 encloses no booking
    // of positive length.
    return s >= hm(day.shift.start) && e <= hm(day.shift.end);
}

// The part of the length that the services do not account for. A stored value that reads and is
// not negative wins; otherwise the service durations are taken off the booking's length, and the
// result never falls below 0. A booking of 90 minutes with services of 30 and 45 gives 15.
int deriveManualBaseDurationMin(const QVariantMap &reservation) {
    const QVariant stored = reservation.value(QStringLiteral("manualBaseDurationMin"));
    std::optional<qint64> given = base::truncatedNumber(stored);
    if (!given && base::isText(stored)) given = base::parseIntegerText(stored.toString());
    if (given && *given >= 0) return static_cast<int>(*given);

    const auto start = timestampOrDateTime(reservation.value(QStringLiteral("startAt")));
    const auto end = timestampOrDateTime(reservation.value(QStringLiteral("endAt")));
    // Without both times there is no length to subtract from. This gives 0 and does not refuse,
    // unlike date().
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

// Old locks are released and new ones written under this one id. If the two differed, the
// booking's old locks would stay behind and collide with its own move. The document id steps in
// only when the field is blank.
QString ReservationMovePlanner::lockReservationId() const {
    const QString id = text(m_reservation.value(QStringLiteral("reservationId"))).trimmed();
    return id.isEmpty() ? m_reservationDocId : id;
}

// The booking's present employees without repeats: the primary first, then those of a two-employee
// booking, then those of the segments. These ids are the keys that the assignments must supply,
// one for each.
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

// An unknown id gives an employee made of default values and no error, so callers that must know
// whether the entry exists test rawEmployees() themselves.
Employee ReservationMovePlanner::employeeOf(const QString &id) const {
    return Employee::fromMap(id, map(rawEmployees().value(id)));
}

// Entries can stand in a document named by the day or by its month, so both names are listed for
// the old day and the new one; the first seven characters of a "yyyy-MM-dd" day are its month. The
// id stored in the booking joins them where it differs. A Run needs the data of each of these to
// see what others hold.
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
    // An employee who stays is not tested against the services; checkEmployeesPerform() still
    // requires the entry to exist.
    if (currentId == newId) return true;
    const ManualEngineEmployee employee = ManualEngineEmployee::fromMap(newId, map(rawEmployees().value(newId)));
    for (const QVariantMap &service : maps(m_reservation.value(QStringLiteral("services")))) {
        QString id = text(service.value(QStringLiteral("id")));
        if (id.isEmpty()) id = text(service.value(QStringLiteral("serviceId")));
        // A service with neither id cannot be looked up, so it stands in nobody's way.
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
    // The map yields employees by id, and a stable sort keeps that order among equal names, so the
    // list comes out the same on each call.
    std::stable_sort(out.begin(), out.end(), [](const Employee &a, const Employee &b) { return a.name < b.name; });
    return out;
}

// Collects the start times that the primary's new employee offers on the day and keeps those for
// which plan() succeeds, so a listed move has passed the same checks as one planned alone. A
// missing assignment or an employee without an entry gives an empty list.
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
            // Repeated starts are left out, since each minute becomes one option.
            if (detail::manualSlotWithinDay(m, hm(slot.end)) && !minutes.contains(m)) minutes << m;
        }
    } else {
        // A period of 0 or less would keep the loop below from moving on, so 30 replaces it.
        const int step = availability.periodMin > 0 ? availability.periodMin : 30;
        const int until = std::min(hm(availability.shift.end), 1440);
        // A shift from 09:00 to 11:00 with a period of 30 offers 540, 570, 600 and 630. Starts too
        // late for the booking's length are still in the list here and fall out when plan()
        // refuses them.
        for (int m = hm(availability.shift.start); m < until; m += step) minutes << m;
    }
    std::sort(minutes.begin(), minutes.end());

    for (const int m : minutes) {
        try {
            out << plan(assignments, now, atMinute(day, m));
        } catch (const base::AppError &e) {
            // Only a refusal means that this time is not on offer. Other errors, such as the
            // format error of an unreadable clock text, go on to the caller, or bad data would
            // look like a full day.
            if (e.kind() != base::AppError::Kind::StateError) throw;
        }
    }
    return out;
}

// One candidate move, planned in the order the refusals must come in: the owner sees the first
// reason a move is impossible, so the cheap checks of the request come before the documents'
// state, and the checks of the new place before anything is built from it.
class ReservationMovePlanner::Run {
public:
    // The start is made local first, because the new day, the weekday and the minutes are all read
    // from it.
    Run(const ReservationMovePlanner &planner, const MoveAssignments &assignments, const QDateTime &startAt)
        : m_planner(planner),
          m_reservation(planner.m_reservation),
          m_assignments(assignments),
          m_start(startAt.toLocalTime()),
          m_newDay(m_start.date()),
          m_day(ymd(m_newDay)),
          m_weekday(dow(m_newDay)) {}

    // Later steps read what earlier ones leave: planEquipment() needs the equipment use gathered
    // by releaseOwnEntries(), fixTheLength() needs the equipment plan, and collectNewLocks() needs
    // the end and the shifted segments. A Run serves one call, because several of its lists are
    // only appended to.
    ReservationMovePlan plan(const QDateTime &now) {
        checkTheRequest(now);
        readTheShape();
        releaseOwnEntries();
        planEquipment();
        fixTheLength();
        shiftSegments();
        collectNewLocks();
        checkEmployeesPerform();
        checkBusinessHours();
        checkLocksAreFree();
        checkNoEmployeeTwiceAtOnce();
        pickEquipmentKeys();
        writeNewDayKeys();
        return {m_start, reservationData(), m_released};
    }

private:
    // Only an active booking moves, only into the future, every part has an employee, and
    // something actually changes.
    void checkTheRequest(const QDateTime &now) {
        const QVariant status = m_reservation.value(QStringLiteral("status"));
        if (!base::isText(status) ||
            (status.toString() != QLatin1String("pending") && status.toString() != QLatin1String("confirmed"))) {
            refuse("Mogu se premjestiti samo aktivne rezervacije.");
        }
        // A start equal to `now` is refused as well.
        if (!(m_start > now)) refuse("Izaberite budući termin.");
        m_ids = m_planner.employeeIds();
        if (m_ids.isEmpty()) refuse("Izaberite radnika za svaki dio rezervacije.");
        for (const QString &id : m_ids) {
            if (m_assignments.value(id).trimmed().isEmpty()) refuse("Izaberite radnika za svaki dio rezervacije.");
        }
        m_originalStart = m_planner.originalStart();
        const bool unchangedEmployees = std::all_of(
            m_ids.cbegin(), m_ids.cend(), [this](const QString &id) { return m_assignments.value(id) == id; });
        // Both must be unchanged for this refusal: the same time with another employee is a move,
        // and so is another time with the same ones.
        if (m_start == m_originalStart && unchangedEmployees) refuse("Izaberite drugi termin ili radnika.");
    }

    // The primary employee's slot period on the new day, the segments, and the rule that a
    // two-employee booking keeps two different employees.
    void readTheShape() {
        m_primary = m_assignments.value(m_planner.primaryId());
        m_primaryEmployee = m_planner.employeeOf(m_primary);
        const int primaryPeriod = m_primaryEmployee.availability.dayForDate(m_day, m_weekday).periodMin;
        // The period spaces the new employee keys, is stored as "snapMinutes", and is the length
        // given to a foreign key that has no lock, so it has to be positive.
        m_period = primaryPeriod > 0 ? primaryPeriod : 30;
        m_segments = maps(m_reservation.value(QStringLiteral("segmentPlan")));
        // The flag is read under two spellings, and either one is enough.
        const bool segmented = base::isTrue(m_reservation.value(QStringLiteral("segmentedservices"))) ||
                               base::isTrue(m_reservation.value(QStringLiteral("segmentedServices")));
        if (segmented && m_segments.isEmpty()) refuse("Nedostaje plan segmenata rezervacije.");
        m_dual = base::isTrue(m_reservation.value(QStringLiteral("dualEmployee")));
        for (const QString &id : m_ids) {
            if (!m_assignedIds.contains(m_assignments.value(id))) m_assignedIds << m_assignments.value(id);
        }
        // `m_ids` has no repeats, so the sizes differ exactly when two of the booking's employees
        // were given the same replacement.
        if (m_dual && m_assignedIds.size() != m_ids.size()) refuse("Ova usluga zahtijeva dva različita radnika.");
    }

    // The booking must not collide with itself: its own keys and locks leave every document the
    // move touches before what others hold is read.
    void releaseOwnEntries() {
        m_ownKeys = allReservationUsedSlotKeys(m_reservation);
        const QSet<QString> ownKeySet(m_ownKeys.cbegin(), m_ownKeys.cend());
        m_lockId = m_planner.lockReservationId();
        for (const QString &docId : m_planner.documentIdsForDay(m_newDay)) {
            // A document that was not supplied is read as an empty map and still gets its entry,
            // so `m_released` has one for each id in the list.
            m_released.insert(docId,
                              buildReleasedUsedSlotMaps(m_planner.m_usedSlotDocs.value(docId), ownKeySet, m_lockId));
        }
        // Day and month documents go into one pool, so the locks gathered here can belong to other
        // days. The checks that use them must compare the lock's own day.
        for (const QVariantMap &maps : m_released) {
            const UsedSlotMonthData data = UsedSlotMonthData::fromStoredMap(maps);
            m_otherLocks += data.employeeLocks;
            m_usedEquipment.unite(data.usedKeys);
        }
    }

    // A booking that holds equipment keys must say what it needs; a segmented or two-employee
    // booking with equipment is edited first, since the planner places one employee's services.
    void planEquipment() {
        m_requirements = requirementsOf(m_reservation);
        // Own keys are looked at here, not the requirements: a booking that holds equipment but
        // lacks the field saying which could not get its units back at the new time.
        const bool holdsEquipment = std::any_of(m_ownKeys.cbegin(), m_ownKeys.cend(), isEquipmentUsedSlotKey);
        if (m_requirements.isEmpty() && holdsEquipment)
            refuse("Nedostaju podaci o potrebnom priboru. Uredite usluge prije premještanja.");
        const bool equipmentFeature = base::CanonicalBusinessDoc::featureEnabled(
            m_planner.m_businessDoc, QStringLiteral("eq"), equipmentAliases());
        if (equipmentFeature && (!m_segments.isEmpty() || m_dual) && !m_requirements.isEmpty())
            refuse("Segmentiranu ili dualnu rezervaciju sa priborom prvo uredite prije premještanja.");
        // From here on there is an equipment plan only for a booking of one employee without
        // segments and with the feature on. For the others the later steps use the booking's own
        // length.
        if (!equipmentFeature || !m_segments.isEmpty() || m_dual) return;
        const QList<QVariantMap> services = maps(m_reservation.value(QStringLiteral("services")));
        // This is reached without any requirements too: with the feature on, the plan works out
        // the length from the services, so they have to be there.
        if (services.isEmpty()) refuse("Rezervacija nema podatke o uslugama. Uredite usluge prije premještanja.");
        m_baseDuration = deriveManualBaseDurationMin(m_reservation);
        // The booking's own units have already left `m_usedEquipment`, so the plan may use the
        // very units it holds now, for instance when it moves by only a quarter of an hour.
        m_equipmentPlan = buildEquipmentPlanV2(m_requirements, m_usedEquipment, services, m_start, m_baseDuration);
    }

    // The equipment plan decides the length where there is one; otherwise the booking keeps its
    // own. A booking never runs past midnight.
    void fixTheLength() {
        // With a plan the length can differ from the old one. Without one it is the old length in
        // whole minutes.
        m_duration =
            m_equipmentPlan ? m_equipmentPlan->durationMin : m_originalStart.msecsTo(m_planner.originalEnd()) / 60000;
        m_end = m_start.addSecs(m_duration * 60);
        // Midnight already belongs to the next day, so a booking from 23:00 may last 59 minutes
        // but not 60. The minutes taken from `m_end` later rely on this.
        if (m_duration <= 0 || m_end.date() != m_newDay) refuse("Trajanje mora biti unutar jednog dana.");
    }

    // Every segment keeps its offset from the start and takes the employee its part went to.
    void shiftSegments() {
        // One shift moves the segments, and the slots where there is no equipment plan, so the
        // gaps between them stay. From 10:00 to 11:30 on the same day it is 5,400,000
        // milliseconds, and a segment from 10:15 lands on 11:45.
        m_shiftMs = m_originalStart.msecsTo(m_start);
        // Each segment is changed as a copy, so fields not named here go into the new plan as they
        // were, and `m_segments` keeps the old times.
        for (QVariantMap segment : m_segments) {
            const QDateTime from = date(segment.value(QStringLiteral("startAt"))).addMSecs(m_shiftMs);
            const QDateTime to = date(segment.value(QStringLiteral("endAt"))).addMSecs(m_shiftMs);
            segment.insert(QStringLiteral("startAt"), timestamp(from));
            segment.insert(QStringLiteral("endAt"), timestamp(to));
            const QString employee = text(segment.value(QStringLiteral("employeeId")));
            if (!employee.isEmpty()) {
                const QString assignedId = m_assignments.value(employee);
                segment.insert(QStringLiteral("employeeId"), assignedId);
                segment.insert(QStringLiteral("employeeName"), m_planner.employeeOf(assignedId).name);
            }
            m_newSegments << segment;
        }
    }

    // A segmented booking locks each worked segment for its employee; any other booking locks
    // its whole length for every employee it has.
    void collectNewLocks() {
        if (!m_newSegments.isEmpty()) {
            for (const QVariantMap &segment : m_newSegments) {
                const QString employee = text(segment.value(QStringLiteral("employeeId")));
                // A segment without an employee moves along with the booking but takes nobody's
                // time.
                if (employee.isEmpty()) continue;
                addLock(employee, date(segment.value(QStringLiteral("startAt"))),
                        date(segment.value(QStringLiteral("endAt"))));
            }
        } else {
            for (const QString &id : m_ids) addLock(m_assignments.value(id), m_start, m_end);
        }
        // Without a lock the checks below would have nothing to test, and the booking would be
        // placed without holding anyone.
        if (m_locks.isEmpty()) refuse("Rezervacija nema radne segmente.");
    }

    void addLock(const QString &employee, const QDateTime &from, const QDateTime &to) {
        // A segment must lie within the new booking and end after it starts. Checking this before
        // the minutes are taken keeps them on the new day, as minute() drops the date.
        if (from < m_start || to > m_end || !(from < to)) refuse("Neispravan raspon segmenta.");
        NewLock l{employee, minute(from), minute(to), {}};
        // The id is made from the same parts in the same order as in
        // ReservationCreateRules::claimOfData(), so a lock gets the same id whether it comes from
        // creating or from moving.
        l.lock = {UsedSlotLockId::of(m_lockId, employee, l.s, l.e), m_lockId, employee, m_day, l.s, l.e};
        m_locks << l;
    }

    void checkEmployeesPerform() const {
        const QVariantMap raw = m_planner.rawEmployees();
        for (const QString &id : m_ids) {
            const QString assignedId = m_assignments.value(id);
            // canPerform() lets an unchanged employee through without a look at the list, so the
            // entry is tested first: someone no longer in the list cannot keep the booking even
            // when only its time moves.
            if (!base::asMap(raw.value(assignedId)) || !m_planner.canPerform(id, assignedId))
                refuse("Radnik ne obavlja sve usluge ove rezervacije.");
        }
    }

    // The business's hours ("wh", else the older "workingHours"); a day without hours sets no
    // bound, and an open or close time left empty bounds nothing on its side.
    void checkBusinessHours() const {
        const QVariantMap hours =
            map(base::CanonicalBusinessDoc::readWorkingHours(m_planner.m_businessDoc).value(m_weekday));
        if (hours.isEmpty()) return;
        const QString open = text(hours.value(QStringLiteral("start")));
        const QString close = text(hours.value(QStringLiteral("end")));
        // The closing time may be met exactly: with "18:00" a booking that ends at minute 1080
        // passes and one that ends at 1081 does not. The whole booking is tested here, passive
        // segments included.
        if (base::isFalse(hours.value(QStringLiteral("open"))) ||
            (!open.trimmed().isEmpty() && minute(m_start) < hm(open)) ||
            (!close.trimmed().isEmpty() && minute(m_end) > hm(close))) {
            refuse("Termin je izvan radnog vremena salona.");
        }
    }

    // Each new lock against its employee's day, the other bookings' locks and the plain keys
    // that older bookings hold without a lock.
    void checkLocksAreFree() const {
        const QVariantMap raw = m_planner.rawEmployees();
        for (const NewLock &l : m_locks) {
            const Employee employee = m_planner.employeeOf(l.employee);
            const ManualEngineEmployee engineEmployee =
                ManualEngineEmployee::fromMap(l.employee, map(raw.value(l.employee)));
            const auto vacationDay = employee.vacationDays.constFind(m_day);
            // Any one of these rules the employee out; a vacation-day entry counts only if it is
            // marked closed. fitsDay() gets the minutes of the lock, so in a segmented booking
            // each employee has to be available only for the segments they work.
            if (!employee.isActive || (vacationDay != employee.vacationDays.cend() && vacationDay->closed) ||
                employee.vacationRangeFor(m_start) || engineEmployee.isClosedOn(m_start, m_day) ||
                !fitsDay(employee.availability.dayForDate(m_day, m_weekday), l.s, l.e)) {
                refuse("Radnik nije dostupan u izabranom terminu.");
            }
            for (const UsedSlotEmployeeLock &other : m_otherLocks) {
                // The day is compared because month documents bring in locks of other days. Locks
                // that only touch do not collide.
                if (other.employeeId == l.employee && other.dateYmd == m_day && l.s < other.endMinute &&
                    other.startMinute < l.e) {
                    refuse("Termin je u međuvremenu zauzet. Izaberite drugi.");
                }
            }
            checkUnlockedKeys(l);
        }
    }

    // A key that a real lock covers was checked with that lock; what is left stands for one
    // slot period from its time.
    void checkUnlockedKeys(const NewLock &l) const {
        // The released documents are read, so the booking's own old keys are already gone and
        // cannot block a move that overlaps its present place.
        for (const QVariantMap &maps : m_released) {
            const QVariantMap keys = map(maps.value(QStringLiteral("keys")));
            for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
                if (!base::isTrue(it.value())) continue;
                const QStringList parts = it.key().split(QLatin1Char('|'));
                // An employee key reads "employee|day|HH:mm". Equipment keys have three parts as
                // well, but theirs begins with the unit's name and so does not match the employee.
                if (parts.size() != 3 || parts[0].trimmed() != l.employee || parts[1].trimmed() != m_day) continue;
                // A time that does not read is no key of a booking: the used-slot readers drop it too.
                int keyMinute = 0;
                try {
                    keyMinute = hm(parts[2].trimmed());
                } catch (const base::AppError &) {
                    continue;
                }
                const bool coveredByLock = std::any_of(m_otherLocks.cbegin(), m_otherLocks.cend(), [&](const auto &o) {
                    // A lock with the reservation id "legacy" does not count as cover, so keys
                    // under it are still tested below with the period of this move.
                    return o.reservationId != QLatin1String("legacy") && o.employeeId == l.employee &&
                           o.dateYmd == m_day && o.startMinute <= keyMinute && keyMinute < o.endMinute;
                });
                if (coveredByLock) continue;
                // With a period of 30, a key at 10:00 stands for 600 to 630: a lock from 615
                // collides with it and one from 630 does not.
                if (l.s < keyMinute + m_period && keyMinute < l.e)
                    refuse("Termin se preklapa sa postojećom rezervacijom.");
            }
        }
    }

    // Reassigned parts may land on one employee: the new locks must not overlap each other.
    void checkNoEmployeeTwiceAtOnce() const {
        // Each pair is compared once, as `j` starts behind `i`. One employee may work 600 to 630
        // and then 630 to 660, since the end is not part of a span.
        for (qsizetype i = 0; i < m_locks.size(); ++i) {
            for (qsizetype j = i + 1; j < m_locks.size(); ++j) {
                if (m_locks[i].employee == m_locks[j].employee && m_locks[i].s < m_locks[j].e &&
                    m_locks[j].s < m_locks[i].e)
                    refuse("Isti radnik ne može raditi dva segmenta istovremeno.");
            }
        }
    }

    // The equipment keys: the plan's, else the first free unit of each requirement on the
    // quarter-hour grid.
    void pickEquipmentKeys() {
        // The plan's keys were chosen against the same `m_usedEquipment`, so they are taken over
        // without another search.
        if (m_equipmentPlan) {
            m_equipmentKeys = m_equipmentPlan->keys;
            return;
        }
        // Every quarter hour the booking overlaps, from the one its start falls in: a start off
        // the grid still holds the whole quarter, as every reader projects keys onto it.
        const int from = minute(m_start);
        const int until = from + static_cast<int>(m_duration);
        // A start at 10:07 is minute 607 and goes back by 7 to 600. With a length of 30 the
        // booking ends at 637 and holds the quarters 600, 615 and 630.
        const int firstQuarter = from - ((from % 15) + 15) % 15;
        for (const auto &[equipmentId, units] : m_requirements) {
            bool found = false;
            // With 3 units, numbers 0, 1 and 2 are tried in turn, and the first one free in every
            // quarter is taken. A unit taken in one quarter is given up along with the keys
            // gathered for it, so the booking never changes units midway.
            for (int unit = 0; unit < units && !found; ++unit) {
                QStringList unitKeys;
                bool free = true;
                for (int m = firstQuarter; m < until && free; m += 15) {
                    const QString key = QStringLiteral("res_") + equipmentId + QLatin1Char('_') +
                                        QString::number(unit) + QLatin1Char('|') + m_day + QLatin1Char('|') +
                                        detail::minuteToHm(m);
                    const auto projection = projectEquipmentKeyToPeriod(key);
                    free = !(projection && m_usedEquipment.contains(*projection));
                    unitKeys << key;
                }
                if (free) {
                    m_equipmentKeys += unitKeys;
                    found = true;
                }
            }
            // Each requirement must find its unit; one without a free unit refuses the whole move,
            // even if the others were found.
            if (!found) refuse("Nema slobodnog pribora za ovaj termin.");
        }
    }

    // The keys of each employee on the slot period; the new day's document takes them with the
    // equipment keys and the locks.
    void writeNewDayKeys() {
        m_usedSlotKeys = m_equipmentKeys;
        for (const NewLock &l : m_locks) {
            const QStringList keys = employeeSlotKeys(l.employee, m_day, l.s, l.e, m_period);
            // An employee with several segments has several locks, so their keys are added to
            // those already there.
            m_keysByEmployee[l.employee] += keys;
            m_usedSlotKeys += keys;
        }
        // The list goes into the reservation, and reservationMoveVersion() reads it from there.
        // Sorting it and dropping repeats gives the same set of keys the same text.
        m_usedSlotKeys.removeDuplicates();
        std::sort(m_usedSlotKeys.begin(), m_usedSlotKeys.end());
        // This refers to the entry inside `m_released`, so the assignment at the end changes what
        // plan() returns. The three maps start from what remained after the release, which keeps
        // other bookings' entries beside the new ones.
        QVariantMap &newDayMaps = m_released[m_day];
        QVariantMap keys = map(newDayMaps.value(QStringLiteral("keys")));
        QVariantMap k = map(newDayMaps.value(QStringLiteral("k")));
        QVariantMap l = map(newDayMaps.value(QStringLiteral("l")));
        for (const QString &key : m_usedSlotKeys) keys.insert(key, true);
        for (const QString &key : m_equipmentKeys) k.insert(key, true);
        for (const NewLock &lock : m_locks) l.insert(lock.lock.lockId, lock.lock.toMap());
        newDayMaps = {{QStringLiteral("keys"), keys}, {QStringLiteral("k"), k}, {QStringLiteral("l"), l}};
    }

    // The reservation's new fields: where and with whom it now is, its keys, its slots and
    // the employee lists a reader of the older fields still finds.
    QVariantMap reservationData() const {
        // Only fields that a move sets are in here; the status, for example, is not. The booking
        // now points to the document of its new day even if its entries stood under a month
        // before, in line with writeNewDayKeys(), which puts the new entries there.
        QVariantMap data{
            {QStringLiteral("employeeId"), m_primaryEmployee.id},
            {QStringLiteral("employeeName"), m_primaryEmployee.name},
            {QStringLiteral("employeeColor"), integer(m_primaryEmployee.color)},
            {QStringLiteral("primaryEmployeeId"), m_primaryEmployee.id},
            {QStringLiteral("primaryEmployeeName"), m_primaryEmployee.name},
            {QStringLiteral("startAt"), timestamp(m_start)},
            {QStringLiteral("endAt"), timestamp(m_end)},
            {QStringLiteral("dateYmd"), m_day},
            {QStringLiteral("usedSlotsDocId"), m_day},
            {QStringLiteral("monthYyyyMm"), m_day.left(7)},
            {QStringLiteral("slotKey"),
             m_day + QLatin1Char('_') + m_start.time().toString(QStringLiteral("HH-mm")) + m_primary},
            {QStringLiteral("snapMinutes"), integer(m_period)},
            {QStringLiteral("usedSlotKeys"), listOf(m_usedSlotKeys)},
            {QStringLiteral("usedEquipmentKeys"), listOf(m_equipmentKeys)},
        };
        QVariantMap byEmployee;
        for (auto it = m_keysByEmployee.cbegin(); it != m_keysByEmployee.cend(); ++it)
            byEmployee.insert(it.key(), listOf(it.value()));
        data.insert(QStringLiteral("usedSlotKeysByEmployee"), byEmployee);
        addSlots(data);
        // A booking without segments gets no "segmentPlan" here, not even an empty one.
        if (!m_newSegments.isEmpty()) data.insert(QStringLiteral("segmentPlan"), listOf(m_newSegments));
        addEmployeeLists(data);
        return data;
    }

    // With an equipment plan the booking is one slot of the plan's length and carries the plan;
    // otherwise every slot moves by the same shift as the start.
    void addSlots(QVariantMap &data) const {
        const QList<QVariantMap> oldSlots = maps(m_reservation.value(QStringLiteral("slots")));
        QVariantList newSlots;
        if (m_equipmentPlan) {
            // The first old slot is the base, so its other fields survive. With no old slots,
            // value(0) gives an empty map, and the slot is built from the fields below alone.
            QVariantMap slot = oldSlots.value(0);
            slot.insert(QStringLiteral("startAt"), timestamp(m_start));
            slot.insert(QStringLiteral("endAt"), timestamp(m_end));
            slot.insert(QStringLiteral("startHm"), hmOf(m_start));
            slot.insert(QStringLiteral("endHm"), hmOf(m_end));
            slot.insert(QStringLiteral("durationMin"), integer(m_duration));
            newSlots << slot;
            data.insert(QStringLiteral("services"), m_equipmentPlan->services);
            data.insert(QStringLiteral("equipmentPlanVersion"), integer(2));
            data.insert(QStringLiteral("equipmentPlan"), m_equipmentPlan->equipmentPlan);
            data.insert(QStringLiteral("equipmentPlanExplanation"), m_equipmentPlan->equipmentPlanExplanation);
            // Stored so that a later move finds it: deriveManualBaseDurationMin() prefers this
            // value to working it out from the length of the booking.
            data.insert(QStringLiteral("manualBaseDurationMin"), integer(m_baseDuration));
        } else {
            for (QVariantMap slot : oldSlots) {
                const QDateTime from = date(slot.value(QStringLiteral("startAt"))).addMSecs(m_shiftMs);
                const QDateTime to = date(slot.value(QStringLiteral("endAt"))).addMSecs(m_shiftMs);
                slot.insert(QStringLiteral("startAt"), timestamp(from));
                slot.insert(QStringLiteral("endAt"), timestamp(to));
                // The clock texts are rewritten together with the instants, as
                // ReservationCreateRules::checkLocalTimes() can refuse a document in which the two
                // disagree.
                slot.insert(QStringLiteral("startHm"), hmOf(from));
                slot.insert(QStringLiteral("endHm"), hmOf(to));
                newSlots << slot;
            }
        }
        data.insert(QStringLiteral("slots"), newSlots);
    }

    // The lists are rewritten only where the booking already had them.
    void addEmployeeLists(QVariantMap &data) const {
        if (m_reservation.contains(QStringLiteral("employeeIds")))
            data.insert(QStringLiteral("employeeIds"), listOf(m_assignedIds));
        if (m_reservation.contains(QStringLiteral("employeeNames"))) {
            QStringList names;
            // The names follow the order of `m_assignedIds`, so they match "employeeIds" position
            // by position.
            for (const QString &id : m_assignedIds) names << m_planner.employeeOf(id).name;
            data.insert(QStringLiteral("employeeNames"), listOf(names));
        }
        if (m_reservation.contains(QStringLiteral("employeeColors"))) {
            QVariantMap colors;
            for (const QString &id : m_assignedIds) colors.insert(id, integer(m_planner.employeeOf(id).color));
            data.insert(QStringLiteral("employeeColors"), colors);
        }
    }

    // These three are references, so the planner and the assignments must outlive the Run; plan()
    // sees to that by using it only within its own call.
    const ReservationMovePlanner &m_planner;
    const QVariantMap &m_reservation;
    const MoveAssignments &m_assignments;
    // Members are initialised in the order they are declared, and the new day, its text and its
    // weekday are worked out from the ones before them. Moving one of these lines up would make it
    // read a value not yet set.
    const QDateTime m_start;
    const QDate m_newDay;
    const QString m_day;
    const QString m_weekday;

    // The present employees, used to look up `m_assignments`; `m_assignedIds` holds those who take
    // over.
    QStringList m_ids;
    QDateTime m_originalStart;
    QString m_primary;
    Employee m_primaryEmployee;
    int m_period = 30;
    QList<QVariantMap> m_segments;
    bool m_dual = false;
    QStringList m_assignedIds;
    QStringList m_ownKeys;
    QString m_lockId;
    // Kept by document id. The checks read it without this booking; the last step adds the new
    // entries, and only to the new day's document.
    QMap<QString, QVariantMap> m_released;
    QList<UsedSlotEmployeeLock> m_otherLocks;
    QSet<QString> m_usedEquipment;
    EquipmentCapacities m_requirements;
    // Empty where the feature is off or the booking has segments or two employees. The length, the
    // equipment keys and the slots each depend on whether it is set.
    std::optional<EquipmentPlanV2Result> m_equipmentPlan;
    int m_baseDuration = 0;
    // Counted in whole minutes; `m_end` is worked out from it and not the other way round.
    qint64 m_duration = 0;
    QDateTime m_end;
    qint64 m_shiftMs = 0;
    QList<QVariantMap> m_newSegments;
    QList<NewLock> m_locks;
    QStringList m_equipmentKeys;
    QStringList m_usedSlotKeys;
    QMap<QString, QStringList> m_keysByEmployee;
};

// Each call gets a Run of its own and leaves the planner unchanged, so options() can try many
// start times on one planner.
ReservationMovePlan ReservationMovePlanner::plan(const MoveAssignments &assignments, const QDateTime &now,
                                                 const QDateTime &startAt) const {
    Run run(*this, assignments, startAt);
    return run.plan(now);
}

namespace {

// Gives stored values a form that can be compared: times become microseconds since the epoch, maps
// and lists are rebuilt through this same function down to their last level, and anything else
// stays as it is.
QVariant canonical(const QVariant &value) {
    // Both kinds of time end in the same unit, so the same instant gives the same number: 2
    // seconds and 500,000 nanoseconds become 2,000,500, and a date-time at 2 seconds becomes
    // 2,000,000. What is finer than a microsecond is dropped.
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

// Writes the listed fields as one compact JSON text, so that a reservation read twice can be
// tested for a change in between. Fields outside the list do not affect the text, so a field that
// planning comes to depend on must be added for its changes to show.
QString reservationMoveVersion(const QVariantMap &reservation) {
    static const char *const keys[] = {"status",
                                       "reservationId",
                                       "startAt",
                                       "endAt",
                                       "dateYmd",
                                       "usedSlotsDocId",
                                       "employeeId",
                                       "primaryEmployeeId",
                                       "employeeIds",
                                       "dualEmployee",
                                       "segmentedservices",
                                       "segmentedServices",
                                       "segmentPlan",
                                       "services",
                                       "slots",
                                       "usedSlotKeys",
                                       "usedSlotKeysByEmployee",
                                       "usedEquipmentKeys",
                                       "equipmentRequirements",
                                       "equipmentPlanVersion",
                                       "equipmentPlan",
                                       "manualBaseDurationMin",
                                       "equipment",
                                       "pribor",
                                       "resources",
                                       "snapMinutes"};
    QVariantMap picked;
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        // A missing field goes in as a null value, so every listed key is present in `picked`
        // whether the reservation has it or not.
        picked.insert(k, reservation.contains(k) ? reservation.value(k) : docs::nullValue());
    }
    const QJsonObject json = QJsonObject::fromVariantMap(canonical(picked).toMap());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

}  // namespace booking
