/*
 * Cuts a day's settings into bookable slots, checks such settings for mistakes, and converts a
 * whole availability map between a filled-in and a compact form. Times are held as "HH:mm" texts
 * and compared as minutes since midnight, with toMinutes and fromMinutes as the bridge.
 * normalizeAvailability gives each weekday a complete entry, and compactAvailabilityPayload leaves
 * out default shifts and empty lists again, so the default hours in both have to agree. The
 * functions change nothing they are given and return new values.
 */
#include "shared/booking/availability_rules.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <QtCore/QHash>

#include <algorithm>
#include <climits>

namespace booking {

const QStringList &availabilityWeekdayKeys() {
    // weekdayKey uses the day number of QDate as an index into this list, so Monday has to stay
    // first.
    static const QStringList keys{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                  QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                  QStringLiteral("sun")};
    return keys;
}

namespace {

const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");

QVariantMap mapOrEmpty(const QVariant &v) { return base::asMap(v).value_or(QVariantMap{}); }

// A present, non-null value as text; `fallback` otherwise.
QString textOr(const QVariantMap &m, const QString &key, const QString &fallback) {
    const QVariant v = m.value(key);
    return base::isNone(v) ? fallback : base::textForm(v);
}

// Elements that are not maps are skipped, so a position in the result can differ from the one in
// the stored list; validateDayMap numbers its issues by the result.
QList<QVariantMap> mapElements(const QVariant &list) {
    QList<QVariantMap> out;
    if (const auto elements = base::asList(list)) {
        for (const QVariant &e : *elements) {
            if (const auto m = base::asMap(e)) out.append(*m);
        }
    }
    return out;
}

// A plain cast would wrap: 4294967296 would turn into 0, while here it becomes INT_MAX.
int clampToInt(qint64 v) { return static_cast<int>(std::clamp<qint64>(v, INT_MIN, INT_MAX)); }

// An integer as it is, else the text form parsed as a whole number.
std::optional<int> integerOrParsed(const QVariant &v) {
    if (docs::isInteger(v)) return clampToInt(v.toLongLong());
    if (base::isNone(v)) return std::nullopt;
    // A double is not truncated here: 45.0 has the text form "45.0", which is no whole number in
    // digits, so the result is none.
    if (const auto n = base::parseIntegerText(base::textForm(v))) return clampToInt(*n);
    return std::nullopt;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QVariantMap slotMap(const QString &start, const QString &end) { return {{kStart, start}, {kEnd, end}}; }

// The messages of overlapping pairs, the first earlier in the list than the second.
void appendOverlaps(const QList<NamedRange> &ranges, QList<DayIssue> &out) {
    // Each pair is compared, not just neighbours, because the ranges come in list order and not by
    // time. Three ranges that all overlap give three issues.
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        for (qsizetype j = i + 1; j < ranges.size(); ++j) {
            if (!ranges[i].range.overlaps(ranges[j].range)) continue;
            DayIssue issue;
            issue.kind = DayIssue::Kind::Overlap;
            issue.first = ranges[i];
            issue.second = ranges[j];
            out.append(issue);
        }
    }
}

// `n` is the number of the slot or break, counted from 1; it stays 0 for issues about the day as a
// whole.
DayIssue issueOf(DayIssue::Kind kind, int n = 0) {
    DayIssue issue;
    issue.kind = kind;
    issue.n = n;
    return issue;
}

}  // namespace

// "09:30" takes the quick path and gives 9 * 60 + 30 = 570; " 9:30" fails there on its blank and
// gets the same 570 from the general path. A text that cannot be read counts as 0, the same as
// midnight, so a caller that must notice an empty time has to test the text itself. Hours have no
// upper limit here: "24:00" gives 1440.
int toMinutes(const QString &text) {
    // "H:m" to "HH:mm" in plain digits, as stored almost always: read directly (the slot engine
    // reads thousands of these per search).
    const qsizetype n = text.size();
    if (n >= 3 && n <= 5) {
        int value[2] = {0, 0};
        int part = 0;
        int digits = 0;
        bool plain = true;
        for (qsizetype k = 0; k < n && plain; ++k) {
            const char16_t c = text[k].unicode();
            // One colon is accepted, and only after a digit. Resetting the count gives the minutes
            // two digits of their own, so "1:2:3" and "123:4" both leave the quick path.
            if (c == u':' && part == 0 && digits > 0) {
                part = 1;
                digits = 0;
            } else if (c >= u'0' && c <= u'9' && digits < 2) {
                value[part] = value[part] * 10 + (c - u'0');
                ++digits;
            } else {
                plain = false;
            }
        }
        // A colon with at least one digit after it is required: "1234" and "12:" go on to the
        // general path, which gives 0 and 720.
        if (plain && part == 1 && digits > 0) return value[0] * 60 + value[1];
    }
    const int colon = text.indexOf(QLatin1Char(':'));
    // Exactly one colon is accepted, so "9" and "09:30:00" both give 0.
    if (colon < 0 || text.indexOf(QLatin1Char(':'), colon + 1) >= 0) return 0;
    const qint64 h = base::parseIntegerText(text.left(colon)).value_or(0);
    const qint64 m = base::parseIntegerText(text.mid(colon + 1)).value_or(0);
    return clampToInt(h * 60 + m);
}

// The result stays within one day: 570 gives "09:30" and -5 gives "00:00". Past midnight only the
// hour is held back, so 1470, which is 24 hours and 30 minutes, gives "23:30".
QString fromMinutes(int minutes) {
    const int m = std::max(0, minutes);
    const int hours = std::clamp(m / 60, 0, 23);
    const int rest = std::clamp(m - (m / 60) * 60, 0, 59);
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(rest);
}

// Parts after the second are ignored, unlike in toMinutes: "09:30:00" gives hour 9 and minute 30.
// Without a colon the minute keeps the initial value of TimeOfDay.
TimeOfDay toTimeOfDay(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    TimeOfDay t;
    t.hour = clampToInt(base::parseIntegerText(parts.value(0)).value_or(0));
    if (parts.size() > 1) t.minute = clampToInt(base::parseIntegerText(parts.value(1)).value_or(0));
    return t;
}

// The fallback stands in for a missing or unreadable period only. A stored 0 or negative number
// comes back unchanged, so callers that divide time by it test the sign.
int periodOf(const QVariantMap &day, int fallback) {
    return integerOrParsed(day.value(QStringLiteral("periodMin"))).value_or(fallback);
}

// With a shift from 09:00 to 11:00, a period of 30 and a break from 09:45 to 10:15, the cursor
// visits 540, 570, 600 and 630. The slots at 570 and 600 run into the break, which leaves
// 09:00-09:30 and 10:30-11:00.
QVariantList generateAutoSlotsForDayMap(const QVariantMap &day) {
    const QVariantMap shift = mapOrEmpty(day.value(QStringLiteral("shift")));
    const int start = toMinutes(textOr(shift, kStart, QStringLiteral("09:00")));
    const int end = toMinutes(textOr(shift, kEnd, QStringLiteral("17:00")));
    const int period = periodOf(day, 30);
    QVariantList out;
    // A period of 0 would keep the cursor of the loop below in place for ever.
    if (period <= 0 || start >= end) return out;
    QList<Range> breaks;
    for (const QVariantMap &b : mapElements(day.value(QStringLiteral("breaks")))) {
        const Range r{toMinutes(textOr(b, kStart, QStringLiteral("00:00"))),
                      toMinutes(textOr(b, kEnd, QStringLiteral("00:00")))};
        // Empty and reversed breaks block nothing. A break from 12:00 without an end reads as
        // 12:00 to 00:00 and drops out here too.
        if (r.start < r.end) breaks.append(r);
    }
    // The grid always starts at the shift start: a break removes every grid slot it touches and
    // never shifts the grid.
    for (qint64 cursor = start; cursor + period <= end; cursor += period) {
        const Range slot{static_cast<int>(cursor), static_cast<int>(cursor + period)};
        const bool blocked =
            std::any_of(breaks.cbegin(), breaks.cend(), [&](const Range &b) { return b.overlaps(slot); });
        if (!blocked) out.append(slotMap(fromMinutes(slot.start), fromMinutes(slot.end)));
    }
    return out;
}

// `order` records where each key was first seen, since QHash keeps no order; the stable sort then
// leaves slots with equal starts in that order. Each slot is rebuilt from its start and end, so
// its other keys are not carried over.
QVariantList sortAndUniqueSlots(const QVariantList &slotList) {
    QStringList order;
    QHash<QString, QVariantMap> byKey;
    for (const QVariant &v : slotList) {
        const auto m = base::asMap(v);
        if (!m) continue;
        const QString start = textOr(*m, kStart, QString());
        const QString end = textOr(*m, kEnd, QString());
        if (start.isEmpty() || end.isEmpty()) continue;
        // Duplicates are recognised by text and not by minutes, so "9:00" and "09:00" make two
        // keys.
        const QString key = start + QLatin1Char('-') + end;
        if (!byKey.contains(key)) order.append(key);
        byKey.insert(key, slotMap(start, end));
    }
    QList<QVariantMap> held;
    for (const QString &key : order) held.append(byKey.value(key));
    // Compared as text, "10:00" would come before "9:00".
    std::stable_sort(held.begin(), held.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return toMinutes(a.value(kStart).toString()) < toMinutes(b.value(kStart).toString());
    });
    QVariantList out;
    for (const QVariantMap &m : held) out.append(m);
    return out;
}

