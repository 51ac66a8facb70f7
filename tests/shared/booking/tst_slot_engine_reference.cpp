// The slot engine on minutes against its reference, the engine that read texts and made
// date-times per candidate: the same options, start for start, key for key, on the benchmark's
// days and on randomized days (shifts, manual days, breaks, locks, closed days, equipment,
// segments, permissions, two employees, the days the clocks change).

#include "busy_salon_day.h"
#include "reference_slot_engine.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "shared/booking/used_slot_keys.h"
#include "support/test_main.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

using namespace booking;
using namespace enginetest;

namespace {

// One day as the builders read it.
struct EngineCase {
    // Keyed by weekday. It may be empty: about a quarter of the random days have no entry for
    // theirs.
    QVariantMap workingHours;
    QString day;
    QList<ManualEngineEmployee> employees;
    QList<UsedSlotEmployeeLock> locks;
    EquipmentCapacities capacities;
    QSet<QString> usedKeys;
    // The salon days keep this default; the random days draw their own step.
    int step = 15;
    // The segmented and the two-employee builder each read a service of their own, so one case can
    // run both.
    ServicePick segmented;
    ServicePick dual;
};

// The milliseconds are needed on the day the clocks fall back: one wall time can then stand for
// two instants, and the ISO text alone could hide a difference of an hour.
QString stamp(const QDateTime &t) {
    return t.toString(Qt::ISODate) + QLatin1Char('@') + QString::number(t.toMSecsSinceEpoch());
}

// Every field of an option, as one line.
QString lineOf(const ManualGeneratedSlotOption &o) {
    QStringList parts{stamp(o.start), stamp(o.end), o.keys.join(',')};
    for (const auto &[employee, keys] : o.usedSlotKeysByEmployee) parts << employee + '=' + keys.join(',');
    // A missing plan and an empty one must not look alike: the first adds "(no plan)", the second
    // adds nothing.
    if (o.segmentAssignments) {
        for (const auto &a : *o.segmentAssignments) {
            // A missing employee is written as "(none)", which keeps it apart from an employee
            // whose id or name is an empty string.
            parts << QStringList{a.segmentId,
                                 a.segmentName,
                                 a.kind,
                                 a.employeeId.value_or("(none)"),
                                 a.employeeName.value_or("(none)"),
                                 stamp(a.startAt),
                                 stamp(a.endAt)}
                         .join('/');
        }
    } else {
        parts << "(no plan)";
    }
    parts << o.employeeIds.join(',') << o.employeeNames.join(',');
    for (auto it = o.employeeColors.cbegin(); it != o.employeeColors.cend(); ++it)
        parts << it.key() + ':' + QString::number(it.value());
    return parts.join(" | ");
}

// The order is kept, so two engines that find the same options in a different order still count as
// different.
QStringList linesOf(const QList<ManualGeneratedSlotOption> &options) {
    QStringList lines;
    for (const auto &o : options) lines << lineOf(o);
    return lines;
}

// Both engines on every builder the case allows: the segmented one from each employee's lane,
// the two-employee one with and without the equipment planner.
void compareEngines(const EngineCase &c) {
    // The local name hides the fixture's function of the same name, hence the qualified call.
    const QDateTime dayAt = enginetest::dayAt(c.day);
    const QString weekday = weekdayOf(c.day);
    for (const ManualEngineEmployee &selected : c.employees) {
        const QStringList expected = linesOf(referenceengine::ReferenceSlotEngine::buildSegmentedStarts(
            c.workingHours, dayAt, c.day, weekday, c.locks, c.employees, c.capacities, c.usedKeys, c.step, selected,
            c.segmented));
        const QStringList got = linesOf(
            ManualGeneratedSlotEngine::buildSegmentedStarts(c.workingHours, dayAt, c.day, weekday, c.locks, c.employees,
                                                            c.capacities, c.usedKeys, c.step, selected, c.segmented)
                .toOptions());
        // A failed QCOMPARE returns from this function only, so the first lane that differs is
        // reported and the later ones are not compared.
        QCOMPARE(got, expected);
    }
    // The two-employee builder takes the service twice, as a pick and as a reservation map. Making
    // the map from the pick keeps the two in step.
    const QList<QVariantMap> maps{c.dual.toReservationMap()};
    for (bool planner : {false, true}) {
        const QStringList expected = linesOf(referenceengine::ReferenceSlotEngine::buildDualEmployeeStarts(
            c.workingHours, dayAt, c.day, weekday, c.locks, c.employees, c.capacities, c.usedKeys, maps, planner,
            c.step, c.dual));
        const QStringList got = linesOf(ManualGeneratedSlotEngine::buildDualEmployeeStarts(
                                            c.workingHours, dayAt, c.day, weekday, c.locks, c.employees, c.capacities,
                                            c.usedKeys, maps, planner, c.step, c.dual)
                                            .toOptions());
        QCOMPARE(got, expected);
    }
}

// The random days also pass minutes outside the day: 1500 as the end of a shift, or -10 as the end
// of a break drawn at 0.
QString hmOf(int minute) { return detail::minToHm(minute); }

// A randomized day from `seed`: everything the builders read is drawn, awkward values included
// (locks without length or of another day, breaks outside the shift, manual slots ending at
// 00:00, segments off the quarter hours, equipment keys written differently).
EngineCase randomCase(quint32 seed, const QString &day) {
    // All draws share this one generator, so within a build a seed always gives the same case. A
    // draw added, removed or moved changes everything drawn after it, and with that the days
    // behind the existing seeds.
    QRandomGenerator rng(seed);
    // bounded(100) gives 0 to 99, so chance(10) is true for the ten values below 10.
    const auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };
    // Gives 0 to n - 1, so n has to be at least 1.
    const auto pick = [&rng](int n) { return int(rng.bounded(n)); };
    EngineCase c;
    c.day = day;
    const QString weekday = weekdayOf(day);
    const QString otherDay = QDate::fromString(day, Qt::ISODate).addDays(1).toString(Qt::ISODate);

