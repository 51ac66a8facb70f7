/*
 * Reads an employee's stored map into typed values and answers which working hours and which
 * vacation apply on a date. `Employee::fromMap` is the entry point: it reads vacation days and
 * ranges itself and hands the availability map down to `EmployeeAvailability`, then
 * `AvailabilityDay`, then the single time windows. Fields may be stored under several names or
 * types, so the `detail` readers return an empty optional for what they cannot read, and the
 * caller picks the default or drops the entry. The later lookups by date only read the values
 * built here.
 */
#include "shared/booking/owner_edit_employee_models.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/availability_rules.h"
#include "shared/booking/stored_value.h"

namespace booking {

using base::textForm;

namespace {

// The fallback is used only when none of the keys holds a value. Text that is present is passed on
// unchecked, so a malformed time reaches the caller as it was stored.
QString textOr(const QVariantMap &m, std::initializer_list<const char *> keys, const char *fallback) {
    const QVariant v = base::firstNonNull(m, keys);
    return !base::isNone(v) ? textForm(v) : QString::fromLatin1(fallback);
}

// Entries that are not maps are skipped and the rest keep their stored order; nothing is sorted,
// merged or checked for a start before its end.
template <typename T>
QList<T> windowsOf(const QVariant &list) {
    QList<T> out;
    if (list.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &e : list.toList()) {
        if (e.typeId() == QMetaType::QVariantMap) out.append(T::fromMap(e.toMap()));
    }
    return out;
}

}  // namespace

namespace detail {

// An empty result means "not readable", which differs from false: callers choose their own
// default, such as false for `enabled` and true for `isActive`. Any number other than 0 is true;
// text such as "yes" is not readable.
std::optional<bool> asBool(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (base::isNumber(value)) return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
        if (t == QLatin1String("false") || t == QLatin1String("0")) return false;
    }
    return std::nullopt;
}

std::optional<qint64> asInt(const QVariant &value) {
    if (const auto n = base::truncatedNumber(value)) return n;
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    QString t = value.toString().trimmed();
    bool negative = false;
    // The sign is taken off by hand so that it can also stand before a hex number: "-0x1F" gives
    // -31.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qint64 n = t.mid(2).toLongLong(&ok, 16);
        // The size test refuses a bare "0x" with no digits.
        if (!ok || t.size() <= 2) return std::nullopt;
        return negative ? -n : n;
    }
    const auto n = base::parseIntegerText(t);
    // One sign is already removed, so a second one, as in "--5", makes the text invalid instead of
    // cancelling the first.
    if (!n || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) return std::nullopt;
    return negative ? -*n : *n;
}

QString resolveName(const QString &id, const QVariantMap &map) {
    const QString display = textForm(map.value(QStringLiteral("displayName"))).trimmed();
    if (!display.isEmpty()) return display;
    // The outer trim removes the joining space when the first or last name is empty; with both
    // empty the id serves as the name.
    const QString full = (textForm(map.value(QStringLiteral("firstName"))).trimmed() + QLatin1Char(' ') +
                          textForm(map.value(QStringLiteral("lastName"))).trimmed())
                             .trimmed();
    return full.isEmpty() ? id : full;
}

