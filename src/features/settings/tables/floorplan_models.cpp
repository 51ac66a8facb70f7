/*
 * Turns stored QVariant maps into zone, schedule and floor plan values, and turns the zone and
 * schedule values back into maps. The anonymous helpers set how strict each field is: some throw
 * on a value of the wrong kind, while others quietly fall back, so swapping one helper for another
 * changes which stored documents still load. Control runs from the outer readers inwards, zone to
 * week to day to range, and an exception from an inner reader abandons the whole outer read. The
 * toMap methods mirror this nesting on the way out.
 */
#include "features/settings/tables/floorplan_models.h"

#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

namespace settings::tables {

namespace {

[[noreturn]] void typeError(const QString &key, const QString &expected, const QVariant &found) {
    // The three texts go into one arg call, so a "%1" inside the found value is not substituted
    // again.
    throw base::AppError::plain(
        QStringLiteral("Neispravan zapis tlocrta: vrijednost \"%1\" mora biti %2, a pronađeno je \"%3\".")
            .arg(key, expected, base::textForm(found)));
}

// Judges by the stored type, not by convertibility: a double 480.0 or a text "480" is refused,
// although toLongLong would convert both.
bool isInteger(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

qint64 integerOrZero(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return 0;
    if (!isInteger(v)) typeError(key, QStringLiteral("cijeli broj"), v);
    return v.toLongLong();
}

std::optional<QVariantList> listOrNone(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return std::nullopt;
    const auto list = base::asList(v);
    if (!list) typeError(key, QStringLiteral("lista"), v);
    return list;
}

// The empty optional stands only for an absent value; a present value of another kind throws, so
// callers can apply value_or without hiding bad data.
std::optional<QVariantMap> mapOrNone(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return std::nullopt;
    const auto m = base::asMap(v);
    if (!m) typeError(key, QStringLiteral("mapa"), v);
    return m;
}

QString textOf(const QVariantMap &map, const QString &key) { return base::textForm(map.value(key)); }

bool trueWhenAbsent(const QVariant &v) { return base::isNone(v) || base::isTrue(v); }

// An order that is not a number reads as no order instead of failing the zone.
std::optional<qint64> orderOf(const QVariantMap &map) {
    const QVariant v = map.value(QStringLiteral("order"));
    if (!base::isNumber(v)) return std::nullopt;
    return base::truncatedNumber(v);
}

// A weeklySchedule that is not a map is treated like a missing one and gives the default week,
// with no error.
WeeklySchedule weekOf(const QVariantMap &map) {
    return WeeklySchedule::fromMap(base::asMap(map.value(QStringLiteral("weeklySchedule"))));
}

}  // namespace

TimeRange TimeRange::fromMap(const QVariantMap &map) {
    return {integerOrZero(map, QStringLiteral("startMin")), integerOrZero(map, QStringLiteral("endMin"))};
}

QVariantMap TimeRange::toMap() const {
    return {{QStringLiteral("startMin"), startMin}, {QStringLiteral("endMin"), endMin}};
}

DaySchedule DaySchedule::fromMap(const QVariantMap &map) {
    DaySchedule day;
    day.enabled = base::isTrue(map.value(QStringLiteral("enabled")));
    if (const auto ranges = listOrNone(map, QStringLiteral("ranges"))) {
        // Entries that are not maps are dropped, but a map entry with a non-integer startMin or
        // endMin throws through TimeRange::fromMap.
        for (const QVariant &entry : *ranges)
            if (const auto m = base::asMap(entry)) day.ranges.append(TimeRange::fromMap(*m));
    }
    return day;
}

QVariantMap DaySchedule::toMap() const {
    QVariantList list;
    for (const TimeRange &r : ranges) list.append(r.toMap());
    return {{QStringLiteral("enabled"), enabled}, {QStringLiteral("ranges"), list}};
}

const QStringList &WeeklySchedule::dayKeys() {
    static const QStringList keys{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                  QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                  QStringLiteral("sun")};
    return keys;
}

// A missing map and a missing day differ: no map at all gives the default opening hours, while a
// map lacking "tue" gives a closed Tuesday, and an empty map gives seven closed days. Walking
// dayKeys fixes the order from Monday to Sunday and ignores other keys.
WeeklySchedule WeeklySchedule::fromMap(const std::optional<QVariantMap> &map) {
    if (!map) return defaultAllOpen();
    WeeklySchedule week;
    for (const QString &key : dayKeys()) {
        const auto day = base::asMap(map->value(key));
        week.m_days.append({key, day ? DaySchedule::fromMap(*day) : DaySchedule::closed()});
    }
    return week;
}

WeeklySchedule WeeklySchedule::defaultAllOpen() {
    WeeklySchedule week;
    // Minutes since midnight: 480 to 1320 is 08:00 to 22:00. Friday runs to 1380, 23:00, Saturday
    // runs from 540, 09:00, to 23:00, and Sunday is closed despite the method's name.
    const auto open = [](qint64 from, qint64 to) { return DaySchedule{true, {TimeRange{from, to}}}; };
    for (const QString &key : dayKeys()) {
        DaySchedule day = open(480, 1320);
        if (key == QLatin1String("fri")) day = open(480, 1380);
        if (key == QLatin1String("sat")) day = open(540, 1380);
        if (key == QLatin1String("sun")) day = DaySchedule::closed();
        week.m_days.append({key, day});
    }
    return week;
}

DaySchedule WeeklySchedule::day(const QString &key) const {
    for (const auto &entry : m_days)
        if (entry.first == key) return entry.second;
    return DaySchedule::closed();
}

// QVariantMap sorts by key, so the weekday order is lost here; fromMap restores it from dayKeys.
QVariantMap WeeklySchedule::toMap() const {
    QVariantMap out;
    for (const auto &entry : m_days) out.insert(entry.first, entry.second.toMap());
    return out;
}

// Replaces the day in place to keep its position, which matters because equality compares the list
// in order. A key not in the list is appended; if it is not one of dayKeys, toMap writes it but
// fromMap will not read it back.
WeeklySchedule WeeklySchedule::copyWithDay(const QString &key, const DaySchedule &day) const {
    WeeklySchedule copy = *this;
    for (auto &entry : copy.m_days) {
        if (entry.first == key) {
            entry.second = day;
            return copy;
        }
    }
    copy.m_days.append({key, day});
    return copy;
}

FloorplanScheduleRule FloorplanScheduleRule::fromMap(const QVariantMap &map) {
    FloorplanScheduleRule rule;
    rule.id = textOf(map, QStringLiteral("id"));
    rule.enabled = trueWhenAbsent(map.value(QStringLiteral("enabled")));
    rule.floorplanId = textOf(map, QStringLiteral("floorplanId"));
    // Days that are not numbers are skipped; the rest keep their order and any duplicates, and no
    // range is checked.
    if (const auto days = listOrNone(map, QStringLiteral("days"))) {
        for (const QVariant &d : *days)
            if (base::isNumber(d))
                if (const auto n = base::truncatedNumber(d)) rule.days.append(*n);
    }
    // More lenient than TimeRange: fractions are cut off, so 480.5 becomes 480, and a value that
    // yields no number becomes 0 instead of throwing.
    rule.startMin = base::truncatedNumber(map.value(QStringLiteral("startMin"))).value_or(0);
    rule.endMin = base::truncatedNumber(map.value(QStringLiteral("endMin"))).value_or(0);
    return rule;
}

QVariantMap FloorplanScheduleRule::toMap() const {
    QVariantList dayList;
    for (qint64 d : days) dayList.append(d);
    return {{QStringLiteral("id"), id},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("floorplanId"), floorplanId},
            {QStringLiteral("days"), dayList},
            {QStringLiteral("startMin"), startMin},
            {QStringLiteral("endMin"), endMin}};
}

FloorplanType floorplanTypeFromString(const QString &stored) {
    // Case is ignored but spaces are not: "Outdoor" matches, while " outdoor" and any unknown text
    // become Indoor.
    return stored.toLower() == QLatin1String("outdoor") ? FloorplanType::Outdoor : FloorplanType::Indoor;
}

QString floorplanTypeName(FloorplanType type) {
    return type == FloorplanType::Outdoor ? QStringLiteral("outdoor") : QStringLiteral("indoor");
}

ZoneDocRepo ZoneDocRepo::fromMap(const QString &id, const QVariantMap &map) {
    ZoneDocRepo zone;
    // The id comes from the caller; an "id" inside the map is not consulted, although toMap writes
    // one.
    zone.id = id;
    zone.weeklySchedule = weekOf(map);
    zone.name = textOf(map, QStringLiteral("name"));
    zone.active = trueWhenAbsent(map.value(QStringLiteral("active")));
    zone.order = orderOf(map);
    // A schedule of the wrong kind becomes an empty map here, so a later toMap writes that empty
    // map in its place.
    zone.schedule = base::asMap(map.value(QStringLiteral("schedule"))).value_or(QVariantMap());
    return zone;
}

QVariantMap ZoneDocRepo::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("active"), active},
            {QStringLiteral("order"), order.value_or(0)},
            {QStringLiteral("schedule"), schedule},
            {QStringLiteral("weeklySchedule"), weeklySchedule.toMap()}};
}

