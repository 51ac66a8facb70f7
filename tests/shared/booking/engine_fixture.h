/*
 * Turns short test literals into the maps and structs that the slot engine reads. shiftDay makes
 * the map of one day, entry copies it onto the seven weekdays and adds the enabled services, and
 * worker passes that through ManualEngineEmployee::fromMap, so a test employee is parsed from a
 * map instead of being filled in field by field. Locks, segments, opening hours and dates are
 * built directly.
 */
#pragma once

// Builders of the slot engine's inputs as the employees list and the used-slots document
// store them, so that a test reads like the documents it stands for.

#include "platform/docs/model/value.h"
#include "shared/booking/manual_engine_employee.h"
#include "shared/booking/manual_reserve_draft.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace enginetest {

// Fixes the stored type as qint64; a bare int literal would make an int variant.
inline QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

// Monday comes first because weekdayOf indexes this list by day number.
inline const QStringList &weekdays() {
    static const QStringList keys{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return keys;
}

// A working day with a shift and optional breaks ({start, end} pairs).
inline QVariantMap shiftDay(const QString &start, const QString &end, const QList<QStringList> &breaks = {}) {
    QVariantList list;
    // value() gives an empty string for a missing start or end, so a test can pass an incomplete
    // break.
    for (const auto &b : breaks) list.append(QVariantMap{{"start", b.value(0)}, {"end", b.value(1)}});
    QVariantMap day{{"enabled", true}, {"shift", QVariantMap{{"start", start}, {"end", end}}}};
    if (!list.isEmpty()) day.insert("breaks", list);
    return day;
}

// An "emps" entry that works `day` on every weekday and performs `services`.
inline QVariantMap entry(const QString &name, const QVariantMap &day, const QStringList &services = {"svc"}) {
    QVariantMap days;
    for (const QString &key : weekdays()) days.insert(key, day);
    QVariantMap overrides;
    for (const QString &s : services) overrides.insert(s, QVariantMap{{"enabled", true}});
    return {{"displayName", name}, {"availability", QVariantMap{{"days", days}}}, {"serviceOverrides", overrides}};
}

inline booking::ManualEngineEmployee worker(const QString &id, const QString &name, const QString &start = "09:00",
                                            const QString &end = "17:00") {
    return booking::ManualEngineEmployee::fromMap(id, entry(name, shiftDay(start, end)));
}

// Start and end are minutes of the day: 540 and 600 lock 09:00 to 10:00.
inline booking::UsedSlotEmployeeLock lock(const QString &employee, const QString &day, int start, int end,
                                          const QString &reservation = "other") {
    return {reservation + "_" + employee, reservation, employee, day, start, end};
}

inline QDateTime dayAt(const QString &ymd) { return QDateTime(QDate::fromString(ymd, Qt::ISODate), QTime(0, 0)); }

inline QString weekdayOf(const QString &ymd) {
    // Qt counts Monday as 1 and Sunday as 7, hence the minus one. The date must be valid: an
    // invalid one has day 0 and would index at -1.
    return weekdays().at(QDate::fromString(ymd, Qt::ISODate).dayOfWeek() - 1);
}

// The engine sorts by position, so list order matters only between equal positions.
inline booking::ServiceSegmentPick segment(const QString &id, const QString &kind, int minutes, int position) {
    booking::ServiceSegmentPick s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    s.durationMin = minutes;
    s.position = position;
    return s;
}

inline QVariantMap workingHours(const QString &start, const QString &end) {
    QVariantMap hours;
    for (const QString &key : weekdays())
        hours.insert(key, QVariantMap{{"open", true}, {"start", start}, {"end", end}});
    return hours;
}

}  // namespace enginetest
