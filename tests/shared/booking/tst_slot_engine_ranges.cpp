// The slot engine's range tests and key builders: breaks, manual slots, locks, an employee's
// whole-range availability, employee keys, the fallback equipment allocation, and its keys as
// every other reader of a day's equipment keys sees them.

#include "engine_fixture.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/booking/equipment_planner_v2.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "shared/booking/reservation_create_rules.h"
#include "shared/booking/reservation_move_planner.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;
using namespace booking::detail;
using namespace enginetest;

namespace {

// A pair with a missing text does not assert: value() gives an empty string for an index past the
// end. The order of the pairs is kept, so a test can hand over slots unsorted.
QList<ManualDaySlot> slotsOf(const QList<QStringList> &pairs) {
    QList<ManualDaySlot> out;
    for (const auto &p : pairs) out.append({p.value(0), p.value(1)});
    return out;
}

// The date is fixed, so the keys only meet allocations made for 2025-03-10. The unit is the
// equipment's id with a zero-based index: a capacity of two chairs has the units chair_0 and
// chair_1.
QString unitKey(const QString &unit, const QString &hm) { return "res_" + unit + "|2025-03-10|" + hm; }

}  // namespace

using Capacities = QList<std::pair<QString, int>>;
// The alias keeps the comma of std::pair out of the macro's argument. A list of pairs, not a
// sorted map, lets a row state the order in which the equipment is inserted.
Q_DECLARE_METATYPE(Capacities)

class TestSlotEngineRanges : public QObject {
    Q_OBJECT
private slots:
    void breaks_data();
    void breaks();
    void manualSlots_data();
    void manualSlots();
    void locks_data();
    void locks();
    void employeeAvailability_data();
    void employeeAvailability();
    void slotKeys();
    void equipmentAllocation_data();
    void equipmentAllocation();
    void secondBookingOfOneChair_data();
    void secondBookingOfOneChair();
};

// Each row gives only the start; the test adds 60 minutes. Against the break of 720 to 780, a
// start of 660 gives 660 to 720, which only touches it, while 690 gives 690 to 750 and shares half
// an hour.
void TestSlotEngineRanges::breaks_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("ends as the break begins") << 660 << false;
    QTest::newRow("runs into the break") << 690 << true;
    QTest::newRow("starts inside the break") << 750 << true;
    QTest::newRow("starts as the break ends") << 780 << false;
}

void TestSlotEngineRanges::breaks() {
    QFETCH(int, start);
    ManualEngineAvailabilityDay day;
    // 15:00 to 15:00 has no length and 16:00 to 14:00 ends before it starts.
    day.breaks = {{"12:00", "13:00"}, {"15:00", "15:00"}, {"16:00", "14:00"}};  // the last two are no breaks
    const MinutePairs pairs = breakPairs(day);
    // The latest range of the rows ends at 840 (14:00), so none of them would notice an empty
    // break kept at 15:00. Only this count shows that both were dropped.
    QCOMPARE(pairs.size(), 1);
    QTEST(overlapsAnyBreak(start, start + 60, pairs), "overlaps");
}

// In minutes the slots are 540 to 570, 570 to 600, 630 to 660, and one from 720 whose end is
// 00:00. A range may run across slots only where one ends exactly as the next begins.
void TestSlotEngineRanges::manualSlots_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("covered");
    QTest::newRow("two touching slots") << 540 << 600 << true;
    // The range 570 to 630 is covered up to 600, and the next slot starts at 630, so the half hour
    // in between has no slot.
    QTest::newRow("gap at 10:00") << 570 << 630 << false;
    QTest::newRow("coverage ends at 11:00") << 630 << 690 << false;
    QTest::newRow("inside one slot") << 630 << 660 << true;
    // An end of 00:00 is not read as midnight at the end of the day. With the test's step of 30
    // the slot reaches 720 + 30 = 750, so the next row, asking for 760, is refused.
    QTest::newRow("slot ending 00:00 covers one step") << 720 << 750 << true;
    QTest::newRow("one step is all it covers") << 720 << 760 << false;
    // A range without length is refused even though 540 lies in a slot, so "nothing to cover" does
    // not count as covered.
    QTest::newRow("empty range") << 540 << 540 << false;
}

