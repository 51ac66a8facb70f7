/*
 * Merges one desk's edits into the value stored now by comparing both with the base that desk
 * started from. mergeElements does this for lists of entries with ids; mergeFloorplan uses it for
 * elements once the plain keys are settled, and mergeZone uses it for rules, while mergeDay
 * handles the opening ranges of one day. The report is passed through these steps by reference, so
 * its counts add up over the whole merge. mergeLocationOrder stands apart: it has no base and
 * works on names alone.
 */
#include "features/settings/tables/floorplan_merge.h"

#include "features/settings/tables/editor_element.h"
#include "features/settings/tables/table_def.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "shared/base/value_readers.h"

#include <QtCore/QHash>

namespace settings::tables {

namespace {

const QString kElements = QStringLiteral("elements");
const QString kSchedule = QStringLiteral("schedule");
const QString kWeekly = QStringLiteral("weeklySchedule");
const QString kRules = QStringLiteral("rules");
const QString kDefault = QStringLiteral("defaultFloorplanId");
const QString kFloorplanId = QStringLiteral("floorplanId");

// Compares the canonical JSON of both values instead of the variants themselves, so what decides
// is the content as written, not the variant type that holds it.
bool same(const QVariant &a, const QVariant &b) { return canonicalJson(a) == canonicalJson(b); }

// Entries of a list keyed by their "id"; a repeated or missing id is told apart by how often it
// came before, so that no entry is lost.
struct Keyed {
    QStringList keys;
    QHash<QString, QVariantMap> byKey;
};

Keyed keyed(const QVariantList &list) {
    Keyed out;
    QHash<QString, int> seen;
    for (const QVariant &entry : list) {
        const auto m = base::asMap(entry);
        // An entry that is not a map gets no key and so drops out of the merge.
        if (!m) continue;
        const QString id = base::textForm(m->value(QStringLiteral("id")));
        const int n = seen.value(id, 0);
        seen.insert(id, n + 1);
        // Ids A, A, B give the keys A, A with the separator and 1, and B. Repeated ids are
        // therefore paired by position: the second A of one list is compared with the second A of
        // another.
        const QString key = n == 0 ? id : id + QLatin1Char('\x1f') + QString::number(n);
        out.keys.append(key);
        out.byKey.insert(key, *m);
    }
    return out;
}

// Each side falls back on its own when it is missing, not a number or not positive: w 900 with h 0
// gives 900 by 2000.
QSizeF worldOf(const QVariantMap &keys) {
    const QVariantMap world = base::asMap(keys.value(QStringLiteral("world"))).value_or(QVariantMap());
    const QVariant w = world.value(QStringLiteral("w")), h = world.value(QStringLiteral("h"));
    const double width = base::isNumber(w) && w.toDouble() > 0 ? w.toDouble() : 1200.0;
    const double height = base::isNumber(h) && h.toDouble() > 0 ? h.toDouble() : 2000.0;
    return QSizeF(width, height);
}

QVariantMap mapAt(const QVariantMap &m, const QString &key) {
    return base::asMap(m.value(key)).value_or(QVariantMap());
}

QVariantList listAt(const QVariantMap &m, const QString &key) {
    return base::asList(m.value(key)).value_or(QVariantList());
}

QVariantMap mergeDay(const QVariantMap &base, const QVariantMap &ours, const QVariantMap &stored, MergeReport &report) {
    if (same(ours, base)) return stored;
    if (!same(stored, base) && !same(stored, ours)) ++report.bothChanged;
    const DaySchedule b = DaySchedule::fromMap(base), o = DaySchedule::fromMap(ours), s = DaySchedule::fromMap(stored);
    // This desk changed the day: its open or closed state holds, its ranges' changes go over the
    // ranges stored now.
    DaySchedule out;
    out.enabled = o.enabled;
    // For a day this desk closed, the ranges stay empty whatever is stored.
    if (out.enabled) {
        // A moved end counts as one range removed and another added. With base 8-12 and 14-18,
        // ours 8-12 and 14-20, and stored 8-12, 14-18 and 19-22, the first loop keeps 8-12 and
        // 19-22, the second adds 14-20, and normalizeRanges receives these three.
        QList<TimeRange> ranges;
        for (const TimeRange &r : s.ranges)
            if (!b.ranges.contains(r) || o.ranges.contains(r)) ranges.append(r);
        for (const TimeRange &r : o.ranges)
            if (!b.ranges.contains(r) && !ranges.contains(r)) ranges.append(r);
        out.ranges = zone_schedule::normalizeRanges(ranges);
    }
    return out.toMap();
}

}  // namespace

QVariantList mergeElements(const QVariantList &base, const QVariantList &ours, const QVariantList &stored,
                           MergeReport &report) {
    const Keyed b = keyed(base), o = keyed(ours), s = keyed(stored);
    // The comparison includes order, so a mere reordering on another desk also counts as a save.
    if (b.keys != s.keys) report.otherSaved = true;
    QStringList resultKeys;
    QHash<QString, QVariantMap> result;
    // Walking our keys gives the result our order for the entries we hold.
    for (const QString &key : o.keys) {
        const QVariantMap mine = o.byKey.value(key);
        if (!b.byKey.contains(key)) {  // added here
            resultKeys.append(key);
            result.insert(key, mine);
            continue;
        }
        const QVariantMap was = b.byKey.value(key);
        const bool changedHere = !same(mine, was);
        if (!s.byKey.contains(key)) {  // deleted elsewhere: stays deleted
            if (changedHere) ++report.deletedElsewhere;
            continue;
        }
        const QVariantMap now = s.byKey.value(key);
        const bool changedThere = !same(now, was);
        if (changedThere) report.otherSaved = true;
        // The same edit made on both desks is no conflict.
        if (changedHere && changedThere && !same(mine, now)) ++report.bothChanged;
        resultKeys.append(key);
        result.insert(key, changedHere ? mine : now);
    }
    // This pass only reports: a key we deleted was never put into the result, and that absence is
    // the deletion.
    for (const QString &key : b.keys) {
        if (o.byKey.contains(key) || !s.byKey.contains(key)) continue;
        if (!same(s.byKey.value(key), b.byKey.value(key))) {  // deleted here, changed elsewhere
            report.otherSaved = true;
            ++report.deletedHere;
        }
    }
    // Entries added elsewhere, each after the nearest stored predecessor that the result holds.
    for (int i = 0; i < s.keys.size(); ++i) {
        const QString &key = s.keys.at(i);
        // A key in our list was settled above, even when both desks added the same id; ours stands
        // then.
        if (b.byKey.contains(key) || o.byKey.contains(key)) continue;
        report.otherSaved = true;
        qsizetype at = 0;
        // Entries placed earlier by this loop count as predecessors too, so a run keeps its order:
        // with ours A, B and stored A, X, Y, B, X goes after A and Y after X, giving A, X, Y, B.
        // An entry with no predecessor in the result goes to the front.
        for (int j = i - 1; j >= 0; --j) {
            const qsizetype found = resultKeys.indexOf(s.keys.at(j));
            if (found >= 0) {
                at = found + 1;
                break;
            }
        }
        resultKeys.insert(at, key);
        result.insert(key, s.byKey.value(key));
    }
    QVariantList out;
    out.reserve(resultKeys.size());
    for (const QString &key : resultKeys) out.append(result.value(key));
    return out;
}

FloorplanMerge mergeFloorplan(const FloorplanBase &base, const QVariantMap &ours, const QVariantMap &stored) {
    FloorplanMerge out;
    static const QStringList kKeys{QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("world"),
                                   QStringLiteral("grid"), QStringLiteral("background")};
    for (const QString &key : kKeys) {
        // Each side is compared with the base in its own form, ours with edited and stored with
        // stored. Crossing them would make a mere difference of form look like a change.
        const bool changedHere = !same(ours.value(key), base.edited.value(key));
        const bool changedThere = !same(stored.value(key), base.stored.value(key));
        if (changedThere) out.report.otherSaved = true;
        if (changedHere || !changedThere) {
            // This desk's change, or the editor's own form of a value nobody else changed.
            if (changedHere && changedThere && !same(stored.value(key), ours.value(key))) ++out.report.bothChanged;
            out.write.insert(key, ours.value(key));
            out.result.insert(key, ours.value(key));
        } else {
            out.result.insert(key, stored.value(key));
        }
    }
    // Needs the merged world, so it has to follow the loop above. Reading the stored elements and
    // turning them back into maps brings them to the form that base.edited and ours already have.
    const QVariantList storedElements = elementsToMaps(readElements(listAt(stored, kElements), worldOf(out.result)));
    const QVariantList merged =
        mergeElements(listAt(base.edited, kElements), listAt(ours, kElements), storedElements, out.report);
    out.result.insert(kElements, merged);
    // The stored list is rewritten whenever it differs from the merged one (also when only its
    // stored form differs from the editor's, as an older desk may have written it).
    if (!same(QVariant(merged), stored.value(kElements))) out.write.insert(kElements, merged);
    return out;
}

ZoneMerge mergeZone(const QVariantMap &base, const QVariantMap &ours, const QVariantMap &stored,
                    const QStringList &liveFloorplans) {
    ZoneMerge out;
    // Starting from the stored entry carries its other keys over unchanged.
    out.zone = stored;
    MergeReport &report = out.report;

    const QVariantMap baseSchedule = mapAt(base, kSchedule), ourSchedule = mapAt(ours, kSchedule);
    QVariantMap schedule = mapAt(stored, kSchedule);
    if (!same(schedule.value(kDefault), baseSchedule.value(kDefault)) ||
        !same(schedule.value(kRules), baseSchedule.value(kRules)))
        report.otherSaved = true;

    const QVariant ourDefault = ourSchedule.value(kDefault);
    if (!same(ourDefault, baseSchedule.value(kDefault))) {
        const QVariant storedDefault = schedule.value(kDefault);
        if (!same(storedDefault, baseSchedule.value(kDefault)) && !same(storedDefault, ourDefault))
            ++report.bothChanged;
        // A cleared default gives an empty id and is written, since it names no floor plan. An id
        // that is no longer live leaves the stored default in place.
        const QString id = base::isNone(ourDefault) ? QString() : base::textForm(ourDefault);
        if (!id.isEmpty() && !liveFloorplans.contains(id)) {
            ++out.droppedFloorplanRefs;
        } else {
            schedule.insert(kDefault, ourDefault);
        }
    }
    // The schedule always carries this key, with an explicit null when there is no default.
    if (!schedule.contains(kDefault)) schedule.insert(kDefault, QVariant::fromValue(nullptr));

    const QVariantList baseRules = listAt(baseSchedule, kRules), ourRules = listAt(ourSchedule, kRules);
    if (!same(QVariant(ourRules), QVariant(baseRules))) {
        QVariantList rules = mergeElements(baseRules, ourRules, listAt(schedule, kRules), report);
        QVariantList kept;
        for (const QVariant &entry : rules) {
            // Matched by content, not by id: mine marks an entry equal to one of our rules,
            // unchanged one equal to a rule in the base. Only entries that are mine and not
            // unchanged face the live check, so a rule this desk never touched stays in the list.
            bool mine = false, unchanged = false;
            for (const QVariant &r : ourRules) mine = mine || same(r, entry);
            for (const QVariant &r : baseRules) unchanged = unchanged || same(r, entry);
            // A rule this desk wrote that names a floor plan deleted meanwhile is not written back.
            const QString plan = base::textForm(entry.toMap().value(kFloorplanId));
            if (mine && !unchanged && !liveFloorplans.contains(plan)) {
                ++out.droppedFloorplanRefs;
                continue;
            }
            kept.append(entry);
        }
        schedule.insert(kRules, kept);
    } else if (!schedule.contains(kRules)) {
        schedule.insert(kRules, QVariantList());
    }
    out.zone.insert(kSchedule, schedule);

    const QVariantMap baseWeek = mapAt(base, kWeekly), ourWeek = mapAt(ours, kWeekly);
    QVariantMap week = mapAt(stored, kWeekly);
    if (!same(QVariant(week), QVariant(baseWeek))) report.otherSaved = true;
    // week starts as the stored week, so days this desk left alone keep what is stored there.
    for (const QString &key : WeeklySchedule::dayKeys()) {
        const QVariantMap b = mapAt(baseWeek, key), o = mapAt(ourWeek, key);
        if (same(QVariant(o), QVariant(b))) continue;
        week.insert(key, mergeDay(b, o, mapAt(week, key), report));
    }
    out.zone.insert(kWeekly, week);
    return out;
}

QStringList mergeLocationOrder(const QStringList &ours, const QStringList &stored) {
    QStringList result;
    auto indexIn = [](const QStringList &list, const QString &name) -> qsizetype {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (sameLocation(list.at(i), name)) return i;
        return -1;
    };
    // Takes each name once and in the stored spelling, so our list decides only the order.
    for (const QString &raw : ours) {
        const qsizetype at = indexIn(stored, raw);
        if (at >= 0 && indexIn(result, raw) < 0) result.append(stored.at(at).trimmed());
    }
    // With ours Bar, Hall and stored Hall, Garden, Bar, the first pass gives Bar, Hall; Garden
    // then follows Hall, its stored predecessor, giving Bar, Hall, Garden. Blank stored names are
    // skipped here.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QString name = stored.at(i).trimmed();
        if (name.isEmpty() || indexIn(result, name) >= 0) continue;
        qsizetype at = 0;
        for (qsizetype j = i - 1; j >= 0; --j) {
            const qsizetype found = indexIn(result, stored.at(j));
            if (found >= 0) {
                at = found + 1;
                break;
            }
        }
        result.insert(at, name);
    }
    return result;
}

}  // namespace settings::tables
