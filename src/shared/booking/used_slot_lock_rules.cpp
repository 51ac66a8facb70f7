/*
 * Derives a reservation's employee locks and builds the merge map that takes its entries out of a
 * used-slots document. Locks come from the reservation's own start and end where those describe
 * the work, otherwise from its slot keys, which are parsed, grouped by day and joined into runs.
 * The builders finish in lockOf, so a lock's id follows from its reservation, employee and
 * minutes. releaseUsedSlotDeleteMergeData then compares those ids, and the reservation id itself,
 * with what the document holds. Nothing is kept between calls; functions take maps and return new
 * values.
 */
#include "shared/booking/used_slot_lock_rules.h"

#include "platform/docs/model/value.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_keys.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <climits>

namespace booking {

using base::textForm;
using booking::UsedSlotEmployeeLock;
using booking::UsedSlotLockId;

namespace {

QString trimmedText(const QVariantMap &data, const char *key) {
    return textForm(data.value(QString::fromLatin1(key))).trimmed();
}

// A key that is present but holds a none value counts as missing, so
// buildEmployeeLocksFromReservationData can move on to the other spelling of a field.
bool hasValue(const QVariantMap &data, const QString &key) {
    const auto it = data.constFind(key);
    return it != data.cend() && !base::isNone(*it);
}

// The id is made from the same values the lock carries, so rebuilding a lock from unchanged data
// gives the same id again. The release depends on this when it looks ids up in "l".
UsedSlotEmployeeLock lockOf(const QString &reservationId, const QString &employeeId, const QString &day, int start,
                            int end) {
    return UsedSlotEmployeeLock{
        UsedSlotLockId::of(reservationId, employeeId, start, end), reservationId, employeeId, day, start, end};
}

}  // namespace

int minuteOfDay(const QDateTime &dt) { return booking::localMinuteOfDay(dt); }

// The id inside the data wins over the document id, and both are trimmed. The result becomes part
// of lock ids and is compared with the trimmed "r" of stored locks, so stray blanks would stop a
// match.
QString resolveReservationIdForLocks(const QVariantMap &data, const QString &documentId) {
    const QString id = trimmedText(data, "reservationId");
    return id.isEmpty() ? documentId.trimmed() : id;
}

// Month and day are padded to two digits, so 5 March 2024 gives "2024-03-05". Days are compared as
// plain text elsewhere, for equality in buildEmployeeLocksOfKnownLengths and for order when month
// data is sorted, and both need this fixed form.
QString ymdFromDate(const QDateTime &date) {
    const QDate d = booking::localDate(date);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// A stored "dateYmd" is returned as it stands, without a check of its form. Otherwise the day is
// that of "startAt" in local time, and the result is empty when "startAt" is no timestamp either.
QString resolveReservationDateYmd(const QVariantMap &data) {
    const QString ymd = trimmedText(data, "dateYmd");
    if (!ymd.isEmpty()) return ymd;
    if (const auto ts = docs::asTimestamp(data.value(QStringLiteral("startAt")))) {
        return ymdFromDate(booking::localDateTimeFromMs(ts->toMillis()));
    }
    return {};
}

// The explicit id comes first, then the day, and the month is reached only when no day can be
// found. The result is empty when all three are missing, so the caller has to handle that.
QString resolveUsedSlotsDocId(const QVariantMap &data) {
    const QString id = trimmedText(data, "usedSlotsDocId");
    if (!id.isEmpty()) return id;
    const QString ymd = resolveReservationDateYmd(data);
    if (!ymd.isEmpty()) return ymd;
    return trimmedText(data, "monthYyyyMm");
}

// Works on a copy and fills in blank fields only, so values the reservation already has are kept.
// The slug is cut from the collection name only when that name has the expected prefix; without it
// "citySlug" stays as it was.
QVariantMap withReservationPathFallbacks(const QVariantMap &data, const base::BusinessPath &business) {
    QVariantMap out = data;
    const QString cityCollection = business.cityCollection();
    if (trimmedText(data, "businessId").isEmpty()) out.insert(QStringLiteral("businessId"), business.businessId());
    if (trimmedText(data, "citySlug").isEmpty() && base::BusinessPath::hasCityCollectionPrefix(cityCollection)) {
        out.insert(QStringLiteral("citySlug"), base::BusinessPath::citySlugOf(cityCollection));
    }
    return out;
}

bool parseBool(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Numbers have to be handled before the text comparison: 2 is true as a number, but the text
    // "2" is not one of the accepted words.
    if (base::isNumber(value)) return value.toDouble() != 0;
    if (base::isNone(value)) return false;
    const QString t = textForm(value).trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

KeysByEmployee parseUsedSlotKeysByEmployee(const QVariant &value) {
    KeysByEmployee out;
    if (value.typeId() != QMetaType::QVariantMap) return out;
    const QVariantMap m = value.toMap();
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        const QString employee = it.key().trimmed();
        // An employee whose list is empty still gets an entry. That makes the result non-empty,
        // which keeps buildEmployeeLocksFromReservationData from falling back to the plain
        // "usedSlotKeys".
        if (employee.isEmpty() || it.value().typeId() != QMetaType::QVariantList) continue;
        QStringList keys;
        for (const QVariant &e : it.value().toList()) {
            if (base::isNone(e)) continue;
            keys << textForm(e);
        }
        // Two stored names can become equal once trimmed, such as " e1" and "e1". The later one
        // replaces the keys but keeps the earlier place, so an employee appears once in the
        // result.
        const auto existing =
            std::find_if(out.begin(), out.end(), [&](const auto &entry) { return entry.first == employee; });
        if (existing != out.end()) existing->second = keys;
        else out.append({employee, keys});
    }
    return out;
}

// Turns "9:30" into 9 * 60 + 30 = 570. Exactly two whole numbers around one colon are needed; they
// are not held to clock ranges, so "24:00" gives 1440.
std::optional<int> detail::parseKeyMinute(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    const auto h = base::parseIntegerText(parts[0]);
    const auto m = base::parseIntegerText(parts[1]);
    if (!h || !m) return std::nullopt;
    const qint64 minute = *h * 60 + *m;
    // Checked on the wide value, because the cast below would otherwise change a number that does
    // not fit an int.
    if (minute < INT_MIN || minute > INT_MAX) return std::nullopt;
    return static_cast<int>(minute);
}

// Takes the smallest positive gap, so the input must be sorted. For 540, 555, 555, 600 the gaps
// are 15, 0 and 45 and the step is 15; the zero from the repeat is ignored. The fallback is at
// least 1, so a range built with the step is not empty.
int detail::inferRangeStep(const QList<int> &sortedMinutes, int singleKeyStep) {
    const int fallback = singleKeyStep > 0 ? singleKeyStep : 1;
    if (sortedMinutes.size() < 2) return fallback;
    int best = 0;
    for (qsizetype i = 1; i < sortedMinutes.size(); ++i) {
        const int diff = sortedMinutes[i] - sortedMinutes[i - 1];
        if (diff > 0 && (best == 0 || diff < best)) best = diff;
    }
    return best > 0 ? best : fallback;
}

// Keys have the form owner|day|time, and malformed ones are skipped. Runs are formed separately
// for each owner and day, but the owner is not returned: the caller gives the ranges to the
// employee under whom the keys were listed.
QList<detail::EmployeeRange> detail::rangesFromUsedSlotKeys(const QStringList &keys, int singleKeyStep) {
    struct Group {
        QString day;
        QList<int> minutes;
    };
    QList<Group> groups;
    // Holds positions in `groups` rather than pointers, since appending a group may move the
    // others in memory.
    QHash<QString, qsizetype> index;
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1String("res_"))) continue;
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.size() != 3) continue;
        const QString owner = parts[0].trimmed();
        const QString day = parts[1].trimmed();
        if (owner.isEmpty() || day.isEmpty()) continue;
        const auto minute = parseKeyMinute(parts[2]);
        if (!minute) continue;
        const QString name = owner + QLatin1Char('|') + day;
        auto it = index.constFind(name);
        if (it == index.cend()) {
            // The size before the append is the position the new group is about to take, so these
            // two statements must keep their order.
            it = index.insert(name, groups.size());
            groups.append(Group{day, {}});
        }
        groups[*it].minutes.append(*minute);
    }

    QList<EmployeeRange> out;
    for (Group &g : groups) {
        std::sort(g.minutes.begin(), g.minutes.end());
        const int step = inferRangeStep(g.minutes, singleKeyStep);
        // A group is created only when a minute is about to be added to it, so there is a first
        // element.
        int runStart = g.minutes.first();
        int previous = runStart;
        for (qsizetype i = 1; i < g.minutes.size(); ++i) {
            const int minute = g.minutes[i];
            // Repeats and gaps of one step continue the run. With 540, 555, 570, 630 the step is
            // 15; the gap of 60 closes 540 to 585, and the last run becomes 630 to 645. A lone 540
            // with a step of 1 gives 540 to 541.
            if (minute - previous > step) {
                out.append({g.day, runStart, previous + step});
                runStart = minute;
            }
            previous = minute;
        }
        out.append({g.day, runStart, previous + step});
    }
    return out;
}

