/*
 * Tests whether a stretch of one day fits an employee by turning "HH:mm" settings into minutes of
 * the day and comparing them with the stretch's own minutes. employeeCanTakeRange runs the whole
 * chain and stops at the first rule that fails, using the other functions for hours, breaks and
 * locks. It takes the occupied locks as given, so an edit of an existing reservation first needs
 * that reservation's own locks removed with occupiedEmployeeLocksExcludingReservation. No state is
 * kept between calls, and malformed time text throws instead of counting as a refusal.
 */
#include "features/calendar/common/employee_range_rules.h"

#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/used_slot_lock_rules.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <utility>

namespace calendar::detail {

int hmToMin(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    // Exactly one colon is accepted, so "9:30:00" throws, while "9:5" passes and gives 545.
    if (parts.size() != 2) throw base::AppError::stateError(QStringLiteral("Neispravan HH:mm: ") + text);
    const auto h = base::parseIntegerText(parts[0]);
    const auto m = base::parseIntegerText(parts[1]);
    if (!h) throw base::AppError::formatError(QStringLiteral("Neispravan broj: ") + parts[0]);
    if (!m) throw base::AppError::formatError(QStringLiteral("Neispravan broj: ") + parts[1]);
    return static_cast<int>(*h * 60 + *m);
}

QString minToHm(int minutes) {
    const int h = minutes / 60;
    // The remainder of a negative number is negative in C++; adding 60 keeps the minute part
    // within 0 to 59.
    const int m = ((minutes % 60) + 60) % 60;
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// Sweeps the slots in start order, moving a cursor to the end of the stretch covered so far. For
// 540 to 660, slots 540-600 and 600-660 move it to 600 and then 660, which covers the range; if
// the second slot began at 615, the gap would refuse it.
bool manualSlotsCoverRange(int startMinute, int endMinute, const QList<booking::ManualSlot> &manualSlots,
                           int periodMin) {
    if (startMinute >= endMinute) return false;
    QList<std::pair<int, int>> pairs;
    for (const booking::ManualSlot &s : manualSlots) {
        const int a = hmToMin(s.start);
        int b = hmToMin(s.end);
        // A slot whose end is not after its start lasts one period: 540-540 with a period of 30
        // becomes 540-570. Without a positive period it is dropped by the next test.
        if (b <= a && periodMin > 0) b = a + periodMin;
        if (a < b) pairs.append({a, b});
    }
    if (pairs.isEmpty()) return false;
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    int cursor = startMinute;
    for (const auto &[a, b] : pairs) {
        if (b <= cursor) continue;
        // With the slots sorted by start, no later one can fill this gap.
        if (a > cursor) return false;
        cursor = b;
        if (cursor >= endMinute) return true;
    }
    return false;
}

bool fitsEmployeeDay(const booking::AvailabilityDay &day, int startMinute, int endMinute, int periodMin) {
    // A manual day is judged by its slots alone and its shift is not read. Otherwise the range may
    // touch both ends of the shift.
    if (day.manual) return manualSlotsCoverRange(startMinute, endMinute, day.slots_, periodMin);
    return startMinute >= hmToMin(day.shift.start) && endMinute <= hmToMin(day.shift.end);
}

// Ranges are half-open: a lock of 600-660 blocks 630-690 but not 660-720, so reservations can
// follow each other directly.
bool hasEmployeeLockConflict(const QString &dayText, const QString &employeeId, int startMinute, int endMinute,
                             const QList<booking::UsedSlotEmployeeLock> &locks) {
    return std::any_of(locks.cbegin(), locks.cend(), [&](const booking::UsedSlotEmployeeLock &lock) {
        return lock.employeeId == employeeId && lock.dateYmd == dayText && startMinute < lock.endMinute &&
               lock.startMinute < endMinute;
    });
}

QList<booking::UsedSlotEmployeeLock> occupiedEmployeeLocksExcludingReservation(
    const QString &reservationId, const booking::UsedSlotMonthData &usedSlots) {
    // Without an id there is nothing to leave out; the loop below would drop locks that have an
    // empty reservation id.
    if (reservationId.isEmpty()) return usedSlots.employeeLocks;
    QList<booking::UsedSlotEmployeeLock> out;
    for (const auto &lock : usedSlots.employeeLocks) {
        if (lock.reservationId != reservationId) out.append(lock);
    }
    return out;
}

// dayText and weekdayKey must describe the day of start, since the vacation, availability and lock
// lookups use these texts while the minutes come from start and end.
bool employeeCanTakeRange(const QString &dayText, const QString &weekdayKey, const booking::Employee &employee,
                          const QDateTime &start, const QDateTime &end,
                          const QList<booking::UsedSlotEmployeeLock> &occupiedLocks, int periodMin) {
    if (!employee.isActive) return false;
    const auto vacationDay = employee.vacationDays.constFind(dayText);
    // A vacation entry that is not closed does not refuse the day; the remaining checks still
    // decide.
    if (vacationDay != employee.vacationDays.cend() && vacationDay->closed) return false;
    if (employee.vacationRangeFor(start)) return false;
    const booking::AvailabilityDay day = employee.availability.dayForDate(dayText, weekdayKey);
    if (!day.enabled) return false;
    const int startMinute = booking::minuteOfDay(start);
    const int endMinute = booking::minuteOfDay(end);
    if (!fitsEmployeeDay(day, startMinute, endMinute, periodMin)) return false;
    for (const booking::BreakWindow &b : day.breaks) {
        const int bs = hmToMin(b.start);
        const int be = hmToMin(b.end);
        // An empty or reversed break is ignored. Touching is allowed: a break of 720-750 leaves
        // 690-720 free.
        if (bs < be && bs < endMinute && startMinute < be) return false;
    }
    return !hasEmployeeLockConflict(dayText, employee.id, startMinute, endMinute, occupiedLocks);
}

}  // namespace calendar::detail
