#pragma once

// Which stored vacations leave the employees list at the start of a new vacation year
// (1 July): vacations that ended before it are dropped, those that began before it start on it.

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace calendar {

struct VacationRetentionPlan {
    // Employee id -> the employee's new list of vacation maps; only employees whose list changes.
    QMap<QString, QVariantList> keptByEmployee;
    bool hasChanges() const { return !keptByEmployee.isEmpty(); }
};

// 1 July of this year from July on, of the previous year from January to June (local midnight).
QDateTime activeVacationCycleStart(const QDateTime &now);

// The plan for the employees list document's data as read at `now`.
VacationRetentionPlan buildVacationRetentionPlan(const QVariantMap &data, const QDateTime &now);

}  // namespace calendar