// A disabled day has no issues, whatever else it holds. A manual day is judged by its slots alone,
// any other by shift, period and breaks. Issues of single entries come first in the result,
// overlaps after them.
QList<DayIssue> validateDayMap(const QVariantMap &day) {
    QList<DayIssue> out;
    if (!base::isTrue(day.value(QStringLiteral("enabled")))) return out;
    QList<NamedRange> ranges;
    if (base::isTrue(day.value(QStringLiteral("manual")))) {
        const QList<QVariantMap> slotList = mapElements(day.value(QStringLiteral("slots")));
        if (slotList.isEmpty()) {
            out.append(issueOf(DayIssue::Kind::ManualEmpty));
            return out;
        }
        for (qsizetype i = 0; i < slotList.size(); ++i) {
            const int n = int(i) + 1;
            const QString start = textOr(slotList[i], kStart, QString());
            const QString end = textOr(slotList[i], kEnd, QString());
            // This has to look at the texts, because toMinutes would turn an empty time into
            // midnight.
            if (start.isEmpty() || end.isEmpty()) {
                out.append(issueOf(DayIssue::Kind::SlotRequired, n));
                continue;
            }
            const Range r{toMinutes(start), toMinutes(end)};
            // Only a slot that starts before it ends takes part in the overlap check; a reversed
            // or empty one gets its own issue and no more.
            if (r.start < r.end) ranges.append(NamedRange{r, NamedRange::Kind::Slot, n});
            else out.append(issueOf(DayIssue::Kind::SlotOrder, n));
        }
        appendOverlaps(ranges, out);
        return out;
    }
    const QVariantMap shift = mapOrEmpty(day.value(QStringLiteral("shift")));
    const QString startText = textOr(shift, kStart, QStringLiteral("09:00"));
    const QString endText = textOr(shift, kEnd, QStringLiteral("17:00"));
    const int start = toMinutes(startText);
    const int end = toMinutes(endText);
    const bool shiftValid = start < end;
    if (!shiftValid) out.append(issueOf(DayIssue::Kind::ShiftOrder));
    // The fallback is 0 here and not the 30 used for cutting slots, so that a missing or
    // unreadable period is reported too.
    if (periodOf(day, 0) <= 0) out.append(issueOf(DayIssue::Kind::Period));
    const QList<QVariantMap> breaks = mapElements(day.value(QStringLiteral("breaks")));
    for (qsizetype i = 0; i < breaks.size(); ++i) {
        const int n = int(i) + 1;
        const Range r{toMinutes(textOr(breaks[i], kStart, QStringLiteral("00:00"))),
                      toMinutes(textOr(breaks[i], kEnd, QStringLiteral("00:00")))};
        if (r.start < r.end) {
            // Without a valid shift there is nothing to measure a break against. For a shift from
            // 09:00 to 17:00, a break from 08:30 starts at 510, before 540, and is reported; one
            // that ends at 17:00 sharp is not.
            if (shiftValid && (r.start < start || r.end > end)) {
                DayIssue issue = issueOf(DayIssue::Kind::BreakOutside, n);
                // These are the bounds of the shift, not of the break.
                issue.start = startText;
                issue.end = endText;
                out.append(issue);
            }
            ranges.append(NamedRange{r, NamedRange::Kind::Break, n});
        } else {
            out.append(issueOf(DayIssue::Kind::BreakOrder, n));
        }
    }
    appendOverlaps(ranges, out);
    return out;
}