QList<UsedSlotEmployeeLock> detail::buildEmployeeLocksFromUsedSlotKeysByEmployee(const QString &lockReservationId,
                                                                                 const KeysByEmployee &keysByEmployee,
                                                                                 int singleKeyStep) {
    QList<UsedSlotEmployeeLock> out;
    for (const auto &[employee, keys] : keysByEmployee) {
        for (const EmployeeRange &r : rangesFromUsedSlotKeys(keys, singleKeyStep)) {
            out.append(lockOf(lockReservationId, employee, r.day, r.startMinute, r.endMinute));
        }
    }
    return out;
}

QList<ActiveSegmentSpan> activeSegmentSpans(const QVariant &segmentPlan) {
    QList<ActiveSegmentSpan> out;
    if (segmentPlan.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &e : segmentPlan.toList()) {
        if (e.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = e.toMap();
        if (trimmedText(m, "kind").toLower() != QLatin1String("active")) continue;
        const QString employee = trimmedText(m, "employeeId");
        const auto start = booking::timestampOrWallClock(m.value(QStringLiteral("startAt")));
        const auto end = booking::timestampOrWallClock(m.value(QStringLiteral("endAt")));
        // Full date-times are compared, so a segment that crosses midnight is accepted. Its span
        // stops at the end of the first day: 23:00 to 01:00 becomes 1380 to 1440.
        if (employee.isEmpty() || !start || !end || !(*start < *end)) continue;
        const int startMinute = minuteOfDay(*start);
        // A segment ending at midnight ends at minute 1440 of its own day.
        const int endMinute = booking::localDate(*end) == booking::localDate(*start) ? minuteOfDay(*end) : 24 * 60;
        out.append({employee, ymdFromDate(*start), startMinute, endMinute});
    }
    return out;
}

QList<UsedSlotEmployeeLock> buildEmployeeLocksOfKnownLengths(const QString &lockReservationId,
                                                             const KeysByEmployee &keysByEmployee,
                                                             const QList<ActiveSegmentSpan> &spans, int slotPeriodMin) {
    const int period = slotPeriodMin > 0 ? slotPeriodMin : 1;
    QList<UsedSlotEmployeeLock> out;
    for (const auto &[employee, keys] : keysByEmployee) {
        // Ranges by day, days in the order of their first key.
        QList<std::pair<QString, QList<std::pair<int, int>>>> byDay;
        for (const QString &key : keys) {
            if (key.startsWith(QLatin1String("res_"))) continue;
            const QStringList parts = key.split(QLatin1Char('|'));
            if (parts.size() != 3 || parts[0].trimmed().isEmpty()) continue;
            const QString day = parts[1].trimmed();
            const auto minute = detail::parseKeyMinute(parts[2]);
            if (day.isEmpty() || !minute) continue;
            // One slot period is the starting assumption, replaced by the first span that holds
            // the key. With a period of 15 and a span of 540 to 600, keys at 540 and 555 both give
            // 540 to 600, while a key at 600 lies outside and gives 600 to 615. These touch, so
            // one lock of 540 to 615 results.
            std::pair<int, int> range{*minute, *minute + period};
            for (const ActiveSegmentSpan &span : spans) {
                if (span.employeeId == employee && span.day == day && span.startMinute <= *minute &&
                    *minute < span.endMinute) {
                    range = {span.startMinute, span.endMinute};
                    break;
                }
            }
            auto it = std::find_if(byDay.begin(), byDay.end(), [&day](const auto &e) { return e.first == day; });
            if (it == byDay.end()) {
                byDay.append({day, {}});
                // The iterator is taken again because the append may have moved the list's
                // storage.
                it = std::prev(byDay.end());
            }
            it->second.append(range);
        }
        for (auto &[day, ranges] : byDay) {
            // Merging looks only at the current run, so ranges must come in order of their start.
            // The larger end is kept because a later range can lie inside the run: 555 to 570
            // after 540 to 600 must not shorten it.
            std::sort(ranges.begin(), ranges.end());
            std::pair<int, int> run = ranges.first();
            for (qsizetype i = 1; i < ranges.size(); ++i) {
                if (ranges[i].first <= run.second) {
                    run.second = std::max(run.second, ranges[i].second);
                    continue;
                }
                out.append(lockOf(lockReservationId, employee, day, run.first, run.second));
                run = ranges[i];
            }
            // The loop writes a run when the next one begins, so the last run is still open here.
            out.append(lockOf(lockReservationId, employee, day, run.first, run.second));
        }
    }
    return out;
}

// Tries three sources in order: two employees with shared times, one employee with the
// reservation's times, then the stored slot keys. A case that lacks what it needs falls through to
// the next, and the result is empty when the keys give nothing either.
QList<UsedSlotEmployeeLock> buildEmployeeLocksFromReservationData(const QVariantMap &data,
                                                                  const QString &lockReservationId, int singleKeyStep) {
    const QString segKey = hasValue(data, QStringLiteral("segmentedservices")) ? QStringLiteral("segmentedservices")
                                                                               : QStringLiteral("segmentedServices");
    const bool segmented = parseBool(data.value(segKey));
    const bool dual = parseBool(data.value(QStringLiteral("dualEmployee")));
    const auto start = booking::timestampOrWallClock(data.value(QStringLiteral("startAt")));
    const auto end = booking::timestampOrWallClock(data.value(QStringLiteral("endAt")));
    const bool timesOk = start && end && *end > *start;
    const QString day = start ? ymdFromDate(*start) : QString();

    if (dual) {
        QStringList ids;
        const QVariant list = data.value(QStringLiteral("employeeIds"));
        if (list.typeId() == QMetaType::QVariantList) {
            for (const QVariant &e : list.toList()) {
                const QString id = textForm(e).trimmed();
                if (!id.isEmpty() && !ids.contains(id)) ids << id;
            }
        }
        // Ids were trimmed and repeats dropped, so the same employee listed twice counts as one
        // and does not qualify. This is tested before `segmented`, so a dual reservation with two
        // ids and usable times gets full-length locks either way.
        if (ids.size() == 2 && timesOk && !day.isEmpty()) {
            QList<UsedSlotEmployeeLock> out;
            for (const QString &id : ids) {
                out.append(lockOf(lockReservationId, id, day, minuteOfDay(*start), minuteOfDay(*end)));
            }
            return out;
        }
    }
    const QString employee = trimmedText(data, "employeeId");
    // A segmented reservation goes on to its keys, because one lock from start to end would also
    // cover the gaps between its segments.
    if (!segmented && !employee.isEmpty() && timesOk && !day.isEmpty()) {
        return {lockOf(lockReservationId, employee, day, minuteOfDay(*start), minuteOfDay(*end))};
    }

    KeysByEmployee byEmployee = parseUsedSlotKeysByEmployee(data.value(QStringLiteral("usedSlotKeysByEmployee")));
    const QVariant plainKeys = data.value(QStringLiteral("usedSlotKeys"));
    // The plain list names no employee of its own here, so it is used only when the per-employee
    // map gave no entry and the reservation has an "employeeId" to file it under.
    if (byEmployee.isEmpty() && !employee.isEmpty() && plainKeys.typeId() == QMetaType::QVariantList) {
        QStringList keys;
        for (const QVariant &e : plainKeys.toList()) {
            const QString key = textForm(e).trimmed();
            if (!key.isEmpty() && !key.startsWith(QLatin1String("res_"))) keys << key;
        }
        byEmployee.append({employee, keys});
    }
    return detail::buildEmployeeLocksFromUsedSlotKeysByEmployee(lockReservationId, byEmployee, singleKeyStep);
}

QVariantMap releaseUsedSlotDeleteMergeData(const QList<UsedSlotEmployeeLock> &locks, const QString &lockReservationId,
                                           const QVariantMap &usedSlotsData, const QStringList &keys) {
    const QVariantMap storedKeys = booking::mapField(usedSlotsData, QStringLiteral("keys"));
    const QVariantMap storedK = booking::mapField(usedSlotsData, QStringLiteral("k"));
    const QVariantMap storedL = booking::mapField(usedSlotsData, QStringLiteral("l"));

    QSet<QString> lockIds;
    for (const auto &lock : locks) lockIds.insert(lock.lockId);

    QVariantMap keysPart, kPart, lPart;
    for (const QString &key : keys) {
        // Deletions are written only for keys the document holds, and the key is matched exactly
        // as passed in.
        if (storedKeys.contains(key)) keysPart.insert(key, docs::FieldValue::deleteField());
        if (key.trimmed().startsWith(QLatin1String("res_")) && storedK.contains(key)) {
            kPart.insert(key, docs::FieldValue::deleteField());
        }
    }
    // Walks the stored locks rather than the given ones, so locks whose id no longer matches are
    // found by "r". If a reservation moved from 540–600 to 600–660, its old lock has another id
    // but the same reservation. `lockReservationId` should arrive trimmed, since the stored side
    // is trimmed before comparing.
    for (auto it = storedL.cbegin(); it != storedL.cend(); ++it) {
        bool release = lockIds.contains(it.key());
        if (!release && it.value().typeId() == QMetaType::QVariantMap) {
            release = textForm(it.value().toMap().value(QStringLiteral("r"))).trimmed() == lockReservationId;
        }
        if (release) lPart.insert(it.key(), docs::FieldValue::deleteField());
    }

    QVariantMap out;
    // A part with nothing to delete is left out, so the merge does not mention that field at all.
    if (!keysPart.isEmpty()) out.insert(QStringLiteral("keys"), keysPart);
    if (!kPart.isEmpty()) out.insert(QStringLiteral("k"), kPart);
    if (!lPart.isEmpty()) out.insert(QStringLiteral("l"), lPart);
    out.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
    return out;
}

}  // namespace booking
