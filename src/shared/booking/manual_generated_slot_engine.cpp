#include "shared/booking/manual_generated_slot_engine.h"

#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/booking/equipment_planner_v2.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace booking {

namespace detail {

// What the options of one call share: the day, the segments and the people they name, and the
// equipment their units belong to. The options themselves hold only minutes and indices.
struct GeneratedStartsContext {
    QDateTime day;
    QString dayText;
    int step = 0;
    bool segmented = false;
    QList<ServiceSegmentPick> segments;  // by position (segmented only)
    QStringList ids;                     // per employee the indices name
    QStringList names;
    QList<qint64> colors;
    QStringList equipmentIds;  // per entry of the capacities
};

// The only writer of GeneratedSlotStarts: the builders below.
struct GeneratedStartsWriter {
    static void setContext(GeneratedSlotStarts &out, std::shared_ptr<const GeneratedStartsContext> context) {
        out.m_context = std::move(context);
    }
    static std::vector<int> &indices(GeneratedSlotStarts &out) { return out.m_indices; }
    static void reserve(GeneratedSlotStarts &out, size_t starts, size_t indicesPerStart) {
        out.m_entries.reserve(starts);
        out.m_indices.reserve(starts * indicesPerStart);
    }
    // The entry's indices are the ones appended since `at`.
    static void add(GeneratedSlotStarts &out, int start, int end, int at, std::optional<QStringList> plannedKeys) {
        GeneratedSlotStarts::Entry entry{start, end, at, -1};
        if (plannedKeys) {
            entry.planned = static_cast<int>(out.m_plannedKeys.size());
            out.m_plannedKeys.append(std::move(*plannedKeys));
        }
        out.m_entries.push_back(entry);
    }
};

}  // namespace detail

namespace {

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
        if (e <= s && step > 0) e = s + step;
        if (s < e) pairs.append({s, e});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return pairs;
}

bool pairsCoverRange(const detail::MinutePairs &sorted, int start, int end) {
    if (start >= end || sorted.isEmpty()) return false;
    int cursor = start;
    for (const auto &p : sorted) {
        if (p.second <= cursor) continue;
        if (p.first > cursor) return false;
        cursor = p.second;
        if (cursor >= end) return true;
    }
    return false;
}

using SmallPairs = QVarLengthArray<std::pair<int, int>, 12>;

// Sorted in place, the ranges without length dropped, merged where they overlap or touch.
void mergeRanges(SmallPairs &ranges) {
    std::sort(ranges.begin(), ranges.end());
    qsizetype kept = 0;
    for (const auto &r : ranges) {
        if (r.first >= r.second) continue;
        if (kept > 0 && r.first <= ranges[kept - 1].second)
            ranges[kept - 1].second = std::max(ranges[kept - 1].second, r.second);
        else ranges[kept++] = r;
    }
    ranges.resize(kept);
}

// The minutes one employee can work on the day, for ranges with a length: the shift or the
// union of the manual slots, less the breaks and the locks that have a length; sorted,
// disjoint and never touching. Locks that end where or before they start still overlap the
// ranges around them and are kept apart.
struct WorkingTime {
    bool works = false;
    SmallPairs free;
    QVarLengthArray<std::pair<int, int>, 2> pointLocks;

    // The employee's locks of the day, in the given order.
    static SmallPairs ownLocks(const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks,
                               const QString &dayText) {
        SmallPairs own;
        for (const auto &l : locks) {
            if (l.employeeId == employee.id && l.dateYmd == dayText) own.append({l.startMinute, l.endMinute});
        }
        return own;
    }

    static WorkingTime of(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                          const ManualEngineEmployee &employee, const SmallPairs &locks, int step) {
        WorkingTime w;
        const ManualEngineAvailabilityDay &d = employee.dayForDate(dayText, weekdayKey);
        w.works = !employee.isClosedOn(day, dayText) && d.enabled;
        if (!w.works) return w;
        SmallPairs base;
        if (d.manual) {
            for (const auto &slot : d.slots_) {
                const int from = detail::hmToMin(slot.start);
                int to = detail::hmToMin(slot.end);
                if (!detail::manualSlotWithinDay(from, to)) continue;
                if (to <= from && step > 0) to = from + step;
                base.append({from, to});
            }
        } else {
            base.append({detail::hmToMin(d.start), detail::hmToMin(d.end)});
        }
        mergeRanges(base);
        SmallPairs taken;
        for (const auto &b : d.breaks) taken.append({detail::hmToMin(b.start), detail::hmToMin(b.end)});
        for (const auto &l : locks) {
            if (l.first < l.second) taken.append(l);
            else w.pointLocks.append(l);
        }
        mergeRanges(taken);
        qsizetype k = 0;
        for (auto [from, to] : base) {
            while (k < taken.size() && taken[k].second <= from) ++k;
            for (qsizetype t = k; t < taken.size() && taken[t].first < to && from < to; ++t) {
                if (taken[t].first > from) w.free.append({from, taken[t].first});
                from = std::max(from, taken[t].second);
            }
            if (from < to) w.free.append({from, to});
        }
        return w;
    }

    // [start, end) with start < end lies in one stretch of free time, clear of the point locks.
    bool holds(int start, int end) const {
        if (!works) return false;
        for (const auto &[from, to] : free) {
            if (from > start) return false;
            if (start < to) {
                return end <= to && std::none_of(pointLocks.cbegin(), pointLocks.cend(), [start, end](const auto &l) {
                           return start < l.second && end > l.first;
                       });
            }
        }
        return false;
    }
};