// QDate counts Monday as 1 and Sunday as 7. An invalid date has day 0, and value() answers the
// index -1 with an empty text.
QString weekdayKey(const QDate &date) { return availabilityWeekdayKeys().value(date.dayOfWeek() - 1); }

QString overrideDateKey(const QDate &date) {
    // Readers across many days make one per day: the usual years without the formatting machinery.
    const int year = date.year();
    // The array below has room for four year digits and no sign.
    if (date.isValid() && year >= 0 && year <= 9999) {
        const int month = date.month();
        const int day = date.day();
        // Division and remainder pick the digits: 2025 / 1000 = 2, 2025 / 100 % 10 = 0, 2025 / 10
        // % 10 = 2 and 2025 % 10 = 5. QString copies the ten characters, so the array may end with
        // this block.
        const char16_t text[10] = {char16_t(u'0' + year / 1000),
                                   char16_t(u'0' + year / 100 % 10),
                                   char16_t(u'0' + year / 10 % 10),
                                   char16_t(u'0' + year % 10),
                                   u'-',
                                   char16_t(u'0' + month / 10),
                                   char16_t(u'0' + month % 10),
                                   u'-',
                                   char16_t(u'0' + day / 10),
                                   char16_t(u'0' + day % 10)};
        return QString(reinterpret_cast<const QChar *>(text), 10);
    }
    // An invalid date has year, month and day 0 and gives "0000-00-00".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QVariantMap normalizeAvailability(const std::optional<QVariantMap> &stored) {
    QVariantMap days;
    for (const QString &key : availabilityWeekdayKeys()) {
        // With nothing stored, all days start disabled. Once there is a stored map, even an empty
        // one, Monday to Saturday start enabled and Sunday disabled, until the stored day says
        // otherwise.
        const bool enabled = stored.has_value() && key != QLatin1String("sun");
        days.insert(key,
                    QVariantMap{{QStringLiteral("enabled"), enabled},
                                {QStringLiteral("manual"), false},
                                {QStringLiteral("shift"), slotMap(QStringLiteral("09:00"), QStringLiteral("17:00"))},
                                {QStringLiteral("periodMin"), qint64(30)},
                                {QStringLiteral("breaks"), QVariantList{}},
                                {QStringLiteral("slots"), QVariantList{}}});
    }
    QVariantMap draft{{QStringLiteral("version"), qint64(2)},
                      {QStringLiteral("timezone"), QStringLiteral("Europe/Sarajevo")},
                      {QStringLiteral("dateOverrides"), QVariantMap{}}};
    if (!stored) {
        draft.insert(QStringLiteral("days"), days);
        return draft;
    }
    const QVariant timezone = stored->value(QStringLiteral("timezone"));
    if (!base::isNone(timezone)) draft.insert(QStringLiteral("timezone"), base::textForm(timezone));
    if (const auto overrides = base::asMap(stored->value(QStringLiteral("dateOverrides")))) {
        QVariantMap copy;
        for (auto it = overrides->cbegin(); it != overrides->cend(); ++it) {
            // Overrides are copied as they are, without defaults filled in; entries that are not
            // maps are dropped.
            if (base::asMap(it.value())) copy.insert(it.key(), *base::asMap(it.value()));
        }
        draft.insert(QStringLiteral("dateOverrides"), copy);
    }
    const QVariantMap storedDays = mapOrEmpty(stored->value(QStringLiteral("days")));
    for (const QString &key : availabilityWeekdayKeys()) {
        const auto s = base::asMap(storedDays.value(key));
        if (!s) continue;
        QVariantMap day = days.value(key).toMap();
        for (const char *flag : {"enabled", "manual"}) {
            const QVariant v = s->value(QString::fromLatin1(flag));
            // Only a real boolean replaces the default; the text "true" or the number 1 leaves it
            // alone.
            if (base::isBool(v)) day.insert(QString::fromLatin1(flag), v.toBool());
        }
        if (const auto shift = base::asMap(s->value(QStringLiteral("shift")))) {
            QVariantMap target = day.value(QStringLiteral("shift")).toMap();
            for (const QString &k : {kStart, kEnd}) {
                // Start and end are merged one by one: a stored shift with nothing but the end
                // "15:00" becomes 09:00 to 15:00.
                if (!base::isNone(shift->value(k))) target.insert(k, base::textForm(shift->value(k)));
            }
            day.insert(QStringLiteral("shift"), target);
        }
        // A period that is missing, unreadable, 0 or negative leaves the default of 30, so the
        // value read back on the next line is positive.
        if (const auto period = integerOrParsed(s->value(QStringLiteral("periodMin"))); period && *period > 0)
            day.insert(QStringLiteral("periodMin"), qint64(*period));
        const int period = int(day.value(QStringLiteral("periodMin")).toLongLong());
        QVariantList breaks;
        for (const QVariantMap &b : mapElements(s->value(QStringLiteral("breaks")))) breaks.append(b);
        day.insert(QStringLiteral("breaks"), breaks);
        QVariantList slotList;
        const auto storedSlots = base::asList(s->value(QStringLiteral("slots")));
        // The first element decides how the whole list is read. In the older form, "09:00" with a
        // period of 30 becomes 09:00 to 09:30, which is why the period has to be merged before the
        // slots.
        if (storedSlots && !storedSlots->isEmpty() && base::isText(storedSlots->first())) {
            // The older form: a list of start times, each a slot of one period.
            for (const QVariant &e : *storedSlots) {
                const QString startText = base::textForm(e);
                slotList.append(slotMap(startText, fromMinutes(toMinutes(startText) + period)));
            }
        } else {
            for (const QVariantMap &m : mapElements(s->value(QStringLiteral("slots")))) slotList.append(m);
        }
        // This reads the merged flag, so it has to come after the flags are taken over. Stored
        // slots survive on manual days only.
        if (!base::isTrue(day.value(QStringLiteral("manual")))) slotList.clear();
        day.insert(QStringLiteral("slots"), slotList);
        days.insert(key, day);
    }
    draft.insert(QStringLiteral("days"), days);
    return draft;
}