void TestSlotEngineRanges::manualSlots() {
    QFETCH(int, start);
    QFETCH(int, end);
    // Listed out of order: the test sorts them.
    const auto manualSlots = slotsOf({{"10:30", "11:00"}, {"09:30", "10:00"}, {"09:00", "09:30"}, {"12:00", "00:00"}});
    // The end comes first and the start last. Both are plain ints, so swapping them would still
    // compile.
    QTEST(manualSlotsCoverRange(end, 30, manualSlots, start), "covered");
    ManualEngineAvailabilityDay day;
    // The flag makes the day go by its slots; start and end stay unset here. The day has no breaks
    // either, so fitsEmployeeDay has to give the same answer as the slot check above, and both are
    // held to one column.
    day.manual = true;
    day.slots_ = manualSlots;
    QTEST(fitsEmployeeDay(day, end, 30, start), "covered");
}

// The only lock is e1's, 600 to 660 on 2025-03-10. Its end is exclusive: touching at 600 or at 660
// is allowed, and a single shared minute (570 to 601) is already an overlap.
void TestSlotEngineRanges::locks_data() {
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("same range") << "e1"
                                << "2025-03-10" << 600 << 660 << true;
    QTest::newRow("overlapping end") << "e1"
                                     << "2025-03-10" << 570 << 601 << true;
    QTest::newRow("ends as the lock begins") << "e1"
                                             << "2025-03-10" << 540 << 600 << false;
    QTest::newRow("starts as the lock ends") << "e1"
                                             << "2025-03-10" << 660 << 720 << false;
    // This row and the next repeat the locked minutes exactly and change one thing each, so the
    // employee and the day must both match before the minutes count.
    QTest::newRow("another employee") << "e2"
                                      << "2025-03-10" << 600 << 660 << false;
    QTest::newRow("another day") << "e1"
                                 << "2025-03-11" << 600 << 660 << false;
}

void TestSlotEngineRanges::locks() {
    QFETCH(QString, employee);
    QFETCH(QString, day);
    QFETCH(int, start);
    QFETCH(int, end);
    const QList<UsedSlotEmployeeLock> locks{lock("e1", "2025-03-10", 600, 660)};
    // Day and employee are both strings, and end and start are both ints, so a wrong order in
    // either pair compiles and shows only in the results.
    QTEST(hasEmployeeLockInRange(day, employee, locks, end, start), "overlaps");
}

// Each range is 30 minutes from the row's start. The shift is 540 to 1020 with a break from 720 to
// 780, so 1000 fails because it ends at 1030, and 705 because it ends at 735, inside the break.
void TestSlotEngineRanges::employeeAvailability_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("available");
    const QVariantMap working = entry("Ana", shiftDay("09:00", "17:00", {{"12:00", "13:00"}}), {});
    QTest::newRow("inside the shift") << working << 540 << true;
    // 510 to 540 ends just as the shift opens. Touching the shift is not enough; the whole range
    // has to lie inside it.
    QTest::newRow("before the shift") << working << 510 << false;
    QTest::newRow("past the shift's end") << working << 1000 << false;
    QTest::newRow("into the break") << working << 705 << false;
    QTest::newRow("held by a lock") << working << 600 << false;
    QVariantMap closed = working;
    // The rows below change a copy of the working entry and ask for 540, which is free in the
    // first row, so the one changed field alone decides the answer.
    closed["vacationsMap"] = QVariantMap{{"2025-03-10", true}};
    QTest::newRow("closed date") << closed << 540 << false;
    QVariantMap onVacation = working;
    // The day asked for is the vacation's "to" date, so the last day of a vacation counts as part
    // of it.
    onVacation["vacations"] = QVariantList{QVariantMap{{"from", "2025-03-09"}, {"to", "2025-03-10"}}};
    QTest::newRow("vacation") << onVacation << 540 << false;
    QTest::newRow("day off") << entry("Ana", QVariantMap{{"enabled", false}}, {}) << 540 << false;
    // Neither the active flag nor the service is the range test's business.
    QVariantMap inactive = working;
    inactive["isActive"] = false;
    QTest::newRow("inactive still available") << inactive << 540 << true;
}

void TestSlotEngineRanges::employeeAvailability() {
    QFETCH(QVariantMap, entry);
    QFETCH(int, start);
    const ManualEngineEmployee e = ManualEngineEmployee::fromMap("e1", entry);
    // The second lock belongs to e2 and covers 540 to 600. If locks were not told apart by
    // employee, the "inside the shift" row at 540 would fail.
    const QList<UsedSlotEmployeeLock> locks{lock("e1", "2025-03-10", 600, 630), lock("e2", "2025-03-10", 540, 600)};
    const QDateTime day = dayAt("2025-03-10");
    // The weekday is passed beside the date, not derived from it, so "mon" has to agree with
    // 2025-03-10. The end comes before the step and the start.
    QTEST(employeeAvailableForRange(day, "2025-03-10", "mon", e, locks, start + 30, 15, start), "available");
    // The view is prepared without a range and can then answer for many. It has to agree with the
    // one-shot function above, which is why both are checked against the same column. Its range is
    // given start first.
    const EmployeeDayView view = EmployeeDayView::prepare(day, "2025-03-10", "mon", e, locks, 15);
    QTEST(view.availableForRange(start, start + 30), "available");
}