// Higher preference first, then the previous employee, then the selected one, then the
// lower-cased name. Negative puts a first.
int preferenceOrder(int prefA, int prefB, bool aPrevious, bool bPrevious, bool aSelected, bool bSelected,
                    const QString &lowerA, const QString &lowerB) {
    if (prefA != prefB) return prefA > prefB ? -1 : 1;
    if (aPrevious != bPrevious) return aPrevious ? -1 : 1;
    if (aSelected != bSelected) return aSelected ? -1 : 1;
    const int c = lowerA.compare(lowerB);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The lower-cased names compared in code-unit order, as toLower() then compare() would, but
// without making the lower-cased copies for the usual ASCII names.
int compareLowered(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        if (ca >= 0x80 || cb >= 0x80) return a.toLower().compare(b.toLower());
        if (ca >= u'A' && ca <= u'Z') ca += u'a' - u'A';
        if (cb >= u'A' && cb <= u'Z') cb += u'a' - u'A';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // An equal ASCII start: the longer name is the greater, whatever its rest lower-cases to.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// `prefix` followed by the time as "HH:mm", made in one allocation: a stored option has dozens.
QString keyAt(const QString &prefix, int minute) {
    if (minute < 0 || minute >= 100 * 60) return prefix + detail::minToHm(minute);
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

QVariant textOrNull(const std::optional<QString> &text) { return text ? QVariant(*text) : docs::nullValue(); }

int quarterBefore(int minute) { return minute - ((minute % 15) + 15) % 15; }

int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Which wall-clock minutes exist around one day, asked of the zone once per day: an ordinary
// day of 24 hours has them all; only a day the clocks change on is asked minute by minute.
class ClockDays {
public:
    explicit ClockDays(const QDateTime &day) : m_day(day) {}
    bool exists(int minute) const {
        const int offset = floorDiv(minute, 1440);
        if (offset >= 0 && offset < static_cast<int>(m_regular.size())) {
            char &known = m_regular[static_cast<size_t>(offset)];
            if (!known) known = regularDay(offset) ? 1 : 2;
            if (known == 1) return true;
        }
        return detail::localTimeExists(m_day, minute);
    }

private:
    bool regularDay(int offset) const {
        // The same date-times localTimeExists reads (and, like them, made once per day and
        // thread: asking the zone reads its file); a day whose midnights lie 24 hours apart has
        // no change of the clocks (no zone changes them twice and back within one day).
        const QDateTime from = detail::dateWithMinutes(m_day, offset * 1440);
        static thread_local QHash<qint64, bool> known;
        const qint64 julianDay = from.date().toJulianDay();
        const auto it = known.constFind(julianDay);
        if (it != known.cend()) return *it;
        const QDateTime to = detail::dateWithMinutes(m_day, (offset + 1) * 1440);
        const bool regular = from.isValid() && to.isValid() && from.time() == QTime(0, 0) && to.time() == QTime(0, 0) &&
                             from.msecsTo(to) == qint64(24) * 3600 * 1000;
        if (known.size() > 4000) known.clear();
        known.insert(julianDay, regular);
        return regular;
    }
    const QDateTime &m_day;
    mutable std::array<char, 4> m_regular{};  // 0 not asked yet, 1 regular, 2 not
};

// The day's used equipment keys as bits per unit and minute, read once per call. Only keys
// written exactly as the allocation writes its own ("res_<equipment>_<unit>|<day>|<HH:mm>")
// can equal one of its keys, so only those count.
class UnitMinutes {
public:
    UnitMinutes(const QSet<QString> &usedKeys, const QString &dayText, const EquipmentCapacities &capacities) {
        for (const auto &[equipmentId, units] : capacities) {
            Q_UNUSED(units);
            m_prefixes.append(QStringLiteral("res_") + equipmentId + QLatin1Char('_'));
        }
        for (const QString &key : usedKeys) read(key, dayText, capacities);
    }
    // Unit `unit` of the `index`-th equipment holds none of [start, end): neither at a step's
    // time nor at a quarter hour a step overlaps (the planner and the stored keys' projections
    // lie on that grid).
    bool unitFree(int index, int unit, int start, int end, int step) const {
        const Row *row = find(index, unit);
        if (!row || start >= end) return true;
        for (int t = start; t < end; t += step) {
            if (row->has(t)) return false;
        }
        for (int q = quarterBefore(start); q < end; q += 15) {
            if (row->has(q)) return false;
        }
        return true;
    }

private:
    static constexpr int kBitMinutes = 100 * 60;  // every "HH:mm" the allocation writes
    struct Row {
        int index = 0;
        int unit = 0;
        std::vector<quint64> bits;
        std::vector<int> later;  // used minutes past the bits
        bool has(int minute) const {
            if (minute >= 0 && minute < kBitMinutes) return (bits[size_t(minute) >> 6] >> (minute & 63)) & 1U;
            return std::find(later.cbegin(), later.cend(), minute) != later.cend();
        }
    };

    const Row *find(int index, int unit) const {
        for (const Row &row : m_rows) {
            if (row.index == index && row.unit == unit) return &row;
        }
        return nullptr;
    }

    void mark(int index, int unit, int minute) {
        Row *row = const_cast<Row *>(find(index, unit));
        if (!row) {
            m_rows.push_back(Row{index, unit, std::vector<quint64>((kBitMinutes + 63) / 64, 0), {}});
            row = &m_rows.back();
        }
        if (minute >= 0 && minute < kBitMinutes) row->bits[size_t(minute) >> 6] |= quint64(1) << (minute & 63);
        else if (minute >= 0) row->later.push_back(minute);  // a query never asks for a minute before 00:00
    }

    // The minute of "HH:mm" when the text is written exactly as minToHm writes it.
    static std::optional<int> canonicalMinute(QStringView time) {
        if (time.size() == 5) {
            const auto digit = [&time](int k) { return int(time[k].unicode()) - '0'; };
            for (int k : {0, 1, 3, 4}) {
                if (digit(k) < 0 || digit(k) > 9) return std::nullopt;
            }
            if (time[2] != QLatin1Char(':') || digit(3) > 5) return std::nullopt;
            return (digit(0) * 10 + digit(1)) * 60 + digit(3) * 10 + digit(4);
        }
        // Other lengths (hours past 99, signs): the writer's own round trip decides.
        const QString text = time.toString();
        const int minute = detail::hmToMin(text);
        if (detail::minToHm(minute) != text) return std::nullopt;
        return minute;
    }

    void read(const QString &key, const QString &dayText, const EquipmentCapacities &capacities) {
        if (!key.startsWith(QLatin1String("res_"))) return;
        const qsizetype timeAt = key.lastIndexOf(QLatin1Char('|'));
        const qsizetype dayAt = timeAt > 0 ? key.lastIndexOf(QLatin1Char('|'), timeAt - 1) : -1;
        if (dayAt < 0 || QStringView(key).mid(dayAt + 1, timeAt - dayAt - 1) != dayText) return;
        const auto minute = canonicalMinute(QStringView(key).mid(timeAt + 1));
        if (!minute) return;
        const QStringView owner = QStringView(key).left(dayAt);
        for (qsizetype index = 0; index < m_prefixes.size(); ++index) {
            const QString &prefix = m_prefixes[index];
            if (!owner.startsWith(prefix)) continue;
            // The unit as QString::number writes it: digits without a leading zero.
            const QStringView digits = owner.mid(prefix.size());
            if (digits.isEmpty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == QLatin1Char('0'))) continue;
            int unit = 0;
            bool plain = true;
            for (QChar c : digits) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    plain = false;
                    break;
                }
                unit = unit * 10 + (c.unicode() - '0');
            }
            if (plain && unit < capacities.entries()[index].second) mark(static_cast<int>(index), unit, *minute);
        }
    }

    QStringList m_prefixes;  // "res_<equipment>_" per entry of the capacities
    std::vector<Row> m_rows;
};

