// Start times of a segmented service: who takes which active segment, backtracking, hand-off
// permissions, the business window, name ties, equipment, and the cases without any start.

#include "engine_fixture.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;
using namespace booking::detail;
using namespace enginetest;

namespace {

const QString kSegmentedDay = "2025-03-10";  // a Monday

// Active 30, passive 20, active 30.
ServicePick segmentedService() {
    ServicePick s;
    s.id = "svc";
    s.name = "Boja";
    s.durationMin = 80;
    s.segmentedEnabled = true;
    s.segments = {segment("A", "active", 30, 0), segment("P", "passive", 20, 1), segment("B", "active", 30, 2)};
    return s;
}

// An employee with stored permissions for the service's segments.
ManualEngineEmployee withPermissions(const QString &id, const QString &name, const QVariantMap &permissions,
                                     const QString &start = "09:00", const QString &end = "17:00") {
    QVariantMap e = entry(name, shiftDay(start, end));
    e["serviceOverrides"] = QVariantMap{{"svc", QVariantMap{{"enabled", true}, {"segmentPermissions", permissions}}}};
    return ManualEngineEmployee::fromMap(id, e);
}

struct Call {
    QVariantMap workingHours;
    QList<UsedSlotEmployeeLock> locks;
    QList<ManualEngineEmployee> employees;
    EquipmentCapacities capacities;
    QSet<QString> usedKeys;
    int step = 15;
    QString selected = "e1";
    ServicePick service = segmentedService();
    QString day = kSegmentedDay;

    QList<ManualGeneratedSlotOption> run() const {
        ManualEngineEmployee selectedEmployee;
        for (const auto &e : employees) {
            if (e.id == selected) selectedEmployee = e;
        }
        return ManualGeneratedSlotEngine::buildSegmentedStarts(workingHours, dayAt(day), day, weekdayOf(day), locks,
                                                               employees, capacities, usedKeys, step, selectedEmployee,
                                                               service)
            .toOptions();
    }
};

// "A:e2 P:- B:e1" for the option's segment plan.
QString planOf(const ManualGeneratedSlotOption &o) {
    QStringList parts;
    for (const QVariant &v : o.segmentPlan().value_or(QVariantList{})) {
        const QVariantMap m = v.toMap();
        const QVariant who = m.value("employeeId");
        parts << m.value("segmentId").toString() + ":" + (docs::isNull(who) ? QStringLiteral("-") : who.toString());
    }
    return parts.join(' ');
}

QString hmSegmented(const QDateTime &dt) { return dt.time().toString("HH:mm"); }

const ManualGeneratedSlotOption *optionAt(const QList<ManualGeneratedSlotOption> &options, const QString &time) {
    for (const auto &o : options) {
        if (hmSegmented(o.start) == time) return &o;
    }
    return nullptr;
}

}  // namespace

class TestSegmentedStarts : public QObject {
    Q_OBJECT
private slots:
    void noStarts_data();
    void noStarts();
    void selectedEmployeeDoesBothSegments();
    void backtracksToGiveTheSelectedASegment();
    void deniedHandOffWhileSelectedIsBusy();
    void businessWindow();
    void nameTieAndInactiveSegmentFlag();
    void equipmentWithoutFreeUnit();
};

void TestSegmentedStarts::noStarts_data() {
    QTest::addColumn<int>("variant");
    QTest::newRow("not segmented") << 0;
    QTest::newRow("segmented without segments") << 1;
    QTest::newRow("step 0") << 2;
    QTest::newRow("all passive") << 3;
    QTest::newRow("active kind only with the flag off") << 4;
    QTest::newRow("selected employee inactive") << 5;
    QTest::newRow("selected employee without the service") << 6;
    QTest::newRow("selected employee not in the list") << 7;
}

void TestSegmentedStarts::noStarts() {
    QFETCH(int, variant);
    Call call;
    call.employees = {worker("e1", "Ena"), worker("e2", "Dino")};
    switch (variant) {
    case 0: call.service.segmentedEnabled = false; break;
    case 1: call.service.segments.clear(); break;
    case 2: call.step = 0; break;
    case 3:
        for (auto &s : call.service.segments) s.kind = "passive";
        break;
    case 4:
        for (auto &s : call.service.segments) s.isActive = false;
        break;
    case 5: call.employees[0].isActive = false; break;
    case 6: call.employees[0].serviceOverrides.clear(); break;
    case 7: call.selected = "e9"; break;
    }
    QVERIFY(call.run().isEmpty());
}

