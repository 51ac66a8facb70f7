/*
 * Reads an employee's stored map into a typed schedule and answers which minutes of a date are
 * worked. Parsing is tolerant: entries of the wrong type or with unreadable times are skipped or
 * given a fallback, and nothing here throws on them. For a date, an override is preferred to the
 * weekday's entry, and the chosen day yields its windows from manual slots or from the shift minus
 * breaks. Closed days and vacation ranges are kept apart from the working days, because the leave
 * count treats them differently from the window queries.
 */
#include "features/calendar/common/employee_schedule.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/availability_rules.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace calendar {

using base::textForm;

namespace {

QList<EmployeeMinuteRange> rangesOf(const QVariant &list) {
    QList<EmployeeMinuteRange> out;
    if (list.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &e : list.toList()) {
        if (e.typeId() != QMetaType::QVariantMap) continue;
        if (const auto r = EmployeeMinuteRange::fromMap(e.toMap())) out.append(*r);
    }
    return out;
}

}  // namespace

namespace detail {

// Unlike a throwing parser, this gives no value for anything outside 00:00 to 24:00, so callers
// can skip the entry.
std::optional<int> hmToMinutes(const QVariant &value) {
    const QStringList parts = textForm(value).trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    const auto h = base::parseIntegerText(parts[0]);
    const auto m = base::parseIntegerText(parts[1]);
    if (!h || !m || *h < 0 || *h > 24 || *m < 0 || *m > 59) return std::nullopt;
    // 24:00 is accepted as the end of a day, 1440, but 24:01 is not.
    if (*h == 24 && *m != 0) return std::nullopt;
    return static_cast<int>(*h * 60 + *m);
}

// Gives sorted ranges that neither overlap nor touch: 540-600, 600-660 and 630-700 become the
// single range 540-700.
QList<EmployeeMinuteRange> normalizedRanges(const QList<EmployeeMinuteRange> &ranges) {
    QList<EmployeeMinuteRange> valid;
    for (const auto &r : ranges) {
        if (r.isValid()) valid.append(r);
    }
    std::stable_sort(valid.begin(), valid.end(),
                     [](const auto &a, const auto &b) { return a.startMinute < b.startMinute; });
    QList<EmployeeMinuteRange> out;
    for (const auto &r : valid) {
        // Comparing with the last range alone is enough because of the sort. The maximum keeps a
        // long range from being shortened by one that lies inside it.
        if (out.isEmpty() || r.startMinute > out.last().endMinute) out.append(r);
        else out.last().endMinute = std::max(out.last().endMinute, r.endMinute);
    }
    return out;
}

// The forms are tried from the most explicit: a plain boolean, a boolean flag in a map, then the
// map's type text. A flag that is not a boolean is passed over.
bool isClosedVacationValue(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (base::isNone(value)) return false;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        const QVariant flag = base::firstNonNull(m, {"isClosed", "closed"});
        if (flag.typeId() == QMetaType::Bool) return flag.toBool();
        const QString type = textForm(m.value(QStringLiteral("type"))).trimmed().toLower();
        if (!type.isEmpty()) return type == QLatin1String("closed");
        // A map with neither a usable flag nor a type counts as closed: the entry's presence is
        // enough.
        return true;
    }
    return true;
}

std::optional<QDate> dateOnlyFrom(const QVariant &value) {
    if (docs::isDateTime(value)) return value.toDateTime().date();
    // Integers are read as milliseconds since the epoch, not seconds.
    if (docs::isInteger(value)) return booking::localDate(booking::localDateTimeFromMs(value.toLongLong()));
    if (value.typeId() == QMetaType::QString) {
        QString iso = value.toString().trimmed();
        // Position 10 follows a yyyy-MM-dd date, so "2024-05-01 08:00" becomes "2024-05-01T08:00"
        // before parsing; a bare date is left as it is.
        if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid()) return std::nullopt;
        return booking::localDate(dt);
    }
    if (const auto ts = docs::asTimestamp(value))
        return booking::localDate(booking::localDateTimeFromMs(ts->toMillis()));
    return std::nullopt;
}

QString ymd(const QDate &day) { return booking::overrideDateKey(day); }

QString weekdayKey(const QDate &day) { return booking::weekdayKey(day); }

}  // namespace detail

