/*
 * Works out the bookable starts of one day, for services cut into segments and for services that
 * two employees perform together. Both builders gather candidate starts from the opening hours and
 * the eligible employees' days, test each against employee day views, the opening window and the
 * equipment, and give at most one option per start with the slot keys it would occupy. Times stay
 * minutes since midnight, in ranges that exclude their end, until an option is written out. The
 * segmented path runs through SegmentedSearch, which fills its caches on demand and points into
 * the caller's lists, so those must outlive it.
 */
#include "reference_slot_engine.h"

#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/booking/equipment_planner_v2.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace referenceengine {

namespace {

// Ranges that only touch do not overlap: 540-600 against a break of 600-615 fails on 600 > 600, so
// work may end exactly when a break begins.
bool overlaps(int start, int end, const detail::MinutePairs &ranges) {
    return std::any_of(ranges.cbegin(), ranges.cend(),
                       [start, end](const auto &r) { return start < r.second && end > r.first; });
}

// Manual slots as the cover test reads them: a slot without a usable end covers one step;
// empty slots are dropped; sorted by start.
detail::MinutePairs manualSlotPairs(const QList<detail::ManualDaySlot> &manualSlots, int step) {
    detail::MinutePairs pairs;
    for (const auto &slot : manualSlots) {
        const int s = detail::hmToMin(slot.start);
        int e = detail::hmToMin(slot.end);
        if (!detail::manualSlotWithinDay(s, e)) continue;
        // With step 30, a slot starting at 540 whose end is not later becomes 540-570. With no
        // positive step it stays empty and the next check drops it.
        if (e <= s && step > 0) e = s + step;
        if (s < e) pairs.append({s, e});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return pairs;
}

// Moves a cursor along the pairs and needs them sorted by start. Pairs 540-600 and 600-660 cover
// 570-630: the cursor goes 570, 600, 660 and has then passed the end. An empty range counts as not
// covered.
bool pairsCoverRange(const detail::MinutePairs &sorted, int start, int end) {
    if (start >= end || sorted.isEmpty()) return false;
    int cursor = start;
    for (const auto &p : sorted) {
        // Passes over pairs that lie before the range or inside an earlier, longer pair; taking
        // one would move the cursor back.
        if (p.second <= cursor) continue;
        // A gap is final, because no later pair can start earlier than this one.
        if (p.first > cursor) return false;
        cursor = p.second;
        if (cursor >= end) return true;
    }
    return false;
}

// Higher preference first, then the previous employee, then the selected one, then the
// lower-cased name. Negative puts a first.
int preferenceOrder(int prefA, int prefB, bool aPrevious, bool bPrevious, bool aSelected, bool bSelected,
                    const QString &lowerA, const QString &lowerB) {
    if (prefA != prefB) return prefA > prefB ? -1 : 1;
    if (aPrevious != bPrevious) return aPrevious ? -1 : 1;
    if (aSelected != bSelected) return aSelected ? -1 : 1;
    const int c = lowerA.compare(lowerB);
    // Equal names give 0, so the stable sort in tryOrder keeps the order of the employees list.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// One active or passive segment placed during the search: minutes only, date-times and keys
// are made once a plan is complete.
struct Placement {
    // Index into the sorted segments of the search, not the segment's stored position.
    int segment = 0;
    int employee = -1;  // index into the eligible employees; -1 for a passive segment
    int start = 0;
    int end = 0;
};

// The permission part of taking an active segment: the first active segment goes to someone
// else only when the selected employee may hand it off; a later change of employee needs the
// previous one to hand off after the previous active segment; the selected employee never
// needs to be allowed to receive.
bool mayTakeSegment(const detail::SegmentedSearch &s, int employee, int previous, int previousSegment, int segment) {
    // This reference is still held while other permissions are fetched below, which works because
    // the permission table is not resized after prepare.
    const ManualEngineSegmentPermission &permission = s.permission(segment, employee);
    const bool isSelected = s.isSelected[employee];
    if (previous < 0) {
        if (isSelected) return true;
        // Needs a valid selectedIndex; buildSegmentedStarts gives up before searching when there
        // is none.
        return s.permission(segment, s.selectedIndex).canHandOff && permission.canReceive;
    }
    // Staying with the same employee skips the hand-off test, but anyone other than the selected
    // employee must still be allowed to receive this segment. Employees are compared by index, so
    // two entries with one id count as a change.
    if (previous != employee) {
        if (previousSegment < 0 || s.segments[previousSegment].id.isEmpty()) return false;
        if (!s.permission(previousSegment, previous).canHandOff) return false;
    }
    return isSelected || permission.canReceive;
}

// Segment k of a start always runs over the same minutes (the segments follow each other), so
// whether an employee is free for it does not depend on the rest of the plan: asked once.
class Availability {
public:
    // Holds one boundary more than there are segments: start 540 with durations 30, 15 and 45
    // gives 540, 570, 585, 630, so segment k runs from entry k to entry k + 1.
    Availability(const detail::SegmentedSearch &s, int start) : m_search(s), m_cursors{start} {
        for (const auto &segment : s.segments) m_cursors.push_back(m_cursors.back() + segment.durationMin);
        m_known.assign(static_cast<size_t>(s.segments.size()) * s.eligible.size(), 0);
    }
    int cursor(int segment) const { return m_cursors[segment]; }
    int end(int segment) const { return m_cursors[segment + 1]; }
    bool isFree(int segment, int employee) {
        // The table is flat, one row of employees per segment. The reference writes the answer
        // straight back, so backtracking over the same segment does not scan breaks and locks
        // again.
        char &known = m_known[static_cast<size_t>(segment) * m_search.eligible.size() + employee];
        if (!known) known = m_search.view(employee).availableForRange(cursor(segment), end(segment)) ? 1 : 2;
        return known == 1;
    }

private:
    // A reference, so the search must outlive this object.
    const detail::SegmentedSearch &m_search;
    std::vector<int> m_cursors;
    std::vector<char> m_known;  // 0 not asked yet, 1 free, 2 not
};

// Depth-first search with backtracking. It stops at the first complete plan, so the order from
// tryOrder decides which plan wins. On true, placed holds one entry per segment; on false it is
// back to what the caller passed in.
bool searchSegments(const detail::SegmentedSearch &s, Availability &available, int index, int previous,
                    int previousSegment, QList<Placement> &placed) {
    if (index == s.segments.size()) {
        // A plan that is complete but leaves out the selected employee is rejected, and the search
        // goes on with the next choice.
        return std::any_of(placed.cbegin(), placed.cend(),
                           [&s](const Placement &p) { return p.employee >= 0 && s.isSelected[p.employee]; });
    }
    const int cursor = available.cursor(index);
    const int end = available.end(index);
    if (s.segments[index].kind != QLatin1String("active")) {
        placed.append({index, -1, cursor, end});
        // previous and previousSegment pass through a passive segment unchanged. With active,
        // passive, active, the hand-off into the third segment is therefore judged by the
        // permission on the first.
        if (searchSegments(s, available, index + 1, previous, previousSegment, placed)) return true;
        placed.removeLast();
        return false;
    }
    for (int employee : s.tryOrder(index, previous)) {
        if (!available.isFree(index, employee) || !mayTakeSegment(s, employee, previous, previousSegment, index))
            continue;
        placed.append({index, employee, cursor, end});
        // From here on this employee and segment are what a hand-off is measured against.
        if (searchSegments(s, available, index + 1, employee, index, placed)) return true;
        placed.removeLast();
    }
    return false;
}

// `prefix` followed by the time as "HH:mm", made in one allocation: a call writes thousands.
QString keyAt(const QString &prefix, int minute) {
    // The fast path below writes exactly two hour digits, which holds up to 99:59, minute 5999.
    // Anything outside that goes through minToHm.
    if (minute < 0 || minute >= 100 * 60) return prefix + detail::minToHm(minute);
    // The characters start uninitialised; the prefix copy and the five writes below fill them all.
    // Minute 545 gives hour 9 and minute 5, written as 09:05.
    QString key(prefix.size() + 5, Qt::Uninitialized);
    QChar *out = key.data();
    std::copy(prefix.cbegin(), prefix.cend(), out);
    out += prefix.size();
    const int h = minute / 60;
    const int m = minute % 60;
    out[0] = QChar(u'0' + h / 10);
    out[1] = QChar(u'0' + h % 10);
    out[2] = QChar(u':');
    out[3] = QChar(u'0' + m / 10);
    out[4] = QChar(u'0' + m % 10);
    return key;
}

}  // namespace

namespace detail {

MinutePairs breakPairs(const ManualEngineAvailabilityDay &day) {
    MinutePairs pairs;
    for (const auto &b : day.breaks) {
        const int s = hmToMin(b.start);
        const int e = hmToMin(b.end);
        // Empty breaks must go as well as reversed ones: a kept 600-600 would count as overlapping
        // 540-660, since 540 < 600 and 660 > 600, and would block time for a break of no length.
        if (s < e) pairs.append({s, e});
    }
    return pairs;
}

bool overlapsAnyBreak(int start, int end, const MinutePairs &breaks) { return overlaps(start, end, breaks); }

// The end comes before the start in this parameter list, as in several functions below. Both are
// plain ints, so a swapped call still compiles.
bool manualSlotsCoverRange(int end, int step, const QList<ManualDaySlot> &manualSlots, int start) {
    if (start >= end) return false;
    return pairsCoverRange(manualSlotPairs(manualSlots, step), start, end);
}

// Looks at the slots or the shift only. Breaks and locks are separate questions, which
// EmployeeDayView::availableForRange puts together.
bool fitsEmployeeDay(const ManualEngineAvailabilityDay &day, int end, int step, int start) {
    if (day.manual) return detail::manualSlotsCoverRange(end, step, day.slots_, start);
    return start >= hmToMin(day.start) && end <= hmToMin(day.end);
}

// A lock of 600-660 leaves 540-600 free, because 600 < 600 is false. Locks of other employees or
// other days are passed over.
bool hasEmployeeLockInRange(const QString &dayText, const QString &employeeId, const QList<UsedSlotEmployeeLock> &locks,
                            int end, int start) {
    return std::any_of(locks.cbegin(), locks.cend(), [&](const UsedSlotEmployeeLock &l) {
        return l.employeeId == employeeId && l.dateYmd == dayText && start < l.endMinute && l.startMinute < end;
    });
}

// Prepares a whole day view to answer one question. Code that asks about many ranges keeps the
// view, as SegmentedSearch::view and buildDualEmployeeStarts do.
bool employeeAvailableForRange(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                               const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks, int end,
                               int step, int start) {
    return EmployeeDayView::prepare(day, dayText, weekdayKey, employee, locks, step).availableForRange(start, end);
}

// Writes one key per step that begins inside the range, so a last partial step still gets its key:
// 540-610 with step 30 gives 09:00, 09:30 and 10:00.
QStringList slotKeysForRange(const QString &employeeId, const QString &dayText, int start, int end, int step) {
    QStringList keys;
    if (step <= 0) return keys;
    const QString prefix = employeeId + QLatin1Char('|') + dayText + QLatin1Char('|');
    // Rounds the number of steps up, (70 + 29) / 30 = 3 for that range; the max keeps a reversed
    // range from asking for a negative size.
    keys.reserve(std::max(0, (end - start + step - 1) / step));
    for (int t = start; t < end; t += step) keys.append(keyAt(prefix, t));
    return keys;
}

// Reads the used keys once and groups this day's minutes by equipment unit, so that testing many
// starts needs set lookups on ints instead of building a key string for each time.
EquipmentUsage::EquipmentUsage(const QSet<QString> &usedKeys, const QString &dayText,
                               const EquipmentCapacities &capacities) {
    for (const QString &key : usedKeys) {
        if (!key.startsWith(QLatin1String("res_"))) continue;
        // A key reads owner, day, time with bars between. Splitting from the right keeps a bar
        // inside the equipment id as part of the owner.
        const qsizetype timeAt = key.lastIndexOf(QLatin1Char('|'));
        const qsizetype dayAt = timeAt > 0 ? key.lastIndexOf(QLatin1Char('|'), timeAt - 1) : -1;
        if (dayAt < 0 || QStringView(key).mid(dayAt + 1, timeAt - dayAt - 1) != dayText) continue;
        const QString time = key.mid(timeAt + 1);
        const int minute = hmToMin(time);
        if (minToHm(minute) != time) continue;  // not written the way the allocation writes
        m_minutes[key.left(dayAt)].insert(minute);
    }
    // The rows follow the order of the capacities, and both accessors take that position as their
    // index. An allocation must therefore use the same capacities as the usage it is given.
    for (const auto &[equipmentId, units] : capacities) {
        QList<const QSet<int> *> row;
        QStringList prefixes;
        for (int unit = 0; unit < units; ++unit) {
            const QString owner = QStringLiteral("res_") + equipmentId + QLatin1Char('_') + QString::number(unit);
            const auto it = m_minutes.constFind(owner);
            // Null stands for a unit with nothing booked that day. The other entries point into
            // m_minutes, which is complete by now; inserting into it later could leave them
            // dangling.
            row.append(it == m_minutes.cend() ? nullptr : &*it);
            prefixes.append(owner + QLatin1Char('|') + dayText + QLatin1Char('|'));
        }
        m_byUnit.append(row);
        m_prefixes.append(prefixes);
    }
}

// Has no bounds check, unlike minutesOf: index and unit must lie within the capacities this object
// was built from.
const QString &EquipmentUsage::keyPrefix(qsizetype index, int unit) const { return m_prefixes[index][unit]; }

const QSet<int> *EquipmentUsage::minutesOf(qsizetype index, int unit) const {
    // Past the table the answer is null, which the allocation reads as a free unit.
    if (index >= m_byUnit.size() || unit >= m_byUnit[index].size()) return nullptr;
    return m_byUnit[index][unit];
}

// An empty list means that no equipment is needed; no value means that some equipment has no free
// unit. This overload indexes the used keys on each call, so loops over many starts build one
// EquipmentUsage and call the other.
std::optional<QStringList> allocateEquipmentKeys(const QString &dayText, int end, const EquipmentCapacities &capacities,
                                                 int step, int start, const QSet<QString> &usedKeys) {
    if (capacities.isEmpty()) return QStringList{};
    return allocateEquipmentKeys(end, capacities, step, start, EquipmentUsage(usedKeys, dayText, capacities));
}

// Takes the lowest-numbered free unit of each equipment and keeps it for the whole range; units
// are not changed midway. One equipment without a free unit, or with a capacity of zero, fails the
// whole allocation.
std::optional<QStringList> allocateEquipmentKeys(int end, const EquipmentCapacities &capacities, int step, int start,
                                                 const EquipmentUsage &usage) {
    QStringList result;
    if (capacities.isEmpty()) return result;
    // The loops below advance by step and would not end with zero.
    if (step <= 0) return std::nullopt;
    for (qsizetype index = 0; index < capacities.size(); ++index) {
        const int units = capacities.entries()[index].second;
        int freeUnit = -1;
        for (int unit = 0; unit < units && freeUnit < 0; ++unit) {
            const QSet<int> *used = usage.minutesOf(index, unit);
            bool free = true;
            // A unit without used minutes skips the loop and is free at once.
            for (int t = start; t < end && free && used; t += step) {
                // The step's own time, and every quarter hour the step overlaps: the planner
                // and the stored keys' own projections lie on that grid.
                free = !used->contains(t);
                const int stepEnd = std::min(t + step, end);
                // Rounds t down to its quarter hour: 560 has remainder 5, so q starts at 555, and
                // a step of 560-580 tests 555 and 570. Adding 15 before the second remainder keeps
                // the rounding downward for negative minutes too.
                for (int q = t - ((t % 15) + 15) % 15; free && q < stepEnd; q += 15) free = !used->contains(q);
            }
            if (free) freeUnit = unit;
        }
        if (freeUnit < 0) return std::nullopt;
        // One key per quarter hour each step overlaps: every reader (the create rules, the
        // planners, this engine) looks a unit up on that grid, so a key per step alone would
        // leave the quarters between steps free to a second booking.
        const QString &prefix = usage.keyPrefix(index, freeUnit);
        // Last quarter written, so that steps sharing a quarter do not repeat its key. With step
        // 10, 540-570 has three steps but writes only 09:00 and 09:15. The lowest int lets the
        // first quarter through.
        int written = std::numeric_limits<int>::min();
        for (int t = start; t < end; t += step) {
            const int stepEnd = std::min(t + step, end);
            for (int q = t - ((t % 15) + 15) % 15; q < stepEnd; q += 15) {
                if (q <= written) continue;
                result.append(keyAt(prefix, q));
                written = q;
            }
        }
    }
    return result;
}

// Collects possible starts only; breaks, locks and the service's length are tested later. The
// result is ascending and free of duplicates, which lets both builders append their options
// without sorting.
QList<int> candidateStartsForDay(const std::optional<MinuteWindow> &window, const QDateTime &day,
                                 const QString &dayText, const QString &weekdayKey,
                                 const QList<ManualEngineEmployee> &employees, int step) {
    if (step <= 0) return {};
    QList<int> starts;
    if (window) {
        // The last start still leaves one full step: a window of 540-600 with step 30 gives 540
        // and 570. Without a window, starts come from the employees alone.
        for (int m = window->start; m + step <= window->end; m += step) starts.append(m);
    }
    for (const auto &employee : employees) {
        const ManualEngineAvailabilityDay &d = employee.dayForDate(dayText, weekdayKey);
        // An employee who is off, on vacation or closed that day adds no starts.
        if (!d.enabled || employee.vacationRangeFor(day) || employee.closedDates.contains(dayText)) continue;
        if (d.manual) {
            for (const auto &slot : d.slots_) {
                const int start = hmToMin(slot.start);
                // A manual slot offers its own start and no steps inside it, so a slot of 540-660
                // adds 540 alone.
                if (manualSlotWithinDay(start, hmToMin(slot.end))) starts.append(start);
            }
            continue;
        }
        // Starts of the day only: a stored shift end far past it would only make starts of
        // other days (and a start before the day none at all).
        const int shiftStart = hmToMin(d.start);
        const int shiftEnd = std::min(hmToMin(d.end), 1440);
        if (shiftStart < 0) continue;
        for (int m = shiftStart; m + step <= shiftEnd; m += step) starts.append(m);
    }
    // A start is a wall-clock time of the day: none past its end, none the clocks skip.
    starts.removeIf([](int m) { return m < 0 || m >= 1440; });
    if (starts.isEmpty()) return starts;
    // Many employees share their shifts: mark the minutes instead of sorting every repeat.
    const auto [low, high] = std::minmax_element(starts.cbegin(), starts.cend());
    const int first = *low;
    std::vector<char> marked(static_cast<size_t>(*high - first) + 1, 0);
    // Indexes count from the lowest start: 540, 570 and 540 again mark entries 0 and 30 of 31, and
    // read back as 540, 570.
    for (int m : starts) marked[static_cast<size_t>(m - first)] = 1;
    QList<int> ascending;
    for (size_t k = 0; k < marked.size(); ++k) {
        const int m = first + static_cast<int>(k);
        if (marked[k] && localTimeExists(day, m)) ascending.append(m);
    }
    return ascending;
}

// No window means no limit. A range may touch both edges of the window.
bool fitsBusinessWindow(const std::optional<MinuteWindow> &window, int end, int start) {
    return !window || (start >= window->start && end <= window->end);
}

}  // namespace detail

namespace detail {

// Boils one employee's day down to minute pairs, so that later range tests compare ints without
// parsing times or matching ids. The view keeps the employee's address, so the employee must
// outlive it.
EmployeeDayView EmployeeDayView::prepare(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                                         const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks,
                                         int step) {
    EmployeeDayView view;
    view.employee = &employee;
    const ManualEngineAvailabilityDay &d = employee.dayForDate(dayText, weekdayKey);
    view.works = !employee.isClosedOn(day, dayText) && d.enabled;
    // The remaining fields keep their defaults here; availableForRange tests works before it reads
    // them.
    if (!view.works) return view;
    view.manual = d.manual;
    view.shiftStart = hmToMin(d.start);
    view.shiftEnd = hmToMin(d.end);
    view.breaks = breakPairs(d);
    // Sorted by start, as pairsCoverRange needs.
    if (d.manual) view.slotPairs = manualSlotPairs(d.slots_, step);
    for (const auto &l : locks) {
        if (l.employeeId == employee.id && l.dateYmd == dayText) view.locks.append({l.startMinute, l.endMinute});
    }
    return view;
}

// Breaks apply to manual days as well as shifts: a manual slot of 540-720 with a break of 600-615
// takes 540-600 but not 570-630.
bool EmployeeDayView::availableForRange(int start, int end) const {
    if (!works || overlaps(start, end, breaks)) return false;
    const bool fits = manual ? pairsCoverRange(slotPairs, start, end) : (start >= shiftStart && end <= shiftEnd);
    return fits && !overlaps(start, end, locks);
}

// Sets up what stays the same for all starts of the day. Views, permissions, try orders and
// equipment usage are left empty and filled when first asked for.
SegmentedSearch SegmentedSearch::prepare(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                                         const QList<UsedSlotEmployeeLock> &locks,
                                         const QList<ManualEngineEmployee> &employees,
                                         const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, int step,
                                         const std::optional<MinuteWindow> &window, const QString &selectedEmployeeId,
                                         const ServicePick &service) {
    SegmentedSearch s;
    // Kept by address, like the locks, employees, capacities and used keys below, so none of these
    // arguments may be a temporary that ends before the search does.
    s.service = &service;
    s.segments = service.segments;
    // Sorts the search's own copy; segments with equal positions keep their stored order. Segment
    // indexes elsewhere refer to this order.
    std::stable_sort(s.segments.begin(), s.segments.end(),
                     [](const ServiceSegmentPick &a, const ServiceSegmentPick &b) { return a.position < b.position; });
    for (const auto &employee : employees) {
        if (!employee.isActive || !employee.serviceEnabled(service.id)) continue;
        // Stays at the first eligible entry with the selected id. Further entries with that id are
        // still flagged in isSelected.
        if (employee.id == selectedEmployeeId && s.selectedIndex < 0)
            s.selectedIndex = static_cast<int>(s.eligible.size());
        // eligible, isSelected, lowerNames and keyPrefixes share one index, so an employee must be
        // added to all four together.
        s.eligible.append(&employee);
        s.isSelected.append(employee.id == selectedEmployeeId);
        s.lowerNames.append(employee.displayName.toLower());
        s.keyPrefixes.append(employee.id + QLatin1Char('|') + dayText + QLatin1Char('|'));
    }
    s.window = window;
    s.day = day;
    s.dayText = dayText;
    s.weekdayKey = weekdayKey;
    s.step = step;
    s.locks = &locks;
    s.capacities = &capacities;
    s.usedKeys = &usedKeys;
    s.m_views.resize(s.eligible.size());
    // One entry per segment and employee, laid out segment by segment; permission() computes the
    // same index.
    s.m_permissions.resize(s.segments.size() * s.eligible.size());
    return s;
}

// Reads an employee's day on the first request. Being const does not make this fit for concurrent
// calls, because it writes to the cache without a lock.
const EmployeeDayView &SegmentedSearch::view(int employee) const {
    auto &v = m_views[employee];
    if (!v) v = EmployeeDayView::prepare(day, dayText, weekdayKey, *eligible[employee], *locks, step);
    return *v;
}

// Looked up once per pair and then reused, since sorting the try order asks for the same
// preferences many times.
const ManualEngineSegmentPermission &SegmentedSearch::permission(int segment, int employee) const {
    auto &p = m_permissions[static_cast<size_t>(segment) * eligible.size() + employee];
    if (!p) p = eligible[employee]->segmentPermission(service->id, segments[segment].id);
    return *p;
}

const EquipmentUsage &SegmentedSearch::usage() const {
    // Delayed until a start has a complete staff plan, so a day on which nobody fits does not
    // parse the used keys.
    if (!m_usage) m_usage.emplace(*usedKeys, dayText, *capacities);
    return *m_usage;
}

// By value: a later insertion may move the cached lists while a caller still walks one.
QList<int> SegmentedSearch::tryOrder(int segment, int previous) const {
    // Packs the segment into the high 32 bits and previous + 1 into the low ones, so that "nobody
    // yet", -1, becomes 0. Segment 1 after employee 3 gives (1 << 32) | 4.
    const qint64 cacheKey = (static_cast<qint64>(segment) << 32) | static_cast<quint32>(previous + 1);
    const auto it = m_tryOrders.constFind(cacheKey);
    if (it != m_tryOrders.cend()) return *it;
    QList<int> order;
    for (int i = 0; i < eligible.size(); ++i) order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // The previous >= 0 tests keep the first active segment from favouring anyone as the
        // previous employee.
        return preferenceOrder(permission(segment, a).preference, permission(segment, b).preference,
                               previous >= 0 && a == previous, previous >= 0 && b == previous, isSelected[a],
                               isSelected[b], lowerNames[a], lowerNames[b]) < 0;
    });
    m_tryOrders.insert(cacheKey, order);
    return order;
}

// Returns the finished option for one start, or nothing. Equipment is tried only for the first
// staff plan found: its range depends on the start and the total length, not on who works, so
// another staff plan could not change the answer.
std::optional<ManualGeneratedSlotOption> tryBuildSegmentedPlan(const SegmentedSearch &search, int start) {
    // What does not depend on who takes which segment is settled first: the business window
    // and whether every active segment, and one of them for the selected employee, has someone
    // free. A start that fails here has no plan, whatever the search would try.
    const int count = static_cast<int>(search.segments.size());
    const int people = static_cast<int>(search.eligible.size());
    Availability available(search, start);
    for (int k = 0; k < count; ++k) {
        if (search.window && (available.cursor(k) < search.window->start || available.end(k) > search.window->end))
            return std::nullopt;
    }
    // The selected employee (every entry with the selected id) is asked first: usually that
    // settles the segment without reading anyone else's day.
    bool selectedFits = false;
    for (int k = 0; k < count; ++k) {
        if (search.segments[k].kind != QLatin1String("active")) continue;
        bool anyone = false;
        for (int e = 0; e < people && !anyone; ++e) anyone = search.isSelected[e] && available.isFree(k, e);
        // Must come before the next loop: at this point anyone speaks for the selected employee
        // alone, afterwards for everybody.
        selectedFits = selectedFits || anyone;
        for (int e = 0; e < people && !anyone; ++e) anyone = available.isFree(k, e);
        if (!anyone) return std::nullopt;
    }
    if (!selectedFits) return std::nullopt;

    // Every boundary is a wall-clock time the reservation stores; one the clocks skip has none.
    for (int k = 0; k < count; ++k) {
        // Testing the ends is enough, since each later segment starts where the one before it ends
        // and the first start was tested in candidateStartsForDay.
        if (!localTimeExists(search.day, available.end(k))) return std::nullopt;
    }

    QList<Placement> placed;
    placed.reserve(count);
    // The two -1 values say that no active segment has been placed yet.
    if (!searchSegments(search, available, 0, -1, -1, placed)) return std::nullopt;

    int total = 0;
    for (const auto &segment : search.segments) total += segment.durationMin;
    // Holds one unit of each equipment from the first segment to the last, passive ones included:
    // start 540 with durations 30, 15 and 45 reserves 540-630.
    const auto equipmentKeys =
        allocateEquipmentKeys(start + total, *search.capacities, search.step, start, search.usage());
    if (!equipmentKeys) return std::nullopt;

    ManualGeneratedSlotOption option;
    QList<SegmentAssignment> plan;
    plan.reserve(placed.size());
    for (const auto &p : placed) {
        const ServiceSegmentPick &segment = search.segments[p.segment];
        // The two empty values are the employee's id and name. They are filled in below for active
        // segments and stay empty for passive ones.
        SegmentAssignment a{segment.id,
                            segment.name,
                            segment.kind,
                            std::nullopt,
                            std::nullopt,
                            dateWithMinutes(search.day, p.start),
                            dateWithMinutes(search.day, p.end)};
        if (p.employee >= 0) {
            const ManualEngineEmployee &employee = *search.eligible[p.employee];
            a.employeeId = employee.id;
            a.employeeName = employee.displayName;
            // Matches by id and not by index, so an employee who takes several segments, or is
            // listed twice, has one key list. The lists stand in order of first appearance.
            auto entry = std::find_if(option.usedSlotKeysByEmployee.begin(), option.usedSlotKeysByEmployee.end(),
                                      [&employee](const auto &e) { return e.first == employee.id; });
            if (entry == option.usedSlotKeysByEmployee.end()) {
                option.usedSlotKeysByEmployee.append({employee.id, {}});
                entry = option.usedSlotKeysByEmployee.end() - 1;
                // Relies on a positive step, which buildSegmentedStarts ensures. It is only a size
                // estimate: 90 minutes at step 15 reserve 6, and several segments shorter than a
                // step may need more.
                entry->second.reserve((total + search.step - 1) / search.step);
            }
            // Steps count from the segment's own start, not from a grid of the day: a segment at
            // 550 with step 15 gives 09:10, 09:25 and so on.
            for (int t = p.start; t < p.end; t += search.step)
                entry->second.append(keyAt(search.keyPrefixes[p.employee], t));
        }
        // The first segment sets the start and each one moves the end, so the option spans the
        // whole plan, including passive segments at either edge.
        if (plan.isEmpty()) option.start = a.startAt;
        option.end = a.endAt;
        plan.append(std::move(a));
    }
    qsizetype keyCount = equipmentKeys->size();
    for (const auto &entry : option.usedSlotKeysByEmployee) keyCount += entry.second.size();
    option.keys.reserve(keyCount);
    // Employee keys come first and equipment keys last.
    for (const auto &entry : option.usedSlotKeysByEmployee) option.keys += entry.second;
    option.keys += *equipmentKeys;
    option.segmentAssignments = std::move(plan);
    return option;
}

// Puts the two tests of searchSegments together for a single segment, without the per-start cache
// of Availability. Employee, previous and both segments are indexes into the search.
bool canAssignActiveSegment(const SegmentedSearch &search, int cursor, int employee, int end, int previous,
                            int previousSegment, int segment) {
    return search.view(employee).availableForRange(cursor, end) &&
           mayTakeSegment(search, employee, previous, previousSegment, segment);
}

// Ranks two employees by the same rule as tryOrder, but from ids and names, without a prepared
// search. Without a previous id neither counts as the previous employee.
int segmentPreferenceComparator(const ManualEngineEmployee &a, const ManualEngineEmployee &b,
                                const std::optional<QString> &previousEmployeeId, const QString &selectedEmployeeId,
                                const ServiceSegmentPick &segment, const ServicePick &service) {
    return preferenceOrder(a.segmentPreference(service.id, segment.id), b.segmentPreference(service.id, segment.id),
                           previousEmployeeId && a.id == *previousEmployeeId,
                           previousEmployeeId && b.id == *previousEmployeeId, a.id == selectedEmployeeId,
                           b.id == selectedEmployeeId, a.displayName.toLower(), b.displayName.toLower());
}

}  // namespace detail

