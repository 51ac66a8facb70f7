#pragma once

// The slot engine as it was while it read texts and made date-times for every candidate start:
// kept only here, as the reference the engine on minutes must match start for start.

#include "shared/booking/manual_generated_slot_engine.h"

namespace referenceengine {

using namespace booking;

class ReferenceSlotEngine {
public:
    ReferenceSlotEngine() = delete;

    // One option per candidate start of the day: the first plan that gives every active
    // segment to an available, permitted employee (by segment preference) and at least one
    // to `selectedEmployee`, the employee on whose lane the booking began. Ascending start.
    static QList<ManualGeneratedSlotOption> buildSegmentedStarts(
        const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
        const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
        const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, int step,
        const ManualEngineEmployee &selectedEmployee, const ServicePick &service);

    // One option per candidate start at which two employees who perform the service are both
    // free: the first free pair in name order. With `equipmentEnabled` the length and the
    // equipment keys come from the equipment planner over `serviceMaps`
    // (ServicePick::toReservationMap of the draft's services). Ascending start.
    static QList<ManualGeneratedSlotOption> buildDualEmployeeStarts(
        const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
        const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
        const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, const QList<QVariantMap> &serviceMaps,
        bool equipmentEnabled, int step, const ServicePick &service);
};

namespace detail {

using booking::detail::BreakWindow;
using booking::detail::businessWindow;
using booking::detail::dateWithMinutes;
using booking::detail::hmToMin;
using booking::detail::localTimeExists;
using booking::detail::ManualDaySlot;
using booking::detail::manualSlotWithinDay;
using booking::detail::minToHm;
using booking::detail::MinuteWindow;

// Break pairs of a day: (start, end) minutes, only those whose start is before their end.
using MinutePairs = QList<std::pair<int, int>>;

MinutePairs breakPairs(const ManualEngineAvailabilityDay &day);
// Some break overlaps [start, end).
bool overlapsAnyBreak(int start, int end, const MinutePairs &breaks);
// The manual slots cover [start, end) without a gap (a slot without a usable end covers one
// step); they may touch or overlap.
bool manualSlotsCoverRange(int end, int step, const QList<ManualDaySlot> &manualSlots, int start);
// The day's shift, or its manual slots, hold [start, end).
bool fitsEmployeeDay(const ManualEngineAvailabilityDay &day, int end, int step, int start);
// One of the employee's locks on that day overlaps [start, end).
bool hasEmployeeLockInRange(const QString &dayText, const QString &employeeId, const QList<UsedSlotEmployeeLock> &locks,
                            int end, int start);
// Not closed, the day enabled, no break in the way, within the shift or slots, no lock.
// Neither the active flag nor the service is looked at.
bool employeeAvailableForRange(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                               const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks, int end,
                               int step, int start);
// "<employee>|<day>|<HH:mm>" for start, start + step, ... before end.
QStringList slotKeysForRange(const QString &employeeId, const QString &dayText, int start, int end, int step);
// For each equipment in order, the keys of its first free unit over [start, end), one per quarter
// hour of each step;
// none when some equipment has no free unit. A step is taken when the unit's key at its time,
// or at any quarter hour the step overlaps, is used: booked equipment lies on the 15-minute
// grid, the steps need not.
std::optional<QStringList> allocateEquipmentKeys(const QString &dayText, int end, const EquipmentCapacities &capacities,
                                                 int step, int start, const QSet<QString> &usedKeys);
// The day's used equipment keys as unit -> minutes, read once per call so that the fallback
// allocation compares numbers. Only keys written exactly as the allocation writes its own
// ("res_<equipment>_<unit>|<day>|<HH:mm>") can equal one of them, so only those count.
class EquipmentUsage {
public:
    // `capacities`: the equipment the calls will ask about (their units are looked up once).
    EquipmentUsage(const QSet<QString> &usedKeys, const QString &dayText, const EquipmentCapacities &capacities);
    // The used minutes of unit `unit` of the `index`-th equipment of the capacities; none when
    // the unit has no used key.
    const QSet<int> *minutesOf(qsizetype index, int unit) const;
    // "res_<equipment>_<unit>|<day>|" of the same unit.
    const QString &keyPrefix(qsizetype index, int unit) const;

private:
    QHash<QString, QSet<int>> m_minutes;       // "res_<equipment>_<unit>" -> minutes of the day
    QList<QList<const QSet<int> *>> m_byUnit;  // [equipment of the capacities][unit]
    QList<QStringList> m_prefixes;             // [equipment of the capacities][unit]
};
std::optional<QStringList> allocateEquipmentKeys(int end, const EquipmentCapacities &capacities, int step, int start,
                                                 const EquipmentUsage &usage);

// The window's starts that leave room for one step, and every working employee's own starts
// (shift starts on the step, or manual slot starts), ascending and distinct.
QList<int> candidateStartsForDay(const std::optional<MinuteWindow> &window, const QDateTime &day,
                                 const QString &dayText, const QString &weekdayKey,
                                 const QList<ManualEngineEmployee> &employees, int step);
bool fitsBusinessWindow(const std::optional<MinuteWindow> &window, int end, int start);

// The day of one employee as the range tests read it, prepared once per builder call.
struct EmployeeDayView {
    const ManualEngineEmployee *employee = nullptr;
    bool works = false;  // not closed, not on vacation, the day enabled
    bool manual = false;
    int shiftStart = 0;
    int shiftEnd = 0;
    MinutePairs breaks;
    MinutePairs slotPairs;  // manual slots with their step-long fallback ends, sorted by start
    MinutePairs locks;      // the employee's locks on the day