namespace {

// The map elements whose "start" and "end", trimmed, are both non-empty; copied with every key.
QVariantList completeEntries(const QVariant &list) {
    QVariantList out;
    for (const QVariantMap &m : mapElements(list)) {
        if (textOr(m, kStart, QString()).trimmed().isEmpty() || textOr(m, kEnd, QString()).trimmed().isEmpty())
            continue;
        out.append(m);
    }
    return out;
}

}  // namespace

QVariantMap compactAvailabilityPayload(const QVariantMap &draft) {
    const QVariantMap source = mapOrEmpty(draft.value(QStringLiteral("days")));
    QVariantMap days;
    for (const QString &key : availabilityWeekdayKeys()) {
        const QVariantMap d = mapOrEmpty(source.value(key));
        // A disabled day keeps nothing but its flag; its hours, breaks and slots are not carried
        // over, and normalizeAvailability would later fill in the defaults.
        if (!base::isTrue(d.value(QStringLiteral("enabled")))) {
            days.insert(key, QVariantMap{{QStringLiteral("enabled"), false}});
            continue;
        }
        QVariantMap out{{QStringLiteral("enabled"), true}, {QStringLiteral("periodMin"), qint64(periodOf(d, 30))}};
        if (base::isTrue(d.value(QStringLiteral("manual")))) {
            out.insert(QStringLiteral("manual"), true);
            const QVariantList slotList = completeEntries(d.value(QStringLiteral("slots")));
            if (!slotList.isEmpty()) out.insert(QStringLiteral("slots"), slotList);
        } else {
            const QVariantMap shift = mapOrEmpty(d.value(QStringLiteral("shift")));
            const QString start = textOr(shift, kStart, QStringLiteral("09:00"));
            const QString end = textOr(shift, kEnd, QStringLiteral("17:00"));
            // Nothing is lost by leaving out the default shift, since normalizeAvailability,
            // validateDayMap and generateAutoSlotsForDayMap assume the same hours when it is
            // missing. The texts are compared, so "9:00" is written out.
            if (start != QLatin1String("09:00") || end != QLatin1String("17:00"))
                out.insert(QStringLiteral("shift"), slotMap(start, end));
            const QVariantList breaks = completeEntries(d.value(QStringLiteral("breaks")));
            if (!breaks.isEmpty()) out.insert(QStringLiteral("breaks"), breaks);
        }
        days.insert(key, out);
    }
    // The "version" and "timezone" of the draft are not part of the result, and "dateOverrides" is
    // added only when at least one override is a map.
    QVariantMap result{{QStringLiteral("days"), days}};
    QVariantMap overrides;
    const QVariantMap given = mapOrEmpty(draft.value(QStringLiteral("dateOverrides")));
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (const auto m = base::asMap(it.value())) overrides.insert(it.key(), *m);
    }
    if (!overrides.isEmpty()) result.insert(QStringLiteral("dateOverrides"), overrides);
    return result;
}

