#pragma once

#include "features/calendar/slots/models/employee_schedule.h"
#include "features/calendar/slots/models/reservation_block.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace calendar {

// One active employee as the calendar's employees cache holds it.
struct EmployeeMini {
    QString id;
    QString displayName;
    qint64 color = kDefaultEmployeeColor;
    qint64 sortOrder = 0;
    EmployeeSchedule schedule;
    // None: the employee takes every client. A set: only clients with these uid hashes.
    std::optional<QSet<QString>> allowedClientUidHashes;

    // `hashes`: not given keeps the set, an explicit none clears the filter.
    // `newSchedule`: not given (or none) keeps the schedule.
    EmployeeMini copyWith(std::optional<std::optional<QSet<QString>>> hashes = std::nullopt,
                          std::optional<EmployeeSchedule> newSchedule = std::nullopt) const {
        EmployeeMini copy = *this;
        if (hashes) copy.allowedClientUidHashes = *hashes;
        if (newSchedule) copy.schedule = *newSchedule;
        return copy;
    }
};

}  // namespace calendar