// An empty optional keeps the current value, whereas an empty map is a value and clears the
// schedule.
ZoneDocRepo ZoneDocRepo::copyWith(std::optional<QVariantMap> newSchedule, std::optional<WeeklySchedule> weekly) const {
    ZoneDocRepo copy = *this;
    if (newSchedule) copy.schedule = *newSchedule;
    if (weekly) copy.weeklySchedule = *weekly;
    return copy;
}

ZoneMiniDoc ZoneMiniDoc::fromMap(const QString &id, const QVariantMap &map) {
    ZoneMiniDoc zone;
    zone.id = id;
    zone.name = textOf(map, QStringLiteral("name"));
    zone.active = trueWhenAbsent(map.value(QStringLiteral("active")));
    zone.order = orderOf(map);
    zone.weeklySchedule = weekOf(map);
    const QVariantMap schedule = base::asMap(map.value(QStringLiteral("schedule"))).value_or(QVariantMap());
    const QVariant def = schedule.value(QStringLiteral("defaultFloorplanId"));
    if (!base::isNone(def)) {
        if (!base::isText(def)) typeError(QStringLiteral("defaultFloorplanId"), QStringLiteral("tekst"), def);
        const QString trimmed = def.toString().trimmed();
        // A blank id counts as no default plan, so defaultFloorplanId is never an empty string
        // when set.
        if (!trimmed.isEmpty()) zone.defaultFloorplanId = trimmed;
    }
    // Counts the raw entries without parsing them, so malformed rules are included.
    if (const auto rules = listOrNone(schedule, QStringLiteral("rules"))) zone.rulesCount = int(rules->size());
    return zone;
}

