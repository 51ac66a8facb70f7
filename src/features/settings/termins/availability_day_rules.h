#pragma once

// The availability editor's day rules in the editor's words: the shared rules of the stored
// availability (shared/booking/availability_rules.h, which the slot engine reads too) under the
// names the editor uses, and the texts of a day's problems, its one-line summary and its name
// in the interface language.

#include "l10n/app_localizations.h"
#include "shared/booking/availability_rules.h"

#include <QtCore/QStringList>

namespace settings::detail {

using booking::detail::compactAvailabilityPayload;
using booking::detail::employeeLabel;
using booking::detail::fromMinutes;
using booking::detail::generateAutoSlotsForDayMap;
using booking::detail::normalizeAvailability;
using booking::detail::overrideDateKey;
using booking::detail::periodOf;
using booking::detail::sortAndUniqueSlots;
using booking::detail::sortedEmployeeEntries;
using booking::detail::specialShiftOverride;
using booking::detail::syncSpecialFields;
using booking::detail::toMinutes;
using booking::detail::toTimeOfDay;
using booking::detail::weekdayKey;
using booking::detail::DayIssue;
using booking::detail::SpecialFields;
using booking::detail::TimeOfDay;
using Range = booking::detail::Range;
using NamedRange = booking::detail::NamedRange;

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