// A key is made for each step that begins before the end, even if that step does not fit whole:
// 540 to 590 by 30 gives 09:00 and 09:30, though the second step would run to 600.
void TestSlotEngineRanges::slotKeys() {
    QCOMPARE(slotKeysForRange("e1", "2025-03-10", 540, 590, 30),
             (QStringList{"e1|2025-03-10|09:00", "e1|2025-03-10|09:30"}));
    // The end of the day is 1440, not 0. The last key is 23:45, and none is made for 24:00.
    QCOMPARE(slotKeysForRange("e1", "2025-03-10", 1410, 1440, 15),
             (QStringList{"e1|2025-03-10|23:30", "e1|2025-03-10|23:45"}));
    QVERIFY(slotKeysForRange("e1", "2025-03-10", 540, 540, 15).isEmpty());
}

// The step sets the grid of the range, but the expected keys lie on the quarter hours whatever the
// step is. An hour on a step of 30 therefore gives four keys, not two.
void TestSlotEngineRanges::equipmentAllocation_data() {
    QTest::addColumn<Capacities>("capacities");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("expected");  // {"none"}: no free unit

    const QStringList none{"none"};
    QTest::newRow("no equipment") << Capacities{} << QStringList{} << 600 << 660 << 30 << QStringList{};
    // One held quarter is enough to lose the unit for the whole range; the three free quarters
    // after it do not help.
    QTest::newRow("one unit, used at 10:00")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "10:00")} << 600 << 660 << 30 << none;
    // The keys of one equipment all come from a single unit. chair_0 is free from 10:15 on, but
    // the allocation moves to chair_1 for the full hour and does not split it between the two.
    QTest::newRow("two units: the second")
        << Capacities{{"chair", 2}} << QStringList{unitKey("chair_0", "10:00")} << 600 << 660 << 30
        << QStringList{unitKey("chair_1", "10:00"), unitKey("chair_1", "10:15"), unitKey("chair_1", "10:30"),
                       unitKey("chair_1", "10:45")};
    // Equipment listed with no units fails the allocation. That differs from the first row, where
    // no equipment is listed and the answer is a valid, empty list of keys.
    QTest::newRow("no units") << Capacities{{"chair", 0}} << QStringList{} << 600 << 660 << 30 << none;
    // By name, chair would come before lamp. The lamp's keys lead because it was inserted first.
    QTest::newRow("grouped in the capacities' order")
        << Capacities{{"lamp", 1}, {"chair", 1}} << QStringList{} << 600 << 630 << 15
        << QStringList{unitKey("lamp_0", "10:00"), unitKey("lamp_0", "10:15"), unitKey("chair_0", "10:00"),
                       unitKey("chair_0", "10:15")};
    // The lamp is free, yet no keys are returned for it: the allocation gives units for every
    // equipment or nothing.
    QTest::newRow("one equipment without a free unit fails all")
        << Capacities{{"lamp", 1}, {"chair", 1}} << QStringList{unitKey("chair_0", "10:15")} << 600 << 630 << 15
        << none;
    // A unit held on the quarter hours 10:15 and 10:30 (10:15 to 10:45) is not free to the
    // steps 10:20 and 10:40 of a 20-minute grid, although no key text is the same.
    QTest::newRow("step 20 meets quarter-hour keys")
        << Capacities{{"chair", 2}} << QStringList{unitKey("chair_0", "10:15"), unitKey("chair_0", "10:30")} << 620
        << 660 << 20
        << QStringList{unitKey("chair_1", "10:15"), unitKey("chair_1", "10:30"), unitKey("chair_1", "10:45")};
    // The range 620 to 640 reaches into the quarters 615 to 630 and 630 to 645, so the key at
    // 10:30 (630) blocks it.
    QTest::newRow("step 20, only unit held")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "10:30")} << 620 << 640 << 20 << none;
    // The range ends at 640 and the held quarter starts at 645, so they do not meet. The start of
    // 620 goes down to the quarter at 615, which is why the first key is 10:15.
    QTest::newRow("step 20, a quarter hour after the range")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "10:45")} << 620 << 640 << 20
        << QStringList{unitKey("chair_0", "10:15"), unitKey("chair_0", "10:30")};
    // With a step of 30 the second step would run from 630 to 660, but the range ends at 650. The
    // last quarter needed is the one at 645, so a chair taken from 11:00 is still free for it.
    QTest::newRow("the last partial step stops at the end")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "11:00")} << 600 << 650 << 30
        << QStringList{unitKey("chair_0", "10:00"), unitKey("chair_0", "10:15"), unitKey("chair_0", "10:30"),
                       unitKey("chair_0", "10:45")};
    // The key at 09:45 holds 585 to 600 and so ends just as the range begins.
    QTest::newRow("step 15: a key just before is no conflict")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "09:45")} << 600 << 630 << 15
        << QStringList{unitKey("chair_0", "10:00"), unitKey("chair_0", "10:15")};
}

