// The slot engine's range tests and key builders: breaks, manual slots, locks, an employee's
// whole-range availability, employee keys, and the fallback equipment allocation.

#include "engine_fixture.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;
using namespace booking::detail;
using namespace enginetest;

namespace {

QList<ManualDaySlot> slotsOf(const QList<QStringList> &pairs) {
    QList<ManualDaySlot> out;
    for (const auto &p : pairs) out.append({p.value(0), p.value(1)});
    return out;
}

QString unitKey(const QString &unit, const QString &hm) { return "res_" + unit + "|2025-03-10|" + hm; }

}  // namespace

using Capacities = QList<std::pair<QString, int>>;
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
    void equipmentKeysHoldEveryQuarterHour();
};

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
    day.breaks = {{"12:00", "13:00"}, {"15:00", "15:00"}, {"16:00", "14:00"}};  // the last two are no breaks
    const MinutePairs pairs = breakPairs(day);
    QCOMPARE(pairs.size(), 1);
    QTEST(overlapsAnyBreak(start, start + 60, pairs), "overlaps");
}

void TestSlotEngineRanges::manualSlots_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("covered");
    QTest::newRow("two touching slots") << 540 << 600 << true;
    QTest::newRow("gap at 10:00") << 570 << 630 << false;
    QTest::newRow("coverage ends at 11:00") << 630 << 690 << false;
    QTest::newRow("inside one slot") << 630 << 660 << true;
    QTest::newRow("slot ending 00:00 covers one step") << 720 << 750 << true;
    QTest::newRow("one step is all it covers") << 720 << 760 << false;
    QTest::newRow("empty range") << 540 << 540 << false;
}

void TestSlotEngineRanges::manualSlots() {
    QFETCH(int, start);
    QFETCH(int, end);
    // Listed out of order: the test sorts them.
    const auto manualSlots = slotsOf({{"10:30", "11:00"}, {"09:30", "10:00"}, {"09:00", "09:30"}, {"12:00", "00:00"}});
    QTEST(manualSlotsCoverRange(end, 30, manualSlots, start), "covered");
    ManualEngineAvailabilityDay day;
    day.manual = true;
    day.slots_ = manualSlots;
    QTEST(fitsEmployeeDay(day, end, 30, start), "covered");
}

void TestSlotEngineRanges::locks_data() {
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("same range") << "e1" << "2025-03-10" << 600 << 660 << true;
    QTest::newRow("overlapping end") << "e1" << "2025-03-10" << 570 << 601 << true;
    QTest::newRow("ends as the lock begins") << "e1" << "2025-03-10" << 540 << 600 << false;
    QTest::newRow("starts as the lock ends") << "e1" << "2025-03-10" << 660 << 720 << false;
    QTest::newRow("another employee") << "e2" << "2025-03-10" << 600 << 660 << false;
    QTest::newRow("another day") << "e1" << "2025-03-11" << 600 << 660 << false;
}

void TestSlotEngineRanges::locks() {
    QFETCH(QString, employee);
    QFETCH(QString, day);
    QFETCH(int, start);
    QFETCH(int, end);
    const QList<UsedSlotEmployeeLock> locks{lock("e1", "2025-03-10", 600, 660)};
    QTEST(hasEmployeeLockInRange(day, employee, locks, end, start), "overlaps");
}

void TestSlotEngineRanges::employeeAvailability_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("available");
    const QVariantMap working = entry("Ana", shiftDay("09:00", "17:00", {{"12:00", "13:00"}}), {});
    QTest::newRow("inside the shift") << working << 540 << true;
    QTest::newRow("before the shift") << working << 510 << false;
    QTest::newRow("past the shift's end") << working << 1000 << false;
    QTest::newRow("into the break") << working << 705 << false;
    QTest::newRow("held by a lock") << working << 600 << false;
    QVariantMap closed = working;
    closed["vacationsMap"] = QVariantMap{{"2025-03-10", true}};
    QTest::newRow("closed date") << closed << 540 << false;
    QVariantMap onVacation = working;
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
    const QList<UsedSlotEmployeeLock> locks{lock("e1", "2025-03-10", 600, 630), lock("e2", "2025-03-10", 540, 600)};
    const QDateTime day = dayAt("2025-03-10");
    QTEST(employeeAvailableForRange(day, "2025-03-10", "mon", e, locks, start + 30, 15, start), "available");
    const EmployeeDayView view = EmployeeDayView::prepare(day, "2025-03-10", "mon", e, locks, 15);
    QTEST(view.availableForRange(start, start + 30), "available");
}

