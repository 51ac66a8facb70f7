/*
 * Works out what one gesture on an employee's lane makes of the manual selection. Each gesture
 * snaps its minute to the step, forms a candidate range and returns a whole new selection, or
 * nullopt when the current one is to stay. Ranges that are begun, grown or dragged must pass
 * isRangeFree first; a tap that shortens one skips that test, since what remains lay inside it
 * already. Nothing is kept here between calls, so the caller has to store the result and pass it
 * in next time.
 */
#include "features/calendar/day/manual_selection_rules.h"

#include "features/calendar/day/timeline/timeline_layout.h"

#include <algorithm>

namespace calendar::detail {

namespace {

// Case and outer spaces are ignored, so " Cancelled " matches. isRangeFree skips such blocks,
// which leaves their time selectable.
bool isInactiveStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("cancelled") || s == QLatin1String("canceled") || s == QLatin1String("rejected") ||
           s == QLatin1String("denied");
}

ManualSelection oneStep(const SelectionInput &in, int start, int end) {
    ManualSelection s;
    s.selecting = true;
    s.employeeId = in.employeeId;
    s.startMinute = start;
    s.endMinute = end;
    s.day = in.selectedDay;
    return s;
}

}  // namespace

int clampMinute(int minute) { return std::clamp(minute, 0, 1440); }

int snapFloor(int minute, int step) {
    // A step below 1 would divide by zero or turn the rounding round.
    const int s = step < 1 ? 15 : step;
    // Rounded towards minus infinity, so a negative minute never snaps upwards.
    const int floored = minute >= 0 ? (minute / s) * s : -(((-minute) + s - 1) / s) * s;
    // With step 15, minute 605 gives 600; minute -5 gives -15, which the clamp lifts to 0.
    return clampMinute(floored);
}

QDateTime fromMinuteOfDay(const QDate &day, int minute) {
    const int m = clampMinute(minute);
    // QTime has no 24:00, so 1440 has to move on to the next date.
    if (m == 1440) return QDateTime(day.addDays(1), QTime(0, 0));
    return QDateTime(day, QTime(m / 60, m % 60));
}

bool isRangeFree(const QString &employeeId, int a, int b, const QList<ReservationBlock> &dayBlocks, const QDate &day) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // This also stops a selection at the day's very end, where start and end are both clamped to
    // 1440.
    if (lo >= hi) return false;
    for (const ReservationBlock &block : dayBlocks) {
        if (block.employeeId != employeeId || isInactiveStatus(block.status)) continue;
        const int s = minuteOnDay(block.start, day);
        const int e = minuteOnDay(block.end, day);
        // Touching ends do not collide: a block of 600 to 660 leaves 660 to 675 free, as 660 < 660
        // is false.
        if (lo < e && s < hi) return false;
    }
    return true;
}

// The current selection plays no part: a free slot replaces it, even one on another employee's
// lane.
std::optional<ManualSelection> selectionAfterLongPress(const ManualSelection &, const SelectionInput &in, int minute) {
    const int start = snapFloor(minute, in.step);
    const int end = clampMinute(start + in.step);
    if (!isRangeFree(in.employeeId, start, end, in.dayBlocks, in.selectedDay)) return std::nullopt;
    return oneStep(in, start, end);
}

std::optional<ManualSelection> selectionAfterTap(const ManualSelection &current, const SelectionInput &in, int minute) {
    const int t = snapFloor(minute, in.step);
    // A dense selection that is begun but incomplete skips this branch and starts afresh below; a
    // standard one is refused on the next line.
    if (current.selecting && (!in.dense || current.isComplete())) {
        if (!current.isComplete() || *current.employeeId != in.employeeId) return std::nullopt;
        const int lo = std::min(*current.startMinute, *current.endMinute);
        const int hi = std::max(*current.startMinute, *current.endMinute);
        ManualSelection next = current;
        if (t < lo) {
            if (!isRangeFree(in.employeeId, t, hi, in.dayBlocks, in.selectedDay)) return std::nullopt;
            next.startMinute = t;
            next.endMinute = hi;
            return next;
        }
        // The end is exclusive, so a tap on it adds a slot: 600 to 660 tapped at 660 with step 15
        // becomes 600 to 675.
        if (t >= hi) {
            const int n = clampMinute(t + in.step);
            if (!isRangeFree(in.employeeId, lo, n, in.dayBlocks, in.selectedDay)) return std::nullopt;
            next.startMinute = lo;
            next.endMinute = n;
            return next;
        }
        // A tap inside cuts from the nearer end and drops the tapped slot: 600 to 660 tapped at
        // 645 leaves 600 to 645. A tie, at 630, cuts the front and leaves 645 to 660.
        if (t - lo > hi - t) {
            next.startMinute = lo;
            next.endMinute = t;
            return next;
        }
        const int n = clampMinute(t + in.step);
        // A single slot of 600 to 615 tapped at 600 gives 615 < 615, which is false, so the
        // selection is emptied below.
        if (n < hi) {
            next.startMinute = n;
            next.endMinute = hi;
            return next;
        }
        // Emptied: the dense layout leaves selection mode, the standard one stays in it.
        next.employeeId.reset();
        next.startMinute.reset();
        next.endMinute.reset();
        if (in.dense) {
            next.selecting = false;
            next.day.reset();
        }
        return next;
    }
    // In the standard layout a tap cannot begin a selection; a long press does that.
    if (!in.dense) return std::nullopt;
    const int end = clampMinute(t + in.step);
    if (!isRangeFree(in.employeeId, t, end, in.dayBlocks, in.selectedDay)) return std::nullopt;
    return oneStep(in, t, end);
}

std::optional<ManualSelection> selectionAfterDrag(const ManualSelection &current, const SelectionInput &in,
                                                  int fromMinute, int toMinute) {
    if (!current.selecting) return std::nullopt;
    if (current.employeeId && *current.employeeId != in.employeeId) return std::nullopt;
    const int s = snapFloor(std::min(fromMinute, toMinute), in.step);
    int e = snapFloor(std::max(fromMinute, toMinute), in.step);
    // A drag within one slot still takes that slot: 602 to 610 becomes 600 to 615. Otherwise the
    // far end is rounded down, so 600 to 650 ends at 645.
    if (s == e) e = clampMinute(s + in.step);
    if (!isRangeFree(in.employeeId, s, e, in.dayBlocks, in.selectedDay)) return std::nullopt;
    // The dragged range replaces the old one and is not joined to it.
    ManualSelection next = current;
    next.employeeId = in.employeeId;
    next.startMinute = s;
    next.endMinute = e;
    next.day = in.selectedDay;
    return next;
}

QString selectionLabel(const ManualSelection &selection, const QDate &selectedDay,
                       const QList<EmployeeMini> &employees) {
    if (!selection.isComplete()) return {};
    const int lo = std::min(*selection.startMinute, *selection.endMinute);
    const int hi = std::max(*selection.startMinute, *selection.endMinute);
    QString name = *selection.employeeId;
    for (const EmployeeMini &e : employees) {
        if (e.id == *selection.employeeId) {
            name = e.displayName;
            break;
        }
    }
    // An end of 1440 reads 00:00, being the next day's midnight.
    const auto hm = [&](int m) { return fromMinuteOfDay(selectedDay, m).toString(QStringLiteral("HH:mm")); };
    return hm(lo) + QString::fromUtf8("–") + hm(hi) + QString::fromUtf8("  •  ") + name;
}

}  // namespace calendar::detail