// The fallback allocation on unit indices: for each equipment in order its first free unit over
// [start, end), appended to `units`; false when some equipment has none.
bool allocateUnits(const EquipmentCapacities &capacities, int start, int end, int step, const UnitMinutes &used,
                   std::vector<int> &units) {
    if (capacities.isEmpty()) return true;
    if (step <= 0) return false;
    const size_t before = units.size();
    for (qsizetype index = 0; index < capacities.size(); ++index) {
        const int count = capacities.entries()[index].second;
        int freeUnit = -1;
        for (int unit = 0; unit < count && freeUnit < 0; ++unit) {
            if (used.unitFree(static_cast<int>(index), unit, start, end, step)) freeUnit = unit;
        }
        if (freeUnit < 0) {
            units.resize(before);
            return false;
        }
        units.push_back(freeUnit);
    }
    return true;
}

// The keys of the allocated units: one per quarter hour each step overlaps, which is every
// quarter hour from the one holding the start to the end. Every reader (the create rules, the
// planners, this engine) looks a unit up on that grid, so a key per step alone would leave the
// quarters between steps free to a second booking.
void appendUnitKeys(const QString &dayText, const QStringList &equipmentIds, const int *units, int start, int end,
                    QStringList &out) {
    if (start >= end) return;
    for (qsizetype index = 0; index < equipmentIds.size(); ++index) {
        const QString prefix = QStringLiteral("res_") + equipmentIds[index] + QLatin1Char('_') +
                               QString::number(units[index]) + QLatin1Char('|') + dayText + QLatin1Char('|');
        for (int q = quarterBefore(start); q < end; q += 15) out.append(keyAt(prefix, q));
    }
}

QString employeePrefix(const QString &employeeId, const QString &dayText) {
    return employeeId + QLatin1Char('|') + dayText + QLatin1Char('|');
}

// The day's locks of each person, read in one pass over the locks (a person's own in their
// order); the entries of one id share them.
std::vector<SmallPairs> locksByPerson(const QList<const ManualEngineEmployee *> &people,
                                      const QList<UsedSlotEmployeeLock> &locks, const QString &dayText) {
    std::vector<SmallPairs> out(static_cast<size_t>(people.size()));
    QHash<QString, int> first;
    first.reserve(people.size());
    std::vector<int> next(static_cast<size_t>(people.size()), -1);
    for (int i = static_cast<int>(people.size()) - 1; i >= 0; --i) {
        const auto it = first.find(people[i]->id);
        if (it == first.end()) {
            first.insert(people[i]->id, i);
        } else {
            next[static_cast<size_t>(i)] = *it;
            *it = i;
        }
    }
    for (const auto &l : locks) {
        if (l.dateYmd != dayText) continue;
        const auto it = first.constFind(l.employeeId);
        if (it == first.cend()) continue;
        for (int i = *it; i >= 0; i = next[static_cast<size_t>(i)])
            out[static_cast<size_t>(i)].append({l.startMinute, l.endMinute});
    }
    return out;
}

// The people the options' indices name, and the equipment their units belong to.
void addPeopleAndEquipment(detail::GeneratedStartsContext &context, const QList<const ManualEngineEmployee *> &people,
                           const EquipmentCapacities &capacities) {
    context.ids.reserve(people.size());
    context.names.reserve(people.size());
    context.colors.reserve(people.size());
    for (const ManualEngineEmployee *employee : people) {
        context.ids.append(employee->id);
        context.names.append(employee->displayName);
        context.colors.append(employee->color);
    }
    for (const auto &[id, count] : capacities) context.equipmentIds.append(id);
}

// The candidate starts as the builders read them: the window's and the working employees' own
// starts, ascending and distinct, each a wall-clock time of the day.
std::vector<int> candidateMinutes(const std::optional<detail::MinuteWindow> &window, const QDateTime &day,
                                  const QString &dayText, const QString &weekdayKey,
                                  const QList<const ManualEngineEmployee *> &employees, int step,
                                  const ClockDays &clock) {
    std::vector<int> starts;
    if (step <= 0) return starts;
    std::array<quint64, (1440 + 63) / 64> marked{};
    const auto markRun = [&marked, step](int from, int to) {  // from, from + step, ... while + step <= to
        for (int m = from; m + step <= to && m < 1440; m += step) {
            if (m >= 0) marked[size_t(m) >> 6] |= quint64(1) << (m & 63);
        }
    };
    if (window) markRun(window->start, window->end);
    // Many employees share their shifts: each distinct shift is laid on the grid once.
    std::vector<std::pair<int, int>> shifts;
    for (const ManualEngineEmployee *employee : employees) {
        const ManualEngineAvailabilityDay &d = employee->dayForDate(dayText, weekdayKey);
        if (!d.enabled || employee->vacationRangeFor(day) || employee->closedDates.contains(dayText)) continue;
        if (d.manual) {
            for (const auto &slot : d.slots_) {
                const int start = detail::hmToMin(slot.start);
                if (detail::manualSlotWithinDay(start, detail::hmToMin(slot.end)) && start < 1440)
                    marked[size_t(start) >> 6] |= quint64(1) << (start & 63);
            }
            continue;
        }
        // Starts of the day only: a stored shift end far past it would only make starts of
        // other days (and a start before the day none at all).
        const std::pair<int, int> shift{detail::hmToMin(d.start), std::min(detail::hmToMin(d.end), 1440)};
        if (shift.first < 0 || std::find(shifts.cbegin(), shifts.cend(), shift) != shifts.cend()) continue;
        shifts.push_back(shift);
        markRun(shift.first, shift.second);
    }
    for (size_t w = 0; w < marked.size(); ++w) {
        for (quint64 bits = marked[w]; bits; bits &= bits - 1) {
            const int m = static_cast<int>(w * 64) + __builtin_ctzll(bits);
            if (clock.exists(m)) starts.push_back(m);
        }
    }
    return starts;
}

// What every segmented call over the same employees and service shares: who performs the
// service, its segments in order, every permission, and each segment's try order by preference
// and name (the selected employee moves up within its preference per call).
struct SegmentedStaff {
    // Held, not only compared: a caller who changes its list then changes a copy of its own,
    // so a list that still shares this one's data holds the same employees.
    QList<ManualEngineEmployee> employees;
    QString serviceId;
    QList<ServiceSegmentPick> givenSegments;                 // as given, to recognise the service
    QList<ServiceSegmentPick> segments;                      // by position
    std::vector<char> activeKind;                            // per segment: kind exactly "active"
    int total = 0;                                           // minutes of all segments
    QList<const ManualEngineEmployee *> eligible;            // into `employees`
    std::vector<ManualEngineSegmentPermission> permissions;  // [segment][employee]
    std::vector<std::vector<int>> byName;                    // per segment

