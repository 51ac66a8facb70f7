// Planning the move of a reservation from a snapshot: every refusal in the order of the checks,
// what a valid move writes, the equipment unit it takes, the day's valid starts, who may take
// over a part, and the version that tells a changed reservation.

#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_move_planner.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;

namespace {

// Gives a QVariant that holds qint64, where a bare literal would give one that holds int.
QVariant i64Move(qint64 v) { return QVariant::fromValue<qint64>(v); }
QDateTime mon(int h, int m) { return QDateTime(QDate(2025, 3, 10), QTime(h, m)); }
QDateTime tue(int h, int m) { return QDateTime(QDate(2025, 3, 11), QTime(h, m)); }
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
// A Saturday before both test days. The tests pass it to the planner as the present time, so
// results do not depend on the clock of the machine.
const QDateTime kNow(QDate(2025, 3, 1), QTime(8, 0));

// A working week of 09:00-17:00 on a 30-minute period.
QVariantMap week(const QVariantMap &dayChanges = {}) {
    // The changes replace whole entries of the day and are not merged deeper: a new "shift" with
    // just startHm leaves the day without an endHm. The same day then serves for all seven
    // weekdays.
    QVariantMap day{{"enabled", true},
                    {"periodMin", i64Move(30)},
                    {"shift", QVariantMap{{"startHm", "09:00"}, {"endHm", "17:00"}}}};
    for (auto it = dayChanges.cbegin(); it != dayChanges.cend(); ++it) day.insert(it.key(), it.value());
    QVariantMap days;
    for (const char *d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}) days.insert(d, day);
    return {{"days", days}};
}

// Without performsS1 the employee has no serviceOverrides entry at all, instead of a disabled one.
// The extra entries go in last, so they can replace the usual availability.
QVariantMap employee(const QString &name, bool performsS1, const QVariantMap &extra = {}) {
    QVariantMap e{{"displayName", name}, {"color", i64Move(0xFF1976D2)}, {"availability", week()}};
    if (performsS1) e.insert("serviceOverrides", QVariantMap{{"s1", QVariantMap{{"enabled", true}}}});
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) e.insert(it.key(), it.value());
    return e;
}

// Ana's confirmed reservation R1 on Monday 10 March 2025, 10:00-11:00, as the calendar leaves it.
QVariantMap reservationR1() {
    // The same hour is written several times here: in startAt and endAt, in the two half-hour keys
    // and in the slot. The lock in mondayDoc repeats it once more, so a change of the hour has to
    // reach each of them.
    return {{"reservationId", "R1"},
            {"status", "confirmed"},
            {"employeeId", "A"},
            {"employeeName", "Ana"},
            {"startAt", ts(mon(10, 0))},
            {"endAt", ts(mon(11, 0))},
            {"dateYmd", "2025-03-10"},
            {"usedSlotsDocId", "2025-03-10"},
            {"clientName", "Mia"},
            {"usedSlotKeys", QVariantList{"A|2025-03-10|10:00", "A|2025-03-10|10:30"}},
            {"services", QVariantList{QVariantMap{{"id", "s1"}, {"name", "Šišanje"}, {"durationMin", i64Move(60)}}}},
            {"slots", QVariantList{QVariantMap{{"durationMin", i64Move(60)},
                                               {"startAt", ts(mon(10, 0))},
                                               {"endAt", ts(mon(11, 0))},
                                               {"startHm", "10:00"},
                                               {"endHm", "11:00"}}}}};
}

QVariantMap lock(const QString &r, const QString &employee, const QString &day, int s, int e) {
    return {{"i", employee}, {"d", day}, {"s", i64Move(s)}, {"e", i64Move(e)}, {"r", r}};
}

// Monday as R1 occupies it: its two keys and its lock, 600 to 660. They have to agree with
// reservationR1, since a move is expected to empty this document.
QVariantMap mondayDoc() {
    return {{"keys", QVariantMap{{"A|2025-03-10|10:00", true}, {"A|2025-03-10|10:30", true}}},
            {"l", QVariantMap{{"R1_A_600_660", lock("R1", "A", "2025-03-10", 600, 660)}}}};
}

// Works on the top level only. An invalid value removes its key, a nested map or list replaces the
// stored one whole, and invalid values inside such a list stay where they are.
QVariantMap merged(QVariantMap base, const QVariantMap &changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isValid()) base.insert(it.key(), it.value());
        else base.remove(it.key());
    }
    return base;
}

// One test's input, ready to be changed. planner() builds a new planner from the fields as they
// are at that moment, so a test sets them first and calls it afterwards. Only Monday has a
// used-slots document at the start; Tuesday and the month have none.
struct Snapshot {
    QVariantMap reservation = reservationR1();
    // Ana and Ben perform the reservation's service s1 and Cvijeta does not, which gives the tests
    // a valid and an invalid person to take over.
    QVariantMap emps{{"A", employee("Ana", true)}, {"B", employee("Ben", true)}, {"C", employee("Cvijeta", false)}};
    QVariantMap business;
    QMap<QString, QVariantMap> usedSlots{{"2025-03-10", mondayDoc()}};

