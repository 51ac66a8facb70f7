/*
 * Turns an employee's loosely typed stored map into a ManualEngineEmployee and answers questions
 * about that employee's days, closures and services. ManualEngineEmployee::fromMap drives the
 * reading: it hands nested maps to the fromMap of the smaller types, which fill gaps with defaults
 * or drop what they cannot read, so no error is reported to the caller. The query methods then
 * work only on the parsed fields. The detail functions convert between "HH:mm" text, minutes of a
 * day and local date-times. They keep no state apart from a per-thread cache of date-times.
 */
#include "shared/booking/manual_engine_employee.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/availability_rules.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_keys.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <climits>

namespace booking {

namespace {

const QStringList &weekdayKeys() { return availabilityWeekdayKeys(); }

// A map value, or an empty map for anything else (absent, null, a wrongly typed value).
QVariantMap mapOrEmpty(const QVariant &v) { return base::asMap(v).value_or(QVariantMap{}); }

// The first of `keys` that is present and not null, written as text; `fallback` when none is.
QString textOf(const QVariantMap &m, std::initializer_list<const char *> keys, const QString &fallback) {
    const QVariant v = base::firstNonNull(m, keys);
    return base::isNone(v) ? fallback : base::textForm(v);
}

// A number truncated to an integer; `fallback` when absent or not a number.
int intOf(const QVariant &v, int fallback) {
    // The number arrives as 64 bits, so it is clamped to the int range before the cast; a huge
    // stored value becomes INT_MAX instead of wrapping to an unrelated number.
    const auto n = base::truncatedNumber(v);
    if (!n) return fallback;
    return static_cast<int>(std::clamp<qint64>(*n, INT_MIN, INT_MAX));
}

// Builds one T per element through T::fromMap, keeping the list's order. Elements that are not
// maps are skipped, so the result can be shorter than the input and its indexes need not match the
// stored ones.
template <typename T>
QList<T> mapElements(const QVariant &list) {
    QList<T> out;
    const auto elements = base::asList(list);
    if (!elements) return out;
    for (const QVariant &element : *elements) {
        if (const auto m = base::asMap(element)) out.append(T::fromMap(*m));
    }
    return out;
}

// Tries the display name, then first and last name joined, then the id. The outer trim removes the
// joining space when one part is empty: "" and "Kim" give " Kim", then "Kim". Two empty parts
// leave an empty text, which selects the id.
QString displayNameOf(const QString &id, const QVariantMap &entry) {
    const QString display = base::textForm(entry.value(QStringLiteral("displayName"))).trimmed();
    if (!display.isEmpty()) return display;
    const QString first = base::textForm(entry.value(QStringLiteral("firstName"))).trimmed();
    const QString last = base::textForm(entry.value(QStringLiteral("lastName"))).trimmed();
    const QString full = (first + QLatin1Char(' ') + last).trimmed();
    return full.isEmpty() ? id : full;
}

}  // namespace

namespace detail {

// The times stay text here and are not checked. With both ends absent the window is 00:00 to
// 00:00, which has no length.
BreakWindow BreakWindow::fromMap(const QVariantMap &map) {
    return {textOf(map, {"start", "startHm"}, QStringLiteral("00:00")),
            textOf(map, {"end", "endHm"}, QStringLiteral("00:00"))};
}

ManualDaySlot ManualDaySlot::fromMap(const QVariantMap &map) {
    return {textOf(map, {"start", "startHm"}, QStringLiteral("00:00")),
            textOf(map, {"end", "endHm"}, QStringLiteral("00:00"))};
}

}  // namespace detail

// Both ends must be readable, otherwise there is no range at all; a vacation without an end is not
// treated as open-ended. The order of the ends is not checked, and a reversed range simply
// contains no day.
std::optional<VacationRange> VacationRange::fromMap(const QVariantMap &map) {
    const auto from = detail::parseDate(base::firstNonNull(map, {"from", "start", "startAt", "startDate"}));
    const auto to = detail::parseDate(base::firstNonNull(map, {"to", "end", "endAt", "endDate"}));
    if (!from || !to) return std::nullopt;
    return VacationRange{*from, *to};
}

// Compares calendar days, so the times of day in the range do not matter and both end days count
// in full. A range from 3 May 18:00 to 5 May 09:00 contains 3 May 08:00 as well as 5 May 23:00.
bool VacationRange::contains(const QDateTime &date) const {
    const QDate day = localDate(date);
    return day >= localDate(from) && day <= localDate(to);
}

namespace detail {

std::optional<QDateTime> parseDate(const QVariant &value) {
    if (const auto dt = timestampOrDateTime(value)) return dt;
    if (!base::isText(value)) return std::nullopt;
    const QString text = value.toString().trimmed();
    const QDate dateOnly = QDate::fromString(text, Qt::ISODate);
    // The length test matters because Qt's ISO date parser also accepts a date followed by a time.
    // Without it "2024-05-03T14:30" would be cut to midnight instead of reaching the full parse
    // below.
    if (dateOnly.isValid() && text.size() == 10) return QDateTime(dateOnly, QTime(0, 0));
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

// Gives a window only for a day marked open whose two times parse and whose start lies before its
// end. Hours across midnight give none: 22:00 to 02:00 is 1320 to 120.
std::optional<MinuteWindow> businessWindow(const QVariantMap &workingHours, const QString &weekdayKey) {
    const auto day = base::asMap(workingHours.value(weekdayKey));
    if (!day || !base::isTrue(day->value(QStringLiteral("open")))) return std::nullopt;
    const auto textAt = [&day](const QString &key) -> std::optional<QString> {
        const QVariant v = day->value(key);
        if (base::isNone(v)) return std::nullopt;
        return base::textForm(v);
    };
    const auto start = parseHmToMinutes(textAt(QStringLiteral("start")));
    const auto end = parseHmToMinutes(textAt(QStringLiteral("end")));
    if (!start || !end || *start >= *end) return std::nullopt;
    return MinuteWindow{*start, *end};
}

std::optional<int> parseHmToMinutes(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return parseHmToMinute(trimmed);
}

int hmToMin(const QString &text) { return toMinutes(text); }

// Hours run on past a day instead of wrapping: 1440 gives "24:00" and 1500 gives "25:00". An end
// at midnight therefore stays distinct from a start at "00:00".
QString minToHm(int minute) {
    const int h = minute / 60;
    const int m = ((minute % 60) + 60) % 60;
    // The quick path below writes exactly two hour digits, so other hours need the general
    // formatting, where 2 is only a minimum width.
    if (h < 0 || h > 99) return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    // The engine writes thousands of keys per call: no formatting machinery for the usual case.
    const QChar text[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'), QChar(u'0' + m / 10),
                           QChar(u'0' + m % 10)};
    return QString(text, 5);
}

// Accepts minutes outside the day and moves the date to match: 1500 is 01:00 on the next day, -30
// is 23:30 on the day before. The time of day in `date` is ignored.
QDateTime dateWithMinutes(const QDateTime &date, int minute) {
    int days = minute / 1440;
    int rest = minute % 1440;
    // C++ division truncates towards zero, so -30 gives day 0 and rest -30; the correction makes
    // that day -1 and rest 1410. QTime needs a rest from 0 to 1439.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    const QDate day = localDate(date).addDays(days);
    // Making a local date-time consults the zone data (on Linux it may look at the zone file
    // each time); a builder asks for the same few hundred times of one day over and over.
    static thread_local QHash<qint64, QDateTime> made;
    // Since rest stays below 1440, each pair of day and minute has its own key.
    const qint64 key = day.toJulianDay() * 1440 + rest;
    const auto it = made.constFind(key);
    if (it != made.cend()) return *it;
    // Bounds the memory of a long-running thread. Clearing must come before the insert; results
    // are returned by value, so callers keep valid copies.
    if (made.size() > 20000) made.clear();
    return *made.insert(key, QDateTime(day, QTime(rest / 60, rest % 60)));
}

// Detects times skipped when clocks go forward. Where 02:00 jumps to 03:00, a request for 02:30
// comes back invalid or moved to another time, and comparing with the requested time catches both.
bool localTimeExists(const QDateTime &date, int minute) {
    const QDateTime at = dateWithMinutes(date, minute);
    const int rest = ((minute % 1440) + 1440) % 1440;
    return at.isValid() && at.time() == QTime(rest / 60, rest % 60);
}

// The end is exclusive in effect: 1440 is allowed as an end but not as a start. Whether start lies
// before end is not tested here.
bool manualSlotWithinDay(int start, int end) { return start >= 0 && start < 1440 && end >= 0 && end <= 1440; }

}  // namespace detail

// A day is enabled or manual only when the map says true. Missing shift times become 09:00 and
// 17:00, and a missing period becomes 30 minutes.
ManualEngineAvailabilityDay ManualEngineAvailabilityDay::fromMap(const QVariantMap &map) {
    ManualEngineAvailabilityDay day;
    day.enabled = base::isTrue(map.value(QStringLiteral("enabled")));
    day.manual = base::isTrue(map.value(QStringLiteral("manual")));
    day.periodMin = intOf(map.value(QStringLiteral("periodMin")), 30);
    const QVariantMap shift = mapOrEmpty(map.value(QStringLiteral("shift")));
    day.start = textOf(shift, {"start", "startHm"}, QStringLiteral("09:00"));
    day.end = textOf(shift, {"end", "endHm"}, QStringLiteral("17:00"));
    day.breaks = mapElements<detail::BreakWindow>(map.value(QStringLiteral("breaks")));
    day.slots_ = mapElements<detail::ManualDaySlot>(map.value(QStringLiteral("slots")));
    return day;
}

// One shared, immutable instance, so lookups can return a reference to it that outlives any
// employee.
const ManualEngineAvailabilityDay &ManualEngineAvailabilityDay::defaultDay() {
    static const ManualEngineAvailabilityDay day;
    return day;
}

// Works the opposite way to the enabled flags: a permission is withdrawn by a false value rather
// than granted by a true one. The preference is held within 1 to 10, so 14 becomes 10 and 0
// becomes 1.
ManualEngineSegmentPermission ManualEngineSegmentPermission::fromMap(const QVariantMap &map) {
    ManualEngineSegmentPermission p;
    p.canReceive = !base::isFalse(map.value(QStringLiteral("canReceive")));
    p.canHandOff = !base::isFalse(map.value(QStringLiteral("canHandOff")));
    p.preference = std::clamp(intOf(map.value(QStringLiteral("preference")), 5), 1, 10);
    return p;
}

ManualEngineServiceOverride ManualEngineServiceOverride::fromMap(const QVariantMap &map) {
    ManualEngineServiceOverride o;
    o.enabled = base::isTrue(map.value(QStringLiteral("enabled")));
    const QVariantMap permissions = mapOrEmpty(map.value(QStringLiteral("segmentPermissions")));
    for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) {
        if (const auto m = base::asMap(it.value()))
            o.segmentPermissions.insert(it.key(), ManualEngineSegmentPermission::fromMap(*m));
    }
    return o;
}

ManualEngineEmployee ManualEngineEmployee::fromMap(const QString &id, const QVariantMap &entry) {
    ManualEngineEmployee e;
    e.id = id;

    const auto availability = base::asMap(entry.value(QStringLiteral("availability")));
    QVariantMap weekdaySource;
    if (availability) {
        const auto days = base::asMap(availability->value(QStringLiteral("days")));
        weekdaySource = days ? *days : *availability;  // older entries keep the days directly
    }
    // Every weekday key gets an entry, with the default day standing in for one that is missing or
    // not a map.
    for (const QString &key : weekdayKeys()) {
        const auto m = base::asMap(weekdaySource.value(key));
        e.days.insert(key, m ? ManualEngineAvailabilityDay::fromMap(*m) : ManualEngineAvailabilityDay::defaultDay());
    }
    if (availability) {
        // Date overrides are read from the availability map itself, not from the nested days map.
        const QVariantMap overrides = mapOrEmpty(availability->value(QStringLiteral("dateOverrides")));
        for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
            if (const auto m = base::asMap(it.value()))
                e.dateOverrides.insert(it.key(), ManualEngineAvailabilityDay::fromMap(*m));
        }
    }