    static bool sameSegments(const QList<ServiceSegmentPick> &a, const QList<ServiceSegmentPick> &b) {
        return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                                                  [](const ServiceSegmentPick &x, const ServiceSegmentPick &y) {
                                                      return x.id == y.id && x.name == y.name && x.kind == y.kind &&
                                                             x.durationMin == y.durationMin &&
                                                             x.position == y.position && x.isActive == y.isActive;
                                                  });
    }

    bool matches(const QList<ManualEngineEmployee> &list, const ServicePick &service) const {
        return employees.isSharedWith(list) && serviceId == service.id && sameSegments(givenSegments, service.segments);
    }

    static std::shared_ptr<const SegmentedStaff> make(const QList<ManualEngineEmployee> &list,
                                                      const ServicePick &service) {
        auto s = std::make_shared<SegmentedStaff>();
        s->employees = list;
        s->serviceId = service.id;
        s->givenSegments = service.segments;
        s->segments = service.segments;
        std::stable_sort(
            s->segments.begin(), s->segments.end(),
            [](const ServiceSegmentPick &a, const ServiceSegmentPick &b) { return a.position < b.position; });
        for (const auto &segment : std::as_const(s->segments)) {
            s->activeKind.push_back(segment.kind == QLatin1String("active"));
            s->total += segment.durationMin;
        }
        for (const auto &employee : std::as_const(s->employees)) {
            if (employee.isActive && employee.serviceEnabled(service.id)) s->eligible.append(&employee);
        }
        const qsizetype people = s->eligible.size();
        s->permissions.reserve(static_cast<size_t>(s->segments.size() * people));
        for (const auto &segment : std::as_const(s->segments)) {
            for (const ManualEngineEmployee *employee : std::as_const(s->eligible))
                s->permissions.push_back(employee->segmentPermission(service.id, segment.id));
        }
        // Higher preference, then the lower-cased name, then the given order. Lower-cased names
        // compare as a total order, so moving the selected employee to the front of its
        // preference later gives the order a sort with the selected one as second key gives.
        for (int k = 0; k < s->segments.size(); ++k) {
            std::vector<int> order(static_cast<size_t>(people));
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const int prefA = s->permission(k, a).preference;
                const int prefB = s->permission(k, b).preference;
                if (prefA != prefB) return prefA > prefB;
                return compareLowered(s->eligible[a]->displayName, s->eligible[b]->displayName) < 0;
            });
            s->byName.push_back(std::move(order));
        }
        return s;
    }

    const ManualEngineSegmentPermission &permission(int segment, int employee) const {
        return permissions[static_cast<size_t>(segment) * static_cast<size_t>(eligible.size()) +
                           static_cast<size_t>(employee)];
    }
};

bool sameLocks(const QList<UsedSlotEmployeeLock> &a, const QList<UsedSlotEmployeeLock> &b) {
    if (a.isSharedWith(b)) return true;
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const auto &x, const auto &y) {
               return x.startMinute == y.startMinute && x.endMinute == y.endMinute && x.employeeId == y.employeeId &&
                      x.dateYmd == y.dateYmd;
           });
}

// One day of segmented calls over the same staff: the business window, each employee's working
// time, the candidate starts, the used units and the context the starts name, each read on
// first use and kept while the calls' inputs stay the same. Every lane of a day, and every
// repeated look at it, reads them once.
class SegmentedDay {
public:
    SegmentedDay(std::shared_ptr<const SegmentedStaff> staffOfDay, const QVariantMap &hours, const QDateTime &dayAt,
                 QDate date, const QString &text, const QString &weekday, const QList<UsedSlotEmployeeLock> &dayLocks,
                 const EquipmentCapacities &caps, const QSet<QString> &used, int stepMin)
        : staff(std::move(staffOfDay)),
          workingHours(hours),
          day(dayAt),
          localDay(date),
          dayText(text),
          weekdayKey(weekday),
          locks(dayLocks),
          capacities(caps),
          usedKeys(used),
          step(stepMin),
          clock(day) {
        m_views.resize(static_cast<size_t>(staff->eligible.size()));
    }

    // Only the local calendar day of the date-time is read, so a date-time of that day matches.
    bool matches(const SegmentedStaff &s, const QVariantMap &hours, QDate date, const QString &text,
                 const QString &weekday, const QList<UsedSlotEmployeeLock> &dayLocks, const EquipmentCapacities &caps,
                 const QSet<QString> &used, int stepMin) const {
        return staff.get() == &s && step == stepMin && localDay == date && dayText == text && weekdayKey == weekday &&
               sameLocks(locks, dayLocks) && capacities == caps && usedKeys == used && workingHours == hours;
    }

    const std::shared_ptr<const SegmentedStaff> staff;
    const QVariantMap workingHours;
    const QDateTime day;
    const QDate localDay;
    const QString dayText;
    const QString weekdayKey;
    const QList<UsedSlotEmployeeLock> locks;
    const EquipmentCapacities capacities;
    const QSet<QString> usedKeys;
    const int step;
    const ClockDays clock;  // reads `day`

    const std::optional<detail::MinuteWindow> &window() {
        if (!m_window) m_window = detail::businessWindow(workingHours, weekdayKey);
        return *m_window;
    }
    const WorkingTime &view(int employee) {
        auto &v = m_views[static_cast<size_t>(employee)];
        if (!v) {
            const ManualEngineEmployee &e = *staff->eligible[employee];
            // Most days are read for one lane first: the locks are sorted by person only once
            // a second employee's day is read.
            if (m_viewsMade++ == 0) {
                v = WorkingTime::of(day, dayText, weekdayKey, e, WorkingTime::ownLocks(e, locks, dayText), step);
            } else {
                if (m_locksByPerson.empty()) m_locksByPerson = locksByPerson(staff->eligible, locks, dayText);
                v = WorkingTime::of(day, dayText, weekdayKey, e, m_locksByPerson[static_cast<size_t>(employee)], step);
            }
        }
        return *v;
    }
    const UnitMinutes &units() {
        if (!m_units) m_units.emplace(usedKeys, dayText, capacities);
        return *m_units;
    }
    const std::vector<int> &starts() {
        if (!m_starts) {
            m_starts = candidateMinutes(window(), day, dayText, weekdayKey, staff->eligible, step, clock);
            const size_t count = m_starts->size();
            freeFor.assign(count * static_cast<size_t>(staff->segments.size() * staff->eligible.size()), 0);
            staffed.assign(count, 0);
            unitsKnown.assign(count, 0);
            unitRows.assign(count * static_cast<size_t>(capacities.size()), -1);
        }
        return *m_starts;
    }
    std::shared_ptr<const detail::GeneratedStartsContext> context() {
        if (!m_context) {
            auto context = std::make_shared<detail::GeneratedStartsContext>();
            context->day = day;
            context->dayText = dayText;
            context->step = step;
            context->segmented = true;
            context->segments = staff->segments;
            addPeopleAndEquipment(*context, staff->eligible, capacities);
            m_context = std::move(context);
        }
        return m_context;
    }