// Gives the starts at which the whole chain of segments fits with the selected employee taking at
// least one active segment. The employee list may hold inactive people and people who do not
// perform the service; prepare filters them out.
QList<ManualGeneratedSlotOption> ReferenceSlotEngine::buildSegmentedStarts(
    const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
    const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
    const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, int step,
    const ManualEngineEmployee &selectedEmployee, const ServicePick &service) {
    // Also guards the code below, which advances by step and divides by it.
    if (!service.isSegmented() || step <= 0) return {};
    // A segment without length cannot be placed (nor one that would run backwards).
    if (std::any_of(service.segments.cbegin(), service.segments.cend(),
                    [](const ServiceSegmentPick &s) { return s.durationMin <= 0; }))
        return {};
    const bool anyActive = std::any_of(service.segments.cbegin(), service.segments.cend(),
                                       [](const ServiceSegmentPick &s) { return s.isActive && s.isActiveKind(); });
    if (!anyActive) return {};

    const auto window = detail::businessWindow(workingHours, weekdayKey);
    const detail::SegmentedSearch search = detail::SegmentedSearch::prepare(
        day, dayText, weekdayKey, locks, employees, capacities, usedKeys, step, window, selectedEmployee.id, service);
    // The selected employee must be active and perform the service. Without an entry no plan could
    // be accepted, and mayTakeSegment would index with -1.
    if (search.selectedIndex < 0) return {};

    // Copies made just for the candidate search, which takes employees by value; the search itself
    // keeps pointing at the caller's list.
    QList<ManualEngineEmployee> eligible;
    for (const ManualEngineEmployee *employee : search.eligible) eligible.append(*employee);
    // Candidates come in ascending order and each gives at most one option starting there, so
    // the options are in start order as they come (no date-time comparisons needed).
    QList<ManualGeneratedSlotOption> options;
    for (int start : detail::candidateStartsForDay(window, day, dayText, weekdayKey, eligible, step)) {
        if (auto option = detail::tryBuildSegmentedPlan(search, start)) options.append(std::move(*option));
    }
    return options;
}