std::optional<EmployeeMinuteRange> EmployeeMinuteRange::fromMap(const QVariantMap &map) {
    const auto start = detail::hmToMinutes(base::firstNonNull(map, {"startHm", "start"}));
    const auto end = detail::hmToMinutes(base::firstNonNull(map, {"endHm", "end"}));
    // The end must be later on the same day, so an overnight 22:00 to 06:00 and an empty 09:00 to
    // 09:00 are both refused.
    if (!start || !end || *start >= *end) return std::nullopt;
    return EmployeeMinuteRange{*start, *end};
}

EmployeeWorkDay EmployeeWorkDay::fromMap(const QVariantMap &map) {
    EmployeeWorkDay day;
    const QVariant shift = map.value(QStringLiteral("shift"));
    if (shift.typeId() == QMetaType::QVariantMap) {
        // An unreadable shift map becomes an empty shift instead of falling back to default hours.
        day.shift = EmployeeMinuteRange::fromMap(shift.toMap()).value_or(EmployeeMinuteRange{0, 0});
    } else {
        // Without a shift map the day's own start and end are used, and failing those 540 to 1020,
        // which is 09:00 to 17:00.
        day.shift = EmployeeMinuteRange::fromMap(map).value_or(EmployeeMinuteRange{540, 1020});
    }
    day.enabled = base::isTrue(map.value(QStringLiteral("enabled")));
    day.manual = base::isTrue(map.value(QStringLiteral("manual")));
    day.breaks = rangesOf(map.value(QStringLiteral("breaks")));
    day.slots_ = rangesOf(map.value(QStringLiteral("slots")));
    return day;
}

// Starts from the whole shift and cuts out one break at a time. A shift of 540-1020 with a break
// of 720-750 leaves 540-720 and 750-1020. On a manual day the merged slots are the answer and
// breaks are not applied.
QList<EmployeeMinuteRange> EmployeeWorkDay::workingWindows() const {
    if (!enabled) return {};
    if (manual) return detail::normalizedRanges(slots_);
    if (!shift.isValid()) return {};
    QList<EmployeeMinuteRange> windows{shift};
    for (const auto &brk : detail::normalizedRanges(breaks)) {
        QList<EmployeeMinuteRange> next;
        for (const auto &w : windows) {
            if (w.startMinute >= brk.endMinute || brk.startMinute >= w.endMinute) {
                next.append(w);
                continue;
            }
            // A break in the middle leaves both pieces, one over an edge leaves a single piece,
            // and one covering the window leaves none.
            if (w.startMinute < brk.startMinute) next.append({w.startMinute, brk.startMinute});
            if (brk.endMinute < w.endMinute) next.append({brk.endMinute, w.endMinute});
        }
        windows = next;
    }
    return windows;
}

std::optional<EmployeeDateRange> EmployeeDateRange::fromMap(const QVariantMap &map) {
    const auto start = detail::dateOnlyFrom(base::firstNonNull(map, {"startDate", "startAt", "from", "start"}));
    const auto end = detail::dateOnlyFrom(base::firstNonNull(map, {"endDate", "endAt", "to", "end"}));
    // Start and end may be the same date, which makes a one-day vacation.
    if (!start || !end || *end < *start) return std::nullopt;
    return EmployeeDateRange{*start, *end};
}

bool EmployeeDateRange::contains(const QDateTime &date) const { return contains(booking::localDate(date)); }

