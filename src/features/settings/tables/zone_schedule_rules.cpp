/*
 * Merges opening ranges given in minutes, orders override rules, words days and times, and applies
 * edits to one zone held in memory. Each setter copies the schedule map or the week, changes the
 * copy and swaps it into m_zone through copyWith. Rules are parsed from the map again on every
 * read and sorted on each add, replace or delete, so an index is valid only for the list as last
 * read. Range edits work the same way: the day's list is read, changed, normalised and stored
 * again.
 */
#include "features/settings/tables/zone_schedule_rules.h"

#include "shared/base/value_readers.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace settings::tables {

namespace zone_schedule {

QList<TimeRange> normalizeRanges(QList<TimeRange> ranges) {
    // deleteRange may pass an empty list after removing the last range, and first() below needs at
    // least one element.
    if (ranges.isEmpty()) return {};
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TimeRange &a, const TimeRange &b) { return a.startMin < b.startMin; });
    QList<TimeRange> out;
    TimeRange current = ranges.first();
    for (int i = 1; i < ranges.size(); ++i) {
        const TimeRange &next = ranges[i];
        // The comparison is strict so that touching ranges merge: 540–720 and 720–800 become
        // 540–800, while 540–720 and 721–800 stay two.
        if (next.startMin > current.endMin) {
            out.append(current);
            current = next;
        } else {
            // The next range may lie wholly inside the current one, so the larger end is kept:
            // 540–1020 followed by 600–660 still ends at 1020.
            current.endMin = std::max(current.endMin, next.endMin);
        }
    }
    // The loop appends a range only when a later one starts past its end, so the last one is still
    // held here.
    out.append(current);
    return out;
}

QList<FloorplanScheduleRule> sortRules(QList<FloorplanScheduleRule> rules) {
    std::stable_sort(rules.begin(), rules.end(), [](const FloorplanScheduleRule &a, const FloorplanScheduleRule &b) {
        if (a.enabled != b.enabled) return a.enabled;
        if (a.days.size() != b.days.size()) return a.days.size() > b.days.size();
        if (a.startMin != b.startMin) return a.startMin > b.startMin;
        // The id settles full ties, so the result doesn't depend on the input order unless two
        // rules also share an id.
        return a.id < b.id;
    });
    return rules;
}

namespace {

QString dayOfNumber(qint64 day, Language language) {
    // Days count from 1 and the key list from 0, so 1 reads index 0 and 7 reads index 6. The check
    // also keeps at() within the list.
    if (day < 1 || day > 7) return QString::number(day);
    return dayLabel(WeeklySchedule::dayKeys().at(int(day - 1)), language);
}

}  // namespace