void TestSlotEngineRanges::slotKeys() {
    QCOMPARE(slotKeysForRange("e1", "2025-03-10", 540, 590, 30),
             (QStringList{"e1|2025-03-10|09:00", "e1|2025-03-10|09:30"}));
    QCOMPARE(slotKeysForRange("e1", "2025-03-10", 1410, 1440, 15),
             (QStringList{"e1|2025-03-10|23:30", "e1|2025-03-10|23:45"}));
    QVERIFY(slotKeysForRange("e1", "2025-03-10", 540, 540, 15).isEmpty());
}

void TestSlotEngineRanges::equipmentAllocation_data() {
    QTest::addColumn<Capacities>("capacities");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("expected");  // {"none"}: no free unit

    const QStringList none{"none"};
    QTest::newRow("no equipment") << Capacities{} << QStringList{} << 600 << 660 << 30 << QStringList{};
    QTest::newRow("one unit, used at 10:00") << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "10:00")}
                                             << 600 << 660 << 30 << none;
    QTest::newRow("two units: the second")
        << Capacities{{"chair", 2}} << QStringList{unitKey("chair_0", "10:00")} << 600 << 660 << 30
        << QStringList{unitKey("chair_1", "10:00"), unitKey("chair_1", "10:15"), unitKey("chair_1", "10:30"),
                       unitKey("chair_1", "10:45")};
    QTest::newRow("no units") << Capacities{{"chair", 0}} << QStringList{} << 600 << 660 << 30 << none;
    QTest::newRow("grouped in the capacities' order")
        << Capacities{{"lamp", 1}, {"chair", 1}} << QStringList{} << 600 << 630 << 15
        << QStringList{unitKey("lamp_0", "10:00"), unitKey("lamp_0", "10:15"), unitKey("chair_0", "10:00"),
                       unitKey("chair_0", "10:15")};
    QTest::newRow("one equipment without a free unit fails all")
        << Capacities{{"lamp", 1}, {"chair", 1}} << QStringList{unitKey("chair_0", "10:15")} << 600 << 630 << 15
        << none;
    // A unit held on the quarter hours 10:15 and 10:30 (10:15 to 10:45) is not free to the
    // steps 10:20 and 10:40 of a 20-minute grid, although no key text is the same.
    QTest::newRow("step 20 meets quarter-hour keys")
        << Capacities{{"chair", 2}} << QStringList{unitKey("chair_0", "10:15"), unitKey("chair_0", "10:30")} << 620
        << 660 << 20 << QStringList{unitKey("chair_1", "10:15"), unitKey("chair_1", "10:30"), unitKey("chair_1", "10:45")};
    QTest::newRow("step 20, only unit held") << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "10:30")}
                                             << 620 << 640 << 20 << none;
    QTest::newRow("step 20, a quarter hour after the range")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "10:45")} << 620 << 640 << 20
        << QStringList{unitKey("chair_0", "10:15"), unitKey("chair_0", "10:30")};
    QTest::newRow("the last partial step stops at the end")
        << Capacities{{"chair", 1}} << QStringList{unitKey("chair_0", "11:00")} << 600 << 650 << 30
        << QStringList{unitKey("chair_0", "10:00"), unitKey("chair_0", "10:15"), unitKey("chair_0", "10:30"),
                       unitKey("chair_0", "10:45")};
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
    for (const auto &[id, n] : capacities) caps.insert(id, n);
    const auto keys = allocateEquipmentKeys("2025-03-10", end, caps, step, start, QSet<QString>(used.cbegin(), used.cend()));
    if (expected == QStringList{"none"}) {
        QVERIFY(!keys);
    } else {
        QVERIFY(keys);
        QCOMPARE(*keys, expected);
    }
}

// A booking on a 30-minute step from a quarter past holds the unit on every quarter hour it
// covers: a second booking read on the quarter grid meets it between the steps.
void TestSlotEngineRanges::equipmentKeysHoldEveryQuarterHour() {
    EquipmentCapacities caps;
    caps.insert("chair", 1);
    const auto first = allocateEquipmentKeys("2025-03-10", 675, caps, 30, 615, QSet<QString>());
    QVERIFY(first);
    const QSet<QString> used(first->cbegin(), first->cend());
    QVERIFY(!allocateEquipmentKeys("2025-03-10", 675, caps, 15, 660, used));
    QVERIFY(!allocateEquipmentKeys("2025-03-10", 660, caps, 15, 630, used));
    QVERIFY(allocateEquipmentKeys("2025-03-10", 690, caps, 15, 675, used));
}

ZD_REGISTER_TEST(TestSlotEngineRanges)
#include "tst_slot_engine_ranges.moc"