QString employeeLabel(const QVariantMap &entry, const QString &key) {
    const QVariant display = entry.value(QStringLiteral("displayName"));
    QString label;
    // A display name that is present decides alone, even when blank: the first and last name are
    // then not consulted and the key becomes the label.
    if (!base::isNone(display)) {
        label = base::textForm(display).trimmed();
    } else {
        label = (textOr(entry, QStringLiteral("firstName"), QString()) + QLatin1Char(' ') +
                 textOr(entry, QStringLiteral("lastName"), QString()))
                    .trimmed();
    }
    return label.isEmpty() ? key : label;
}

QList<std::pair<QString, QVariantMap>> sortedEmployeeEntries(const QVariant &emps) {
    QList<std::pair<QString, QVariantMap>> out;
    const QVariantMap all = mapOrEmpty(emps);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (const auto m = base::asMap(it.value())) out.append({it.key(), *m});
    }
    const auto sortKey = [](const std::pair<QString, QVariantMap> &e) {
        // Lower case makes "ana" and "Ana" equal, and the stable sort leaves equals in key order.
        // Without a display name the entry sorts by its key.
        return textOr(e.second, QStringLiteral("displayName"), e.first).toLower();
    };
    std::stable_sort(out.begin(), out.end(), [&](const auto &a, const auto &b) { return sortKey(a) < sortKey(b); });
    return out;
}

