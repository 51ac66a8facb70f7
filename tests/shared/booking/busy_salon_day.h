#pragma once

// The busy salon's day the slot engine is measured on: 20 employees working 08:00 to 20:00 with
// a break at 12:00, 40 bookings as 30- to 90-minute locks, step 15, a service active 30 /
// passive 20 / active 30 that needs one of two chairs. The benchmark and the comparison of the
// engine with its reference read the same day.

#include "engine_fixture.h"
#include "shared/booking/used_slot_lock_rules.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>

namespace enginetest {

constexpr int kSalonEmployees = 20;

// Everyone, or only the first employee, performs the service "svc".
inline QList<booking::ManualEngineEmployee> staff(bool everyonePerforms) {
    const QVariantMap day{{"enabled", true},
                          {"periodMin", i64(15)},
                          {"shift", QVariantMap{{"start", "08:00"}, {"end", "20:00"}}},
                          {"breaks", QVariantList{QVariantMap{{"start", "12:00"}, {"end", "12:30"}}}}};
    QVariantMap days;
    for (const QString &k : weekdays()) days.insert(k, day);
    QList<booking::ManualEngineEmployee> out;
    for (int i = 0; i < kSalonEmployees; ++i) {
        QVariantMap overrides;
        if (everyonePerforms || i == 0) overrides.insert("svc", QVariantMap{{"enabled", true}});
        const QVariantMap entry{{"displayName", QStringLiteral("Radnik %1").arg(i, 2, 10, QLatin1Char('0'))},
                                {"availability", QVariantMap{{"days", days}}},
                                {"serviceOverrides", overrides}};
        out.append(booking::ManualEngineEmployee::fromMap(QStringLiteral("emp_%1").arg(i), entry));
    }
    return out;
}

// The day's used-slots document: 40 bookings of 30 to 90 minutes placed without overlaps per
// employee, every fourth one holding a chair on the quarter hours.
inline QVariantMap bookedDay(const QString &day, quint32 seed) {
    QRandomGenerator rng(seed);
    QVariantMap locks;
    QVariantMap equipment;
    QList<QList<std::pair<int, int>>> taken(kSalonEmployees);
    int placed = 0;
    while (placed < 40) {
        const int employee = int(rng.bounded(kSalonEmployees));
        const int length = 30 + 15 * int(rng.bounded(5));
        const int start = 8 * 60 + 15 * int(rng.bounded((12 * 60 - length) / 15 + 1));
        const bool clash = std::any_of(taken[employee].cbegin(), taken[employee].cend(),
                                       [&](const auto &r) { return start < r.second && r.first < start + length; });
        if (clash) continue;
        taken[employee].append({start, start + length});
        const QString reservation = QStringLiteral("r%1").arg(placed);
        const QString id = QStringLiteral("emp_%1").arg(employee);
        locks.insert(
            booking::UsedSlotLockId::of(reservation, id, start, start + length),
            QVariantMap{{"i", id}, {"d", day}, {"s", i64(start)}, {"e", i64(start + length)}, {"r", reservation}});
        if (placed % 4 == 0) {
            for (int m = start; m < start + length; m += 15)
                equipment.insert(
                    QStringLiteral("res_chair_%1|%2|%3").arg(placed % 8 / 4).arg(day, booking::detail::minToHm(m)),
                    true);
        }
        ++placed;
    }
    return {{"l", locks}, {"k", equipment}};
}

// Every employee locked from 08:00 to 20:00.
inline QVariantMap fullDay(const QString &day) {
    QVariantMap locks;
    for (int i = 0; i < kSalonEmployees; ++i) {
        const QString id = QStringLiteral("emp_%1").arg(i);
        locks.insert(booking::UsedSlotLockId::of("full", id, 480, 1200),
                     QVariantMap{{"i", id}, {"d", day}, {"s", i64(480)}, {"e", i64(1200)}, {"r", "full"}});
    }
    return {{"l", locks}};
}

inline booking::ServicePick salonService() {
    booking::ServicePick s;
    s.id = "svc";
    s.name = "Boja";
    s.durationMin = 80;
    s.segmentedEnabled = true;
    s.segments = {segment("A", "active", 30, 0), segment("P", "passive", 20, 1), segment("B", "active", 30, 2)};
    s.equipment = {{"chair", 2}};
    return s;
}

}  // namespace enginetest
