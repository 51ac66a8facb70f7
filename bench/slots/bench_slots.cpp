// The slot engine on a busy salon's day: 20 employees working 08:00 to 20:00 with a break at
// 12:00, 40 bookings as 30- to 90-minute locks, step 15, a service active 30 / passive 20 /
// active 30 that needs one of two chairs. Measured: one lane's starts, every lane's starts, the
// next free start across two weeks, the two-employee starts of the day, and the equipment
// planner on eight services.
//
//   bench_slots --smoke   a short run that only shows that everything works
//   bench_slots --only lane|lanes|next|dual|plan   one row and its setup (for profiling)
#include "../bench_table.h"
#include "platform/docs/model/value.h"
#include "shared/booking/availability_rules.h"
#include "shared/booking/busy_salon_day.h"  // tests/: the day and the builders of the engine's inputs
#include "shared/booking/equipment_planner_v2.h"
#include "shared/booking/manual_generated_slot_engine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>

#include <ctime>
#include <functional>

using namespace booking;

namespace {

// CPU time of this thread in microseconds: the work itself, steady on a busy machine.
double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

using enginetest::bookedDay;
using enginetest::fullDay;
using enginetest::i64;
using enginetest::salonService;
using enginetest::staff;
using enginetest::weekdays;

QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString weekdayOf(const QDate &d) { return weekdays().at(d.dayOfWeek() - 1); }

bench::Samples measure(int rounds, const std::function<void()> &work) {
    bench::Samples samples;
    for (int r = 0; r < rounds + 3; ++r) {
        const double t0 = threadCpuMicros();
        work();
        if (r >= 3) samples.add(threadCpuMicros() - t0);
    }
    return samples;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 3 : 200;
    const QStringList args = app.arguments();
    const QString only = args.value(args.indexOf(QStringLiteral("--only")) + 1);
    const bool all = !args.contains(QStringLiteral("--only"));
    const auto wanted = [&](const char *row) { return all || only == QLatin1String(row); };
    const auto measureIf = [&](const char *row, int count, const std::function<void()> &work) {
        return wanted(row) ? measure(count, work) : bench::Samples{};
    };

    const QDate today(2025, 3, 10);
    const QString dayText = ymd(today);
    const QDateTime day(today, QTime(0, 0));
    const QVariantMap hours = enginetest::workingHours("08:00", "20:00");
    const UsedSlotMonthData used = UsedSlotMonthData::fromStoredMap(bookedDay(dayText, 7));
    const ServicePick service = salonService();
    const EquipmentCapacities chairs = service.equipment;

    const QList<ManualEngineEmployee> oneEligible = staff(false);
    const QList<ManualEngineEmployee> allEligible = staff(true);
    qsizetype optionCount = 0;

    const bench::Samples oneLane = measureIf("lane", rounds, [&] {
        optionCount = ManualGeneratedSlotEngine::buildSegmentedStarts(hours, day, dayText, weekdayOf(today),
                                                                      used.employeeLocks, oneEligible, chairs,
                                                                      used.usedKeys, 15, oneEligible[0], service)
                          .size();
    });
    const qsizetype oneLaneOptions = optionCount;

    // What the sheet and the stored reservation read of the starts: the options with their keys
    // and date-times, made once the starts are known.
    const GeneratedSlotStarts oneLaneStarts = ManualGeneratedSlotEngine::buildSegmentedStarts(
        hours, day, dayText, weekdayOf(today), used.employeeLocks, oneEligible, chairs, used.usedKeys, 15,
        oneEligible[0], service);
    const bench::Samples oneLaneText =
        measureIf("lane", rounds, [&] { optionCount = oneLaneStarts.toOptions().size(); });

    const bench::Samples allLanes = measureIf("lanes", rounds, [&] {
        optionCount = 0;
        for (const auto &selected : allEligible)
            optionCount += ManualGeneratedSlotEngine::buildSegmentedStarts(hours, day, dayText, weekdayOf(today),
                                                                           used.employeeLocks, allEligible, chairs,
                                                                           used.usedKeys, 15, selected, service)
                               .size();
    });
    const qsizetype allLanesOptions = optionCount;

    // Thirteen days booked full, then today's bookings: the first day with an option ends it.
    QList<UsedSlotMonthData> fortnight;
    for (int d = 0; d < 14; ++d) {
        const QString text = ymd(today.addDays(d));
        fortnight.append(UsedSlotMonthData::fromStoredMap(d < 13 ? fullDay(text) : bookedDay(text, 7)));
    }
    int foundOnDay = -1;
    // Each day's midnight comes from the engine's own helper, which keeps the date-times it made
    // per thread: a new local date-time reads the zone file (about 4 us here, most of the goal).
    const bench::Samples nextFree = measureIf("next", rounds, [&] {
        foundOnDay = -1;
        for (int d = 0; d < 14 && foundOnDay < 0; ++d) {
            const QDate date = today.addDays(d);
            const auto options = ManualGeneratedSlotEngine::buildSegmentedStarts(
                hours, detail::dateWithMinutes(day, d * 1440), overrideDateKey(date), weekdayKey(date),
                fortnight[d].employeeLocks, allEligible, chairs, fortnight[d].usedKeys, 15, allEligible[3], service);
            if (!options.isEmpty()) foundOnDay = d + 1;
        }
    });

    ServicePick dual;
    dual.id = "svc";
    dual.name = "Masaža";
    dual.durationMin = 60;
    dual.dualEmployee = true;
    dual.equipment = {{"chair", 2}};
    const QList<QVariantMap> dualMaps{dual.toReservationMap()};
    const bench::Samples dualDay = measureIf("dual", rounds, [&] {
        optionCount = ManualGeneratedSlotEngine::buildDualEmployeeStarts(hours, day, dayText, weekdayOf(today),
                                                                         used.employeeLocks, allEligible, chairs,
                                                                         used.usedKeys, dualMaps, true, 15, dual)
                          .size();
    });
    const qsizetype dualOptions = optionCount;

    // Eight services on three equipment of two units each, two of them floating.
    const EquipmentCapacities three{{"chair", 2}, {"lamp", 2}, {"dryer", 2}};
    QList<QVariantMap> eight;
    const QStringList kinds{"chair", "lamp", "dryer", "chair", "lamp", "dryer"};
    for (int i = 0; i < 6; ++i)
        eight.append(
            {{"id", QStringLiteral("s%1").arg(i)}, {"durationMin", i64(20 + 5 * i)}, {"equipmentId", kinds[i]}});
    eight.append({{"id", "f1"}, {"durationMin", i64(30)}, {"equipmentId", "chair"}, {"affectsDuration", false}});
    eight.append({{"id", "f2"}, {"durationMin", i64(45)}, {"equipmentId", "lamp"}, {"affectsDuration", false}});
    const QDateTime nine(today, QTime(9, 0));
    int planLength = 0;
    const bench::Samples eightServices = measureIf("plan", smoke ? 1 : 20, [&] {
        planLength = buildEquipmentPlanV2(three, used.usedKeys, eight, nine).durationMin;
    });

    const auto us = [](double micros) { return QString::number(micros, 'f', 1) + QStringLiteral(" us"); };
    bench::Table table({"operation (thread CPU time)", "result", "median", "p90", "goal"});
    table.add({"one lane's starts (1 eligible)", QStringLiteral("%1 starts").arg(oneLaneOptions), us(oneLane.median()),
               us(oneLane.percentile(0.9)), "<= 6 us"});
    table.add({"every lane's starts (20 x 20 eligible)", QStringLiteral("%1 starts").arg(allLanesOptions),
               bench::ms(allLanes.median()), bench::ms(allLanes.percentile(0.9)), "<= 0.25 ms"});
    table.add({"next free start over 14 days", QStringLiteral("day %1").arg(foundOnDay), us(nextFree.median()),
               us(nextFree.percentile(0.9)), "<= 60 us"});
    table.add({"one lane's options as text (keys, date-times)", QStringLiteral("%1 options").arg(oneLaneOptions),
               us(oneLaneText.median()), us(oneLaneText.percentile(0.9)), "reported"});
    table.add({"two-employee starts of the day", QStringLiteral("%1 starts").arg(dualOptions),
               bench::ms(dualDay.median()), bench::ms(dualDay.percentile(0.9)), "reported"});
    table.add({"equipment plan, 8 services", QStringLiteral("%1 min").arg(planLength),
               bench::ms(eightServices.median()), bench::ms(eightServices.percentile(0.9)), "reported"});
    table.print();
    if (!all) return 0;
    return foundOnDay == 14 && oneLaneOptions > 0 && dualOptions > 0 ? 0 : 1;
}