SpecialFields syncSpecialFields(const QVariantMap &draft, const QDate &date, SpecialFields current) {
    if (!date.isValid() || draft.isEmpty()) return current;
    const QVariantMap overrides = mapOrEmpty(draft.value(QStringLiteral("dateOverrides")));
    QVariant source = overrides.value(overrideDateKey(date));
    // A null override counts as absent and gives way to the weekday. One that is present but not a
    // map ends at the test below, with `current` unchanged.
    if (base::isNone(source)) source = mapOrEmpty(draft.value(QStringLiteral("days"))).value(weekdayKey(date));
    const auto day = base::asMap(source);
    if (!day) return current;
    if (const auto shift = base::asMap(day->value(QStringLiteral("shift")))) {
        // Once the day has a shift map, a missing start or end becomes 08:00 or 14:00 instead of
        // keeping the current value.
        current.start = textOr(*shift, kStart, QStringLiteral("08:00"));
        current.end = textOr(*shift, kEnd, QStringLiteral("14:00"));
    }
    const QVariant period = day->value(QStringLiteral("periodMin"));
    std::optional<qint64> p = base::truncatedNumber(period);
    // Numbers are handled above, where 45.9 becomes 45; this step adds texts such as "45". A
    // result of 0 or less leaves the current period.
    if (!p && !base::isNone(period)) p = base::parseIntegerText(base::textForm(period));
    if (p && *p > 0) current.periodMin = clampToInt(*p);
    return current;
}

// With "manual" false, generateAutoSlotsForDayMap cuts the day from its shift and period, and the
// empty break list leaves the whole shift open.
QVariantMap specialShiftOverride(const QString &start, const QString &end, int periodMin) {
    return {{QStringLiteral("enabled"), true},
            {QStringLiteral("manual"), false},
            {QStringLiteral("periodMin"), qint64(periodMin)},
            {QStringLiteral("shift"), slotMap(start, end)},
            {QStringLiteral("breaks"), QVariantList{}},
            {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
}

bool isClosedDayEntry(const QVariant &value) {
    if (base::isTrue(value)) return true;
    const auto m = base::asMap(value);
    if (!m) return false;
    const QVariant isClosed = m->value(QStringLiteral("isClosed"));
    // "closed" is read only when "isClosed" is missing or null, so an "isClosed" of false
    // outweighs a "closed" of true.
    const bool flag =
        base::isNone(isClosed) ? base::isTrue(m->value(QStringLiteral("closed"))) : base::isTrue(isClosed);
    // The type closes the day by itself, in any letter case, even when "isClosed" is false.
    return flag || base::textForm(m->value(QStringLiteral("type"))).toLower() == QLatin1String("closed");
}

}  // namespace booking
