#pragma once

// The cache-only updates of the app-wide employees cache that the employee screens push after
// their own document writes, so that the calendar shows a vacation or a client restriction at
// once. The cache itself lives in the calendar feature; the bootstrap registers it under this
// interface (ctx.find<core::EmployeesCacheUpdates>()) for features that cannot name it.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include "shared/base/business_path.h"

#include <optional>

namespace core {

class EmployeesCacheUpdates {
public:
    virtual ~EmployeesCacheUpdates() = default;

    // Each does nothing when the business or the employee is not cached; none writes a document.
    virtual void updateClientBookingFilter(const std::optional<QSet<QString>> &allowedClientUidHashes,
                                           const base::BusinessPath &business, const QString &employeeId) = 0;
    // Inclusive ranges of calendar days (first, last).
    virtual void updateVacationDays(const base::BusinessPath &business, const QString &employeeId,
                                    const QList<QPair<QDate, QDate>> &days) = 0;
};

}  // namespace core