    const QVariantMap services = mapOrEmpty(entry.value(QStringLiteral("serviceOverrides")));
    for (auto it = services.cbegin(); it != services.cend(); ++it) {
        if (const auto m = base::asMap(it.value()))
            e.serviceOverrides.insert(it.key(), ManualEngineServiceOverride::fromMap(*m));
    }

    const QVariantMap closed = mapOrEmpty(entry.value(QStringLiteral("vacationsMap")));
    for (auto it = closed.cbegin(); it != closed.cend(); ++it) {
        if (isClosedDayEntry(it.value())) e.closedDates.insert(it.key());
    }

    if (const auto vacations = base::asList(entry.value(QStringLiteral("vacations")))) {
        for (const QVariant &element : *vacations) {
            const auto m = base::asMap(element);
            if (!m) continue;
            // An unreadable range is dropped alone; the employee's other vacations are still kept.
            if (const auto range = VacationRange::fromMap(*m)) e.vacations.append(*range);
        }
    }

    e.displayName = displayNameOf(id, entry);
    if (const auto color = base::truncatedNumber(entry.value(QStringLiteral("color")))) e.color = *color;
    e.isActive = !base::isFalse(entry.value(QStringLiteral("isActive")));
    return e;
}

// The reference may point into this employee's own days, so it must not be kept beyond the
// employee or a change to its days.
const ManualEngineAvailabilityDay &ManualEngineEmployee::day(const QString &weekdayKey) const {
    const auto it = days.constFind(weekdayKey);
    return it == days.cend() ? ManualEngineAvailabilityDay::defaultDay() : *it;
}

