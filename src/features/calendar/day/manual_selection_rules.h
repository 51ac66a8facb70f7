#pragma once

// The owner's manual selection of free time on one lane, as rules without a screen: minutes
// snapped and clamped, the free test against the day's reservations, and what a tap, a long
// press or a drag on a lane makes of the selection. Times are minutes from the selected day's
// midnight (1440 is 24:00); every range is half-open.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/calendar_slots_desktop_shell_state.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace calendar::detail {

// 0..1440.
int clampMinute(int minute);
// Rounded down to the step (15 when the step is below 1), then clamped.
int snapFloor(int minute, int step);
// The local date-time of the clamped minute on the day; 1440 is the next day's midnight.
QDateTime fromMinuteOfDay(const QDate &day, int minute);
// No live block of the employee overlaps [min(a, b), max(a, b)); an empty range is not free.
// A block's minutes count from `day`'s midnight, so one that ends on a later date ends at 1440.
bool isRangeFree(const QString &employeeId, int a, int b, const QList<ReservationBlock> &dayBlocks, const QDate &day);

// What the lanes' gestures make of a selection; none when it stays as it is.
struct SelectionInput {
    QString employeeId;
    int step = 15;
    QList<ReservationBlock> dayBlocks;
    QDate selectedDay;
    bool dense = false;
};
std::optional<ManualSelection> selectionAfterLongPress(const ManualSelection &current, const SelectionInput &in,
                                                       int minute);
std::optional<ManualSelection> selectionAfterTap(const ManualSelection &current, const SelectionInput &in, int minute);
std::optional<ManualSelection> selectionAfterDrag(const ManualSelection &current, const SelectionInput &in,
                                                  int fromMinute, int toMinute);

// "09:00–10:30  •  Ana"; empty unless the selection is complete. The employee's name from
// `employees`, else its id.
QString selectionLabel(const ManualSelection &selection, const QDate &selectedDay,
                       const QList<EmployeeMini> &employees);

}  // namespace calendar::detail