    ReservationMovePlanner planner() const {
        return ReservationMovePlanner("R1", reservation, {{"emps", emps}}, business, usedSlots);
    }
};

// A null string means that nothing was refused, and it equals the "" of the data rows. Other
// exception types pass through and fail the test.
QString failureOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const base::AppError &e) {
        return e.message();
    }
    return {};
}

using Assign = QMap<QString, QString>;

}  // namespace

// QtTest keeps column values in QVariant, so the Assign columns need a declared metatype. The
// macro has to stand outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(Assign)

class TestReservationMovePlanner : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void validMoveReleasesAndLocks();
    void segmentedMove();
    void equipmentUnits_data();
    void equipmentUnits();
    void equipmentPlannerWithTheFeatureOn();
    void manualSlotsFit_data();
    void manualSlotsFit();
    void dayOptions();
    void eligibleEmployees();
    void moveVersion();
    void baseDuration_data();
    void baseDuration();
};

// A row starts from the valid snapshot, applies its changes and names the expected message; ""
// means that the plan succeeds. Since the checks run in order, a row has to pass the earlier ones
// to reach its own, so a new row needs input that is valid up to that point.
void TestReservationMovePlanner::refusals_data() {
    QTest::addColumn<QVariantMap>("reservationChanges");  // an invalid value removes the key
    QTest::addColumn<QVariantMap>("empsChanges");
    QTest::addColumn<QVariantMap>("business");
    QTest::addColumn<QVariantMap>("tuesdayDoc");
    QTest::addColumn<Assign>("assignments");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("error");
    const Assign self{{"A", "A"}};
    const QVariantMap none;
    const QVariant removed;
    // Both segments belong to A. They run 600 to 630 and 615 to 660, so they share a quarter hour,
    // yet each lies within the reservation.
    const QVariantList twoSegments{
        QVariantMap{{"segmentId", "s1"}, {"employeeId", "A"}, {"startAt", ts(mon(10, 0))}, {"endAt", ts(mon(10, 30))}},
        QVariantMap{{"segmentId", "s2"}, {"employeeId", "A"}, {"startAt", ts(mon(10, 15))}, {"endAt", ts(mon(11, 0))}}};
    // Gives the reservation two parts, A's and B's, so the assignments need an entry for each.
    const QVariantMap dual{{"dualEmployee", true}, {"employeeIds", QVariantList{"A", "B"}}};
    const QVariantMap eqOn{{"ft", QVariantMap{{"eq", true}}}};

    // The control row: without any change the move to Tuesday is possible, so the other rows are
    // refused for what they alter.
    QTest::newRow("another day: possible") << none << none << none << none << self << tue(10, 0) << "";
    QTest::newRow("status with a capital") << QVariantMap{{"status", "Pending"}} << none << none << none << self
                                           << tue(10, 0) << "Mogu se premjestiti samo aktivne rezervacije.";
    // 28 February lies before kNow, 1 March 08:00.
    QTest::newRow("a start already past") << none << none << none << none << self
                                          << QDateTime(QDate(2025, 2, 28), QTime(10, 0)) << "Izaberite budući termin.";
    // The reservation now has a part of B, but the assignments name just A's.
    QTest::newRow("a part without an employee")
        << dual << none << none << none << self << tue(10, 0) << "Izaberite radnika za svaki dio rezervacije.";
    // Monday 10:00 with Ana is what is already booked. The next row keeps the start and changes
    // the employee, which is enough to make it a move.
    QTest::newRow("nothing changes") << none << none << none << none << self << mon(10, 0)
                                     << "Izaberite drugi termin ili radnika.";
    QTest::newRow("same start, another employee")
        << none << none << none << none << Assign{{"A", "B"}} << mon(10, 0) << "";
    // The planner reads this flag under a key written all in lower case. The flag without a
    // segmentPlan is refused.
    QTest::newRow("segmented without a plan") << QVariantMap{{"segmentedservices", true}} << none << none << none
                                              << self << tue(10, 0) << "Nedostaje plan segmenata rezervacije.";
    // Both parts have an employee, so the check for missing assignments passes, but it is the same
    // person twice.
    QTest::newRow("both parts to one employee") << dual << none << none << none << Assign{{"A", "A"}, {"B", "A"}}
                                                << tue(10, 0) << "Ova usluga zahtijeva dva različita radnika.";
    QTest::newRow("capacity that does not read")
        << QVariantMap{{"equipmentRequirements", QVariantMap{{"fen", "x"}}}} << none << none << none << self
        << tue(10, 0) << "Neispravan kapacitet pribora.";
    // The keys say which unit was used on the old day but not how much the move has to find on the
    // new one.
    QTest::newRow("equipment keys without requirements")
        << QVariantMap{{"usedEquipmentKeys", QVariantList{"res_fen_0|2025-03-10|10:00"}}} << none << none << none
        << self << tue(10, 0) << "Nedostaju podaci o potrebnom priboru. Uredite usluge prije premještanja.";
    // The assignments are complete and name two different people, so the earlier checks on the two
    // parts pass and the equipment is what refuses the move.
    QTest::newRow("two employees with equipment, feature on")
        << merged(dual, {{"equipmentRequirements", QVariantMap{{"fen", i64Move(1)}}}}) << none << eqOn << none
        << Assign{{"A", "A"}, {"B", "B"}} << tue(10, 0)
        << "Segmentiranu ili dualnu rezervaciju sa priborom prvo uredite prije premještanja.";
    QTest::newRow("feature on, no services")
        << QVariantMap{{"services", QVariantList{}}} << none << eqOn << none << self << tue(10, 0)
        << "Rezervacija nema podatke o uslugama. Uredite usluge prije premještanja.";
    // 1410 plus 60 minutes is 1470, past the 1440 of the day. The shift is widened to the whole
    // day so that working hours cannot be the reason.
    QTest::newRow("an hour from 23:30")
        << none
        << QVariantMap{{"A", employee("Ana", true,
                                      {{"availability",
                                        week({{"shift", QVariantMap{{"startHm", "00:00"}, {"endHm", "24:00"}}}})}})}}
        << none << none << self << tue(23, 30) << "Trajanje mora biti unutar jednog dana.";
    QTest::newRow("a reservation without its end") << QVariantMap{{"endAt", removed}} << none << none << none << self
                                                   << tue(10, 0) << "Rezervacija nema ispravno vrijeme.";
    // 10:30 to 11:30 lies half an hour outside the reservation's 10:00 to 11:00.
    QTest::newRow("a segment outside the reservation")
        << QVariantMap{{"segmentPlan",
                        QVariantList{QVariantMap{
                            {"employeeId", "A"}, {"startAt", ts(mon(10, 30))}, {"endAt", ts(mon(11, 30))}}}}}
        << none << none << none << self << tue(10, 0) << "Neispravan raspon segmenta.";
    // The invalid employeeId stays inside the nested map, because merged looks only at the top
    // level. The segment therefore has no employee, and nobody is left to do the work.
    QTest::newRow("only passive segments")
        << QVariantMap{{"segmentPlan",
                        QVariantList{QVariantMap{
                            {"employeeId", removed}, {"startAt", ts(mon(10, 0))}, {"endAt", ts(mon(11, 0))}}}}}
        << none << none << none << self << tue(10, 0) << "Rezervacija nema radne segmente.";
    QTest::newRow("an employee without the service") << none << none << none << none << Assign{{"A", "C"}} << tue(10, 0)
                                                     << "Radnik ne obavlja sve usluge ove rezervacije.";
    // X is not among the employees at all and gets the same message as an employee who lacks the
    // service.
    QTest::newRow("an employee not on the list") << none << none << none << none << Assign{{"A", "X"}} << tue(10, 0)
                                                 << "Radnik ne obavlja sve usluge ove rezervacije.";
    // The business's hours as the profile screen stores them ("wh"), and in the older form.
    QTest::newRow("closed on Tuesdays (wh)") << none << none << QVariantMap{{"wh", QVariantMap{{"tu", 0}}}} << none
                                             << self << tue(10, 0) << "Termin je izvan radnog vremena salona.";
    // The list holds opening and closing time. The move starts at 10:00, half an hour before the
    // opening.
    QTest::newRow("opens at 10:30 (wh)") << none << none
                                         << QVariantMap{{"wh", QVariantMap{{"tu", QVariantList{"10:30", "17:00"}}}}}
                                         << none << self << tue(10, 0) << "Termin je izvan radnog vremena salona.";
    // The move fills the opening hours exactly, 600 to 660, so both limits are allowed as start
    // and end.
    QTest::newRow("open 10:00-11:00 (wh)")
        << none << none << QVariantMap{{"wh", QVariantMap{{"tu", QVariantList{"10:00", "11:00"}}}}} << none << self
        << tue(10, 0) << "";
    // The older form has three-letter days and named fields. The start fits, but the end at 660 is
    // after closing at 645.
    QTest::newRow("closes at 10:45 (older form)")
        << none << none
        << QVariantMap{{"workingHours",
                        QVariantMap{{"tue", QVariantMap{{"open", true}, {"start", "09:00"}, {"end", "10:45"}}}}}}
        << none << self << tue(10, 0) << "Termin je izvan radnog vremena salona.";
    QTest::newRow("employee inactive") << none << QVariantMap{{"A", employee("Ana", true, {{"isActive", false}})}}
                                       << none << none << self << tue(10, 0)
                                       << "Radnik nije dostupan u izabranom terminu.";
    QTest::newRow("employee's closed day")
        << none << QVariantMap{{"A", employee("Ana", true, {{"vacationsMap", QVariantMap{{"2025-03-11", true}}}})}}
        << none << none << self << tue(10, 0) << "Radnik nije dostupan u izabranom terminu.";
    // The move falls on the first day of the range, so the start date itself counts as vacation.
    QTest::newRow("employee's vacation")
        << none
        << QVariantMap{{"A", employee("Ana", true,
                                      {{"vacationRanges", QVariantList{QVariantMap{{"startDate", "2025-03-11"},
                                                                                   {"endDate", "2025-03-12"}}}}})}}
        << none << none << self << tue(10, 0) << "Radnik nije dostupan u izabranom terminu.";
    // Runs 990 to 1050 while the shift ends at 1020, so a start within the shift is not enough.
    // The business has no hours stored here, and it is the employee's message that appears.
    QTest::newRow("after the employee's shift")
        << none << none << none << none << self << tue(16, 30) << "Radnik nije dostupan u izabranom terminu.";
    // R2 holds 630 to 690 and the move needs 600 to 660, so they share half an hour.
    QTest::newRow("another reservation's lock")
        << none << none << none
        << QVariantMap{{"l", QVariantMap{{"R2_A_630_690", lock("R2", "A", "2025-03-11", 630, 690)}}}} << self
        << tue(10, 0) << "Termin je u međuvremenu zauzet. Izaberite drugi.";
    // Keys of older documents that no lock covers become quarter-hour locks; any such key within
    // a slot period before the move also refuses it.
    QTest::newRow("an older document's key inside")
        << none << none << none << QVariantMap{{"keys", QVariantMap{{"A|2025-03-11|10:15", true}}}} << self
        << tue(10, 0) << "Termin je u međuvremenu zauzet. Izaberite drugi.";
    // The key becomes a lock from 585 to 600, which only touches the move at 600. It is refused by
    // the second rule, as 585 is less than the 30-minute period before 600, and so the message is
    // another one.
    QTest::newRow("an older document's key a quarter hour before")
        << none << none << none << QVariantMap{{"keys", QVariantMap{{"A|2025-03-11|09:45", true}}}} << self
        << tue(10, 0) << "Termin se preklapa sa postojećom rezervacijom.";
    // The same 09:45 key, but R3's lock from 540 to 600 covers it, so the key no longer counts by
    // itself. The lock only touches the move, which is therefore possible.
    QTest::newRow("a key covered by its reservation's lock")
        << none << none << none
        << QVariantMap{{"keys", QVariantMap{{"A|2025-03-11|09:45", true}}},
                       {"l", QVariantMap{{"R3_A_540_600", lock("R3", "A", "2025-03-11", 540, 600)}}}}
        << self << tue(10, 0) << "";
    // 570 is exactly one period of 30 minutes before 600, and that distance is already far enough.
    QTest::newRow("a key a slot period before")
        << none << none << none << QVariantMap{{"keys", QVariantMap{{"A|2025-03-11|09:30", true}}}} << self
        << tue(10, 0) << "";
    // Each segment is valid alone, and the day is free. They clash with each other after the move,
    // at 615 to 630.
    QTest::newRow("one employee in two segments at once")
        << QVariantMap{{"segmentPlan", twoSegments}} << none << none << none << self << tue(10, 0)
        << "Isti radnik ne može raditi dva segmenta istovremeno.";
}

