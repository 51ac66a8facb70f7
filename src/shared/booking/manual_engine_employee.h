#pragma once

// The slot engine's read-only view of one employee, read from an entry of the employees list
// ("emps"): weekly days, date overrides, closed dates, vacations and per-service permissions;
// and the engine's readers of times of day and of the business's working hours.
//
// Minutes are wall-clock minutes of the local day (0 is 00:00, 1440 is 24:00); days are
// "yyyy-MM-dd" texts and weekday keys "mon" to "sun", both computed by the caller.

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace booking {

// A vacation: every calendar day from the day of `from` to the day of `to`, both included.
struct VacationRange {
    QDateTime from;
    QDateTime to;

    // None unless both ends are given and parse.
    static std::optional<VacationRange> fromMap(const QVariantMap &map);
    // Compares local calendar days only; a range that ends before it starts holds no day.
    bool contains(const QDateTime &date) const;
};

namespace detail {

// A break inside a shift ("HH:mm" texts as stored).
struct BreakWindow {
    QString start;
    QString end;
    static BreakWindow fromMap(const QVariantMap &map);
};

// A start slot of a manual day ("HH:mm" texts as stored).
struct ManualDaySlot {
    QString start;
    QString end;
    static ManualDaySlot fromMap(const QVariantMap &map);
};

// The business's open window of one day, in minutes (start < end).
struct MinuteWindow {
    int start = 0;
    int end = 0;
    friend bool operator==(const MinuteWindow &, const MinuteWindow &) = default;
};

// A stored time stamp as a local date-time, a date-time unchanged, an ISO 8601 text (a date
// alone is that local day's midnight); none for anything else.
std::optional<QDateTime> parseDate(const QVariant &value);

// The business window of a weekday from the map CanonicalBusinessDoc::readWorkingHours gives:
// only an open day whose start and end both parse (strictly) and start before end has one.
std::optional<MinuteWindow> businessWindow(const QVariantMap &workingHours, const QString &weekdayKey);
// Strict "H:m" (hour 0..23, minute 0..59) after trimming; none for none, blank or anything else.
std::optional<int> parseHmToMinutes(const std::optional<QString> &text);
// Lenient "H:m": a part that is no number counts 0, no range check ("24:00" is 1440); a text
// that does not split into two parts is 0. Every shift, break and slot time is read so.
int hmToMin(const QString &text);
// "HH:mm" of a minute of the day; hours are not wrapped (1440 gives "24:00").
QString minToHm(int minute);
// The local date-time on the calendar day of `date` at `minute` (1440 and more run into the
// next days). Built from the date and the time of day, so a day of 23 or 25 hours still gives
// the wall-clock time asked for.
QDateTime dateWithMinutes(const QDateTime &date, int minute);
// Whether the local day of `date` has the wall-clock time `minute` (1440 is the next midnight):
// false for the times the clocks skip when they spring forward.
bool localTimeExists(const QDateTime &date, int minute);
// A manual slot inside its day: the start from 00:00 up to 24:00, the end up to 24:00 ("00:00"
// being a slot without a usable end). Readers skip any other.
bool manualSlotWithinDay(int start, int end);

}  // namespace detail

// One weekday or one date of an employee's availability.
struct ManualEngineAvailabilityDay {
    bool enabled = false;
    bool manual = false;
    int periodMin = 30;  // the caller picks the engine's step from it
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("17:00");
    QList<detail::BreakWindow> breaks;
    QList<detail::ManualDaySlot> slots_;  // "slots"; the plain name is a Qt keyword

    static ManualEngineAvailabilityDay fromMap(const QVariantMap &map);
    // Not enabled, not manual, period 30, 09:00 to 17:00, no breaks, no slots.
    static const ManualEngineAvailabilityDay &defaultDay();
};

// What an employee may do with one segment of a service.
struct ManualEngineSegmentPermission {
    bool canReceive = true;  // may be given the segment
    bool canHandOff = true;  // may pass the rest of the service on after it
    int preference = 5;      // 1 to 10, higher is preferred

    static ManualEngineSegmentPermission fromMap(const QVariantMap &map);
};

// An employee's settings for one service.
struct ManualEngineServiceOverride {
    bool enabled = false;  // the employee performs the service
    QHash<QString, ManualEngineSegmentPermission> segmentPermissions;

    static ManualEngineServiceOverride fromMap(const QVariantMap &map);
};

struct ManualEngineEmployee {
    static constexpr qint64 kDefaultColor = 0xFF9E9E9E;

    QString id;
    QString displayName;
    qint64 color = kDefaultColor;
    bool isActive = true;
    QHash<QString, ManualEngineServiceOverride> serviceOverrides;
    QHash<QString, ManualEngineAvailabilityDay> days;           // always "mon" to "sun"
    QHash<QString, ManualEngineAvailabilityDay> dateOverrides;  // by the stored day text
    QSet<QString> closedDates;
    QList<VacationRange> vacations;  // stored order

    // Reads one "emps" entry; wrongly shaped values are skipped and their defaults kept.
    static ManualEngineEmployee fromMap(const QString &id, const QVariantMap &entry);

    // The weekday's day; the default day for a key that is no weekday.
    const ManualEngineAvailabilityDay &day(const QString &weekdayKey) const;
    // The date's override, which replaces the whole day, else the weekday's day.
    const ManualEngineAvailabilityDay &dayForDate(const QString &dayText, const QString &weekdayKey) const;
    // A closed date (exact day text) or a vacation day.
    bool isClosedOn(const QDateTime &date, const QString &dayText) const;
    // The first vacation that holds the date.
    std::optional<VacationRange> vacationRangeFor(const QDateTime &date) const;
    // Only an override of the service that is enabled counts.
    bool serviceEnabled(const QString &serviceId) const;
    // The stored permission, else the default one (may receive, may hand off, preference 5).
    ManualEngineSegmentPermission segmentPermission(const QString &serviceId, const QString &segmentId) const;
    int segmentPreference(const QString &serviceId, const QString &segmentId) const;
};

}  // namespace booking