FloorplanMiniDoc FloorplanMiniDoc::fromMap(const QString &id, const QVariantMap &map) {
    FloorplanMiniDoc plan;
    plan.id = id;
    plan.name = textOf(map, QStringLiteral("name"));
    const QVariant type = map.value(QStringLiteral("type"));
    plan.type = floorplanTypeFromString(base::isNone(type) ? QStringLiteral("indoor") : base::textForm(type));
    plan.active = trueWhenAbsent(map.value(QStringLiteral("active")));
    if (const auto elements = listOrNone(map, QStringLiteral("elements"))) {
        for (const QVariant &e : *elements) {
            const auto m = base::asMap(e);
            // This match is exact, unlike the plan's own type: an element typed "Table" is not
            // counted, and entries that are not maps are skipped.
            if (m && m->value(QStringLiteral("type")) == QStringLiteral("table")) ++plan.tableCount;
        }
    }
    const QVariant updated = map.value(QStringLiteral("updatedAt"));
    if (!base::isNone(updated)) {
        plan.updatedAt = docs::asTimestamp(updated);
        if (!plan.updatedAt) typeError(QStringLiteral("updatedAt"), QStringLiteral("vrijeme"), updated);
    }
    return plan;
}

FloorplanDoc FloorplanDoc::fromMap(const QVariantMap &map) {
    FloorplanDoc doc;
    // The whole entry is kept beside the parsed fields, so keys this reader does not know stay
    // available in raw.
    doc.raw = map;
    doc.name = textOf(map, QStringLiteral("name"));
    const QVariant type = map.value(QStringLiteral("type"));
    // Kept as text rather than as FloorplanType, so an unknown type survives instead of turning
    // into indoor.
    doc.type = base::isNone(type) ? QStringLiteral("indoor") : base::textForm(type);
    doc.grid = mapOrNone(map, QStringLiteral("grid")).value_or(QVariantMap());
    // The default size applies only when the whole world map is absent; a map holding just "w" is
    // kept as it is, without "h" or "unit" being filled in.
    doc.world = mapOrNone(map, QStringLiteral("world"))
                    .value_or(QVariantMap{{QStringLiteral("w"), qint64(1200)},
                                          {QStringLiteral("h"), qint64(2000)},
                                          {QStringLiteral("unit"), QStringLiteral("px")}});
    doc.elements = listOrNone(map, QStringLiteral("elements")).value_or(QVariantList());
    return doc;
}

}  // namespace settings::tables
