#pragma once

// The rules of an employee's stored availability ("emps" -> <id> -> "availability" of the
// employees list document), kept once for the availability editor, the slot engine and the
// move planner: times of day as "HH:mm" texts and minutes, the start slots a shift day yields,
// the checks of one day, the editor's working copy and the compacted form it stores, the
// one-date override of a special shift, and the reading of a closed-day entry.
//
// Day maps are the loosely typed maps the documents client gives; every reader here tolerates
// wrongly typed values as described at each function. Texts for people are made by the
// screens from the structured results (DayIssue), so this library needs no localisation.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>
#include <utility>

namespace booking {

// "mon" .. "sun", Monday first: the order of every loop over weekdays.
const QStringList &availabilityWeekdayKeys();

// A half-open interval of one day in minutes since midnight.
struct Range {
    int start = 0;
    int end = 0;
    // Neither ends at or before the other's start: touching ranges do not overlap.
    bool overlaps(const Range &other) const { return start < other.end && other.start < end; }
    friend bool operator==(const Range &, const Range &) = default;
};

// A range with the name a message gives it: "Slot #n" or "Pauza #n".
struct NamedRange {
    enum class Kind { Slot, Break };
    Range range;
    Kind kind = Kind::Slot;
    int n = 0;  // 1-based position in its list
    friend bool operator==(const NamedRange &, const NamedRange &) = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TimeOfDay &, const TimeOfDay &) = default;
};

// Split at ":"; anything but two parts is 0; each part a decimal integer (one that does not
// parse counts 0); hours * 60 + minutes, no range check ("25:00" is 1500, "0900" is 0).
int toMinutes(const QString &text);
// "HH:mm" with the hour limited to 0..23 and the minute to 0..59; negative input is 0, so 1440
// gives "23:00".
QString fromMinutes(int minutes);
// Hour and minute of an "H:m" text; a missing or unparsable part counts 0.
TimeOfDay toTimeOfDay(const QString &text);

// A day's "periodMin": an integer as it is, else its text parsed as a decimal integer, else
// `fallback` (slot generation and the day card take 30, validation 0).
int periodOf(const QVariantMap &day, int fallback);

// The start slots of a non-manual day: [start, start + period) stepping by the period from the
// shift start while the slot ends by the shift end, leaving out every slot a break touches.
// Each slot is {"start", "end"} in "HH:mm". Empty for a period <= 0 or a shift that does not
// start before it ends.
QVariantList generateAutoSlotsForDayMap(const QVariantMap &day);

// Manual slots without blanks and duplicates (the last of equal start-end pairs, at the place
// of the first), sorted by start.
QVariantList sortAndUniqueSlots(const QVariantList &slotList);

// One problem of one day, in the order the checks find them.
struct DayIssue {
    enum class Kind {
        ManualEmpty,   // a manual day without slots
        SlotRequired,  // slot n lacks its start or end
        SlotOrder,     // slot n does not end after it starts
        Overlap,       // `first` overlaps `second`
        ShiftOrder,    // the shift does not end after it starts
        Period,        // the period is not above 0
        BreakOutside,  // break n is not within the shift `start`..`end`
        BreakOrder,    // break n does not end after it starts
    };
    Kind kind = Kind::ManualEmpty;
    int n = 0;
    NamedRange first;
    NamedRange second;
    QString start;  // BreakOutside: the shift's texts
    QString end;
    friend bool operator==(const DayIssue &, const DayIssue &) = default;
};

// The checks of one editor day map; empty for a day that is off or valid.
QList<DayIssue> validateDayMap(const QVariantMap &day);

// The weekday key of a date.
QString weekdayKey(const QDate &date);
// "yyyy-MM-dd" with a four-digit year: the key of a date override.
QString overrideDateKey(const QDate &date);

// The editor's working copy of a stored availability (none: an employee who never had one,
// every day off). Never fails.
QVariantMap normalizeAvailability(const std::optional<QVariantMap> &stored);
// The stored form of a working copy: seven compacted days and the map-valued overrides.
QVariantMap compactAvailabilityPayload(const QVariantMap &draft);

// The dropdown text of an employee: "displayName" when present, else first and last name,
// trimmed; the key when that is empty.
QString employeeLabel(const QVariantMap &entry, const QString &key);
// The "emps" entries whose value is a map, ordered by lower-cased "displayName" (the key when
// it has none) in code-unit order.
QList<std::pair<QString, QVariantMap>> sortedEmployeeEntries(const QVariant &emps);

// The special-shift fields taken from a working copy for a date: the date's override, else the
// weekday's day; unchanged fields keep the values given.
struct SpecialFields {
    QString start = QStringLiteral("08:00");
    QString end = QStringLiteral("14:00");
    int periodMin = 30;
    friend bool operator==(const SpecialFields &, const SpecialFields &) = default;
};
SpecialFields syncSpecialFields(const QVariantMap &draft, const QDate &date, SpecialFields current);

// The override a special shift writes (its "updatedAt" the server-time marker).
QVariantMap specialShiftOverride(const QString &start, const QString &end, int periodMin);

// A closed-day entry of an employee's "vacationsMap" as bookings read it: true, or a map whose
// "isClosed" is true, whose "closed" is true while "isClosed" is absent or null, or whose
// "type" (as text, lower-cased) is "closed".
bool isClosedDayEntry(const QVariant &value);

}  // namespace booking
