// Start times of a two-employee service (the pair in name order, the business window, the
// equipment planner's length and keys), and both builders on the days the clocks change.

#include "engine_fixture.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;
using namespace booking::detail;
using namespace enginetest;

namespace {

const QString kDay = "2025-03-10";  // a Monday

// The defaults give a 60-minute service without equipment. The id "svc" matters elsewhere: the
// employee override in noStarts is stored under it, and the planner refusal there uses it for its
// own service map.
ServicePick dualService(int minutes = 60) {
    ServicePick s;
    s.id = "svc";
    s.name = "Masaža";
    s.durationMin = minutes;
    s.dualEmployee = true;
    return s;
}

// Holds what buildDualEmployeeStarts takes, so that a test sets only the fields it is about. With
// the defaults there are no employees, no business window, no locks and no equipment, and the
// planner is off.
struct DualCall {
    QVariantMap workingHours;
    QList<UsedSlotEmployeeLock> locks;
    QList<ManualEngineEmployee> employees;
    EquipmentCapacities capacities;
    QSet<QString> usedKeys;
    bool equipment = false;
    int step = 30;
    ServicePick service = dualService();
    QList<QVariantMap> serviceMaps;  // the service's own map when empty
    QString day = kDay;

    // The date, the weekday and the day text passed to the builder all come from `day`, so they
    // cannot disagree. The call is made anew on each run, which lets a test change a field and run
    // again, as businessWindow does.
    QList<ManualGeneratedSlotOption> run() const {
        // The map is made here and not when the struct is built, so a duration or equipment that a
        // test sets on `service` afterwards also reaches the builder through the map.
        const QList<QVariantMap> maps =
            serviceMaps.isEmpty() ? QList<QVariantMap>{service.toReservationMap()} : serviceMaps;
        return ManualGeneratedSlotEngine::buildDualEmployeeStarts(workingHours, dayAt(day), day, weekdayOf(day), locks,
                                                                  employees, capacities, usedKeys, maps, equipment,
                                                                  step, service)
            .toOptions();
    }
};

// Drops the date, so a start that slid to the next day would look the same here. Tests that care
// about the day compare the date themselves.
QString hm(const QDateTime &dt) { return dt.time().toString("HH:mm"); }

QStringList startsOf(const QList<ManualGeneratedSlotOption> &options) {
    QStringList out;
    for (const auto &o : options) out << hm(o.start);
    return out;
}

}  // namespace

class TestDualEmployeeStarts : public QObject {
    Q_OBJECT
private slots:
    void noStarts_data();
    void noStarts();
    void pairInNameOrder();
    void pairs_data();
    void pairs();
    void businessWindow();
    void plannerGivesLengthAndKeys();
    void withoutPlannerEquipmentMustBeFree();
};

void TestDualEmployeeStarts::noStarts_data() {
    QTest::addColumn<int>("variant");
    QTest::newRow("not a two-employee service") << 0;
    QTest::newRow("duration 0") << 1;
    QTest::newRow("step 0") << 2;
    QTest::newRow("one active employee with the service") << 3;
    QTest::newRow("override not enabled") << 4;
    QTest::newRow("planner refuses two equipment") << 5;
}

// Two free employees would normally give starts, as pairInNameOrder shows with the same defaults.
// Each variant spoils one thing, so an empty result can be put down to that thing. The numbers
// must match the rows of noStarts_data.
void TestDualEmployeeStarts::noStarts() {
    QFETCH(int, variant);
    DualCall call;
    call.employees = {worker("e1", "Ana"), worker("e2", "Bojan")};
    switch (variant) {
    case 0: call.service.dualEmployee = false; break;
    case 1: call.service.durationMin = 0; break;
    case 2: call.step = 0; break;
    // With Bojan inactive only Ana is left, and one employee cannot form a pair.
    case 3: call.employees[1].isActive = false; break;
    // The index operator creates the override for "svc" if there is none yet. Bojan stays active
    // but no longer offers the service, so again only one employee is left.
    case 4: call.employees[1].serviceOverrides["svc"].enabled = false; break;
    case 5:
        // Both kinds of equipment have a capacity, so the refusal comes from one service asking
        // for two kinds. The planner reports that by throwing, and the builder has to turn it into
        // an empty list: an exception leaving run() would fail the test.
        call.equipment = true;
        call.capacities = {{"a", 1}, {"b", 1}};
        call.serviceMaps = {{{"id", "svc"}, {"durationMin", i64(60)}, {"equipmentIds", QVariantList{"a", "b"}}}};
        break;
    }
    QVERIFY(call.run().isEmpty());
}

