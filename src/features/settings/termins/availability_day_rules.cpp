/*
 * Turns the problems found in a working day's map into sentences in the app's language, and builds
 * the day's one-line summary and its name. Wording is chosen by language first and its
 * {placeholders} are filled afterwards, so each translation can put the values where its grammar
 * needs them. validateDay sends each issue from booking::validateDayMap through issueText, while
 * subtitleForDayMap reads the raw map and passes plain values to subtitleForDay. Nothing is kept
 * between calls except the constant table of day names.
 */
#include "features/settings/termins/availability_day_rules.h"

#include "shared/base/value_readers.h"

namespace settings::detail {

namespace {

using Texts = l10n::AppLocalizations::Texts;

// The key is given without braces, and every occurrence is replaced: "Slot #{n}" with key "n" and
// value "3" gives "Slot #3". The text is taken by value, so the caller's template stays unchanged.
QString fill(QString text, const QString &key, const QString &value) {
    return text.replace(QLatin1Char('{') + key + QLatin1Char('}'), value);
}

QString num(int n) { return QString::number(n); }

}  // namespace

// The number is shown as the range carries it, with no offset added. The word "Slot" is the same
// in every language, so only breaks need a translation.
QString rangeName(const NamedRange &range, const l10n::AppLocalizations &l10n) {
    if (range.kind == NamedRange::Kind::Slot) return QStringLiteral("Slot #") + num(range.n);
    return l10n.text(QStringLiteral("Pauza #"), QStringLiteral("Break #")) + num(range.n);
}

// The kind decides which other fields are read: n for a single slot or break, first and second for
// an overlap, start and end for a break outside the shift. A new kind needs its own case here, or
// it falls through to the empty text at the end.
QString issueText(const DayIssue &issue, const l10n::AppLocalizations &l10n) {
    switch (issue.kind) {
    case DayIssue::Kind::ManualEmpty:
        return l10n.text(QStringLiteral("Manual mode: dodaj bar jedan slot."),
                         QStringLiteral("Manual mode: add at least one slot."));
    case DayIssue::Kind::SlotRequired:
        return fill(l10n.text(Texts{QStringLiteral("Slot #{n}: start i end su obavezni."),
                                    QStringLiteral("Slot #{n}: start and end are required."),
                                    QStringLiteral("Slot #{n}: početak i kraj su obavezni."),
                                    {}}),
                    QStringLiteral("n"), num(issue.n));
    case DayIssue::Kind::SlotOrder:
        return fill(l10n.text(Texts{QStringLiteral("Slot #{n}: end mora biti poslije start."),
                                    QStringLiteral("Slot #{n}: end must be after start."),
                                    QStringLiteral("Slot #{n}: kraj mora biti posle početka."),
                                    {}}),
                    QStringLiteral("n"), num(issue.n));
    case DayIssue::Kind::Overlap:
        // Each side is named by its own kind, so slots and breaks can be mixed, as in "Slot #2
        // overlaps with Break #1."
        return fill(fill(l10n.text(QStringLiteral("{first} se preklapa sa {second}."),
                                   QStringLiteral("{first} overlaps with {second}.")),
                         QStringLiteral("first"), rangeName(issue.first, l10n)),
                    QStringLiteral("second"), rangeName(issue.second, l10n));
    case DayIssue::Kind::ShiftOrder:
        return l10n.text(Texts{QStringLiteral("Smjena: kraj mora biti poslije početka."),
                               QStringLiteral("Shift: end must be after start."),
                               QStringLiteral("Smena: kraj mora biti posle početka."),
                               {}});
    case DayIssue::Kind::Period:
        return l10n.text(QStringLiteral("Period mora biti veći od 0."),
                         QStringLiteral("Period must be greater than 0."));
    case DayIssue::Kind::BreakOutside: {
        const QString text = l10n.text(Texts{QStringLiteral("Pauza #{n}: mora biti unutar smjene ({start}–{end})."),
                                             QStringLiteral("Break #{n}: must be within the shift ({start}–{end})."),
                                             QStringLiteral("Pauza #{n}: mora biti unutar smene ({start}–{end})."),
                                             {}});
        // The three values go in one after another, the innermost call first; n = 1 with 09:00 and
        // 17:00 gives "Break #1: must be within the shift (09:00–17:00)."
        return fill(fill(fill(text, QStringLiteral("n"), num(issue.n)), QStringLiteral("start"), issue.start),
                    QStringLiteral("end"), issue.end);
    }
    case DayIssue::Kind::BreakOrder:
        return fill(l10n.text(Texts{QStringLiteral("Pauza #{n}: kraj mora biti poslije početka."),
                                    QStringLiteral("Break #{n}: end must be after start."),
                                    QStringLiteral("Pauza #{n}: kraj mora biti posle početka."),
                                    {}}),
                    QStringLiteral("n"), num(issue.n));
    }
    // Reached only by a kind that no case above handles.
    return {};
}

// Gives one sentence per reported issue, in the order the validator returns them; the list is
// empty when it reports none.
QStringList validateDay(const QVariantMap &day, const l10n::AppLocalizations &l10n) {
    QStringList out;
    for (const DayIssue &issue : booking::validateDayMap(day)) out.append(issueText(issue, l10n));
    return out;
}

QString subtitleForDay(bool enabled, bool manual, const QString &start, const QString &end, int periodMin,
                       int slotCount, const l10n::AppLocalizations &l10n) {
    // Closed is tested before manual, so a day that is off shows neither its hours nor its slot
    // count.
    if (!enabled) return l10n.text(QStringLiteral("Ne radi"), QStringLiteral("Does not work"));
    // Manual slots don't follow a shift or a period, so start, end and periodMin are ignored here.
    if (manual)
        return l10n.text(QStringLiteral("Ručni slotovi • "), QStringLiteral("Manual slots • ")) + num(slotCount);
    // With 09:00, 17:00, a period of 30 and 16 slots the English text reads "09:00–17:00 • 30 min
    // • 16 slots".
    QString text = l10n.text(QStringLiteral("{start}–{end} • {period} min • {count} slotova"),
                             QStringLiteral("{start}–{end} • {period} min • {count} slots"));
    text = fill(text, QStringLiteral("start"), start);
    text = fill(text, QStringLiteral("end"), end);
    text = fill(text, QStringLiteral("period"), num(periodMin));
    return fill(text, QStringLiteral("count"), num(slotCount));
}

QString subtitleForDayMap(const QVariantMap &day, const l10n::AppLocalizations &l10n) {
    const bool enabled = base::isTrue(day.value(QStringLiteral("enabled")));
    const bool manual = base::isTrue(day.value(QStringLiteral("manual")));
    // A missing or non-map shift becomes an empty map, so start and end are then absent and the
    // fallback hours below are shown.
    const QVariantMap shift = base::asMap(day.value(QStringLiteral("shift"))).value_or(QVariantMap{});
    const QVariant start = shift.value(QStringLiteral("start"));
    const QVariant end = shift.value(QStringLiteral("end"));
    // In manual mode the stored list's length is the count, without looking at its entries, and a
    // value that isn't a list counts as 0. Otherwise the slots are generated from the day on each
    // call just to be counted, even for a closed day.
    const int count = manual ? int(base::asList(day.value(QStringLiteral("slots"))).value_or(QVariantList{}).size())
                             : int(generateAutoSlotsForDayMap(day).size());
    // The fallback hours go into the subtitle only; the slot count above was taken from the day
    // map as it stands, without them.
    return subtitleForDay(enabled, manual, base::isNone(start) ? QStringLiteral("09:00") : base::textForm(start),
                          base::isNone(end) ? QStringLiteral("17:00") : base::textForm(end), periodOf(day, 30), count,
                          l10n);
}

QString dayName(const QString &dayKey, const l10n::AppLocalizations &l10n) {
    // Built once, on the first call, with the wording for all languages, so the language is still
    // chosen on each call. The third spelling is given only where it differs from the first, as in
    // Ponedeljak against Ponedjeljak.
    static const QHash<QString, Texts> names{
        {QStringLiteral("mon"),
         {QStringLiteral("Ponedjeljak"), QStringLiteral("Monday"), QStringLiteral("Ponedeljak"), {}}},
        {QStringLiteral("tue"), {QStringLiteral("Utorak"), QStringLiteral("Tuesday"), {}, {}}},
        {QStringLiteral("wed"), {QStringLiteral("Srijeda"), QStringLiteral("Wednesday"), QStringLiteral("Sreda"), {}}},
        {QStringLiteral("thu"), {QStringLiteral("Četvrtak"), QStringLiteral("Thursday"), {}, {}}},
        {QStringLiteral("fri"), {QStringLiteral("Petak"), QStringLiteral("Friday"), {}, {}}},
        {QStringLiteral("sat"), {QStringLiteral("Subota"), QStringLiteral("Saturday"), {}, {}}},
        {QStringLiteral("sun"), {QStringLiteral("Nedjelja"), QStringLiteral("Sunday"), QStringLiteral("Nedelja"), {}}}};
    const auto it = names.constFind(dayKey);
    // An unknown key is returned unchanged, so the caller still has something to show.
    return it == names.cend() ? dayKey : l10n.text(*it);
}

}  // namespace settings::detail