    if (chance(75)) {
        // Opens at 0 to 715. The closing time lies 60 to 1015 minutes later, cut at 1440, so it is
        // always at least an hour after opening: 715 + 60 is 775.
        const int open = 5 * pick(12 * 12);
        const int close = std::min(1440, open + 60 + 5 * pick(16 * 12));
        c.workingHours.insert(weekday, QVariantMap{{"open", !chance(10)}, {"start", hmOf(open)}, {"end", hmOf(close)}});
    }
    // 15 is listed twice and comes up in two draws of eight. Several of the others do not divide
    // into quarter hours, which puts starts off the equipment's grid.
    static const QList<int> steps{5, 10, 15, 15, 20, 30, 45, 60};
    c.step = steps[pick(steps.size())];

    // "Ana" and "ana" differ only in case, and two employees may draw the same name, so any
    // ordering by name has near and full ties to settle.
    const QStringList names{"Ana", "ana", "Bojan", "Mia", "Zara"};
    const QStringList segmentIds{"A", "B", "C", ""};
    // At least two, as the two-employee builder needs a pair, and at most four.
    const int people = 2 + pick(3);
    for (int i = 0; i < people; ++i) {
        ManualEngineEmployee e;
        e.id = QStringLiteral("e%1").arg(i);
        e.displayName = names[pick(names.size())];
        e.color = 0xFF000000 + i;
        e.isActive = !chance(10);
        ManualEngineServiceOverride svc;
        svc.enabled = !chance(10);
        for (const QString &segment : segmentIds) {
            // A skipped segment leaves the employee with no entry for it, which is a different
            // case from an entry that refuses to receive or hand off.
            if (chance(50)) continue;
            ManualEngineSegmentPermission p;
            p.canReceive = !chance(25);
            p.canHandOff = !chance(25);
            p.preference = 1 + pick(10);
            svc.segmentPermissions.insert(segment, p);
        }
        e.serviceOverrides.insert("svc", svc);
        ManualEngineAvailabilityDay d;
        d.enabled = !chance(10);
        if (chance(20)) {
            d.manual = true;
            for (int n = 1 + pick(4); n > 0; --n) {
                const int from = 5 * pick(288);
                // A slot ends at 00:00 or 0 to 175 minutes after its start, so slots without
                // length, overlapping and out of order all occur.
                const int to = chance(15) ? 0 : std::min(1440, from + 5 * pick(36));
                d.slots_.append({hmOf(from), hmOf(to)});
            }
        } else {
            const int from = 5 * pick(12 * 12);
            // 1500 is an end past midnight. Otherwise the end may equal the start, which gives a
            // shift without length.
            const int to = chance(5) ? 1500 : std::min(1440, from + 5 * pick(18 * 12));
            d.start = hmOf(from);
            d.end = hmOf(to);
        }
        for (int n = pick(3); n > 0; --n) {
            const int from = 5 * pick(288);
            // The break's end lies between 10 minutes before its start and 75 after. A draw of 0,
            // 1 or 2 gives -10, -5 or 0, so some breaks are reversed or empty.
            d.breaks.append({hmOf(from), hmOf(from + 5 * pick(18) - 10)});
        }
        // Every weekday gets the same day, so the schedule drawn is in force whichever date the
        // seed is paired with.
        for (const QString &key : weekdays()) e.days.insert(key, d);
        if (chance(10)) {
            ManualEngineAvailabilityDay off = d;
            // The override turns the weekday's setting round: a working day becomes a day off, or
            // a day off a working one, so ignoring the override changes the outcome.
            off.enabled = !off.enabled;
            e.dateOverrides.insert(day, off);
        }
        if (chance(5)) e.closedDates.insert(day);
        if (chance(5)) {
            const QDateTime at = enginetest::dayAt(day);
            // The vacation ends on the day itself, so a reader that took its last day as free
            // would differ.
            e.vacations.append({at.addDays(-1), at});
        }
        c.employees.append(e);
    }
    for (int n = pick(8); n > 0; --n) {
        const int from = 5 * pick(288);
        // One lock in ten has a length of 0, -5, -10 or -15 minutes; the others last 0 to 145.
        const int length = chance(10) ? -5 * pick(4) : 5 * pick(30);
        const QString employee = QStringLiteral("e%1").arg(pick(people));
        c.locks.append(lock(employee, chance(10) ? otherDay : day, from, from + length, QStringLiteral("r%1").arg(n)));
    }