// Anything but a map becomes an empty map, from which `EmployeeAvailability::fromMap` makes every
// weekday a day off.
QVariantMap extractAvailabilityMap(const QVariant &value) {
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

std::optional<QDateTime> parseDateOnly(const QVariant &value) {
    if (base::isNone(value)) return std::nullopt;
    if (docs::isDateTime(value)) return QDateTime(booking::localDate(value.toDateTime()), QTime(0, 0));
    if (const auto ts = docs::asTimestamp(value)) return booking::localDateTimeFromMs(ts->toMillis());
    // A whole number is read as milliseconds since the epoch and cut to its local calendar day.
    if (docs::isInteger(value)) {
        return QDateTime(booking::localDate(booking::localDateTimeFromMs(value.toLongLong())), QTime(0, 0));
    }
    if (value.typeId() == QMetaType::QString) {
        QString iso = value.toString().trimmed();
        // Accepts "2024-05-01 08:30" by turning the space at index 10 into the "T" of the ISO
        // form.
        if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        // Takes the date as written in the text, without converting it to local time:
        // "2024-05-01T23:30:00Z" gives 1 May in every time zone.
        if (dt.isValid()) return QDateTime(dt.date(), QTime(0, 0));
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

}  // namespace detail

// A window without either time becomes 00:00 to 00:00, which has no length. The "Hm" keys win over
// the short ones when both are stored.
TimeRange TimeRange::fromMap(const QVariantMap &map) {
    return {textOr(map, {"startHm", "start"}, "00:00"), textOr(map, {"endHm", "end"}, "00:00")};
}

BreakWindow BreakWindow::fromMap(const QVariantMap &map) {
    return {textOr(map, {"startHm", "start"}, "00:00"), textOr(map, {"endHm", "end"}, "00:00")};
}

ManualSlot ManualSlot::fromMap(const QVariantMap &map) {
    return {textOr(map, {"startHm", "start"}, "00:00"), textOr(map, {"endHm", "end"}, "00:00")};
}

AvailabilityDay AvailabilityDay::fromMap(const QVariantMap &map) {
    AvailabilityDay day;
    const QVariant shift = map.value(QStringLiteral("shift"));
    if (shift.typeId() == QMetaType::QVariantMap) {
        // The 09:00 to 17:00 default does not reach this branch: a "shift" map without its times
        // gives 00:00 to 00:00.
        day.shift = TimeRange::fromMap(shift.toMap());
    } else {
        // An enabled day stored without "shift" works the default 09:00 to 17:00.
        day.shift = {textOr(map, {"startHm", "start"}, "09:00"), textOr(map, {"endHm", "end"}, "17:00")};
    }
    day.breaks = windowsOf<BreakWindow>(map.value(QStringLiteral("breaks")));
    // The member's trailing underscore matters: Qt defines `slots` as a macro unless its keywords
    // are switched off.
    day.slots_ = windowsOf<ManualSlot>(map.value(QStringLiteral("slots")));
    // A day must be enabled explicitly; a missing or unreadable flag leaves it off, even when
    // hours are stored.
    day.enabled = detail::asBool(map.value(QStringLiteral("enabled"))).value_or(false);
    day.manual = detail::asBool(map.value(QStringLiteral("manual"))).value_or(false);
    day.periodMin = static_cast<int>(detail::asInt(map.value(QStringLiteral("periodMin"))).value_or(30));
    return day;
}

// One shared instance that lives as long as the program; the callers here copy it into their own
// values.
const AvailabilityDay &AvailabilityDay::dayOff() {
    static const AvailabilityDay off;
    return off;
}

EmployeeAvailability EmployeeAvailability::fromMap(const QVariantMap &map) {
    EmployeeAvailability a;
    const QVariant daysValue = map.value(QStringLiteral("days"));
    // The weekdays may lie under "days" or directly in the map itself.
    const QVariantMap source = daysValue.typeId() == QMetaType::QVariantMap ? daysValue.toMap() : map;
    // Walking the known weekday keys gives each of them an entry, a day off when its value is not
    // a map, and ignores other keys of the source.
    for (const QString &key : availabilityWeekdayKeys()) {
        const QVariant day = source.value(key);
        a.days.insert(key, day.typeId() == QMetaType::QVariantMap ? AvailabilityDay::fromMap(day.toMap())
                                                                  : AvailabilityDay::dayOff());
    }
    // Read from `map`, not `source`: the overrides lie beside "days", not inside it.
    const QVariant overrides = map.value(QStringLiteral("dateOverrides"));
    if (overrides.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = overrides.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            // An override that is not a map is left out, so that date falls back to its weekday's
            // hours instead of becoming a day off.
            if (it.value().typeId() == QMetaType::QVariantMap) {
                a.dateOverrides.insert(it.key(), AvailabilityDay::fromMap(it.value().toMap()));
            }
        }
    }
    return a;
}

// An override replaces the weekday's entry as a whole. One that stores only "enabled": true works
// 09:00 to 17:00, whatever the weekday's hours are. The date text must equal the stored key
// exactly.
AvailabilityDay EmployeeAvailability::dayForDate(const QString &dateText, const QString &weekdayKey) const {
    const auto it = dateOverrides.constFind(dateText);
    return it != dateOverrides.cend() ? *it : day(weekdayKey);
}

AvailabilityDay EmployeeAvailability::day(const QString &weekdayKey) const {
    return days.value(weekdayKey, AvailabilityDay::dayOff());
}

std::optional<EmployeeVacationRange> EmployeeVacationRange::fromMap(const QVariantMap &map) {
    const auto start = detail::parseDateOnly(base::firstNonNull(map, {"startDate", "startAt", "from", "start"}));
    const auto end = detail::parseDateOnly(base::firstNonNull(map, {"endDate", "endAt", "to", "end"}));
    // Both ends are required; there are no open-ended ranges.
    if (!start || !end) return std::nullopt;
    return EmployeeVacationRange{*start, *end};
}

// Compares local calendar days, both ends included, so the time of day plays no part: a range from
// the 10th to the 12th holds all of the 10th, 11th and 12th. A start after the end holds no day.
bool EmployeeVacationRange::contains(const QDateTime &date) const {
    const QDate d = booking::localDate(date);
    return d >= booking::localDate(start) && d <= booking::localDate(end);
}

// The presence of an entry already closes the day. Only a plain false, or a map whose "isClosed"
// or "closed" reads as false, keeps it open; "closed" is tried only when "isClosed" cannot be
// read.
EmployeeVacationDay EmployeeVacationDay::fromAny(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool) return {value.toBool()};
    if (value.typeId() != QMetaType::QVariantMap) return {true};
    const QVariantMap m = value.toMap();
    if (const auto b = detail::asBool(m.value(QStringLiteral("isClosed")))) return {*b};
    if (const auto b = detail::asBool(m.value(QStringLiteral("closed")))) return {*b};
    return {true};
}