void TestReservationMovePlanner::refusals() {
    QFETCH(QVariantMap, reservationChanges);
    QFETCH(QVariantMap, empsChanges);
    QFETCH(QVariantMap, business);
    QFETCH(QVariantMap, tuesdayDoc);
    QFETCH(Assign, assignments);
    QFETCH(QDateTime, start);
    QFETCH(QString, error);
    Snapshot s;
    s.reservation = merged(s.reservation, reservationChanges);
    s.emps = merged(s.emps, empsChanges);
    s.business = business;
    // Rows without a Tuesday document leave the day missing from the snapshot, so they also show
    // that the planner takes a missing day as free.
    if (!tuesdayDoc.isEmpty()) s.usedSlots.insert("2025-03-11", tuesdayDoc);
    // The planner is built inside the lambda, so a refusal from its constructor would be caught as
    // well as one from plan.
    QCOMPARE(failureOf([&] { s.planner().plan(assignments, kNow, start); }), error);
}

void TestReservationMovePlanner::validMoveReleasesAndLocks() {
    Snapshot s;
    // Ben's reservation on the new day does not stand in Ana's way at 14:00, and it must still be
    // there after the move.
    s.usedSlots.insert("2025-03-11", {{"keys", QVariantMap{{"B|2025-03-11|10:00", true}}},
                                      {"l", QVariantMap{{"R2_B_600_660", lock("R2", "B", "2025-03-11", 600, 660)}}}});
    // Within its own day the reservation does not meet itself.
    QCOMPARE(failureOf([&] { s.planner().plan({{"A", "A"}}, kNow, mon(10, 30)); }), QString());

    const ReservationMovePlan p = s.planner().plan({{"A", "A"}}, kNow, tue(14, 0));
    QCOMPARE(p.start, tue(14, 0));
    // Only what the move writes is listed; the client, status and services are not among it. The
    // slotKey follows the new start and employee, and the two keys lie on Ana's 30-minute period:
    // 14:00 and 14:30.
    const QVariantMap expected{
        {"employeeId", "A"},
        {"employeeName", "Ana"},
        {"employeeColor", i64Move(0xFF1976D2)},
        {"primaryEmployeeId", "A"},
        {"primaryEmployeeName", "Ana"},
        {"startAt", ts(tue(14, 0))},
        {"endAt", ts(tue(15, 0))},
        {"dateYmd", "2025-03-11"},
        {"usedSlotsDocId", "2025-03-11"},
        {"monthYyyyMm", "2025-03"},
        {"slotKey", "2025-03-11_14-00A"},
        {"snapMinutes", i64Move(30)},
        {"usedSlotKeys", QVariantList{"A|2025-03-11|14:00", "A|2025-03-11|14:30"}},
        {"usedEquipmentKeys", QVariantList{}},
        {"usedSlotKeysByEmployee", QVariantMap{{"A", QVariantList{"A|2025-03-11|14:00", "A|2025-03-11|14:30"}}}},
        {"slots", QVariantList{QVariantMap{{"durationMin", i64Move(60)},
                                           {"startAt", ts(tue(14, 0))},
                                           {"endAt", ts(tue(15, 0))},
                                           {"startHm", "14:00"},
                                           {"endHm", "15:00"}}}}};
    QVERIFY(docs::identicalMaps(p.reservationData, expected));

    // Every document of the old and the new day and month, the old one emptied of R1, the new
    // one keeping R2 and taking R1's keys and lock.
    QCOMPARE(p.usedSlotMaps.keys(), (QStringList{"2025-03", "2025-03-10", "2025-03-11"}));
    // A released document keeps its three maps, empty, so it is not the same as an empty document.
    const QVariantMap empty{{"keys", QVariantMap{}}, {"k", QVariantMap{}}, {"l", QVariantMap{}}};
    QVERIFY(docs::identicalMaps(p.usedSlotMaps["2025-03-10"], empty));
    QVERIFY(docs::identicalMaps(p.usedSlotMaps["2025-03"], empty));
    // R2 stays as it was. The new lock id begins with R1 and not with the new slotKey: the
    // reservation keeps its id when it moves.
    const QVariantMap tuesday{
        {"keys", QVariantMap{{"B|2025-03-11|10:00", true}, {"A|2025-03-11|14:00", true}, {"A|2025-03-11|14:30", true}}},
        {"k", QVariantMap{}},
        {"l", QVariantMap{{"R2_B_600_660", lock("R2", "B", "2025-03-11", 600, 660)},
                          {"R1_A_840_900", lock("R1", "A", "2025-03-11", 840, 900)}}}};
    QVERIFY(docs::identicalMaps(p.usedSlotMaps["2025-03-11"], tuesday));
}