EmployeeSchedule EmployeeSchedule::fromEmployeeMap(const QVariantMap &entry) {
    EmployeeSchedule s;
    const QVariant availabilityValue = entry.value(QStringLiteral("availability"));
    const bool availabilityIsMap = availabilityValue.typeId() == QMetaType::QVariantMap;
    const QVariantMap availability = availabilityIsMap ? availabilityValue.toMap() : QVariantMap();
    const QVariant daysValue = availability.value(QStringLiteral("days"));
    // Weekdays may sit under "days" or directly in the availability map. In the second form other
    // keys do no harm, since only the known weekday keys are read.
    const QVariantMap source = daysValue.typeId() == QMetaType::QVariantMap ? daysValue.toMap() : availability;
    for (const QString &key : booking::availabilityWeekdayKeys()) {
        const QVariant day = source.value(key);
        if (day.typeId() == QMetaType::QVariantMap) s.days.insert(key, EmployeeWorkDay::fromMap(day.toMap()));
    }
    const QVariant overrides = availability.value(QStringLiteral("dateOverrides"));
    if (overrides.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = overrides.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            if (it.value().typeId() == QMetaType::QVariantMap)
                s.dateOverrides.insert(it.key(), EmployeeWorkDay::fromMap(it.value().toMap()));
        }
    }
    const QVariant vacationsMap = entry.value(QStringLiteral("vacationsMap"));
    if (vacationsMap.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = vacationsMap.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            if (detail::isClosedVacationValue(it.value())) s.closedDays.insert(it.key());
        }
    }
    // The keys are alternatives: one list is taken and the others are not merged into it.
    const QVariant ranges =
        base::firstNonNull(entry, {"vacationRanges", "vacationsRanges", "vacationPeriods", "vacations"});
    if (ranges.typeId() == QMetaType::QVariantList) {
        for (const QVariant &e : ranges.toList()) {
            if (e.typeId() != QMetaType::QVariantMap) continue;
            if (const auto r = EmployeeDateRange::fromMap(e.toMap())) s.vacationRanges.append(*r);
        }
    }
    // Date overrides alone do not count as availability; at least one weekday entry must have been
    // read, even a disabled one.
    s.hasAvailability = availabilityIsMap && !s.days.isEmpty();
    return s;
}

// Replaces the whole list, so an empty one removes every vacation range.
EmployeeSchedule EmployeeSchedule::copyWith(const QList<EmployeeDateRange> &newVacationRanges) const {
    EmployeeSchedule copy = *this;
    copy.vacationRanges = newVacationRanges;
    return copy;
}

// An override wins even when it is disabled, which is how a single date is taken off. The pointer
// refers into this schedule's own containers, so it must not outlive the schedule or a change to
// them; null means the date has no entry.
const EmployeeWorkDay *EmployeeSchedule::dayFor(const QDate &day) const {
    const auto o = dateOverrides.constFind(detail::ymd(day));
    if (o != dateOverrides.cend()) return &*o;
    const auto d = days.constFind(detail::weekdayKey(day));
    return d != days.cend() ? &*d : nullptr;
}

QList<EmployeeMinuteRange> EmployeeSchedule::scheduledWorkingWindowsFor(const QDateTime &date) const {
    // An employee without availability is open for the whole day, 0 to 1440. This test comes
    // first, so the closed days and day entries below matter only when availability exists.
    if (!hasAvailability) return {EmployeeMinuteRange{0, 1440}};
    const QDate day = booking::localDate(date);
    if (closedDays.contains(detail::ymd(day))) return {};
    const EmployeeWorkDay *workDay = dayFor(day);
    return workDay ? workDay->workingWindows() : QList<EmployeeMinuteRange>{};
}

// Vacation ranges are applied only here; scheduledWorkingWindowsFor gives the hours that would be
// worked without them.
QList<EmployeeMinuteRange> EmployeeSchedule::workingWindowsFor(const QDateTime &date) const {
    for (const auto &r : vacationRanges) {
        if (r.contains(date)) return {};
    }
    return scheduledWorkingWindowsFor(date);
}

// Vacation ranges are left out on purpose of the result: a date inside one still counts if it
// would have been worked. A closed day, or a day whose windows are empty, uses up no leave.
bool EmployeeSchedule::countsAsAnnualLeaveDay(const QDateTime &date) const {
    const QDate day = booking::localDate(date);
    if (closedDays.contains(detail::ymd(day))) return false;
    // If every weekday is disabled, the schedule cannot tell working days apart and the Monday to
    // Friday rule below applies.
    const bool anyEnabled = std::any_of(days.cbegin(), days.cend(), [](const auto &d) { return d.enabled; });
    if (hasAvailability && anyEnabled) {
        const EmployeeWorkDay *workDay = dayFor(day);
        return workDay && !workDay->workingWindows().isEmpty();
    }
    // Qt numbers Monday as 1, so Saturday (6) and Sunday (7) do not count.
    return day.dayOfWeek() <= 5;
}

}  // namespace calendar
