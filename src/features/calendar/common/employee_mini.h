#pragma once

#include "features/calendar/common/employee_schedule.h"
#include "features/calendar/common/reservation_block.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace calendar {

// The changes of EmployeeMini::copyWith: a set option replaces the field, an unset one keeps it;
// `clearAllowedClientUidHashes` drops the client filter (the employee then takes every client).
struct EmployeeMiniChanges {
    std::optional<QSet<QString>> allowedClientUidHashes{};
    bool clearAllowedClientUidHashes = false;
    std::optional<EmployeeSchedule> schedule{};
};

// One active employee as the calendar's employees cache holds it.
struct EmployeeMini {
    QString id;
    QString displayName;
    qint64 color = kDefaultEmployeeColor;
    qint64 sortOrder = 0;
    EmployeeSchedule schedule;
    // None: the employee takes every client. A set: only clients with these uid hashes.
    std::optional<QSet<QString>> allowedClientUidHashes;

    EmployeeMini copyWith(const EmployeeMiniChanges &changes) const {
        EmployeeMini copy = *this;
        if (changes.clearAllowedClientUidHashes) copy.allowedClientUidHashes.reset();
        else if (changes.allowedClientUidHashes) copy.allowedClientUidHashes = changes.allowedClientUidHashes;
        if (changes.schedule) copy.schedule = *changes.schedule;
        return copy;
    }
};

}  // namespace calendar