// Gives the starts at which two eligible employees are free for the same range. At most one pair
// is offered per start: the first that fits in name order.
QList<ManualGeneratedSlotOption> ReferenceSlotEngine::buildDualEmployeeStarts(
    const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
    const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
    const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, const QList<QVariantMap> &serviceMaps,
    bool equipmentEnabled, int step, const ServicePick &service) {
    if (!service.dualEmployee || service.durationMin <= 0 || step <= 0) return {};

    QList<ManualEngineEmployee> eligible;
    for (const auto &employee : employees) {
        if (employee.isActive && employee.serviceEnabled(service.id)) eligible.append(employee);
    }
    if (eligible.size() < 2) return {};
    // The id settles equal names, so which pair wins does not depend on the order in which
    // employees with different ids were passed in.
    std::stable_sort(eligible.begin(), eligible.end(),
                     [](const ManualEngineEmployee &a, const ManualEngineEmployee &b) {
                         const int c = a.displayName.toLower().compare(b.displayName.toLower());
                         return c != 0 ? c < 0 : a.id < b.id;
                     });

    const auto window = detail::businessWindow(workingHours, weekdayKey);
    // Built once for the day and shared by the starts that have no equipment plan of their own.
    const detail::EquipmentUsage usage(usedKeys, dayText, capacities);
    QList<detail::EmployeeDayView> views;
    // The views keep addresses into eligible, so that list must not grow, shrink or be sorted
    // again from here on.
    for (const auto &employee : std::as_const(eligible))
        views.append(detail::EmployeeDayView::prepare(day, dayText, weekdayKey, employee, locks, step));

    QList<ManualGeneratedSlotOption> options;
    for (int start : detail::candidateStartsForDay(window, day, dayText, weekdayKey, eligible, step)) {
        const QDateTime startAt = detail::dateWithMinutes(day, start);
        std::optional<EquipmentPlanV2Result> plan;
        if (equipmentEnabled) {
            try {
                plan = buildEquipmentPlanV2(capacities, usedKeys, serviceMaps, startAt);
            } catch (const base::AppError &e) {
                // A StateError drops this start alone; any other kind leaves the function and ends
                // the whole calculation.
                if (e.kind() != base::AppError::Kind::StateError) throw;
                continue;  // no plan for this start
            }
        }
        // The plan's length replaces the service's own: start 540 with a service of 60 minutes but
        // a plan of 75 ends at 615, and both employees must be free until then.
        const int end = start + (plan ? plan->durationMin : service.durationMin);
        if (!detail::fitsBusinessWindow(window, end, start) || !detail::localTimeExists(day, end)) continue;

        // The outer optional says whether the question has been asked, the inner one whether
        // equipment was found. A failed allocation is thus remembered too and not repeated for the
        // next pair.
        std::optional<std::optional<QStringList>> equipmentKeys;  // worked out on first need
        const auto keysForStart = [&]() -> const std::optional<QStringList> & {
            if (!equipmentKeys) {
                equipmentKeys = plan ? std::optional<QStringList>(plan->keys)
                                     : detail::allocateEquipmentKeys(end, capacities, step, start, usage);
            }
            return *equipmentKeys;
        };
        bool found = false;
        // b starts after a, so each pair is looked at once and no entry is paired with itself.
        for (int a = 0; a + 1 < views.size() && !found; ++a) {
            if (!views[a].availableForRange(start, end)) continue;
            for (int b = a + 1; b < views.size() && !found; ++b) {
                if (!views[b].availableForRange(start, end)) continue;
                const auto &keys = keysForStart();
                // The equipment answer is the same for each pair of this start, so without it the
                // start gives no option, whoever is free.
                if (!keys) continue;
                const ManualEngineEmployee &first = eligible[a];
                const ManualEngineEmployee &second = eligible[b];
                ManualGeneratedSlotOption option;
                option.start = startAt;
                option.end = detail::dateWithMinutes(day, end);
                const QStringList firstKeys = detail::slotKeysForRange(first.id, dayText, start, end, step);
                const QStringList secondKeys = detail::slotKeysForRange(second.id, dayText, start, end, step);
                // Both employees' keys come before the equipment keys, the same order as in the
                // segmented options.
                option.keys = firstKeys + secondKeys + *keys;
                option.usedSlotKeysByEmployee = {{first.id, firstKeys}, {second.id, secondKeys}};
                option.employeeIds = {first.id, second.id};
                option.employeeNames = {first.displayName, second.displayName};
                option.employeeColors = {{first.id, first.color}, {second.id, second.color}};
                options.append(std::move(option));
                found = true;
            }
        }
    }
    return options;  // in start order, as the candidates came
}

}  // namespace referenceengine