void TestSlotEngineRanges::equipmentAllocation() {
    QFETCH(Capacities, capacities);
    QFETCH(QStringList, used);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, step);
    QFETCH(QStringList, expected);
    EquipmentCapacities caps;
    // The rows' order is the order of insertion, which the row with lamp and chair depends on.
    for (const auto &[id, n] : capacities) caps.insert(id, n);
    const auto keys =
        allocateEquipmentKeys("2025-03-10", end, caps, step, start, QSet<QString>(used.cbegin(), used.cend()));
    // An empty list cannot mean failure, because it is the right answer when no equipment is asked
    // for. The text "none" therefore marks the rows that expect no result at all.
    if (expected == QStringList{"none"}) {
        QVERIFY(!keys);
    } else {
        // QVERIFY leaves the function when it fails, so the next line never reads a missing
        // result.
        QVERIFY(keys);
        QCOMPARE(*keys, expected);
    }
}

// The first booking of the only chair comes from the engine on a 30-minute step of a shift
// that starts at a quarter past (10:15-11:00: steps at 10:15 and 10:45) and is stored as the
// create rules store it. A second booking of the chair is then read by every reader of the
// day's equipment keys: the engine's own allocation, the equipment planner, the create rules'
// check and the move planner. They all lay the chair on the quarter hours, so each must refuse
// a booking that meets the first anywhere, also between its steps.
void TestSlotEngineRanges::secondBookingOfOneChair_data() {
    // The first booking holds 615 to 660. Each row is a second range, and "free" is the one answer
    // all four readers have to give for it.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("free");
    QTest::newRow("overlap 10:45-11:00") << 645 << 705 << false;
    // 630 is not a start of the first booking's steps, which are 615 and 645. If only those were
    // stored as keys, this range would wrongly look free.
    QTest::newRow("the quarter between the steps") << 630 << 645 << false;
    QTest::newRow("inside the first step") << 615 << 630 << false;
    QTest::newRow("touching at 11:00") << 660 << 720 << true;
    QTest::newRow("touching at 10:15") << 555 << 615 << true;
    // Off the grid, the quarter 10:15 holds only the booking's last five minutes.
    QTest::newRow("off the grid, its last quarter taken") << 595 << 620 << false;
}