    const QStringList equipment{"chair", "lamp"};
    // Counting down, a draw of 2 inserts the lamp and then the chair, 1 only the chair, and 0
    // nothing. A capacity may be 0, which means equipment that is listed but has no unit.
    for (int n = pick(3); n > 0; --n) c.capacities.insert(equipment[n - 1], pick(4));
    for (int n = pick(12); n > 0; --n) {
        const int minute = 5 * pick(288);
        // The unit's index is 0 to 2 whatever the capacity is, so some keys name a unit or an
        // equipment the day does not have.
        const QString unit = QStringLiteral("res_%1_%2").arg(equipment[pick(2)]).arg(pick(3));
        QString time = hmOf(minute);
        if (chance(10)) time = QString::number(minute / 60) + ':' + QString::number(minute % 60);  // "9:5"
        addEquipmentKeyWithPeriodProjection(c.usedKeys, unit + '|' + (chance(10) ? otherDay : day) + '|' + time);
    }

    c.segmented.id = "svc";
    c.segmented.segmentedEnabled = true;
    // n is drawn once, in the initializer, and gives one to four segments. Drawing it in the
    // condition would change the limit on each pass.
    for (int k = 0, n = 1 + pick(4); k < n; ++k) {
        // The ids are drawn with repetition, so two segments of one service may share an id, and
        // an id may be empty.
        ServiceSegmentPick s = segment(segmentIds[pick(segmentIds.size())], chance(60) ? "active" : "passive",
                                       5 * (1 + pick(12)), pick(4));
        s.isActive = !chance(15);
        c.segmented.segments.append(s);
    }
    c.dual.id = "svc";
    c.dual.dualEmployee = true;
    // 15 to 115 minutes: 5 * 3 at the least and 5 * 23 at the most.
    c.dual.durationMin = 5 * (3 + pick(21));
    // The service asks for the day's full count of each equipment, so with two chairs it names
    // two.
    c.dual.equipment = c.capacities;
    return c;
}

// The benchmark's day, and one of the days full but for the last one of its fortnight.
EngineCase salonCase(bool full) {
    EngineCase c;
    c.day = "2025-03-10";
    c.workingHours = workingHours("08:00", "20:00");
    c.employees = staff(true);
    // Locks and used keys are both read from one stored map, so they describe the same bookings.
    const UsedSlotMonthData used = UsedSlotMonthData::fromStoredMap(full ? fullDay(c.day) : bookedDay(c.day, 7));
    c.locks = used.employeeLocks;
    c.usedKeys = used.usedKeys;
    c.segmented = salonService();
    // The order matters: the capacities come from the segmented service, and the two-employee
    // service below takes them over in turn.
    c.capacities = c.segmented.equipment;
    c.dual.id = "svc";
    c.dual.dualEmployee = true;
    c.dual.durationMin = 60;
    c.dual.equipment = c.capacities;
    return c;
}