void TestSegmentedStarts::selectedEmployeeDoesBothSegments() {
    Call call;
    call.employees = {worker("e2", "Dino"), worker("e1", "Ena")};
    const QList<UsedSlotEmployeeLock> locksBefore = call.locks;
    const auto options = call.run();

    // 09:00 to 15:30 on the quarter hour; 15:45 would end at 17:05.
    QCOMPARE(options.size(), 27);
    QCOMPARE(hmSegmented(options.first().start), QStringLiteral("09:00"));
    QCOMPARE(hmSegmented(options.last().start), QStringLiteral("15:30"));
    const ManualGeneratedSlotOption &o = options.first();
    QCOMPARE(planOf(o), QStringLiteral("A:e1 P:- B:e1"));  // equal preference: the previous employee again
    QCOMPARE(o.end, QDateTime(QDate(2025, 3, 10), QTime(10, 20)));
    const QStringList keys{"e1|2025-03-10|09:00", "e1|2025-03-10|09:15", "e1|2025-03-10|09:50", "e1|2025-03-10|10:05"};
    QCOMPARE(o.keys, keys);
    QCOMPARE(o.usedSlotKeysByEmployee, (KeysByEmployee{{"e1", keys}}));
    QVERIFY(o.isSegmented() && !o.isDualEmployee());
    QVERIFY(o.employeeIds.isEmpty() && o.employeeColors.isEmpty());

    const QVariantList plan = *o.segmentPlan();
    const QVariantMap passive{{"segmentId", "P"},
                              {"segmentName", "P"},
                              {"kind", "passive"},
                              {"employeeId", docs::nullValue()},
                              {"employeeName", docs::nullValue()},
                              {"startAt", QDateTime(QDate(2025, 3, 10), QTime(9, 30))},
                              {"endAt", QDateTime(QDate(2025, 3, 10), QTime(9, 50))}};
    QVERIFY(docs::identicalMaps(plan[1].toMap(), passive));
    QCOMPARE(plan[2].toMap().value("employeeName").toString(), QStringLiteral("Ena"));
    QCOMPARE(plan[2].toMap().value("startAt").toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(9, 50)));
    QCOMPARE(call.locks, locksBefore);
}

void TestSegmentedStarts::backtracksToGiveTheSelectedASegment() {
    Call call;
    call.employees = {worker("e1", "Ena"), withPermissions("e2", "Dino", {{"A", QVariantMap{{"preference", i64(8)}}}})};
    const auto options = call.run();
    QVERIFY(!options.isEmpty());
    const ManualGeneratedSlotOption &o = options.first();
    // E2 is preferred for A and, as the previous employee, tried first for B; with E2 on both
    // the selected employee has no segment, so B goes back to E1.
    QCOMPARE(planOf(o), QStringLiteral("A:e2 P:- B:e1"));
    const QStringList e2Keys{"e2|2025-03-10|09:00", "e2|2025-03-10|09:15"};
    const QStringList e1Keys{"e1|2025-03-10|09:50", "e1|2025-03-10|10:05"};
    QCOMPARE(o.usedSlotKeysByEmployee, (KeysByEmployee{{"e2", e2Keys}, {"e1", e1Keys}}));
    QCOMPARE(o.keys, e2Keys + e1Keys);
}

void TestSegmentedStarts::deniedHandOffWhileSelectedIsBusy() {
    Call call;
    call.employees = {withPermissions("e1", "Ena", {{"A", QVariantMap{{"canHandOff", false}}}}),
                      withPermissions("e2", "Dino", {{"A", QVariantMap{{"preference", i64(10)}}}})};
    call.locks = {lock("e1", kSegmentedDay, 540, 570)};
    const auto options = call.run();
    // Only E1 may take A; while E1 is busy (09:00 to 09:30) no start is offered.
    QVERIFY(!optionAt(options, "09:00"));
    QVERIFY(!optionAt(options, "09:15"));
    QCOMPARE(hmSegmented(options.first().start), QStringLiteral("09:30"));
    QCOMPARE(planOf(options.first()).left(4), QStringLiteral("A:e1"));

    // With the hand-off allowed, the preferred E2 takes A at 09:00.
    call.employees[0] = worker("e1", "Ena");
    QCOMPARE(planOf(*optionAt(call.run(), "09:00")), QStringLiteral("A:e2 P:- B:e1"));
}