void TestDualEmployeeStarts::pairInNameOrder() {
    DualCall call;
    ManualEngineEmployee lower = worker("e2", "ana");
    ManualEngineEmployee upper = worker("e1", "Ana");
    upper.color = 0xFF112233;
    // The list is deliberately not in name order. "ana" and "Ana" are equal in lower case, so the
    // ids decide and e1 comes before e2. "Bo" sorts after both and is left out while the first two
    // are free.
    call.employees = {lower, worker("e3", "Bo"), upper};
    const QList<ManualEngineEmployee> employeesBefore = call.employees;
    const auto options = call.run();

    QCOMPARE(options.size(), 15);  // 09:00 to 16:00 every half hour
    const ManualGeneratedSlotOption &o = options.first();
    QCOMPARE(o.employeeIds, (QStringList{"e1", "e2"}));  // equal lower-cased names: by id
    QCOMPARE(o.employeeNames, (QStringList{"Ana", "ana"}));
    // Only e1 was given a colour in this test. The value expected for e2 is the one an employee
    // has when the test sets none.
    QCOMPARE(o.employeeColors, (QMap<QString, qint64>{{"e1", 0xFF112233}, {"e2", 0xFF9E9E9E}}));
    QVERIFY(o.isDualEmployee() && !o.isSegmented());
    QVERIFY(!o.segmentPlan());
    QCOMPARE(o.start, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    QCOMPARE(o.end, QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    // An hour at a step of 30 takes two keys for each employee, 09:00 and 09:30. The flat list
    // holds the whole run of the first employee and then that of the second, and the map splits
    // the same keys by employee.
    const QStringList first{"e1|2025-03-10|09:00", "e1|2025-03-10|09:30"};
    const QStringList second{"e2|2025-03-10|09:00", "e2|2025-03-10|09:30"};
    QCOMPARE(o.keys, first + second);
    QCOMPARE(o.usedSlotKeysByEmployee, (KeysByEmployee{{"e1", first}, {"e2", second}}));
    QCOMPARE(call.employees.size(), employeesBefore.size());
    // "ana" is still at index 0 although the option names "Ana" first: the ordering must not show
    // in the caller's list.
    QCOMPARE(call.employees[0].displayName, QStringLiteral("ana"));
}

void TestDualEmployeeStarts::pairs_data() {
    QTest::addColumn<QStringList>("busy");
    QTest::addColumn<QStringList>("pair");  // at 09:00; empty: no option then
    QTest::newRow("all free") << QStringList{} << QStringList{"a", "b"};
    QTest::newRow("A busy") << QStringList{"a"} << QStringList{"b", "c"};
    QTest::newRow("B busy") << QStringList{"b"} << QStringList{"a", "c"};
    QTest::newRow("only C free") << QStringList{"a", "b"} << QStringList{};
}

// A start takes the first two free employees in name order. The list begins with Cvijeta, so a
// builder that followed the list order would give a different pair.
void TestDualEmployeeStarts::pairs() {
    QFETCH(QStringList, busy);
    QFETCH(QStringList, pair);
    DualCall call;
    call.employees = {worker("c", "Cvijeta"), worker("a", "Ana"), worker("b", "Bojan")};
    // The lock is in minutes of the day: 540 is 09:00 and 600 is 10:00. It covers the whole first
    // hour. A 09:30 start would still overlap it, so when only one employee is free the next
    // possible start is 10:00.
    for (const QString &id : busy) call.locks.append(lock(id, kDay, 540, 600));
    const auto options = call.run();
    if (pair.isEmpty()) {
        QCOMPARE(hm(options.first().start), QStringLiteral("10:00"));
    } else {
        QCOMPARE(hm(options.first().start), QStringLiteral("09:00"));
        QCOMPARE(options.first().employeeIds, pair);
    }
}

void TestDualEmployeeStarts::businessWindow() {
    DualCall call;
    call.employees = {worker("a", "Ana", "08:00", "18:00"), worker("b", "Bojan", "08:30", "18:00")};
    // Both shifts begin before the business opens and end after it closes, so the window and not
    // the shifts must set the first and the last start.
    call.workingHours = workingHours("09:00", "17:00");
    auto starts = startsOf(call.run());
    QCOMPARE(starts.first(), QStringLiteral("09:00"));  // not 08:30 from the early shifts
    QCOMPARE(starts.last(), QStringLiteral("16:00"));   // 16:30 would end at 17:30
    QVERIFY(!starts.contains("16:30"));

    // Without a window the time shared by both shifts decides. Bojan comes at 08:30, later than
    // Ana, and both leave at 18:00, so a 60-minute service can start at 17:00 at the latest.
    call.workingHours.clear();
    starts = startsOf(call.run());
    QCOMPARE(starts.first(), QStringLiteral("08:30"));
    QCOMPARE(starts.last(), QStringLiteral("17:00"));
}

// Steps of 20 minutes from 09:00 meet the planner's quarter-hour grid only once an hour: 09:20 and
// 09:40 are off it, 10:00 is on it again. That is why only full hours are expected.
void TestDualEmployeeStarts::plannerGivesLengthAndKeys() {
    DualCall call;
    call.employees = {worker("a", "Ana"), worker("b", "Bojan")};
    call.step = 20;
    call.equipment = true;
    // 50 minutes are planned as 60, the next multiple of 15, so the 09:00 option ends at 10:00 and
    // not at 09:50.
    call.service = dualService(50);
    call.service.equipment = {{"chair", 1}};
    call.capacities = {{"chair", 1}};
    // Both keys fall into the quarter hour from 11:15, because 11:20 is projected onto it. There
    // is only one chair, so the 11:00 start, which needs it until 12:00, is lost.
    call.usedKeys = {"res_chair_0|2025-03-10|11:20", "res_chair_0|2025-03-10|11:15"};
    const auto options = call.run();

    // Only the steps on the quarter hour remain; the length is the planned 60 minutes.
    QCOMPARE(startsOf(options), (QStringList{"09:00", "10:00", "12:00", "13:00", "14:00", "15:00", "16:00"}));
    const ManualGeneratedSlotOption &o = options.first();
    QCOMPARE(hm(o.end), QStringLiteral("10:00"));
    // The two kinds of key run on different grids. Each employee has a key for every step of 20
    // minutes, three in the hour, while the chair has one for every quarter hour, four in the
    // hour. The employees come first, in name order.
    QCOMPARE(o.keys, (QStringList{"a|2025-03-10|09:00", "a|2025-03-10|09:20", "a|2025-03-10|09:40",
                                  "b|2025-03-10|09:00", "b|2025-03-10|09:20", "b|2025-03-10|09:40",
                                  "res_chair_0|2025-03-10|09:00", "res_chair_0|2025-03-10|09:15",
                                  "res_chair_0|2025-03-10|09:30", "res_chair_0|2025-03-10|09:45"}));
}

// The service names no equipment and the planner is off, yet the chair in the capacities is still
// required for the whole length of the start and its keys go into the option.
void TestDualEmployeeStarts::withoutPlannerEquipmentMustBeFree() {
    DualCall call;
    call.employees = {worker("a", "Ana"), worker("b", "Bojan")};
    call.capacities = {{"chair", 1}};
    call.usedKeys = {"res_chair_0|2025-03-10|09:45"};
    const auto options = call.run();
    // Step 30: the 09:30 step of a 09:00 start overlaps the quarter hour 09:45.
    QCOMPARE(startsOf(options).mid(0, 2), (QStringList{"10:00", "10:30"}));
    // The first four keys belong to the two employees, two steps each, and are skipped. The chair
    // is written in quarter hours even at a step of 30, so each step gives two of its keys.
    QCOMPARE(options.first().keys.mid(4),
             (QStringList{"res_chair_0|2025-03-10|10:00", "res_chair_0|2025-03-10|10:15",
                          "res_chair_0|2025-03-10|10:30", "res_chair_0|2025-03-10|10:45"}));
}

// Both builders on the days the clocks change: a 09:00 to 17:00 shift gives the starts and
// keys of an ordinary day, and every start is the wall-clock time.
class TestClockChangeDays : public QObject {
    Q_OBJECT
private slots:
    void sameStartsAsAnOrdinaryDay_data();
    void sameStartsAsAnOrdinaryDay();
    void startsThatAreNoTimes_data();
    void startsThatAreNoTimes();
};

// Both days are Sundays on which summer time begins or ends in most of Europe. The change happens
// at night, before the shift begins, so it can show only in how a minute of the day is turned into
// a time.
void TestClockChangeDays::sameStartsAsAnOrdinaryDay_data() {
    QTest::addColumn<QString>("day");
    QTest::newRow("spring forward") << "2025-03-30";
    QTest::newRow("fall back") << "2025-10-26";
}

// Runs both builders on an ordinary day and on the day of the change and compares them option by
// option. Adding 540 real minutes to midnight would give 10:00 in spring and 08:00 in autumn where
// 09:00 is meant.
void TestClockChangeDays::sameStartsAsAnOrdinaryDay() {
    QFETCH(QString, day);
    const QString ordinary = "2025-03-24";
    const QList<ManualEngineEmployee> employees{worker("a", "Ana"), worker("b", "Bojan")};

    ServicePick segmented;
    segmented.id = "svc";
    segmented.segmentedEnabled = true;
    // The parts add up to 80 minutes, which is no multiple of the step of 15. The ends therefore
    // fall on other minutes than the starts, and both are compared.
    segmented.segments = {segment("A", "active", 30, 0), segment("P", "passive", 20, 1), segment("B", "active", 30, 2)};
    const auto segmentedOn = [&](const QString &ymd) {
        return ManualGeneratedSlotEngine::buildSegmentedStarts(workingHours("09:00", "17:00"), dayAt(ymd), ymd,
                                                               weekdayOf(ymd), {}, employees, {}, {}, 15, employees[0],
                                                               segmented)
            .toOptions();
    };
    const auto dualOn = [&](const QString &ymd) {
        return ManualGeneratedSlotEngine::buildDualEmployeeStarts({}, dayAt(ymd), ymd, weekdayOf(ymd), {}, employees,
                                                                  {}, {}, {dualService().toReservationMap()}, false, 30,
                                                                  dualService())
            .toOptions();
    };
    for (const auto &[expected, got] :
         {std::pair{segmentedOn(ordinary), segmentedOn(day)}, std::pair{dualOn(ordinary), dualOn(day)}}) {
        QCOMPARE(got.size(), expected.size());
        // Two empty lists would be equal too. This also has to come before the first option is
        // read.
        QVERIFY(!got.isEmpty());
        QCOMPARE(got.first().start, QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0)));
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].start.date().toString(Qt::ISODate), day);
            QCOMPARE(got[i].start.time(), expected[i].start.time());
            QCOMPARE(got[i].end.time(), expected[i].end.time());
            // Keys contain the day as text. Swapping it in the expected keys leaves only the times
            // and the employees to compare.
            QStringList keys = expected[i].keys;
            keys.replaceInStrings(ordinary, day);
            QCOMPARE(got[i].keys, keys);
        }
    }
}

