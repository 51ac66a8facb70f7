#pragma once

// Places the services of one reservation on the 15-minute equipment grid: the order of the
// services, the unit of its equipment each one takes, and when inside the reservation a
// service that does not lengthen it holds its equipment. Of all feasible placements the one
// whose busiest quarter hour is least loaded wins, then the one leaving most units free, then
// the one closest to the given order, then the smallest order key. Pure and synchronous.
//
// Plans of equal score are told apart exactly as an exhaustive search over every order, unit
// and offset would (the first found wins); the search leaves out only branches that cannot
// beat the best plan found so far.

#include "shared/booking/equipment_capacities.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace booking {

struct EquipmentPlanV2Result {
    QVariantList services;       // copies of the given service maps, in the chosen order
    QVariantList equipmentPlan;  // one entry per service, in the chosen order
    QStringList keys;            // the equipment keys to lock, sorted
    int durationMin = 0;         // the reservation's length
    // {"strategy", "maxUtilization", "totalFreeCapacity", "originalOrderDistance",
    //  "equipmentPeriodMin"}
    QVariantMap equipmentPlanExplanation;
};

// `usedKeys`: the day's used keys (employee keys among them are ignored). `start` must lie
// on the quarter hour. `manualBaseDurationMin`: a base length before the services' own time.
// Fails with base::AppError::stateError carrying the reason.
EquipmentPlanV2Result buildEquipmentPlanV2(const EquipmentCapacities &capacities, const QSet<QString> &usedKeys,
                                           const QList<QVariantMap> &services, const QDateTime &start,
                                           int manualBaseDurationMin = 0);

namespace detail {

// One input service.
struct PlannerService {
    int originalIndex = 0;
    QVariantMap source;
    std::optional<QString> equipmentId;
    int durationMin = 0;
    int plannedDurationMin = 0;  // rounded up to the quarter hour; 0 below 1 minute
    bool affectsDuration = true;

    // Fails (state error) for a negative duration, more than one equipment, equipment without
    // a unit in `capacities`, or equipment with nothing to plan.
    static PlannerService fromMap(const EquipmentCapacities &capacities, const QVariantMap &map, int index);
};

// One service placed in a plan.
struct PlannedService {
    PlannerService service;
    int startOffset = 0;
    std::optional<int> equipmentUnitIndex;
    QList<int> lockedPeriods;  // minutes of the day on the quarter hour
    QStringList equipmentKeys;
    std::optional<int> plannedDurationOverride;  // a floating service cut to the reservation

    // The plan entry: "serviceId", "serviceNameSnapshot", "orderIndex", "originalIndex",
    // "startOffsetMin", "actualEndOffsetMin", "endOffsetMin", "actualDurationMin",
    // "plannedDurationMin", then "equipmentId", "equipmentUnitIndex", "lockedPeriods" and
    // "equipmentKeys" where they apply.
    QVariantMap toMap(int orderIndex) const;
};

// One complete plan with its score.
struct CandidatePlan {
    QList<PlannedService> planned;
    QStringList keys;  // sorted
    int durationMin = 0;
    double maxUtilization = 0.0;
    int totalFreeCapacity = 0;
    int originalOrderDistance = 0;
    QString orderKey;

    bool isBetterThan(const CandidatePlan &other) const;
};

struct EquipmentPeriod {
    QString equipmentId;
    int minute = 0;
    friend bool operator==(const EquipmentPeriod &, const EquipmentPeriod &) = default;
};
inline size_t qHash(const EquipmentPeriod &p, size_t seed = 0) { return qHashMulti(seed, p.equipmentId, p.minute); }

// "res_<equipment>_<unit>|<yyyy-MM-dd>|<HH:mm>".
QString equipmentKey(const QString &equipmentId, int unit, const QString &dateYmd, int period);
// A minute of the day as "HH:mm", hours not wrapped.
QString label(int minute);
// Fills the score of `plan` from its placed services: the utilisation of every (equipment,
// quarter hour) the plan touches, the free units left there, the distance from the given
// order and the order key. `blocked`: the used keys' quarter-hour projections.
void scoreCandidate(CandidatePlan &plan, const EquipmentCapacities &capacities, const QSet<QString> &blocked,
                    const QString &dateYmd);
// The 15-minute projections of the used equipment keys.
QSet<QString> blockedKeys(const QSet<QString> &usedKeys);

}  // namespace detail

}  // namespace booking