    // What a candidate start (by its place in starts()) gives whoever is selected, asked on
    // first use: 0 not asked yet, 1 yes, 2 no. Segment k of a start always runs over the same
    // minutes (the segments follow each other), so whether an employee is free for it depends
    // on neither the rest of the plan nor the lane.
    std::vector<char> freeFor;     // [candidate][segment][employee]
    std::vector<char> staffed;     // [candidate]: someone for every active segment, every boundary a real time
    std::vector<char> unitsKnown;  // [candidate]: its equipment has free units
    std::vector<int> unitRows;     // [candidate][equipment]: the first free unit

    // Scratch of one call, kept to spare the allocations.
    std::vector<char> isSelected;
    std::vector<std::vector<int>> orders;
    std::vector<int> cursors;

private:
    std::optional<std::optional<detail::MinuteWindow>> m_window;
    std::vector<std::optional<WorkingTime>> m_views;
    int m_viewsMade = 0;
    std::vector<SmallPairs> m_locksByPerson;
    std::optional<UnitMinutes> m_units;
    std::optional<std::vector<int>> m_starts;
    std::shared_ptr<const detail::GeneratedStartsContext> m_context;
};

// The prepared staff and day of this thread's last segmented call.
struct SegmentedCache {
    std::shared_ptr<const SegmentedStaff> staff;
    std::unique_ptr<SegmentedDay> day;
};

SegmentedCache &segmentedCache() {
    static thread_local SegmentedCache cache;
    return cache;
}

// One segmented call on its prepared day: who is selected, and what the search keeps per start.
class SegmentedSearch {
public:
    SegmentedDay &day;
    const SegmentedStaff &staff;
    const QList<ServiceSegmentPick> &segments;
    const std::vector<char> &activeKind;
    const QList<const ManualEngineEmployee *> &eligible;
    std::vector<char> &isSelected;
    int selectedIndex = -1;  // of the selected employee in `eligible`
    const int step;
    const int total;
    const EquipmentCapacities *capacities;

    SegmentedSearch(SegmentedDay &preparedDay, const QString &selectedEmployeeId)
        : day(preparedDay),
          staff(*preparedDay.staff),
          segments(staff.segments),
          activeKind(staff.activeKind),
          eligible(staff.eligible),
          isSelected(preparedDay.isSelected),
          step(preparedDay.step),
          total(staff.total),
          capacities(&preparedDay.capacities) {
        isSelected.assign(static_cast<size_t>(eligible.size()), 0);
        for (qsizetype i = 0; i < eligible.size(); ++i) {
            if (eligible[i]->id != selectedEmployeeId) continue;
            isSelected[static_cast<size_t>(i)] = 1;
            if (selectedIndex < 0) selectedIndex = static_cast<int>(i);
        }
        day.orders.resize(static_cast<size_t>(segments.size()));
        for (auto &order : day.orders) order.clear();
        day.cursors.resize(static_cast<size_t>(segments.size() + 1));
    }

    int people() const { return static_cast<int>(eligible.size()); }
    int count() const { return static_cast<int>(segments.size()); }

    const ManualEngineSegmentPermission &permission(int segment, int employee) const {
        return staff.permission(segment, employee);
    }
    // The employees of a segment in the order they are tried when no previous employee is
    // given: higher preference, the selected one, the lower-cased name, then the given order.
    const std::vector<int> &baseOrder(int segment) const {
        std::vector<int> &order = day.orders[static_cast<size_t>(segment)];
        if (order.empty() && !eligible.isEmpty()) {
            const std::vector<int> &byName = staff.byName[static_cast<size_t>(segment)];
            order.reserve(byName.size());
            for (size_t tier = 0; tier < byName.size();) {
                const int preference = permission(segment, byName[tier]).preference;
                size_t next = tier;
                while (next < byName.size() && permission(segment, byName[next]).preference == preference) ++next;
                for (size_t i = tier; i < next; ++i) {
                    if (isSelected[static_cast<size_t>(byName[i])]) order.push_back(byName[i]);
                }
                for (size_t i = tier; i < next; ++i) {
                    if (!isSelected[static_cast<size_t>(byName[i])]) order.push_back(byName[i]);
                }
                tier = next;
            }
        }
        return order;
    }

    // The candidate start at place `candidate` of the day's starts.
    void beginStart(int candidate, int start) {
        m_candidate = static_cast<size_t>(candidate);
        m_free = day.freeFor.data() + m_candidate * static_cast<size_t>(segments.size() * eligible.size());
        day.cursors[0] = start;
        for (int k = 0; k < count(); ++k) day.cursors[k + 1] = day.cursors[k] + segments[k].durationMin;
    }
    int cursor(int segment) const { return day.cursors[static_cast<size_t>(segment)]; }
    int end(int segment) const { return day.cursors[static_cast<size_t>(segment) + 1]; }
    bool isFree(int segment, int employee) {
        char &known = m_free[static_cast<size_t>(segment) * eligible.size() + employee];
        if (!known) known = day.view(employee).holds(cursor(segment), end(segment)) ? 1 : 2;  // segments have a length
        return known == 1;
    }
    // Someone is free for every active segment, and every boundary is a wall-clock time the
    // reservation can store (one the clocks skip has none).
    bool staffed() {
        char &known = day.staffed[m_candidate];
        if (!known) {
            bool yes = true;
            for (int k = 0; k < count() && yes; ++k) {
                if (!activeKind[k]) continue;
                bool anyone = false;
                for (int e = 0; e < people() && !anyone; ++e) anyone = isFree(k, e);
                yes = anyone;
            }
            for (int k = 0; k < count() && yes; ++k) yes = day.clock.exists(end(k));
            known = yes ? 1 : 2;
        }
        return known == 1;
    }
    // The first free unit of each equipment over the start's whole length appended to `out`;
    // false when some equipment has none.
    bool appendUnits(std::vector<int> &out) {
        const size_t n = static_cast<size_t>(capacities->size());
        char &known = day.unitsKnown[m_candidate];
        const auto row = day.unitRows.begin() + static_cast<std::ptrdiff_t>(m_candidate * n);
        if (!known) {
            const size_t at = out.size();
            known = allocateUnits(*capacities, cursor(0), cursor(0) + total, step, day.units(), out) ? 1 : 2;
            if (known == 1) std::copy(out.cbegin() + static_cast<std::ptrdiff_t>(at), out.cend(), row);
            return known == 1;
        }
        if (known == 2) return false;
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(n));
        return true;
    }

private:
    size_t m_candidate = 0;
    char *m_free = nullptr;
};

