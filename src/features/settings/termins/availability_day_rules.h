#pragma once

// The availability editor's day rules in the editor's words: the shared rules of the stored
// availability (shared/booking/availability_rules.h, which the slot engine reads too) under the
// names the editor uses, and the texts of a day's problems, its one-line summary and its name
// in the interface language.

#include "l10n/app_localizations.h"
#include "shared/booking/availability_rules.h"

#include <QtCore/QStringList>

namespace settings::detail {

using booking::compactAvailabilityPayload;
using booking::DayIssue;
using booking::employeeLabel;
using booking::fromMinutes;
using booking::generateAutoSlotsForDayMap;
using booking::normalizeAvailability;
using booking::overrideDateKey;
using booking::periodOf;
using booking::sortAndUniqueSlots;
using booking::sortedEmployeeEntries;
using booking::SpecialFields;
using booking::specialShiftOverride;
using booking::syncSpecialFields;
using booking::TimeOfDay;
using booking::toMinutes;
using booking::toTimeOfDay;
using booking::weekdayKey;
using Range = booking::Range;
using NamedRange = booking::NamedRange;

// The messages of one day of the working copy, in the order the checks find them.
QStringList validateDay(const QVariantMap &day, const l10n::AppLocalizations &l10n);
QString issueText(const DayIssue &issue, const l10n::AppLocalizations &l10n);
QString rangeName(const NamedRange &range, const l10n::AppLocalizations &l10n);

// "Ne radi", "Ručni slotovi • 3" or "09:00–17:00 • 30 min • 16 slotova".
QString subtitleForDay(bool enabled, bool manual, const QString &start, const QString &end, int periodMin,
                       int slotCount, const l10n::AppLocalizations &l10n);
// The summary of one editor day map.
QString subtitleForDayMap(const QVariantMap &day, const l10n::AppLocalizations &l10n);

// The weekday's name; a key outside the seven unchanged.
QString dayName(const QString &dayKey, const l10n::AppLocalizations &l10n);

}  // namespace settings::detail