// What never becomes an option: a wall-clock time the clocks skip (as a start, an end or a
// segment's boundary), a segment without length, and a stored manual slot outside its day.
// Both builders read the same employees: Ana and Bojan, from 00:00 to 05:00 unless a row gives
// manual slots; a 30-minute step; a 30-minute service, or segments 30 active and 30 passive.
void TestClockChangeDays::startsThatAreNoTimes_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QVariantList>("manualSlots");  // empty: the shift
    QTest::addColumn<QList<int>>("segmentMinutes");
    QTest::addColumn<QStringList>("dualStarts");
    QTest::addColumn<QStringList>("segmentedStarts");
    const QList<int> usual{30, 30};
    // The lists hold where the clock jumps from 02:00 to 03:00 that night. The 30-minute service
    // loses 01:30 because it would end at 02:00. The segmented one also loses 01:00, as its
    // passive half would end at 02:00. Its 04:30 start stays: the passive half runs past the end
    // of the shift at 05:00, but the active half fits.
    QTest::newRow("spring forward: 02:00 and 02:30 do not exist")
        << "2025-03-30" << QVariantList{} << usual
        << QStringList{"00:00", "00:30", "01:00", "03:00", "03:30", "04:00", "04:30"}
        << QStringList{"00:00", "00:30", "03:00", "03:30", "04:00", "04:30"};
    QTest::newRow("an ordinary night") << "2025-03-23" << QVariantList{} << usual
                                       << QStringList{"00:00", "00:30", "01:00", "01:30", "02:00",
                                                      "02:30", "03:00", "03:30", "04:00", "04:30"}
                                       << QStringList{"00:00", "00:30", "01:00", "01:30", "02:00",
                                                      "02:30", "03:00", "03:30", "04:00", "04:30"};
    // The segments still add up to 60 minutes, so the total gives no hint: each segment needs a
    // length of its own. The two-employee service does not use them and keeps its starts.
    QTest::newRow("a zero-length segment")
        << "2025-03-23" << QVariantList{} << QList<int>{30, 0, 30}
        << QStringList{"00:00", "00:30", "01:00", "01:30", "02:00", "02:30", "03:00", "03:30", "04:00", "04:30"}
        << QStringList{};
    // Here the total is 30, a plausible length, although one segment runs backwards.
    QTest::newRow("a segment of negative length")
        << "2025-03-23" << QVariantList{} << QList<int>{30, -30, 30}
        << QStringList{"00:00", "00:30", "01:00", "01:30", "02:00", "02:30", "03:00", "03:30", "04:00", "04:30"}
        << QStringList{};
    const auto slot = [](const QString &start, const QString &end) {
        return QVariantMap{{"start", start}, {"end", end}};
    };
    // A slot counts only when both its ends lie in the day, so 23:30 to 99:00 is dropped and not
    // cut at midnight. The hour 10:00 to 11:00 gives a single start, its beginning, although a
    // 30-minute service would also fit at 10:30.
    QTest::newRow("manual slots far past the day are no slots")
        << "2025-03-23"
        << QVariantList{slot("35000000:00", "35000001:00"), slot("10:00", "11:00"), slot("23:30", "99:00")} << usual
        << QStringList{"10:00"} << QStringList{"10:00"};
    // The first slot ends inside the day but begins before it, so it is dropped whole and gives no
    // start of its own.
    QTest::newRow("manual slots before the day are no slots")
        << "2025-03-23" << QVariantList{slot("-5:00", "10:30"), slot("10:30", "11:30")} << usual << QStringList{"10:30"}
        << QStringList{"10:30"};
}

