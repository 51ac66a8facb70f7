#pragma once

// One used-slots document read into memory: the equipment keys in use (with their
// 15-minute projections) and the employee locks, including locks rebuilt from older
// documents that hold only employee keys.

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace booking {

// The id under which a lock is stored in "l": reservation id, employee id, start minute and
// end minute joined by "_" (for example "R_emp_1_540_630"). Readers never parse it.
struct UsedSlotLockId {
    static QString of(const QString &reservationId, const QString &employeeId, int startMinute, int endMinute);
};

// One employee lock: [startMinute, endMinute) of day `dateYmd`, held by `reservationId`.
struct UsedSlotEmployeeLock {
    QString lockId;
    QString reservationId;
    QString employeeId;
    QString dateYmd;
    int startMinute = 0;
    int endMinute = 0;

    // A lock from the stored value under `lockId` in "l"; none when the value is not a map,
    // lacks "i", "d" or "r", or "s" is not below "e".
    static std::optional<UsedSlotEmployeeLock> fromMap(const QString &lockId, const QVariant &value);
    // {"i", "d", "s", "e", "r"}; the lock id is the key it is stored under.
    QVariantMap toMap() const;

    friend bool operator==(const UsedSlotEmployeeLock &, const UsedSlotEmployeeLock &) = default;
};

struct UsedSlotMonthData {
    QSet<QString> usedKeys;                     // equipment keys and their projections
    QList<UsedSlotEmployeeLock> employeeLocks;  // sorted by day, employee, start, lock id

    // Parses the stored document (an empty map for a missing one). Throws
    // UsedSlotsFormatError when "k", "l" or "keys" is present but not a map.
    static UsedSlotMonthData fromStoredMap(const QVariantMap &stored);
    static const UsedSlotMonthData &empty();
};

namespace detail {

// The step between sorted minutes: the smallest positive gap, 15 when there is none.
int inferStep(const QList<int> &sortedMinutes);
// Locks for employee keys that no stored lock covers, one per run of consecutive keys.
QList<UsedSlotEmployeeLock> legacyEmployeeLocksFromKeys(const QStringList &keys);

}  // namespace detail

}  // namespace booking