    static EmployeeDayView prepare(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                                   const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks,
                                   int step);
    // The same answer as employeeAvailableForRange.
    bool availableForRange(int start, int end) const;
};

// The inputs of one segmented call. What the search reads of an employee (the day, the
// permissions) is read on first use and kept for the call: most starts only ever look at the
// selected employee.
struct SegmentedSearch {
    const ServicePick *service = nullptr;
    QList<ServiceSegmentPick> segments;            // by position
    QList<const ManualEngineEmployee *> eligible;  // in the given order
    int selectedIndex = -1;                        // of the selected employee in `eligible`
    QList<bool> isSelected;                        // per eligible employee: has the selected one's id
    QStringList lowerNames;                        // per eligible employee
    QStringList keyPrefixes;                       // per eligible employee: "<employee>|<day>|"
    std::optional<MinuteWindow> window;
    QDateTime day;
    QString dayText;
    QString weekdayKey;
    int step = 0;
    const QList<UsedSlotEmployeeLock> *locks = nullptr;
    const EquipmentCapacities *capacities = nullptr;
    const QSet<QString> *usedKeys = nullptr;

    static SegmentedSearch prepare(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                                   const QList<UsedSlotEmployeeLock> &locks,
                                   const QList<ManualEngineEmployee> &employees, const EquipmentCapacities &capacities,
                                   const QSet<QString> &usedKeys, int step, const std::optional<MinuteWindow> &window,
                                   const QString &selectedEmployeeId, const ServicePick &service);
    const EmployeeDayView &view(int employee) const;
    const ManualEngineSegmentPermission &permission(int segment, int employee) const;
    const EquipmentUsage &usage() const;
    // The order employees are tried in for a segment after `previous` (-1 for none).
    QList<int> tryOrder(int segment, int previous) const;

private:
    mutable std::vector<std::optional<EmployeeDayView>> m_views;
    mutable std::vector<std::optional<ManualEngineSegmentPermission>> m_permissions;  // [segment][employee]
    mutable std::optional<EquipmentUsage> m_usage;
    mutable QHash<qint64, QList<int>> m_tryOrders;
};

// The first complete plan of one candidate start, as an option; none when there is none or
// its equipment has no free unit.
std::optional<ManualGeneratedSlotOption> tryBuildSegmentedPlan(const SegmentedSearch &search, int start);
// Whether eligible employee `employee` may take active segment `segment` over [cursor, end);
// `previous` is the employee of the previous active segment and `previousSegment` its index
// (-1 for none).
bool canAssignActiveSegment(const SegmentedSearch &search, int cursor, int employee, int end, int previous,
                            int previousSegment, int segment);
// The order employees are tried in for one segment: higher preference, then the previous
// employee, then the selected one, then the lower-cased name. Negative puts `a` first.
int segmentPreferenceComparator(const ManualEngineEmployee &a, const ManualEngineEmployee &b,
                                const std::optional<QString> &previousEmployeeId, const QString &selectedEmployeeId,
                                const ServiceSegmentPick &segment, const ServicePick &service);

}  // namespace detail

}  // namespace referenceengine