// Each segment moves with the reservation and to its new employee; the keys follow the locks.
void TestReservationMovePlanner::segmentedMove() {
    Snapshot s;
    s.reservation.insert("segmentedservices", true);
    // The reservation has to be longer than R1's hour, because its three segments run from 10:00
    // to 11:30 and may not leave it.
    s.reservation.insert("endAt", ts(mon(11, 30)));
    s.reservation.insert("employeeIds", QVariantList{"A"});
    s.reservation.insert("segmentPlan", QVariantList{QVariantMap{{"segmentId", "wash"},
                                                                 {"kind", "active"},
                                                                 {"employeeId", "A"},
                                                                 {"employeeName", "Ana"},
                                                                 {"startAt", ts(mon(10, 0))},
                                                                 {"endAt", ts(mon(10, 30))}},
                                                     QVariantMap{{"segmentId", "wait"},
                                                                 {"kind", "passive"},
                                                                 {"employeeId", docs::nullValue()},
                                                                 {"startAt", ts(mon(10, 30))},
                                                                 {"endAt", ts(mon(11, 0))}},
                                                     QVariantMap{{"segmentId", "cut"},
                                                                 {"kind", "active"},
                                                                 {"employeeId", "B"},
                                                                 {"employeeName", "Ben"},
                                                                 {"startAt", ts(mon(11, 0))},
                                                                 {"endAt", ts(mon(11, 30))}}});
    // The two employees swap their parts while the start goes from Monday 10:00 to Tuesday 09:00.
    // Each segment keeps its distance from the start: Ben washes 540 to 570, the wait follows
    // until 600, and Ana cuts 600 to 630.
    const ReservationMovePlan p = s.planner().plan({{"A", "B"}, {"B", "A"}}, kNow, tue(9, 0));
    const QVariantList plan = p.reservationData.value("segmentPlan").toList();
    QCOMPARE(plan.size(), 3);
    QCOMPARE(plan[0].toMap().value("employeeId").toString(), QStringLiteral("B"));
    QCOMPARE(plan[0].toMap().value("employeeName").toString(), QStringLiteral("Ben"));
    QCOMPARE(plan[0].toMap().value("startAt").value<docs::Timestamp>(), docs::Timestamp::fromDateTime(tue(9, 0)));
    // The passive segment moves along but must not receive an employee, even though the parts
    // around it change hands.
    QVERIFY(base::isNone(plan[1].toMap().value("employeeId")));
    QCOMPARE(plan[2].toMap().value("employeeId").toString(), QStringLiteral("A"));
    QCOMPARE(p.reservationData.value("employeeId").toString(), QStringLiteral("B"));  // the primary part's
    // In the order of the parts, Ben's first, and not sorted. The keys below are in text order,
    // where A comes before B although her slot is later.
    QCOMPARE(p.reservationData.value("employeeIds").toList(), (QVariantList{"B", "A"}));
    // One key for each active segment, as each lasts one 30-minute period. The wait from 09:30 to
    // 10:00 takes no key.
    QCOMPARE(p.reservationData.value("usedSlotKeys").toList(),
             (QVariantList{"A|2025-03-11|10:00", "B|2025-03-11|09:00"}));
    // Reads the written map back through the stored form, so the test also shows that the
    // planner's output can be loaded again. Ana's lock comes first here although it starts later.
    const UsedSlotMonthData tuesday = UsedSlotMonthData::fromStoredMap(p.usedSlotMaps["2025-03-11"]);
    QCOMPARE(tuesday.employeeLocks.size(), 2);
    QCOMPARE(tuesday.employeeLocks[0].employeeId, QStringLiteral("A"));
    QCOMPARE(tuesday.employeeLocks[0].startMinute, 600);
    QCOMPARE(tuesday.employeeLocks[1].employeeId, QStringLiteral("B"));
    QCOMPARE(tuesday.employeeLocks[1].endMinute, 570);
}

