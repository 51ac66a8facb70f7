#pragma once

// When an employee works, read from the employee's entry of the employees list: weekly days,
// date overrides, closed days and vacation ranges. Used by the calendar's working-hours view
// and the vacation report.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

// [startMinute, endMinute) of a day.
struct EmployeeMinuteRange {
    int startMinute = 0;
    int endMinute = 0;

    bool isValid() const { return startMinute >= 0 && endMinute <= 1440 && startMinute < endMinute; }
    // Start from "startHm" (else "start"), end from "endHm" (else "end"); none unless both read
    // and start < end.
    static std::optional<EmployeeMinuteRange> fromMap(const QVariantMap &map);
    friend bool operator==(const EmployeeMinuteRange &, const EmployeeMinuteRange &) = default;
};

struct EmployeeWorkDay {
    bool enabled = false;
    bool manual = false;
    EmployeeMinuteRange shift;
    QList<EmployeeMinuteRange> breaks;
    QList<EmployeeMinuteRange> slots_;  // "slots" (a Qt keyword macro)

    static EmployeeWorkDay fromMap(const QVariantMap &map);
    QList<EmployeeMinuteRange> workingWindows() const;
};

// Two local calendar days, both included.
struct EmployeeDateRange {
    QDate start;
    QDate end;

    static std::optional<EmployeeDateRange> fromMap(const QVariantMap &map);
    bool contains(const QDateTime &date) const;
    bool contains(const QDate &day) const { return day >= start && day <= end; }
    friend bool operator==(const EmployeeDateRange &, const EmployeeDateRange &) = default;
};

struct EmployeeSchedule {
    bool hasAvailability = false;
    QMap<QString, EmployeeWorkDay> days;           // "mon".."sun"
    QMap<QString, EmployeeWorkDay> dateOverrides;  // "yyyy-MM-dd"
    QSet<QString> closedDays;
    QList<EmployeeDateRange> vacationRanges;

    static EmployeeSchedule fromEmployeeMap(const QVariantMap &entry);
    EmployeeSchedule copyWith(const QList<EmployeeDateRange> &newVacationRanges) const;

    QList<EmployeeMinuteRange> scheduledWorkingWindowsFor(const QDateTime &date) const;
    QList<EmployeeMinuteRange> workingWindowsFor(const QDateTime &date) const;
    bool countsAsAnnualLeaveDay(const QDateTime &date) const;

private:
    const EmployeeWorkDay *dayFor(const QDate &day) const;
};

namespace detail {

// "H:mm" with hour 0..24 (24 only as "24:00") and minute 0..59; none otherwise.
std::optional<int> hmToMinutes(const QVariant &value);
QList<EmployeeMinuteRange> normalizedRanges(const QList<EmployeeMinuteRange> &ranges);
bool isClosedVacationValue(const QVariant &value);
std::optional<QDate> dateOnlyFrom(const QVariant &value);
QString ymd(const QDate &day);
// "mon".."sun" for a date.
QString weekdayKey(const QDate &day);

}  // namespace detail

}  // namespace calendar