// An override replaces the weekday as a whole; nothing is merged. If the weekday runs 10:00 to
// 14:00 and the override has no shift, the date gets 09:00 to 17:00.
const ManualEngineAvailabilityDay &ManualEngineEmployee::dayForDate(const QString &dayText,
                                                                    const QString &weekdayKey) const {
    const auto it = dateOverrides.constFind(dayText);
    return it == dateOverrides.cend() ? day(weekdayKey) : *it;
}

// Joins two separate sources, single closed dates matched by exact text and vacation ranges
// matched by calendar day. Both arguments must describe the same day, and `dayText` must be
// written like the stored keys.
bool ManualEngineEmployee::isClosedOn(const QDateTime &date, const QString &dayText) const {
    return closedDates.contains(dayText) || vacationRangeFor(date).has_value();
}

// When ranges overlap, the first in stored order is returned.
std::optional<VacationRange> ManualEngineEmployee::vacationRangeFor(const QDateTime &date) const {
    for (const auto &v : vacations) {
        if (v.contains(date)) return v;
    }
    return std::nullopt;
}

// Services are opt-in: without an override entry the employee does not offer the service.
bool ManualEngineEmployee::serviceEnabled(const QString &serviceId) const {
    const auto it = serviceOverrides.constFind(serviceId);
    return it != serviceOverrides.cend() && it->enabled;
}

// An unknown service or segment yields default permissions, not a refusal. The override's enabled
// flag is not consulted, so callers that care must also ask serviceEnabled.
ManualEngineSegmentPermission ManualEngineEmployee::segmentPermission(const QString &serviceId,
                                                                      const QString &segmentId) const {
    const auto service = serviceOverrides.constFind(serviceId);
    if (service == serviceOverrides.cend()) return {};
    const auto segment = service->segmentPermissions.constFind(segmentId);
    return segment == service->segmentPermissions.cend() ? ManualEngineSegmentPermission{} : *segment;
}

int ManualEngineEmployee::segmentPreference(const QString &serviceId, const QString &segmentId) const {
    return segmentPermission(serviceId, segmentId).preference;
}

}  // namespace booking