// The permission part of taking an active segment: the first active segment goes to someone
// else only when the selected employee may hand it off; a later change of employee needs the
// previous one to hand off after the previous active segment; the selected employee never
// needs to be allowed to receive.
bool mayTakeSegment(const SegmentedSearch &s, int employee, int previous, int previousSegment, int segment) {
    const ManualEngineSegmentPermission &permission = s.permission(segment, employee);
    const bool isSelected = s.isSelected[employee];
    if (previous < 0) {
        if (isSelected) return true;
        return s.permission(segment, s.selectedIndex).canHandOff && permission.canReceive;
    }
    if (previous != employee) {
        if (previousSegment < 0 || s.segments[previousSegment].id.isEmpty()) return false;
        if (!s.permission(previousSegment, previous).canHandOff) return false;
    }
    return isSelected || permission.canReceive;
}

// Depth-first over the segments; `placed` holds the employee of each segment so far (-1 for
// one that is not active).
bool searchSegments(SegmentedSearch &s, int index, int previous, int previousSegment, std::vector<int> &placed,
                    bool selectedPlaced) {
    if (index == s.count()) return selectedPlaced;
    if (!s.activeKind[index]) {
        placed.push_back(-1);
        if (searchSegments(s, index + 1, previous, previousSegment, placed, selectedPlaced)) return true;
        placed.pop_back();
        return false;
    }
    const auto attempt = [&](int employee) {
        if (!s.isFree(index, employee) || !mayTakeSegment(s, employee, previous, previousSegment, index)) return false;
        placed.push_back(employee);
        if (searchSegments(s, index + 1, employee, index, placed, selectedPlaced || s.isSelected[employee]))
            return true;
        placed.pop_back();
        return false;
    };
    // The previous employee comes first among those of its preference; the rest keep the
    // base order.
    const std::vector<int> &order = s.baseOrder(index);
    const int previousPreference = previous >= 0 ? s.permission(index, previous).preference : 0;
    bool previousTried = previous < 0;
    for (int employee : order) {
        if (!previousTried && s.permission(index, employee).preference <= previousPreference) {
            previousTried = true;
            if (attempt(previous)) return true;
        }
        if (employee == previous) continue;
        if (attempt(employee)) return true;
    }
    return !previousTried && attempt(previous);
}

// The first complete plan of one candidate start, its indices appended to `out`; false when
// there is none or its equipment has no free unit.
bool tryBuildSegmentedPlan(SegmentedSearch &search, const std::optional<detail::MinuteWindow> &window, int candidate,
                           int start, std::vector<int> &out) {
    // What does not depend on who takes which segment is settled first: the business window,
    // whether the selected employee is free for some active segment, and whether someone is
    // for each. A start that fails here has no plan, whatever the search would try.
    const int count = search.count();
    const int people = search.people();
    search.beginStart(candidate, start);
    for (int k = 0; k < count; ++k) {
        if (window && (search.cursor(k) < window->start || search.end(k) > window->end)) return false;
    }
    // The selected employee (every entry with the selected id) is asked first: usually that
    // settles the start without reading anyone else's day.
    bool selectedFits = false;
    for (int k = 0; k < count && !selectedFits; ++k) {
        if (!search.activeKind[k]) continue;
        for (int e = 0; e < people && !selectedFits; ++e) selectedFits = search.isSelected[e] && search.isFree(k, e);
    }
    if (!selectedFits || !search.staffed()) return false;

    const size_t at = out.size();
    if (!searchSegments(search, 0, -1, -1, out, false)) {
        out.resize(at);
        return false;
    }
    if (!search.appendUnits(out)) {
        out.resize(at);
        return false;
    }
    return true;
}

}  // namespace

namespace detail {

MinutePairs breakPairs(const ManualEngineAvailabilityDay &day) {
    MinutePairs pairs;
    for (const auto &b : day.breaks) {
        const int s = hmToMin(b.start);
        const int e = hmToMin(b.end);
        if (s < e) pairs.append({s, e});
    }
    return pairs;
}

bool overlapsAnyBreak(int start, int end, const MinutePairs &breaks) { return overlaps(start, end, breaks); }

bool manualSlotsCoverRange(int end, int step, const QList<ManualDaySlot> &manualSlots, int start) {
    if (start >= end) return false;
    return pairsCoverRange(manualSlotPairs(manualSlots, step), start, end);
}

bool fitsEmployeeDay(const ManualEngineAvailabilityDay &day, int end, int step, int start) {
    if (day.manual) return manualSlotsCoverRange(end, step, day.slots_, start);
    return start >= hmToMin(day.start) && end <= hmToMin(day.end);
}

bool hasEmployeeLockInRange(const QString &dayText, const QString &employeeId, const QList<UsedSlotEmployeeLock> &locks,
                            int end, int start) {
    return std::any_of(locks.cbegin(), locks.cend(), [&](const UsedSlotEmployeeLock &l) {
        return l.employeeId == employeeId && l.dateYmd == dayText && start < l.endMinute && l.startMinute < end;
    });
}

bool employeeAvailableForRange(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                               const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks, int end,
                               int step, int start) {
    return EmployeeDayView::prepare(day, dayText, weekdayKey, employee, locks, step).availableForRange(start, end);
}

QStringList slotKeysForRange(const QString &employeeId, const QString &dayText, int start, int end, int step) {
    QStringList keys;
    if (step <= 0) return keys;
    const QString prefix = employeePrefix(employeeId, dayText);
    keys.reserve(std::max(0, (end - start + step - 1) / step));
    for (int t = start; t < end; t += step) keys.append(keyAt(prefix, t));
    return keys;
}

std::optional<QStringList> allocateEquipmentKeys(const QString &dayText, int end, const EquipmentCapacities &capacities,
                                                 int step, int start, const QSet<QString> &usedKeys) {
    if (capacities.isEmpty()) return QStringList{};
    std::vector<int> units;
    if (!allocateUnits(capacities, start, end, step, UnitMinutes(usedKeys, dayText, capacities), units))
        return std::nullopt;
    QStringList ids;
    for (const auto &[id, count] : capacities) ids.append(id);
    QStringList keys;
    appendUnitKeys(dayText, ids, units.data(), start, end, keys);
    return keys;
}

QList<int> candidateStartsForDay(const std::optional<MinuteWindow> &window, const QDateTime &day,
                                 const QString &dayText, const QString &weekdayKey,
                                 const QList<ManualEngineEmployee> &employees, int step) {
    QList<const ManualEngineEmployee *> people;
    for (const auto &employee : employees) people.append(&employee);
    const ClockDays clock(day);
    const std::vector<int> starts = candidateMinutes(window, day, dayText, weekdayKey, people, step, clock);
    return QList<int>(starts.cbegin(), starts.cend());
}

bool fitsBusinessWindow(const std::optional<MinuteWindow> &window, int end, int start) {
    return !window || (start >= window->start && end <= window->end);
}

}  // namespace detail

