#pragma once

// The decisions of the tables settings screens that need no screen: the rule sheet's times, the
// zone name check, the table editor's input check, the manage-locations sheet's order and
// targets, the floor plans list's chips, and the hub's entries.

#include "features/settings/tables/floorplans_controller.h"
#include "l10n/app_localizations.h"

#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <optional>

namespace settings::tables {

using Language = l10n::AppLocalizations::Language;

namespace rule_sheet {
// "HH:mm", held to 00:00..23:59, except the day's end 1440, which reads 24:00 as on the zone
// page (the stored time, not the hour before it).
QString hhmm(qint64 minutes);
// The time the picker opens on for a stored value: the day's end opens on 23:59.
QTime pickerTime(qint64 minutes);
}  // namespace rule_sheet

// The zone name field's check: a message, or none when the name passes.
std::optional<QString> zoneNameError(const QString &text);

namespace table_editor {
// The trimmed text as a whole number, or `fallback`.
qint64 parseInt(const QString &text, qint64 fallback);
// The first message that applies to the input, or none.
std::optional<QString> validate(const QString &label, const QString &minGuests, const QString &maxGuests,
                                Language language);
}  // namespace table_editor

namespace locations {
// The first entry equal to `focus` (trimmed, any case) moved to the top.
QStringList focusFirst(QStringList names, const QString &focus);
// Where a deleted location's tables may go: every other location, in order.
QStringList deleteTargets(const QStringList &names, const QString &deleted);
}  // namespace locations

namespace floorplans_list {
QString defaultChip(const QString &floorplanName, Language language);
// None when the zone has no rules.
std::optional<QString> rulesChip(int rules, Language language);
QString tablesChip(int tables, Language language);
// The name of the first floor plan with that id; empty for none.
QString findFloorplanName(const QList<FloorplanMini> &floorplans, const std::optional<QString> &id);
}  // namespace floorplans_list

struct TablesHubEntry {
    QString id;
    QString icon;
    QString title;
    QString subtitle;
};
// The hub's eight entries, in order; their texts are the same in every language.
QList<TablesHubEntry> tablesHubEntries();

}  // namespace settings::tables