// With the equipment feature off, each requirement takes the first unit free over every
// quarter hour of the move; a unit used at a quarter hour is taken whatever the minute of its key.
void TestReservationMovePlanner::equipmentUnits_data() {
    // The rows give the units already used on Tuesday, for a move to 10:00 until 11:00 with units
    // 0 and 1 to choose from.
    QTest::addColumn<QVariantMap>("k");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("firstKey");
    QTest::newRow("all free") << QVariantMap{} << ""
                              << "res_fen_0|2025-03-11|10:00";
    // 10:35 counts for the quarter hour from 10:30. One taken quarter rules unit 0 out for the
    // whole hour, so even the first key is unit 1's.
    QTest::newRow("unit 0 taken in one quarter hour") << QVariantMap{{"res_fen_0|2025-03-11|10:35", true}} << ""
                                                      << "res_fen_1|2025-03-11|10:00";
    // At each quarter hour one unit would still be free, but a move cannot change units halfway:
    // unit 0 is missing at 10:45 and unit 1 at 10:00.
    QTest::newRow("both taken") << QVariantMap{{"res_fen_0|2025-03-11|10:45", true},
                                               {"res_fen_1|2025-03-11|10:00", true}}
                                << "Nema slobodnog pribora za ovaj termin."
                                << "";
}