QVariantMap SegmentAssignment::toMap() const {
    return {
        {QStringLiteral("segmentId"), segmentId},
        {QStringLiteral("segmentName"), segmentName},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("employeeId"), textOrNull(employeeId)},
        {QStringLiteral("employeeName"), textOrNull(employeeName)},
        {QStringLiteral("startAt"), startAt},
        {QStringLiteral("endAt"), endAt},
    };
}

namespace detail {

EmployeeDayView EmployeeDayView::prepare(const QDateTime &day, const QString &dayText, const QString &weekdayKey,
                                         const ManualEngineEmployee &employee, const QList<UsedSlotEmployeeLock> &locks,
                                         int step) {
    EmployeeDayView view;
    view.employee = &employee;
    const ManualEngineAvailabilityDay &d = employee.dayForDate(dayText, weekdayKey);
    view.works = !employee.isClosedOn(day, dayText) && d.enabled;
    if (!view.works) return view;
    view.manual = d.manual;
    view.shiftStart = hmToMin(d.start);
    view.shiftEnd = hmToMin(d.end);
    view.breaks = breakPairs(d);
    if (d.manual) view.slotPairs = manualSlotPairs(d.slots_, step);
    for (const auto &l : locks) {
        if (l.employeeId == employee.id && l.dateYmd == dayText) view.locks.append({l.startMinute, l.endMinute});
    }
    const WorkingTime w =
        WorkingTime::of(day, dayText, weekdayKey, employee, WorkingTime::ownLocks(employee, locks, dayText), step);
    view.freeTime = MinutePairs(w.free.cbegin(), w.free.cend());
    view.pointLocks = MinutePairs(w.pointLocks.cbegin(), w.pointLocks.cend());
    return view;
}

bool EmployeeDayView::availableForRange(int start, int end) const {
    if (!works) return false;
    if (start < end) {
        // Inside one stretch of free time, and clear of the locks without a length.
        for (const auto &[from, to] : freeTime) {
            if (from > start) return false;
            if (start < to) return end <= to && !overlaps(start, end, pointLocks);
        }
        return false;
    }
    if (overlaps(start, end, breaks)) return false;
    const bool fits = manual ? pairsCoverRange(slotPairs, start, end) : (start >= shiftStart && end <= shiftEnd);
    return fits && !overlaps(start, end, locks);
}

int segmentPreferenceComparator(const ManualEngineEmployee &a, const ManualEngineEmployee &b,
                                const std::optional<QString> &previousEmployeeId, const QString &selectedEmployeeId,
                                const ServiceSegmentPick &segment, const ServicePick &service) {
    return preferenceOrder(a.segmentPreference(service.id, segment.id), b.segmentPreference(service.id, segment.id),
                           previousEmployeeId && a.id == *previousEmployeeId,
                           previousEmployeeId && b.id == *previousEmployeeId, a.id == selectedEmployeeId,
                           b.id == selectedEmployeeId, a.displayName.toLower(), b.displayName.toLower());
}

}  // namespace detail

std::optional<QVariantList> ManualGeneratedSlotOption::segmentPlan() const {
    if (!segmentAssignments) return std::nullopt;
    QVariantList plan;
    for (const auto &a : *segmentAssignments) plan.append(a.toMap());
    return plan;
}

ManualGeneratedSlotOption GeneratedSlotStarts::option(qsizetype index) const {
    const Entry &entry = m_entries[static_cast<size_t>(index)];
    const detail::GeneratedStartsContext &c = *m_context;
    const int *at = m_indices.data() + entry.at;
    ManualGeneratedSlotOption option;
    QStringList equipmentKeys;
    if (c.segmented) {
        QList<SegmentAssignment> plan;
        int cursor = entry.start;
        for (qsizetype k = 0; k < c.segments.size(); ++k) {
            const ServiceSegmentPick &segment = c.segments[k];
            const int end = cursor + segment.durationMin;
            const int employee = at[k];
            SegmentAssignment a{segment.id,
                                segment.name,
                                segment.kind,
                                std::nullopt,
                                std::nullopt,
                                detail::dateWithMinutes(c.day, cursor),
                                detail::dateWithMinutes(c.day, end)};
            if (employee >= 0) {
                const QString &id = c.ids[employee];
                a.employeeId = id;
                a.employeeName = c.names[employee];
                auto list = std::find_if(option.usedSlotKeysByEmployee.begin(), option.usedSlotKeysByEmployee.end(),
                                         [&id](const auto &e) { return e.first == id; });
                if (list == option.usedSlotKeysByEmployee.end()) {
                    option.usedSlotKeysByEmployee.append({id, {}});
                    list = option.usedSlotKeysByEmployee.end() - 1;
                }
                list->second += detail::slotKeysForRange(id, c.dayText, cursor, end, c.step);
            }
            if (plan.isEmpty()) option.start = a.startAt;
            option.end = a.endAt;
            plan.append(std::move(a));
            cursor = end;
        }
        for (const auto &entryKeys : option.usedSlotKeysByEmployee) option.keys += entryKeys.second;
        appendUnitKeys(c.dayText, c.equipmentIds, at + c.segments.size(), entry.start, entry.end, equipmentKeys);
        option.segmentAssignments = std::move(plan);
    } else {
        const int a = at[0];
        const int b = at[1];
        option.start = detail::dateWithMinutes(c.day, entry.start);
        option.end = detail::dateWithMinutes(c.day, entry.end);
        const QStringList firstKeys = detail::slotKeysForRange(c.ids[a], c.dayText, entry.start, entry.end, c.step);
        const QStringList secondKeys = detail::slotKeysForRange(c.ids[b], c.dayText, entry.start, entry.end, c.step);
        option.keys = firstKeys + secondKeys;
        option.usedSlotKeysByEmployee = {{c.ids[a], firstKeys}, {c.ids[b], secondKeys}};
        option.employeeIds = {c.ids[a], c.ids[b]};
        option.employeeNames = {c.names[a], c.names[b]};
        option.employeeColors = {{c.ids[a], c.colors[a]}, {c.ids[b], c.colors[b]}};
        if (entry.planned >= 0) equipmentKeys = m_plannedKeys[entry.planned];
        else appendUnitKeys(c.dayText, c.equipmentIds, at + 2, entry.start, entry.end, equipmentKeys);
    }
    option.keys += equipmentKeys;
    return option;
}

QList<ManualGeneratedSlotOption> GeneratedSlotStarts::toOptions() const {
    QList<ManualGeneratedSlotOption> options;
    options.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) options.append(option(i));
    return options;
}

