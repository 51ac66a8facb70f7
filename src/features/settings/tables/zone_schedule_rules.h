#pragma once

// The zone schedule page's rules and the zone it edits in memory: opening ranges kept sorted and
// merged, override rules in their order, and the texts of days, times and floor plan names.
// Nothing here writes; the page saves the edited zone when the owner asks.

#include "features/settings/tables/floorplan_models.h"
#include "features/settings/tables/floorplans_controller.h"
#include "l10n/app_localizations.h"

#include <optional>

namespace settings::tables {

using Language = l10n::AppLocalizations::Language;

namespace zone_schedule {

// Sorted by start; ranges that overlap or touch become one.
QList<TimeRange> normalizeRanges(QList<TimeRange> ranges);
// Enabled first, then more days first, then the later start first, then by id.
QList<FloorplanScheduleRule> sortRules(QList<FloorplanScheduleRule> rules);
// "mon" .. "sun" as "Pon" .. "Ned" ("Sre" for Wednesday in Serbian, "Mon" .. in English);
// another key unchanged.
QString dayLabel(const QString &key, Language language);
// "Svaki dan" for no days, else the days' abbreviations (a number outside 1..7 as itself).
QString daysLabel(const QList<qint64> &days, Language language);
// "HH:mm" without clamping: 1440 is 24:00.
QString fmtMin(qint64 minutes);
// The name of the first floor plan with that id, active or not; "(nepoznato)" for none.
QString floorplanNameById(const QList<FloorplanMini> &floorplans, const QString &id, Language language);
// The floor plans that may be chosen: the active ones, in the list's order.
QList<FloorplanMini> activeFloorplans(const QList<FloorplanMini> &floorplans);

}  // namespace zone_schedule

// One zone as edited: every change replaces the held value; the schedule map's other keys are
// carried along unchanged.
class ZoneScheduleEdit {
public:
    explicit ZoneScheduleEdit(ZoneDocRepo zone) : m_zone(std::move(zone)) {}

    const ZoneDocRepo &zone() const { return m_zone; }

    std::optional<QString> defaultFloorplanId() const;
    // None or a blank id stores null.
    void setDefaultFloorplanId(const std::optional<QString> &id);
    QList<FloorplanScheduleRule> rules() const;
    void setRules(const QList<FloorplanScheduleRule> &rules);
    // A rule added, replaced or removed, then the list sorted. False for an index outside it.
    void addRule(const FloorplanScheduleRule &rule);
    bool replaceRule(int index, const FloorplanScheduleRule &rule);
    bool deleteRule(int index);

    // A missing day is closed with no ranges.
    DaySchedule day(const QString &key) const { return m_zone.weeklySchedule.day(key); }
    void setDay(const QString &key, const DaySchedule &day);
    // Switched off, a day drops its ranges; switched on, it keeps those shown.
    void setDayEnabled(const QString &key, bool enabled);
    // Each stores the day open with its ranges normalised. False (nothing changed) for a start
    // not before the end or an index outside the day's ranges.
    bool addRange(const QString &key, const TimeRange &range);
    bool editRange(const QString &key, int index, const TimeRange &range);
    bool deleteRange(const QString &key, int index);

private:
    ZoneDocRepo m_zone;
};

}  // namespace settings::tables