void TestReservationMovePlanner::equipmentUnits() {
    QFETCH(QVariantMap, k);
    QFETCH(QString, error);
    QFETCH(QString, firstKey);
    Snapshot s;
    // The 2 is the number of units that exist, not the number needed: the move below ends up with
    // four keys, one unit over four quarter hours.
    s.reservation.insert("equipmentRequirements", QVariantMap{{"fen", i64Move(2)}});
    // The old unit is entered both in the reservation and in Monday's document, so that its
    // release at the end of the test can be seen.
    s.reservation.insert("usedEquipmentKeys", QVariantList{"res_fen_0|2025-03-10|10:00"});
    s.usedSlots["2025-03-10"].insert("k", QVariantMap{{"res_fen_0|2025-03-10|10:00", true}});
    s.usedSlots.insert("2025-03-11", {{"k", k}});
    ReservationMovePlan p;
    QCOMPARE(failureOf([&] { p = s.planner().plan({{"A", "A"}}, kNow, tue(10, 0)); }), error);
    // After a refusal p was never assigned, so there is nothing to look at.
    if (!error.isEmpty()) return;
    const QVariantList keys = p.reservationData.value("usedEquipmentKeys").toList();
    QCOMPARE(keys.size(), 4);  // every quarter hour of the hour
    QCOMPARE(keys.value(0).toString(), firstKey);
    // The reservation and the day's document have to name the same units. A key missing from the
    // document would leave the unit free for others.
    for (const QVariant &key : keys) QVERIFY(p.usedSlotMaps["2025-03-11"].value("k").toMap().contains(key.toString()));
    // The old day's equipment key is released.
    QVERIFY(p.usedSlotMaps["2025-03-10"].value("k").toMap().isEmpty());
}