void TestSegmentedStarts::businessWindow() {
    Call call;
    call.step = 10;
    call.employees = {worker("e1", "Ena", "08:00", "18:00")};
    call.workingHours = workingHours("09:00", "17:00");
    auto options = call.run();
    QCOMPARE(hmSegmented(options.first().start), QStringLiteral("09:00"));
    QCOMPARE(hmSegmented(options.last().start), QStringLiteral("15:40"));  // 15:50 would end at 17:10
    QCOMPARE(hmSegmented(options.last().end), QStringLiteral("17:00"));

    // Without a window (the day closed or its hours missing) only the employee's day limits.
    call.workingHours = {{"mon", QVariantMap{{"open", false}, {"start", "09:00"}, {"end", "17:00"}}}};
    options = call.run();
    QCOMPARE(hmSegmented(options.first().start), QStringLiteral("08:00"));
    QVERIFY(optionAt(options, "15:50"));
    QCOMPARE(hmSegmented(options.last().start), QStringLiteral("16:40"));
}

void TestSegmentedStarts::nameTieAndInactiveSegmentFlag() {
    Call call;
    // The selected employee is least preferred for A; "Zora" and "ana" tie and are tried by
    // their lower-cased names, although the list has Zora first.
    call.employees = {withPermissions("e1", "Ena", {{"A", QVariantMap{{"preference", i64(1)}}}}), worker("e2", "Zora"),
                      worker("e3", "ana")};
    // A segment whose own flag is off is still scheduled, B carrying the flag for the service.
    call.service.segments[0].isActive = false;
    const auto options = call.run();
    QCOMPARE(planOf(options.first()), QStringLiteral("A:e3 P:- B:e1"));

    ServiceSegmentPick a = call.service.segments[0];
    QVERIFY(segmentPreferenceComparator(call.employees[2], call.employees[1], std::nullopt, "e1", a, call.service) < 0);
    QVERIFY(segmentPreferenceComparator(call.employees[1], call.employees[0], std::nullopt, "e1", a, call.service) < 0);
    // On equal preference the previous employee, then the selected one, come first.
    QVERIFY(segmentPreferenceComparator(call.employees[1], call.employees[2], QString("e2"), "e1", a, call.service) <
            0);
    ServiceSegmentPick b = call.service.segments[2];
    QVERIFY(segmentPreferenceComparator(call.employees[0], call.employees[2], std::nullopt, "e1", b, call.service) < 0);
    QCOMPARE(segmentPreferenceComparator(call.employees[1], call.employees[1], std::nullopt, "e1", b, call.service), 0);
}

void TestSegmentedStarts::equipmentWithoutFreeUnit() {
    Call call;
    call.employees = {worker("e1", "Ena")};
    call.capacities = {{"chair", 1}};
    call.usedKeys = {"res_chair_0|2025-03-10|09:00"};
    const auto options = call.run();
    QVERIFY(!optionAt(options, "09:00"));
    const ManualGeneratedSlotOption *o = optionAt(options, "09:15");
    QVERIFY(o);
    // The equipment keys come last, on the engine's steps over the whole plan.
    QCOMPARE(o->keys.mid(4), (QStringList{"res_chair_0|2025-03-10|09:15", "res_chair_0|2025-03-10|09:30",
                                          "res_chair_0|2025-03-10|09:45", "res_chair_0|2025-03-10|10:00",
                                          "res_chair_0|2025-03-10|10:15", "res_chair_0|2025-03-10|10:30"}));
    QCOMPARE(o->usedSlotKeysByEmployee.first().second.size(), 4);
}

ZD_REGISTER_TEST(TestSegmentedStarts)
#include "tst_segmented_starts.moc"