void TestClockChangeDays::startsThatAreNoTimes() {
    QFETCH(QString, day);
    QFETCH(QVariantList, manualSlots);
    QFETCH(QList<int>, segmentMinutes);
    QFETCH(QStringList, dualStarts);
    QFETCH(QStringList, segmentedStarts);
    QVariantMap workday = shiftDay("00:00", "05:00");
    // Without manual slots the shift from 00:00 to 05:00 stands, long enough to run across the
    // skipped hour.
    if (!manualSlots.isEmpty()) {
        workday.insert("manual", true);
        workday.insert("slots", manualSlots);
    }
    const QList<ManualEngineEmployee> employees{ManualEngineEmployee::fromMap("a", entry("Ana", workday)),
                                                ManualEngineEmployee::fromMap("b", entry("Bojan", workday))};
    // Hides the function of the same name above. No row expects the single entry "invalid", not
    // even those expecting an empty list, so an option with an impossible start or end fails the
    // comparison.
    const auto startsOf = [](const QList<ManualGeneratedSlotOption> &options) {
        QStringList out;
        for (const auto &o : options) {
            if (!o.start.isValid() || !o.end.isValid()) return QStringList{"invalid"};
            out << hm(o.start);
        }
        return out;
    };
    ServicePick segmented;
    segmented.id = "svc";
    segmented.segmentedEnabled = true;
    // Even positions are active and odd ones passive, so {30, 0, 30} becomes active, passive,
    // active with the middle one empty.
    for (int k = 0; k < segmentMinutes.size(); ++k)
        segmented.segments << segment(QString::number(k), k % 2 ? "passive" : "active", segmentMinutes[k], k);
    const auto segmentedOptions =
        ManualGeneratedSlotEngine::buildSegmentedStarts({}, dayAt(day), day, weekdayOf(day), {}, employees, {}, {}, 30,
                                                        employees[0], segmented)
            .toOptions();
    QCOMPARE(startsOf(segmentedOptions), segmentedStarts);
    const auto dualOptions = ManualGeneratedSlotEngine::buildDualEmployeeStarts(
                                 {}, dayAt(day), day, weekdayOf(day), {}, employees, {}, {},
                                 {dualService(30).toReservationMap()}, false, 30, dualService(30))
                                 .toOptions();
    QCOMPARE(startsOf(dualOptions), dualStarts);
}

// Qt's moc has to process the Q_OBJECT classes of a .cpp file, and its output is included after
// them, at the end.
ZD_REGISTER_TEST(TestDualEmployeeStarts)
ZD_REGISTER_TEST(TestClockChangeDays)
#include "tst_dual_employee_starts.moc"