GeneratedSlotStarts ManualGeneratedSlotEngine::buildSegmentedStarts(
    const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
    const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
    const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, int step,
    const ManualEngineEmployee &selectedEmployee, const ServicePick &service) {
    GeneratedSlotStarts out;
    if (!service.isSegmented() || step <= 0) return out;
    // A segment without length cannot be placed (nor one that would run backwards).
    if (std::any_of(service.segments.cbegin(), service.segments.cend(),
                    [](const ServiceSegmentPick &s) { return s.durationMin <= 0; }))
        return out;
    const bool anyActive = std::any_of(service.segments.cbegin(), service.segments.cend(),
                                       [](const ServiceSegmentPick &s) { return s.isActive && s.isActiveKind(); });
    if (!anyActive) return out;

    // The staff and the day are prepared once for as long as the calls' inputs stay the same.
    const QDate localDay = localDate(day);
    SegmentedCache &cache = segmentedCache();
    if (!cache.staff || !cache.staff->matches(employees, service)) {
        cache.day.reset();
        cache.staff = SegmentedStaff::make(employees, service);
    }
    if (!cache.day || !cache.day->matches(*cache.staff, workingHours, localDay, dayText, weekdayKey, locks, capacities,
                                          usedKeys, step))
        cache.day = std::make_unique<SegmentedDay>(cache.staff, workingHours, day, localDay, dayText, weekdayKey, locks,
                                                   capacities, usedKeys, step);
    SegmentedDay &prepared = *cache.day;
    SegmentedSearch search(prepared, selectedEmployee.id);
    if (search.selectedIndex < 0) return out;
    // Every plan gives the selected employee a segment: without a free minute of theirs (a day
    // off, or booked full) there is none.
    bool selectedWorks = false;
    for (int e = 0; e < search.people() && !selectedWorks; ++e)
        selectedWorks = search.isSelected[static_cast<size_t>(e)] && !prepared.view(e).free.isEmpty();
    if (!selectedWorks) return out;

    const std::optional<detail::MinuteWindow> &window = prepared.window();
    const std::vector<int> &starts = prepared.starts();
    const size_t perStart = static_cast<size_t>(search.count() + capacities.size());
    detail::GeneratedStartsWriter::reserve(out, starts.size(), perStart);
    std::vector<int> &indices = detail::GeneratedStartsWriter::indices(out);
    // Candidates come in ascending order and each gives at most one start, so the starts are in
    // order as they come.
    for (size_t i = 0; i < starts.size(); ++i) {
        const int at = static_cast<int>(indices.size());
        if (tryBuildSegmentedPlan(search, window, static_cast<int>(i), starts[i], indices))
            detail::GeneratedStartsWriter::add(out, starts[i], starts[i] + search.total, at, std::nullopt);
    }
    if (out.isEmpty()) return out;
    detail::GeneratedStartsWriter::setContext(out, prepared.context());
    return out;
}

GeneratedSlotStarts ManualGeneratedSlotEngine::buildDualEmployeeStarts(
    const QVariantMap &workingHours, const QDateTime &day, const QString &dayText, const QString &weekdayKey,
    const QList<UsedSlotEmployeeLock> &locks, const QList<ManualEngineEmployee> &employees,
    const EquipmentCapacities &capacities, const QSet<QString> &usedKeys, const QList<QVariantMap> &serviceMaps,
    bool equipmentEnabled, int step, const ServicePick &service) {
    GeneratedSlotStarts out;
    if (!service.dualEmployee || service.durationMin <= 0 || step <= 0) return out;

    QList<const ManualEngineEmployee *> eligible;
    for (const auto &employee : employees) {
        if (employee.isActive && employee.serviceEnabled(service.id)) eligible.append(&employee);
    }
    if (eligible.size() < 2) return out;
    std::vector<int> byName(static_cast<size_t>(eligible.size()));
    for (size_t i = 0; i < byName.size(); ++i) byName[i] = static_cast<int>(i);
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        const int c = compareLowered(eligible[a]->displayName, eligible[b]->displayName);
        return c != 0 ? c < 0 : eligible[a]->id < eligible[b]->id;
    });
    QList<const ManualEngineEmployee *> sorted;
    for (int i : byName) sorted.append(eligible[i]);

    const auto window = detail::businessWindow(workingHours, weekdayKey);
    const ClockDays clock(day);
    const UnitMinutes used(usedKeys, dayText, capacities);
    std::vector<WorkingTime> views;
    const std::vector<SmallPairs> ownLocks = locksByPerson(sorted, locks, dayText);
    for (qsizetype i = 0; i < sorted.size(); ++i)
        views.push_back(WorkingTime::of(day, dayText, weekdayKey, *sorted[i], ownLocks[static_cast<size_t>(i)], step));
    // A planned length of 0 asks about a range without length: the plain test answers that.
    const auto available = [&](int person, int start, int end) {
        if (start < end) return views[static_cast<size_t>(person)].holds(start, end);
        return detail::employeeAvailableForRange(day, dayText, weekdayKey, *sorted[person], locks, end, step, start);
    };

    std::vector<int> &indices = detail::GeneratedStartsWriter::indices(out);
    const int people = static_cast<int>(views.size());
    for (int start : candidateMinutes(window, day, dayText, weekdayKey, sorted, step, clock)) {
        std::optional<EquipmentPlanV2Result> plan;
        if (equipmentEnabled) {
            try {
                plan = buildEquipmentPlanV2(capacities, usedKeys, serviceMaps, detail::dateWithMinutes(day, start));
            } catch (const base::AppError &e) {
                if (e.kind() != base::AppError::Kind::StateError) throw;
                continue;  // no plan for this start
            }
        }
        const int end = start + (plan ? plan->durationMin : service.durationMin);
        if (!detail::fitsBusinessWindow(window, end, start) || !clock.exists(end)) continue;

        // The first free pair in name order; the equipment does not depend on the pair.
        int first = -1;
        int second = -1;
        for (int a = 0; a + 1 < people && second < 0; ++a) {
            if (!available(a, start, end)) continue;
            for (int b = a + 1; b < people && second < 0; ++b) {
                if (available(b, start, end)) {
                    first = a;
                    second = b;
                }
            }
        }
        if (second < 0) continue;
        const int at = static_cast<int>(indices.size());
        indices.push_back(first);
        indices.push_back(second);
        if (!plan && !allocateUnits(capacities, start, end, step, used, indices)) {
            indices.resize(at);
            continue;
        }
        detail::GeneratedStartsWriter::add(out, start, end, at,
                                           plan ? std::optional<QStringList>(plan->keys) : std::nullopt);
    }
    if (out.isEmpty()) return out;

    auto context = std::make_shared<detail::GeneratedStartsContext>();
    context->day = day;
    context->dayText = dayText;
    context->step = step;
    addPeopleAndEquipment(*context, sorted, capacities);
    detail::GeneratedStartsWriter::setContext(out, std::move(context));
    return out;  // in start order, as the candidates came
}

}  // namespace booking