QString dayLabel(const QString &key, Language language) {
    static const char *const bs[] = {"Pon", "Uto", "Sri", "Čet", "Pet", "Sub", "Ned"};
    static const char *const en[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The position in dayKeys() is used directly as the index into both label arrays, so all three
    // must keep the same order.
    const int i = int(WeeklySchedule::dayKeys().indexOf(key));
    if (i < 0) return key;
    if (language == Language::En) return QString::fromLatin1(en[i]);
    if (language == Language::Sr && i == 2) return QStringLiteral("Sre");
    // These labels include "Čet", whose first letter isn't in Latin-1, so they are read as UTF-8.
    return QString::fromUtf8(bs[i]);
}

QString daysLabel(const QList<qint64> &days, Language language) {
    if (days.isEmpty()) return language == Language::En ? QStringLiteral("Every day") : QStringLiteral("Svaki dan");
    QStringList parts;
    for (qint64 d : days) parts << dayOfNumber(d, language);
    return parts.join(QStringLiteral(", "));
}

QString fmtMin(qint64 minutes) {
    // The C++ remainder takes the sign of its left operand, so a negative one is moved into 0..59.
    // For 545 the parts are 9 and 5, padded to "09:05".
    qint64 minute = minutes % 60;
    if (minute < 0) minute += 60;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString floorplanNameById(const QList<FloorplanMini> &floorplans, const QString &id, Language language) {
    for (const FloorplanMini &f : floorplans)
        if (f.id == id) return f.name;
    return language == Language::En ? QStringLiteral("(unknown)") : QStringLiteral("(nepoznato)");
}

QList<FloorplanMini> activeFloorplans(const QList<FloorplanMini> &floorplans) {
    QList<FloorplanMini> out;
    for (const FloorplanMini &f : floorplans)
        if (f.active) out.append(f);
    return out;
}

}  // namespace zone_schedule

namespace {
const QString kDefault = QStringLiteral("defaultFloorplanId");
const QString kRules = QStringLiteral("rules");
}  // namespace

std::optional<QString> ZoneScheduleEdit::defaultFloorplanId() const {
    const QVariant v = m_zone.schedule.value(kDefault);
    if (base::isNone(v)) return std::nullopt;
    const QString id = base::textForm(v).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

void ZoneScheduleEdit::setDefaultFloorplanId(const std::optional<QString> &id) {
    QVariantMap schedule = m_zone.schedule;
    const QString trimmed = id ? id->trimmed() : QString();
    // The key stays in the map with an explicit null when no floor plan is chosen, rather than
    // being removed.
    schedule.insert(kDefault, trimmed.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(trimmed));
    // A missing or non-list rules entry becomes an empty list, so the stored schedule has both
    // keys after this call; an existing list is left alone.
    if (!base::asList(schedule.value(kRules))) schedule.insert(kRules, QVariantList());
    m_zone = m_zone.copyWith(schedule);
}

QList<FloorplanScheduleRule> ZoneScheduleEdit::rules() const {
    QList<FloorplanScheduleRule> out;
    // Entries that aren't maps are skipped, so indexes count only the parsed rules, and the next
    // setRules stores the list without the skipped entries.
    for (const QVariant &entry : base::asList(m_zone.schedule.value(kRules)).value_or(QVariantList()))
        if (const auto m = base::asMap(entry)) out.append(FloorplanScheduleRule::fromMap(*m));
    return out;
}

void ZoneScheduleEdit::setRules(const QList<FloorplanScheduleRule> &rules) {
    QVariantMap schedule = m_zone.schedule;
    QVariantList list;
    for (const FloorplanScheduleRule &r : rules) list.append(r.toMap());
    schedule.insert(kRules, list);
    m_zone = m_zone.copyWith(schedule);
}

void ZoneScheduleEdit::addRule(const FloorplanScheduleRule &rule) {
    QList<FloorplanScheduleRule> all = rules();
    all.append(rule);
    setRules(zone_schedule::sortRules(all));
}

bool ZoneScheduleEdit::replaceRule(int index, const FloorplanScheduleRule &rule) {
    QList<FloorplanScheduleRule> all = rules();
    if (index < 0 || index >= all.size()) return false;
    all[index] = rule;
    // The replaced rule may move: switching off the rule at index 0 puts it behind all enabled
    // ones.
    setRules(zone_schedule::sortRules(all));
    return true;
}

bool ZoneScheduleEdit::deleteRule(int index) {
    QList<FloorplanScheduleRule> all = rules();
    if (index < 0 || index >= all.size()) return false;
    all.removeAt(index);
    // rules() returns the stored order, which may not be sorted yet, so removing a rule can also
    // reorder the others.
    setRules(zone_schedule::sortRules(all));
    return true;
}

void ZoneScheduleEdit::setDay(const QString &key, const DaySchedule &day) {
    // The first argument is the schedule map; none is passed because only the week changes here.
    m_zone = m_zone.copyWith(std::nullopt, m_zone.weeklySchedule.copyWithDay(key, day));
}

void ZoneScheduleEdit::setDayEnabled(const QString &key, bool enabled) {
    setDay(key, enabled ? DaySchedule{true, day(key).ranges} : DaySchedule::closed());
}

bool ZoneScheduleEdit::addRange(const QString &key, const TimeRange &range) {
    if (range.startMin >= range.endMin) return false;
    QList<TimeRange> ranges = day(key).ranges;
    ranges.append(range);
    // The day's range count may stay the same: adding 700–800 to a day with 540–720 leaves the
    // single range 540–800.
    setDay(key, DaySchedule{true, zone_schedule::normalizeRanges(ranges)});
    return true;
}

bool ZoneScheduleEdit::editRange(const QString &key, int index, const TimeRange &range) {
    QList<TimeRange> ranges = day(key).ranges;
    // Both the index and the times are checked before anything is stored, so a refused edit leaves
    // the zone as it was.
    if (index < 0 || index >= ranges.size() || range.startMin >= range.endMin) return false;
    ranges[index] = range;
    setDay(key, DaySchedule{true, zone_schedule::normalizeRanges(ranges)});
    return true;
}

bool ZoneScheduleEdit::deleteRange(const QString &key, int index) {
    QList<TimeRange> ranges = day(key).ranges;
    if (index < 0 || index >= ranges.size()) return false;
    ranges.removeAt(index);
    // Removing the last range leaves the day open with an empty list; only setDayEnabled or setDay
    // closes it.
    setDay(key, DaySchedule{true, zone_schedule::normalizeRanges(ranges)});
    return true;
}

}  // namespace settings::tables