void TestSlotEngineRanges::secondBookingOfOneChair() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, free);
    const QString day = "2025-03-10";
    EquipmentCapacities chair;
    chair.insert("chair", 1);

    ServicePick first;
    first.id = "svc";
    // 45 minutes is one and a half steps of 30, so the booking ends at 660, halfway through its
    // second step.
    first.durationMin = 45;
    first.dualEmployee = true;
    first.equipment = chair;
    // From 09:15, two steps of 30 lead to 10:15, the start looked up below.
    const QList<ManualEngineEmployee> workers{worker("a", "Ana", "09:15"), worker("b", "Bojan", "09:15")};
    const auto options =
        ManualGeneratedSlotEngine::buildDualEmployeeStarts({}, dayAt(day), day, weekdayOf(day), {}, workers, chair, {},
                                                           {first.toReservationMap()}, false, 30, first)
            .toOptions();
    // The option is found by its time, not by its place in the list, and the check below keeps a
    // missing one from being read.
    const auto booked = std::find_if(options.cbegin(), options.cend(), [](const ManualGeneratedSlotOption &o) {
        return o.start.time() == QTime(10, 15);
    });
    QVERIFY(booked != options.cend());
    QVariantMap stored;
    // Only the equipment's keys are stored. The keys of the two workers are left out, so a later
    // refusal can come only from the chair.
    for (const QString &key : booked->keys)
        if (key.startsWith("res_")) stored.insert(key, true);
    const UsedSlotMonthData used = UsedSlotMonthData::fromStoredMap({{"k", stored}, {"keys", stored}});

    // The engine's own allocation, on the quarter grid.
    QCOMPARE(allocateEquipmentKeys(day, end, chair, 15, start, used.usedKeys).has_value(), free);

    // The equipment planner.
    const QVariantMap service{{"id", "s1"},
                              {"name", "Pranje"},
                              {"durationMin", i64(end - start)},
                              {"equipment", QVariantMap{{"chair", i64(1)}}}};
    const QDateTime startAt = dateWithMinutes(dayAt(day), start);
    bool plannerFree = true;
    try {
        // No end is passed. The plan's length comes from the service's durationMin, which is
        // therefore set to end - start.
        buildEquipmentPlanV2(chair, used.usedKeys, {service}, startAt);
    } catch (const base::AppError &e) {
        // The kind is checked so that an error of another kind is not mistaken for a taken chair.
        QCOMPARE(e.kind(), base::AppError::Kind::StateError);
        plannerFree = false;
    }
    QCOMPARE(plannerFree, free);

    // The create rules, with the second booking's keys as the planner gives them.
    ReservationSlotClaim claim;
    claim.day = day;
    // Going down to the quarter first matters for a start off the grid: 595 gives 585, and the
    // keys are 09:45, 10:00 and 10:15. Without it the keys would be at 595 and 610 and would match
    // nothing stored.
    for (int q = start - start % 15; q < end; q += 15) claim.keys << "res_chair_0|" + day + "|" + minToHm(q);
    bool createFree = true;
    try {
        ReservationCreateRules::checkFree(claim, used);
    } catch (const base::AppError &e) {
        // Comparing the message makes sure that the claim was refused for the equipment and not
        // for another reason.
        QCOMPARE(e.message(), ReservationCreateRules::noEquipmentMessage());
        createFree = false;
    }
    QCOMPARE(createFree, free);

    // The move planner: a booking of another employee on the next day, moved onto the chair.
    const QVariantMap week{
        {"days", QVariantMap{{"mon", QVariantMap{{"enabled", true},
                                                 {"periodMin", i64(15)},
                                                 {"shift", QVariantMap{{"startHm", "08:00"}, {"endHm", "18:00"}}}}},
                             {"tue", QVariantMap{{"enabled", true}}}}}};
    // C is neither of the first booking's workers, has the service s1 enabled, and works Monday
    // from 08:00 to 18:00, which holds every row's range. That leaves the chair as the only thing
    // in the way.
    const QVariantMap emps{
        {"C", QVariantMap{{"displayName", "Cvijeta"},
                          {"availability", week},
                          {"serviceOverrides", QVariantMap{{"s1", QVariantMap{{"enabled", true}}}}}}}};
    const QDateTime tuesday(QDate(2025, 3, 11), QTime(12, 0));
    const auto ts = [](const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); };
    const QVariantMap moved{{"reservationId", "R2"},
                            {"status", "confirmed"},
                            {"employeeId", "C"},
                            {"startAt", ts(tuesday)},
                            {"endAt", ts(tuesday.addSecs((end - start) * 60))},
                            {"dateYmd", "2025-03-11"},
                            {"usedSlotsDocId", "2025-03-11"},
                            {"services", QVariantList{service}},
                            {"equipmentRequirements", QVariantMap{{"chair", i64(1)}}}};
    // The last argument maps a day to its stored keys. Only the target Monday is given, with the
    // same stored keys the other readers used.
    const ReservationMovePlanner planner("R2", moved, {{"emps", emps}}, {}, {{day, {{"k", stored}, {"keys", stored}}}});
    bool moveFree = true;
    try {
        // The employee stays C and the target is the startAt the equipment planner was given, so
        // the move asks for the same minutes of the chair.
        planner.plan({{"C", "C"}}, QDateTime(QDate(2025, 3, 1), QTime(8, 0)), startAt);
    } catch (const base::AppError &e) {
        QCOMPARE(e.message(), ReservationCreateRules::noEquipmentMessage());
        moveFree = false;
    }
    QCOMPARE(moveFree, free);
}

ZD_REGISTER_TEST(TestSlotEngineRanges)
#include "tst_slot_engine_ranges.moc"
