/*
 * Reads a used-slots document into a set of equipment keys and one sorted list of employee locks.
 * UsedSlotMonthData::fromStoredMap drives the work: it reads "k" and "l" first, then goes through
 * "keys", where employee keys not covered by a stored lock are collected and rebuilt into locks by
 * legacyEmployeeLocksFromKeys. Entries that cannot be read are skipped one by one, so a bad entry
 * does not cost the rest of the document.
 */
#include "shared/booking/used_slot_month_data.h"

#include "shared/base/value_readers.h"
#include "shared/booking/used_slot_keys.h"

#include <algorithm>
#include <climits>

namespace booking {

QString UsedSlotLockId::of(const QString &reservationId, const QString &employeeId, int startMinute, int endMinute) {
    return reservationId + QLatin1Char('_') + employeeId + QLatin1Char('_') + QString::number(startMinute) +
           QLatin1Char('_') + QString::number(endMinute);
}

// The id is taken as given and not compared with the fields. A lock must have a positive length,
// so equal "s" and "e" are refused too.
std::optional<UsedSlotEmployeeLock> UsedSlotEmployeeLock::fromMap(const QString &lockId, const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = value.toMap();
    const QString i = base::textForm(m.value(QStringLiteral("i"))).trimmed();
    const QString d = base::textForm(m.value(QStringLiteral("d"))).trimmed();
    const QString r = base::textForm(m.value(QStringLiteral("r"))).trimmed();
    const auto s = detail::readInt(m.value(QStringLiteral("s")));
    const auto e = detail::readInt(m.value(QStringLiteral("e")));
    if (i.isEmpty() || d.isEmpty() || r.isEmpty() || !s || !e || *s >= *e) return std::nullopt;
    // The start is already known to be below the end, so one bound for each is enough to make both
    // casts keep their value.
    if (*s < INT_MIN || *e > INT_MAX) return std::nullopt;
    return UsedSlotEmployeeLock{lockId, r, i, d, static_cast<int>(*s), static_cast<int>(*e)};
}

QVariantMap UsedSlotEmployeeLock::toMap() const {
    return {{QStringLiteral("i"), employeeId},
            {QStringLiteral("d"), dateYmd},
            {QStringLiteral("s"), qint64(startMinute)},
            {QStringLiteral("e"), qint64(endMinute)},
            {QStringLiteral("r"), reservationId}};
}

namespace detail {

// Expects sorted input. For 540, 570, 585 the gaps are 30 and 15, so the step is 15; zero gaps are
// passed over.
int inferStep(const QList<int> &sortedMinutes) {
    if (sortedMinutes.size() < 2) return 15;
    int best = 0;
    for (qsizetype i = 1; i < sortedMinutes.size(); ++i) {
        const int diff = sortedMinutes[i] - sortedMinutes[i - 1];
        if (diff > 0 && (best == 0 || diff < best)) best = diff;
    }
    return best > 0 ? best : 15;
}

QList<UsedSlotEmployeeLock> legacyEmployeeLocksFromKeys(const QStringList &keys) {
    struct Group {
        QString employee;
        QString day;
        QList<int> minutes;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const QString &key : keys) {
        const auto parsed = parseUsedSlotKey(key);
        if (!parsed) continue;
        const QString name = parsed->owner + QLatin1Char('|') + parsed->day;
        auto it = groupIndex.constFind(name);
        if (it == groupIndex.cend()) {
            it = groupIndex.insert(name, groups.size());
            groups.append(Group{parsed->owner, parsed->day, {}});
        }
        groups[*it].minutes.append(parsed->minute);
    }

    QList<UsedSlotEmployeeLock> locks;
    for (Group &g : groups) {
        std::sort(g.minutes.begin(), g.minutes.end());
        const int step = inferStep(g.minutes);
        int runIndex = 0;
        // `last` is the start of the run's final key, so a step is added to reach the end of the
        // lock. Keys at 540, 555 and 570 give a lock of 540 to 585 whose id ends in "|540|570|0".
        // The reservation id is the fixed text "legacy", since the keys do not say which
        // reservation holds them.
        const auto close = [&](int runStart, int last) {
            const QString id =
                QStringList{
                    QStringLiteral("legacy"), g.employee, g.day, QString::number(runStart), QString::number(last),
                    QString::number(runIndex)}
                    .join(QLatin1Char('|'));
            locks.append(UsedSlotEmployeeLock{id, QStringLiteral("legacy"), g.employee, g.day, runStart, last + step});
            ++runIndex;
        };
        int runStart = g.minutes.first();
        int previous = runStart;
        for (qsizetype i = 1; i < g.minutes.size(); ++i) {
            const int minute = g.minutes[i];
            // With 540, 555, 600 the step is 15, so the gap of 45 closes 540 to 570 and starts a
            // run that becomes 600 to 615.
            if (minute - previous != step) {
                close(runStart, previous);
                runStart = minute;
            }
            previous = minute;
        }
        close(runStart, previous);
    }
    return locks;
}

}  // namespace detail

UsedSlotMonthData UsedSlotMonthData::fromStoredMap(const QVariantMap &stored) {
    const QVariantMap k = mapField(stored, QStringLiteral("k"));
    const QVariantMap l = mapField(stored, QStringLiteral("l"));
    const QVariantMap keys = mapField(stored, QStringLiteral("keys"));

    UsedSlotMonthData out;
    // Only a stored bool counts as set; a number 1 or the text "true" leaves the key unused.
    const auto isTrue = [](const QVariant &v) { return v.typeId() == QMetaType::Bool && v.toBool(); };
    for (auto it = k.cbegin(); it != k.cend(); ++it) {
        if (isTrue(it.value())) addEquipmentKeyWithPeriodProjection(out.usedKeys, it.key());
    }
    for (auto it = l.cbegin(); it != l.cend(); ++it) {
        if (auto lock = UsedSlotEmployeeLock::fromMap(it.key(), it.value())) out.employeeLocks.append(*lock);
    }
    QStringList legacyKeys;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (!isTrue(it.value())) continue;
        if (isEquipmentUsedSlotKey(it.key())) {
            addEquipmentKeyWithPeriodProjection(out.usedKeys, it.key());
            continue;
        }
        const auto parsed = parseUsedSlotKey(it.key());
        if (!parsed) continue;
        // Needs the locks of "l" to be loaded already. The end is exclusive: a lock of 540 to 600
        // covers a key at 585 but not one at 600. Without this test a document holding both forms
        // would report the same time twice.
        const bool covered =
            std::any_of(out.employeeLocks.cbegin(), out.employeeLocks.cend(), [&](const UsedSlotEmployeeLock &lock) {
                return lock.employeeId == parsed->owner && lock.dateYmd == parsed->day &&
                       lock.startMinute <= parsed->minute && parsed->minute < lock.endMinute;
            });
        if (!covered) legacyKeys.append(it.key());
    }
    // Added after the loop, so keys are checked against stored locks and not against rebuilt ones.
    out.employeeLocks.append(detail::legacyEmployeeLocksFromKeys(legacyKeys));
    // The lock id settles ties, which keeps the order independent of how the locks were collected.
    // Days compare as text, which is date order for the padded year-month-day form.
    std::sort(out.employeeLocks.begin(), out.employeeLocks.end(),
              [](const UsedSlotEmployeeLock &a, const UsedSlotEmployeeLock &b) {
                  if (a.dateYmd != b.dateYmd) return a.dateYmd < b.dateYmd;
                  if (a.employeeId != b.employeeId) return a.employeeId < b.employeeId;
                  if (a.startMinute != b.startMinute) return a.startMinute < b.startMinute;
                  return a.lockId < b.lockId;
              });
    return out;
}

// One shared instance, created on first use and alive until the program ends, so callers may hold
// the reference.
const UsedSlotMonthData &UsedSlotMonthData::empty() {
    static const UsedSlotMonthData instance;
    return instance;
}

}  // namespace booking
