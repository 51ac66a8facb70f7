/*
 * Works out how the employees' stored vacations change when a vacation year begins, without
 * writing anything itself. The start of the current year is derived from `now`, each employee's
 * list is filtered against it, and only the lists that changed go into the plan. Data of an
 * unexpected type yields no change.
 */
#include "features/calendar/common/vacation_retention_plan.h"

#include "features/calendar/common/employee_schedule.h"
#include "platform/docs/model/value.h"
#include "shared/booking/stored_value.h"

#include <algorithm>
#include <optional>

namespace calendar {

namespace {

// The first of `keys` present in the map, even when its value is null.
QString firstPresentKey(const QVariantMap &m, std::initializer_list<const char *> keys) {
    for (const char *k : keys) {
        if (m.contains(QString::fromLatin1(k))) return QString::fromLatin1(k);
    }
    return {};
}

}  // namespace

QDateTime activeVacationCycleStart(const QDateTime &now) {
    const QDate today = booking::localDate(now);
    // 30 June 2025 gives 2024, so the cycle began on 1 July 2024; 1 July 2025 already gives 2025.
    const int year = today.month() >= 7 ? today.year() : today.year() - 1;
    return QDateTime(QDate(year, 7, 1), QTime(0, 0));
}

VacationRetentionPlan buildVacationRetentionPlan(const QVariantMap &data, const QDateTime &now) {
    VacationRetentionPlan plan;
    const QDateTime cycleStart = activeVacationCycleStart(now);
    const QDate cycleDay = cycleStart.date();
    const QVariant emps = data.value(QStringLiteral("emps"));
    if (emps.typeId() != QMetaType::QVariantMap) return plan;

    const QVariantMap employees = emps.toMap();
    for (auto it = employees.cbegin(); it != employees.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap) continue;
        const QVariant vacationsValue = it.value().toMap().value(QStringLiteral("vacations"));
        if (vacationsValue.typeId() != QMetaType::QVariantList) continue;
        const QVariantList vacations = vacationsValue.toList();
        // One entry that is not a map leaves the whole employee out, since toMap() below would
        // turn that entry into an empty map in the new list.
        const bool allMaps = std::all_of(vacations.cbegin(), vacations.cend(),
                                         [](const QVariant &v) { return v.typeId() == QMetaType::QVariantMap; });
        if (!allMaps) continue;

        bool changed = false;
        QVariantList kept;
        for (const QVariant &v : vacations) {
            QVariantMap vacation = v.toMap();
            const QString startKey = firstPresentKey(vacation, {"from", "startDate", "startAt", "start"});
            const QString endKey = firstPresentKey(vacation, {"to", "endDate", "endAt", "end"});
            const auto start = startKey.isEmpty() ? std::nullopt : detail::dateOnlyFrom(vacation.value(startKey));
            const auto end = endKey.isEmpty() ? std::nullopt : detail::dateOnlyFrom(vacation.value(endKey));
            // With a cycle from 1 July 2025, 10 to 30 June is dropped, 25 June to 5 July becomes 1
            // to 5 July, and 20 June to 1 July shrinks to that one day. A vacation with a missing,
            // unreadable or reversed range is kept as it is.
            if (start && end && *end >= *start) {
                if (*end < cycleDay) {
                    changed = true;
                    continue;
                }
                if (*start < cycleDay) {
                    vacation.insert(startKey, QVariant::fromValue(docs::Timestamp::fromDateTime(cycleStart)));
                    changed = true;
                }
            }
            kept.append(vacation);
        }
        // The new list holds the untouched vacations too, and is empty when every one was dropped.
        if (changed) plan.keptByEmployee.insert(it.key(), kept);
    }
    return plan;
}

}  // namespace calendar