Employee Employee::fromMap(const QString &id, const QVariantMap &map) {
    Employee e;
    e.id = id;
    const QVariantMap availability = detail::extractAvailabilityMap(map.value(QStringLiteral("availability")));

    QVariant days = map.value(QStringLiteral("vacationsMap"));
    // "vacations" can hold two shapes: a map is read here as single days, a list further down as
    // ranges.
    if (base::isNone(days)) days = map.value(QStringLiteral("vacations"));
    if (days.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = days.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString key = it.key().trimmed();
            if (!key.isEmpty()) e.vacationDays.insert(key, EmployeeVacationDay::fromAny(it.value()));
        }
    }

    QVariant ranges = base::firstNonNull(map, {"vacationRanges", "vacationsRanges", "vacationPeriods"});
    // The list form of "vacations" is used only when none of the dedicated range keys holds a
    // value.
    if (base::isNone(ranges) && map.value(QStringLiteral("vacations")).typeId() == QMetaType::QVariantList) {
        ranges = map.value(QStringLiteral("vacations"));
    }
    if (ranges.typeId() == QMetaType::QVariantList) {
        for (const QVariant &r : ranges.toList()) {
            if (r.typeId() != QMetaType::QVariantMap) continue;
            // A range with a missing or unreadable end is dropped without affecting the others.
            if (const auto range = EmployeeVacationRange::fromMap(r.toMap())) e.vacationRanges.append(*range);
        }
    }

    e.name = detail::resolveName(id, map);
    // The default is 4288585374, more than a signed 32-bit int can hold, so the colour has to stay
    // a 64-bit value.
    e.color = detail::asInt(map.value(QStringLiteral("color"))).value_or(0xFF9E9E9E);
    // Unlike a day's `enabled`, a missing flag here means active.
    e.isActive = detail::asBool(map.value(QStringLiteral("isActive"))).value_or(true);
    e.availability = EmployeeAvailability::fromMap(availability);
    return e;
}

// When ranges overlap, the first in stored order is returned. The single days in `vacationDays`
// are not consulted, so an empty result does not yet mean that the employee works that day.
std::optional<EmployeeVacationRange> Employee::vacationRangeFor(const QDateTime &date) const {
    for (const auto &r : vacationRanges) {
        if (r.contains(date)) return r;
    }
    return std::nullopt;
}

}  // namespace booking