// With the feature on, the result also carries an equipment plan, its version and an explanation.
// The need for equipment is stated on the service itself, beside the requirements of the
// reservation.
void TestReservationMovePlanner::equipmentPlannerWithTheFeatureOn() {
    Snapshot s;
    s.business = {{"ft", QVariantMap{{"eq", true}}}};
    s.reservation.insert("equipmentRequirements", QVariantMap{{"fen", i64Move(1)}});
    // A stored 0 is a real value, and the move has to write it back as 0.
    s.reservation.insert("manualBaseDurationMin", i64Move(0));
    s.reservation.insert("services", QVariantList{QVariantMap{{"id", "s1"},
                                                              {"name", "Šišanje"},
                                                              {"durationMin", i64Move(60)},
                                                              {"equipment", QVariantMap{{"fen", i64Move(1)}}}}});
    const ReservationMovePlan p = s.planner().plan({{"A", "A"}}, kNow, tue(10, 0));
    QCOMPARE(p.reservationData.value("equipmentPlanVersion").toLongLong(), 2);
    QCOMPARE(p.reservationData.value("equipmentPlan").toList().size(), 1);
    QVERIFY(p.reservationData.contains("equipmentPlanExplanation"));
    QCOMPARE(p.reservationData.value("manualBaseDurationMin").toLongLong(), 0);
    QCOMPARE(p.reservationData.value("usedEquipmentKeys").toList().value(0).toString(),
             QStringLiteral("res_fen_0|2025-03-11|10:00"));
    // The single service of 60 minutes fills the hour and the base duration is 0, so one slot
    // comes out.
    const QVariantList oneSlot = p.reservationData.value("slots").toList();
    QCOMPARE(oneSlot.size(), 1);
    QCOMPARE(oneSlot[0].toMap().value("durationMin").toLongLong(), 60);
    QCOMPARE(oneSlot[0].toMap().value("startHm").toString(), QStringLiteral("10:00"));
}

void TestReservationMovePlanner::manualSlotsFit_data() {
    QTest::addColumn<QVariantList>("daySlots");
    QTest::addColumn<bool>("fits");
    const auto slot = [](const char *a, const char *b) { return QVariantMap{{"startHm", a}, {"endHm", b}}; };
    // Given with the later slot first, so the cover must not depend on the stored order. They meet
    // at 600 and together hold 570 to 630.
    QTest::newRow("two slots meeting") << QVariantList{slot("10:00", "11:00"), slot("09:00", "10:00")} << true;
    // Nothing covers 600 to 615, which lies inside the wanted time.
    QTest::newRow("a gap of a quarter hour") << QVariantList{slot("09:00", "10:00"), slot("10:15", "11:00")} << false;
    // The slot starts early enough but ends at 615, a quarter hour before 630.
    QTest::newRow("cover ending early") << QVariantList{slot("09:00", "10:15")} << false;
}

// A manual availability day fits 09:30-10:30 only when its slots cover it without a gap.
void TestReservationMovePlanner::manualSlotsFit() {
    QFETCH(QVariantList, daySlots);
    QFETCH(bool, fits);
    const QVariantMap stored{{"enabled", true}, {"manual", true}, {"slots", daySlots}};
    const AvailabilityDay day = AvailabilityDay::fromMap(stored);
    // Asks the helper directly with minutes of the day, without reservation or planner. 570 to 630
    // is 09:30 to 10:30.
    QCOMPARE(detail::fitsDay(day, 570, 630), fits);
}

void TestReservationMovePlanner::dayOptions() {
    Snapshot s;
    // The shift of 540 to 720 keeps the list short. R1 lasts an hour, so its last possible start
    // is 660.
    s.emps.insert(
        "A", employee("Ana", true,
                      {{"availability", week({{"periodMin", i64Move(0)},
                                              {"shift", QVariantMap{{"startHm", "09:00"}, {"endHm", "12:00"}}}})}}));
    s.usedSlots.insert("2025-03-11", {{"l", QVariantMap{{"R2_A_600_630", lock("R2", "A", "2025-03-11", 600, 630)}}}});
    QList<QDateTime> starts;
    for (const auto &p : s.planner().options({{"A", "A"}}, QDate(2025, 3, 11), kNow)) starts << p.start;
    // Every 30 minutes (period 0), less those meeting R2's lock and the one ending after the shift.
    QCOMPARE(starts, (QList<QDateTime>{tue(9, 0), tue(10, 30), tue(11, 0)}));

    // A part taken by nobody on the list gives no options; a malformed time ends the search.
    QVERIFY(s.planner().options({{"A", "X"}}, QDate(2025, 3, 11), kNow).isEmpty());
    // Replaces the whole shift, so the time that cannot be read is its only entry. The call
    // throws, where an ordinary refusal just leaves out a start.
    s.emps.insert("A", employee("Ana", true, {{"availability", week({{"shift", QVariantMap{{"startHm", "9h"}}}})}}));
    QVERIFY(!failureOf([&] { s.planner().options({{"A", "A"}}, QDate(2025, 3, 11), kNow); }).isEmpty());
}