// Every lane's options of the segmented builder.
QStringList everyLane(const EngineCase &c) {
    QStringList lines;
    for (const ManualEngineEmployee &selected : c.employees) {
        lines << linesOf(ManualGeneratedSlotEngine::buildSegmentedStarts(
                             c.workingHours, enginetest::dayAt(c.day), c.day, weekdayOf(c.day), c.locks, c.employees,
                             c.capacities, c.usedKeys, c.step, selected, c.segmented)
                             .toOptions());
    }
    return lines;
}

// One input of the booked salon day changed in place, as a caller changes what it holds.
void changeInput(const QString &change, EngineCase &c) {
    if (change == "used key") {
        // Takes chair_1 on every quarter from 08:00 to 19:45, which is 48 keys.
        for (int m = 8 * 60; m < 20 * 60; m += 15) c.usedKeys.insert("res_chair_1|2025-03-10|" + detail::minToHm(m));
    } else if (change == "lock") {
        // The lock spans 480 to 1200, the salon's whole opening time, so the first employee has no
        // free minute left.
        c.locks.append({"full", "full", c.employees[0].id, c.day, 8 * 60, 20 * 60});
    } else if (change == "shift") {
        // "mon" is the weekday of the salon case's date; a change to another weekday would not
        // reach the options.
        c.employees[0].days["mon"].start = "13:00";
    } else if (change == "service of an employee") {
        c.employees[1].serviceOverrides["svc"].enabled = false;
    } else if (change == "permission") {
        // Nobody becomes available or unavailable by this; only the ranking for segment B changes.
        c.employees[2].serviceOverrides["svc"].segmentPermissions["B"].preference = 10;
    } else if (change == "segment") {
        c.segmented.segments[0].durationMin = 45;
    } else if (change == "working hours") {
        c.workingHours["mon"] = QVariantMap{{"open", true}, {"start", "10:00"}, {"end", "16:00"}};
    } else if (change == "units") {
        // Only the day's capacity changes; what the two services ask for stays as it was.
        c.capacities.insert("chair", 1);
    } else if (change == "step") {
        c.step = 30;
    } else if (change == "day") {
        // The locks and used keys stay written for the 10th, so the builders have to see the new
        // date and not just new bookings.
        c.day = "2025-03-11";
    }
}

}  // namespace

class TestSlotEngineReference : public QObject {
    Q_OBJECT
private slots:
    void salonDays_data();
    void salonDays();
    void randomDays_data();
    void randomDays();
    void changedInputs_data();
    void changedInputs();
};

void TestSlotEngineReference::salonDays_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("the booked day") << false;
    QTest::newRow("a day booked full") << true;
}

void TestSlotEngineReference::salonDays() {
    QFETCH(bool, full);
    compareEngines(salonCase(full));
}

// 400 seeds over five dates give each date 80 cases. The remainder picks the date, so seed 1 takes
// the second one and seed 5 the first.
void TestSlotEngineReference::randomDays_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("day");
    // An ordinary Monday, the day the clocks spring forward and its eve (plans running past
    // midnight into it), the day they fall back, a summer day.
    const QStringList days{"2025-03-10", "2025-03-30", "2025-03-29", "2025-10-26", "2025-06-15"};
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const QString day = days[seed % days.size()];
        // The seed and the date are in the row's name, so a failing case can be run again by
        // itself.
        QTest::addRow("seed %u, %s", seed, qPrintable(day)) << seed << day;
    }
}

void TestSlotEngineReference::randomDays() {
    QFETCH(quint32, seed);
    QFETCH(QString, day);
    compareEngines(randomCase(seed, day));
}

// The builders prepare a day once for the calls that follow on the same inputs: a change of
// any of them, made in place between two calls, shows in the next call's options.
void TestSlotEngineReference::changedInputs_data() {
    QTest::addColumn<QString>("change");
    // Each name stands for one branch of changeInput, so a new input needs an entry in both
    // places.
    for (const char *change : {"used key", "lock", "shift", "service of an employee", "permission", "segment",
                               "working hours", "units", "step", "day"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestSlotEngineReference::changedInputs() {
    QFETCH(QString, change);
    EngineCase c = salonCase(false);
    // This call has to come before the change: it leaves the builders with the day prepared on the
    // old inputs, which the later calls could wrongly reuse.
    const QStringList before = everyLane(c);
    changeInput(change, c);
    // Shows that the change matters at all. With a change that left the options alone, a stale
    // preparation would give the right answer too, and the comparison below would prove nothing.
    QVERIFY(everyLane(c) != before);
    // Different options are not yet the right ones, so the changed case is also held against the
    // reference, for both builders.
    compareEngines(c);
}

ZD_REGISTER_TEST(TestSlotEngineReference)
#include "tst_slot_engine_reference.moc"
