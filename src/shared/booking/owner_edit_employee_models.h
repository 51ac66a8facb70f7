#pragma once

// The employee as the owner's edits of existing reservations see it: one entry of the
// employees list with its weekly availability, date overrides, vacation days and ranges.
// Times stay "HH:mm" texts as stored; they become minutes only inside the availability test.
// (The employee screens have an `Employee` of their own in another namespace.) The desk's edits
// and move planning and the backend's move function read employees through it.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace booking {

struct TimeRange {
    QString start;
    QString end;
    static TimeRange fromMap(const QVariantMap &map);
};

struct BreakWindow {
    QString start;
    QString end;
    static BreakWindow fromMap(const QVariantMap &map);
};

struct ManualSlot {
    QString start;
    QString end;
    static ManualSlot fromMap(const QVariantMap &map);
};

struct AvailabilityDay {
    bool enabled = false;
    bool manual = false;
    int periodMin = 30;
    TimeRange shift{QStringLiteral("00:00"), QStringLiteral("00:00")};
    QList<BreakWindow> breaks;
    QList<ManualSlot> slots_;  // "slots" (a Qt keyword macro)

    static AvailabilityDay fromMap(const QVariantMap &map);
    static const AvailabilityDay &dayOff();
};

struct EmployeeAvailability {
    QMap<QString, AvailabilityDay> days;           // exactly "mon".."sun"
    QMap<QString, AvailabilityDay> dateOverrides;  // by the stored date text

    static EmployeeAvailability fromMap(const QVariantMap &map);
    AvailabilityDay dayForDate(const QString &dateText, const QString &weekdayKey) const;
    AvailabilityDay day(const QString &weekdayKey) const;
};

// Only the calendar dates of start and end count; both ends are included.
struct EmployeeVacationRange {
    QDateTime start;
    QDateTime end;

    static std::optional<EmployeeVacationRange> fromMap(const QVariantMap &map);
    bool contains(const QDateTime &date) const;
};

struct EmployeeVacationDay {
    bool closed = true;
    static EmployeeVacationDay fromAny(const QVariant &value);
};

struct Employee {
    QString id;
    QString name;
    qint64 color = 0xFF9E9E9E;
    bool isActive = true;
    EmployeeAvailability availability;
    QMap<QString, EmployeeVacationDay> vacationDays;
    QList<EmployeeVacationRange> vacationRanges;

    // Never fails: unreadable values take their defaults.
    static Employee fromMap(const QString &id, const QVariantMap &map);
    std::optional<EmployeeVacationRange> vacationRangeFor(const QDateTime &date) const;
};

namespace detail {

// "true"/"1" true, "false"/"0" false, a number true unless 0; no value otherwise.
std::optional<bool> asBool(const QVariant &value);
// An integer, a truncated number, or a trimmed text in decimal (optional sign) or "0x" hex.
std::optional<qint64> asInt(const QVariant &value);
QString resolveName(const QString &id, const QVariantMap &map);
QVariantMap extractAvailabilityMap(const QVariant &value);
std::optional<QDateTime> parseDateOnly(const QVariant &value);

}  // namespace detail

}  // namespace booking