void TestReservationMovePlanner::eligibleEmployees() {
    Snapshot s;
    // Ana performs the service and holds the part, so being inactive is the one thing that can
    // exclude her.
    s.emps.insert("A", employee("Ana", true, {{"isActive", false}}));
    s.emps.insert("D", employee("ana", true));
    // An entry that is not a map has to be passed over without ending the search.
    s.emps.insert("E", "not an employee");
    const auto names = [](const QList<Employee> &list) {
        QStringList out;
        for (const auto &e : list) out << e.name;
        return out;
    };
    // Plain text order ("Ben" before "ana"); an inactive employee is out even for its own part;
    // one without the service only for its own part.
    QCOMPARE(names(s.planner().eligibleEmployees("A")), (QStringList{"Ben", "ana"}));
    // For C's part Cvijeta is added, since whoever holds a part may keep it without performing the
    // service.
    QCOMPARE(names(s.planner().eligibleEmployees("C")), (QStringList{"Ben", "Cvijeta", "ana"}));
}

void TestReservationMovePlanner::moveVersion() {
    const QVariantMap r = reservationR1();
    const QString version = reservationMoveVersion(r);
    // Edits that have nothing to do with the move, such as the client's name or the unread count,
    // must leave the version alone, or they would make a planned move look out of date.
    QCOMPARE(reservationMoveVersion(merged(r, {{"clientName", "Lana"}, {"chat_unread", i64Move(2)}})), version);
    QVERIFY(reservationMoveVersion(merged(r, {{"startAt", ts(mon(10, 30))}})) != version);
    // A field that was not there before counts too: adding a segmentPlan gives another version.
    QVERIFY(reservationMoveVersion(merged(r, {{"segmentPlan", QVariantList{QVariantMap{{"segmentId", "x"}}}}})) !=
            version);
    // The same instant given as a date-time is the same version.
    QCOMPARE(reservationMoveVersion(merged(r, {{"startAt", mon(10, 0)}, {"endAt", mon(11, 0)}})), version);
}

void TestReservationMovePlanner::baseDuration_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<int>("minutes");
    // These count as 45 minutes: 30 plus 15, the latter read from text. The 20 does not affect the
    // duration and the negative value is left out.
    const QVariantList services{QVariantMap{{"durationMin", i64Move(30)}}, QVariantMap{{"durationMin", "15"}},
                                QVariantMap{{"durationMin", i64Move(20)}, {"affectsDuration", false}},
                                QVariantMap{{"durationMin", i64Move(-5)}}};
    // The stored 25 wins. Worked out from the times it would be 0, as the service fills the hour.
    QTest::newRow("stored") << QVariantMap{{"manualBaseDurationMin", i64Move(25)}} << 25;
    QTest::newRow("stored as text") << QVariantMap{{"manualBaseDurationMin", "10"}} << 10;
    // The booked hour less the 45 minutes of services leaves 15.
    QTest::newRow("the rest of the booked time") << QVariantMap{{"services", services}} << 15;
    QTest::newRow("no rest") << QVariantMap{{"services", QVariantList{QVariantMap{{"durationMin", i64Move(60)}}}}} << 0;
    // A negative value counts as not stored, so the rest is worked out as above: 60 less 45 is 15.
    QTest::newRow("negative stored: from the times")
        << QVariantMap{{"manualBaseDurationMin", i64Move(-1)}, {"services", services}} << 15;
    // The end is text and not a time, so there is no booked length to subtract from and the result
    // is 0.
    QTest::newRow("times not both there") << QVariantMap{{"services", services}, {"endAt", "11:00"}} << 0;
}

void TestReservationMovePlanner::baseDuration() {
    QFETCH(QVariantMap, changes);
    QFETCH(int, minutes);
    // The changes go on top of R1, so unless a row replaces them, the times are 10:00 to 11:00 and
    // the booked length is 60 minutes.
    QCOMPARE(detail::deriveManualBaseDurationMin(merged(reservationR1(), changes)), minutes);
}

ZD_REGISTER_TEST(TestReservationMovePlanner)
#include "tst_reservation_move_planner.moc"
