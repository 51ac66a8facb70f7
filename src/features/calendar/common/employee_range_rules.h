#pragma once

// Whether an employee can take a stretch of a day in an owner's edit: active, not on vacation
// or a closed day, inside the day's shift or manual slots, clear of breaks and of other
// reservations' locks. Shared by the segment edits.

#include "shared/booking/owner_edit_employee_models.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

namespace calendar::detail {

bool employeeCanTakeRange(const QString &dayText, const QString &weekdayKey, const booking::Employee &employee,
                          const QDateTime &start, const QDateTime &end,
                          const QList<booking::UsedSlotEmployeeLock> &occupiedLocks, int periodMin);
bool fitsEmployeeDay(const booking::AvailabilityDay &day, int startMinute, int endMinute, int periodMin);
bool manualSlotsCoverRange(int startMinute, int endMinute, const QList<booking::ManualSlot> &manualSlots,
                           int periodMin);
bool hasEmployeeLockConflict(const QString &dayText, const QString &employeeId, int startMinute, int endMinute,
                             const QList<booking::UsedSlotEmployeeLock> &locks);
QList<booking::UsedSlotEmployeeLock> occupiedEmployeeLocksExcludingReservation(
    const QString &reservationId, const booking::UsedSlotMonthData &usedSlots);

// "H:m" as a minute of the day, with no range check. Throws base::AppError (a state error
// "Neispravan HH:mm: <text>", or a format error for a part that is not a number).
int hmToMin(const QString &text);
// Minutes as "HH:mm", hours not wrapped (1500 gives "25:00").
QString minToHm(int minutes);

}  // namespace calendar::detail
