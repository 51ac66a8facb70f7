// The rules of an employee's stored availability: times of day, the start slotList of a shift
// day, the checks of one day, manual slot order, the editor's working copy and what it stores,
// the special-shift fields, and the closed-day entry as bookings read it.

#include "platform/docs/model/value.h"
#include "shared/booking/availability_rules.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;

namespace {

// Shifts, breaks and manual slots share this start/end shape. The texts go in unchecked, so a row
// can pass blank or reversed times on purpose.
QVariantMap hm(const QString &start, const QString &end) { return {{"start", start}, {"end", end}}; }

// `period` is a QVariant so that a row can give a number, a numeric text such as "45" or an
// unreadable one such as "abc". The keys a shift day does not need ("manual" false, empty "slots")
// are filled in too, which lets the compaction rows show them being left out.
QVariantMap shiftDay(const QString &start, const QString &end, const QVariant &period,
                     const QVariantList &breaks = {}) {
    return {{"enabled", true},     {"manual", false},  {"shift", hm(start, end)},
            {"periodMin", period}, {"breaks", breaks}, {"slots", QVariantList{}}};
}

// The shift and period are valid ones here, so whatever the checks report for such a day comes
// from its slots. A row that wants a bad shift overwrites these keys afterwards.
QVariantMap manualDay(const QVariantList &slotList) {
    return {{"enabled", true}, {"manual", true},           {"shift", hm("09:00", "17:00")},
            {"periodMin", 30}, {"breaks", QVariantList{}}, {"slots", slotList}};
}

// An entry that is not a map, or has no "start", yields an empty text instead of being skipped, so
// positions stay those of `slotList`.
QStringList starts(const QVariantList &slotList) {
    QStringList out;
    for (const QVariant &s : slotList) out << s.toMap().value("start").toString();
    return out;
}

// "S2" is the second slot and "B1" the first break: numbers count from 1, as the validation rows
// expect.
QString name(const NamedRange &r) {
    return QString(r.kind == NamedRange::Kind::Slot ? "S" : "B") + QString::number(r.n);
}

// A compact form of the checks' findings, in their order.
QStringList render(const QList<DayIssue> &issues) {
    // Nothing is sorted or merged here. A finding too many, one missing or two swapped all change
    // the list, so the rows pin the order of the checks as well.
    QStringList out;
    for (const DayIssue &i : issues) {
        switch (i.kind) {
        case DayIssue::Kind::ManualEmpty: out << "manualEmpty"; break;
        case DayIssue::Kind::SlotRequired: out << QString("slotRequired%1").arg(i.n); break;
        case DayIssue::Kind::SlotOrder: out << QString("slotOrder%1").arg(i.n); break;
        case DayIssue::Kind::Overlap: out << QString("overlap(%1,%2)").arg(name(i.first), name(i.second)); break;
        case DayIssue::Kind::ShiftOrder: out << "shiftOrder"; break;
        case DayIssue::Kind::Period: out << "period"; break;
        // The first arg() fills %1 with the break's number, the second fills %2 and %3 together.
        // The two texts are the limits of the shift, not the break's own times: a break
        // 08:30-09:30 in a shift 09:00-17:00 gives "breakOutside1(09:00-17:00)".
        case DayIssue::Kind::BreakOutside: out << QString("breakOutside%1(%2-%3)").arg(i.n).arg(i.start, i.end); break;
        case DayIssue::Kind::BreakOrder: out << QString("breakOrder%1").arg(i.n); break;
        }
    }
    return out;
}

// The loop writes "mon" as a day off too, so the day under test has to be inserted after it; the
// other six weekdays stay off.
QVariantMap weekOf(const QVariantMap &mon) {
    QVariantMap days;
    for (const QString &k : availabilityWeekdayKeys()) days.insert(k, QVariantMap{{"enabled", false}});
    days.insert("mon", mon);
    return days;
}

}  // namespace

// Qt Test runs each private slot as a test. One with a `_data` partner runs once per row of the
// table that partner fills, and QFETCH reads the row's columns by name and type, so both halves
// must change together. The tests share no members: each builds its own maps, mostly with the
// helpers above. Because the Q_OBJECT class sits in a .cpp file, the generated moc file has to be
// included after it.
class TestAvailabilityRules : public QObject {
    Q_OBJECT
private slots:
    void conversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::newRow("plain") << "09:00" << 540;
        // 25 * 60 = 1500: an hour past the end of the day is carried through as minutes, neither
        // capped nor refused.
        QTest::newRow("no range check") << "25:00" << 1500;
        QTest::newRow("short parts") << "9:5" << 545;
        QTest::newRow("empty") << "" << 0;
        // Without exactly one colon the whole text counts as 0, so "0900" is midnight and not
        // 09:00.
        QTest::newRow("no colon") << "0900" << 0;
        QTest::newRow("three parts") << "1:2:3" << 0;
        // Each part is read on its own: the bad hour gives 0 and the 30 minutes are still added.
        QTest::newRow("unparsable hour counts 0") << "ab:30" << 30;
        QTest::newRow("blanks around parts") << " 9: 05" << 545;
    }
    void conversions() {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(toMinutes(text), minutes);
    }

    // Minutes to text is not the exact reverse of `toMinutes`: "25:00" reads as 1500, which is
    // written back as "23:00".
    void fromMinutesAndTimeOfDay() {
        QCOMPARE(fromMinutes(545), QString("09:05"));
        QCOMPARE(fromMinutes(1439), QString("23:59"));
        // 1440 / 60 would be hour 24; the hour stops at 23 and the minutes are the rest, 0. A full
        // day therefore comes out earlier than 1439, which is "23:59".
        QCOMPARE(fromMinutes(1440), QString("23:00"));
        QCOMPARE(fromMinutes(1500), QString("23:00"));
        QCOMPARE(fromMinutes(-5), QString("00:00"));
        QCOMPARE(toTimeOfDay("10:45"), (TimeOfDay{10, 45}));
        // A lone hour is accepted here, while `toMinutes` gives 0 for a text without a colon. The
        // two readers cannot be swapped for one another.
        QCOMPARE(toTimeOfDay("7"), (TimeOfDay{7, 0}));
        QCOMPARE(toTimeOfDay("x:y"), (TimeOfDay{0, 0}));
    }

    // `missing` lists starts that must not be generated. The count alone would not tell which slot
    // a break removed.
    void generation_data() {
        QTest::addColumn<QVariantMap>("day");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("missing");
        // 09:00-17:00 is 480 minutes, and 480 / 30 = 16 slots. The last one starts at 16:30 and
        // ends exactly with the shift, so an end equal to the shift's end still fits.
        QTest::newRow("09-17 by 30") << shiftDay("09:00", "17:00", 30) << 16 << "09:00"
                                     << "16:30" << QStringList{};
        QTest::newRow("break on the grid") << shiftDay("09:00", "17:00", 30, {hm("12:00", "12:30")}) << 15 << "09:00"
                                           << "16:30" << QStringList{"12:00"};
        // The break 12:10-12:40 cuts into both 12:00-12:30 and 12:30-13:00. Both slots go, 16 - 2
        // = 14, and the grid does not move: 13:00 remains a start.
        QTest::newRow("break across two slots")
            << shiftDay("09:00", "17:00", 30, {hm("12:10", "12:40")}) << 14 << "09:00"
            << "16:30" << QStringList{"12:00", "12:30"};
        // 480 / 45 gives 10 whole slots with 30 minutes over. The last starts at 09:00 + 9 * 45
        // minutes = 15:45 and ends at 16:30; the remaining half hour is not offered.
        QTest::newRow("period 45 leaves the rest") << shiftDay("09:00", "17:00", 45) << 10 << "09:00"
                                                   << "15:45" << QStringList{};
        QTest::newRow("shorter than one period") << shiftDay("09:00", "09:20", 30) << 0 << ""
                                                 << "" << QStringList{};
        // An unreadable period falls back to 30, unlike the readable 0 further down, which is
        // taken as it is and produces no slots.
        QTest::newRow("unreadable period is 30") << shiftDay("09:00", "17:00", "abc") << 16 << "09:00"
                                                 << "16:30" << QStringList{};
        QTest::newRow("period as text") << shiftDay("09:00", "17:00", "45") << 10 << "09:00"
                                        << "15:45" << QStringList{};
        // 13:00-12:00 covers no time, so all 16 slots remain, 12:00 among them.
        QTest::newRow("reversed break ignored")
            << shiftDay("09:00", "17:00", 30, {hm("13:00", "12:00")}) << 16 << "09:00"
            << "16:30" << QStringList{};
        // A step of 0 would never reach the end of the shift, so the generator has to return an
        // empty list for it.
        QTest::newRow("zero period") << shiftDay("09:00", "17:00", 0) << 0 << ""
                                     << "" << QStringList{};
        // The map is built with blank times first and then has its "shift" replaced by a text, so
        // the 09:00-17:00 result can only come from the fallback.
        QVariantMap noShift = shiftDay("", "", 30);
        noShift.insert("shift", "not a map");
        QTest::newRow("shift not a map is 09-17") << noShift << 16 << "09:00"
                                                  << "16:30" << QStringList{};
    }
    void generation() {
        QFETCH(QVariantMap, day);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, missing);
        const QVariantList slotList = generateAutoSlotsForDayMap(day);
        QCOMPARE(slotList.size(), count);
        // first() and last() must not be called on an empty list, so the rows that expect no slots
        // end here and their `first` and `last` columns are not compared.
        if (!count) return;
        QCOMPARE(starts(slotList).first(), first);
        QCOMPARE(starts(slotList).last(), last);
        for (const QString &m : missing) QVERIFY2(!starts(slotList).contains(m), qPrintable(m));
        // Every slot is one period long.
        const QVariantMap one = slotList.first().toMap();
        // The expected length goes through `periodOf` with 30 as the fallback, so the row with the
        // text "45" compares against 45 and the one with "abc" against 30.
        QCOMPARE(toMinutes(one.value("end").toString()) - toMinutes(one.value("start").toString()), periodOf(day, 30));
    }

    void validation_data() {
        QTest::addColumn<QVariantMap>("day");
        QTest::addColumn<QStringList>("issues");
        // Switched on, this day would give "manualEmpty", as the later row without slots does. The
        // empty result therefore shows that a day off ends the checks.
        QVariantMap off = manualDay({});
        off.insert("enabled", false);
        QTest::newRow("a day off is never checked") << off << QStringList{};
        QTest::newRow("valid shift") << shiftDay("09:00", "17:00", 30, {hm("12:00", "12:30")}) << QStringList{};
        // No break can lie inside a shift that ends before it starts, so once the shift order is
        // wrong the break is not also reported as outside.
        QTest::newRow("shift order, no break outside")
            << shiftDay("17:00", "09:00", 30, {hm("12:00", "12:30")}) << QStringList{"shiftOrder"};
        QTest::newRow("break outside") << shiftDay("09:00", "17:00", 30, {hm("08:30", "09:30")})
                                       << QStringList{"breakOutside1(09:00-17:00)"};
        QTest::newRow("break at the shift start is inside")
            << shiftDay("09:00", "17:00", 30, {hm("09:00", "09:30")}) << QStringList{};
        // Ranges are half-open: a break ending at 12:30 and one starting at 12:30 share no minute.
        QTest::newRow("touching breaks") << shiftDay("09:00", "17:00", 30, {hm("12:00", "12:30"), hm("12:30", "13:00")})
                                         << QStringList{};
        QTest::newRow("overlapping breaks")
            << shiftDay("09:00", "17:00", 30, {hm("12:00", "12:30"), hm("12:15", "12:45")})
            << QStringList{"overlap(B1,B2)"};
        // The reversed first break is reported once and then takes no part in the overlap search.
        // The others keep their stored positions, hence B2 and B3 and not B1 and B2.
        QTest::newRow("break order skipped by overlaps")
            << shiftDay("09:00", "17:00", 30, {hm("13:00", "12:00"), hm("12:00", "12:30"), hm("12:15", "12:45")})
            << QStringList{"breakOrder1", "overlap(B2,B3)"};
        // The check is stricter than the generator, which quietly uses 30 for the same text.
        QTest::newRow("unreadable period") << shiftDay("09:00", "17:00", "abc") << QStringList{"period"};
        // Start equal to end counts as a wrong order, as it does for a reversed break. The
        // sequence is shift, then period, then breaks.
        QTest::newRow("everything at once, in order") << shiftDay("10:00", "09:00", 0, {hm("12:00", "12:00")})
                                                      << QStringList{"shiftOrder", "period", "breakOrder1"};
        QTest::newRow("manual without slots") << manualDay({}) << QStringList{"manualEmpty"};
        // Each pair is reported, not just neighbours: the first slot ends at 11:00 and the third
        // starts at 10:30, so S1 and S3 clash too.
        QTest::newRow("manual overlaps pairwise")
            << manualDay({hm("10:00", "11:00"), hm("10:15", "11:15"), hm("10:30", "11:30")})
            << QStringList{"overlap(S1,S2)", "overlap(S1,S3)", "overlap(S2,S3)"};
        // Slot 1 has no end and slot 2 is reversed, so both get their own message and stay out of
        // the overlap search. Only 09:00-10:00 and 09:30-10:30 are compared, under their list
        // positions 3 and 4.
        QTest::newRow("manual per-slot messages before overlaps")
            << manualDay(
                   {QVariantMap{{"start", "10:00"}}, hm("11:00", "10:00"), hm("09:00", "10:00"), hm("09:30", "10:30")})
            << QStringList{"slotRequired1", "slotOrder2", "overlap(S3,S4)"};
        QTest::newRow("manual touching slots")
            << manualDay({hm("09:00", "09:30"), hm("09:30", "10:00")}) << QStringList{};
        // Both values would be reported on a shift day, as "shiftOrder" and "period".
        QVariantMap manualBadShift = manualDay({hm("09:00", "09:30")});
        manualBadShift.insert("shift", hm("17:00", "09:00"));
        manualBadShift.insert("periodMin", 0);
        QTest::newRow("a manual day's shift and period are not checked") << manualBadShift << QStringList{};
    }
    void validation() {
        QFETCH(QVariantMap, day);
        QFETCH(QStringList, issues);
        QCOMPARE(render(validateDayMap(day)), issues);
    }

    void sortAndUniqueSlots() {
        QVariantList list{hm("10:00", "10:30"), hm("10:00", "10:30")};
        // The test method has the same name as the function it tests and hides it inside the
        // class, so the call needs the `booking::` qualifier.
        QCOMPARE(booking::sortAndUniqueSlots(list), (QVariantList{hm("10:00", "10:30")}));
        list = booking::sortAndUniqueSlots(list);
        // One valid slot out of order and two unusable entries: a slot with an empty start and a
        // bare text instead of a map. The result must put 09:00 first and drop both others.
        list << hm("09:00", "09:30") << hm("", "12:00") << QVariant("09:15");
        QCOMPARE(booking::sortAndUniqueSlots(list), (QVariantList{hm("09:00", "09:30"), hm("10:00", "10:30")}));
        // Only start and end are kept of each slot.
        QCOMPARE(booking::sortAndUniqueSlots({QVariantMap{{"start", "08:00"}, {"end", "08:30"}, {"x", 1}}}),
                 (QVariantList{hm("08:00", "08:30")}));
    }

    void compaction_data() {
        QTest::addColumn<QVariantMap>("mon");
        QTest::addColumn<QVariantMap>("stored");
        // A shift equal to the default 09:00-17:00 is left out, as are "manual" when false and
        // empty "breaks" and "slots". The period is written even at 30.
        QTest::newRow("default shift") << shiftDay("09:00", "17:00", 30)
                                       << QVariantMap{{"enabled", true}, {"periodMin", 30}};
        QTest::newRow("with a break") << shiftDay("09:00", "17:00", 30, {hm("12:00", "12:30")})
                                      << QVariantMap{{"enabled", true},
                                                     {"periodMin", 30},
                                                     {"breaks", QVariantList{hm("12:00", "12:30")}}};
        // One differing end is enough for the shift to be stored, and then with both its start and
        // its end.
        QTest::newRow("other shift") << shiftDay("08:00", "17:00", 30)
                                     << QVariantMap{
                                            {"enabled", true}, {"periodMin", 30}, {"shift", hm("08:00", "17:00")}};
        // The shift and break entered for a day that is then switched off are lost on saving; just
        // the flag remains.
        QVariantMap off = shiftDay("08:00", "12:00", 30, {hm("10:00", "10:30")});
        off.insert("enabled", false);
        QTest::newRow("day off keeps nothing") << off << QVariantMap{{"enabled", false}};
        QTest::newRow("manual day") << manualDay({hm("09:00", "09:30")})
                                    << QVariantMap{{"enabled", true},
                                                   {"periodMin", 30},
                                                   {"manual", true},
                                                   {"slots", QVariantList{hm("09:00", "09:30")}}};
        // A start of one blank counts as missing. With no complete slot left the "slots" key is
        // omitted altogether, while "manual" stays, so the day does not turn into a shift day.
        QTest::newRow("manual day without complete slots")
            << manualDay({hm(" ", "09:30")}) << QVariantMap{{"enabled", true}, {"periodMin", 30}, {"manual", true}};
        // The extra key shows that breaks are stored as they are, whereas slots are cut down to
        // start and end.
        QVariantMap extra = hm("12:00", "12:30");
        extra.insert("note", "ručak");
        QTest::newRow("blank break dropped, others kept whole")
            << shiftDay("09:00", "17:00", 30, {hm("  ", "13:00"), extra})
            << QVariantMap{{"enabled", true}, {"periodMin", 30}, {"breaks", QVariantList{extra}}};
        QTest::newRow("only a blank break")
            << shiftDay("09:00", "17:00", 30, {hm("  ", "13:00")}) << QVariantMap{{"enabled", true}, {"periodMin", 30}};
        QTest::newRow("period as text") << shiftDay("09:00", "17:00", "45")
                                        << QVariantMap{{"enabled", true}, {"periodMin", 45}};
        QTest::newRow("unreadable period")
            << shiftDay("09:00", "17:00", "abc") << QVariantMap{{"enabled", true}, {"periodMin", 30}};
    }
    void compaction() {
        QFETCH(QVariantMap, mon);
        QFETCH(QVariantMap, stored);
        // Normalizing an empty map gives a complete draft, with "version" and "timezone" among its
        // keys. The week is then replaced as a whole, so the result depends on the row's Monday
        // alone.
        QVariantMap draft = normalizeAvailability(QVariantMap{});
        draft.insert("days", weekOf(mon));
        // A key of the editor's working copy. The check that "days" is the single key stored fails
        // if it, or the draft's time zone or version, slips through.
        draft.insert("_empKey", "e1");
        const QVariantMap out = compactAvailabilityPayload(draft);
        QCOMPARE(out.keys(), QStringList{"days"});
        const QVariantMap days = out.value("days").toMap();
        QCOMPARE(days.keys().size(), 7);
        QVERIFY(docs::identicalValues(days.value("mon"), stored));
        QVERIFY(docs::identicalValues(days.value("sun"), QVariantMap{{"enabled", false}}));
    }

    void compactionOverrides() {
        // Seconds and nanoseconds: the odd 5 would reveal a timestamp that was rounded or rebuilt
        // on its way through.
        const QVariant ts = QVariant::fromValue(docs::Timestamp{1772668800, 5});
        const QVariantMap a{{"enabled", true}, {"periodMin", 20}, {"updatedAt", ts}};
        const QVariantMap b{{"enabled", true}, {"manual", false}};
        QVariantMap draft = normalizeAvailability(QVariantMap{});
        // Overrides are not compacted like weekdays: `a` keeps its "updatedAt" and `b` its
        // "manual" false. The entry whose value is a number is dropped.
        draft.insert("dateOverrides", QVariantMap{{"2026-03-05", a}, {"2026-03-06", b}, {"bad", 3}});
        const QVariantMap out = compactAvailabilityPayload(draft);
        QVERIFY(docs::identicalValues(out.value("dateOverrides"), QVariantMap{{"2026-03-05", a}, {"2026-03-06", b}}));
        // With no overrides the key itself must be absent, not present with an empty map.
        draft.insert("dateOverrides", QVariantMap{});
        QVERIFY(!compactAvailabilityPayload(draft).contains("dateOverrides"));
    }

    void normalization() {
        // Never stored: every day off.
        const QVariantMap none = normalizeAvailability(std::nullopt);
        for (const QString &k : availabilityWeekdayKeys())
            QCOMPARE(none.value("days").toMap().value(k).toMap().value("enabled"), QVariant(false));
        QCOMPARE(none.value("version").toLongLong(), 2);
        QCOMPARE(none.value("timezone").toString(), QString("Europe/Sarajevo"));

        // Stored without "days": Monday to Saturday on at 09:00-17:00 by 30.
        const QVariantMap bare = normalizeAvailability(QVariantMap{{"timezone", "Europe/Zagreb"}});
        QCOMPARE(bare.value("timezone").toString(), QString("Europe/Zagreb"));
        const QVariantMap bareDays = bare.value("days").toMap();
        QCOMPARE(bareDays.value("sat").toMap().value("enabled"), QVariant(true));
        QCOMPARE(bareDays.value("sun").toMap().value("enabled"), QVariant(false));
        QCOMPARE(bareDays.value("mon").toMap().value("shift").toMap(), hm("09:00", "17:00"));

        // Each weekday holds a different kind of damage: Monday the list of bare start times,
        // Tuesday wrong types and half a shift, Wednesday no map at all, Thursday a period as
        // text. The second override is not a map and has to disappear.
        const QVariantMap stored{
            {"days", QVariantMap{{"mon", QVariantMap{{"enabled", true},
                                                     {"manual", true},
                                                     {"periodMin", 30},
                                                     {"slots", QVariantList{"09:00", "10:00"}}}},
                                 {"tue", QVariantMap{{"enabled", "yes"},
                                                     {"periodMin", "0"},
                                                     {"shift", QVariantMap{{"end", "15:00"}}},
                                                     {"breaks", QVariantList{hm("12:00", "12:30"), 5}},
                                                     {"slots", QVariantList{hm("09:00", "09:30")}}}},
                                 {"wed", "not a map"},
                                 {"thu", QVariantMap{{"enabled", false}, {"periodMin", "45"}}}}},
            {"dateOverrides", QVariantMap{{"2026-03-05", QVariantMap{{"enabled", true}}}, {"x", "y"}}}};
        const QVariantMap draft = normalizeAvailability(stored);
        const QVariantMap days = draft.value("days").toMap();
        // The older manual form: one slot of one period per start.
        QCOMPARE(days.value("mon").toMap().value("slots").toList(),
                 (QVariantList{hm("09:00", "09:30"), hm("10:00", "10:30")}));
        const QVariantMap tue = days.value("tue").toMap();
        QCOMPARE(tue.value("enabled"), QVariant(true));  // not a boolean: the template's
        // The stored "0" is replaced by 30 here, so a normalized draft does not carry the zero
        // period for which the generator returns nothing.
        QCOMPARE(tue.value("periodMin").toLongLong(), 30);
        // A shift is completed per field: the stored end 15:00 is kept and the missing start comes
        // from the template's 09:00.
        QCOMPARE(tue.value("shift").toMap(), hm("09:00", "15:00"));
        QCOMPARE(tue.value("breaks").toList(), (QVariantList{hm("12:00", "12:30")}));
        QCOMPARE(tue.value("slots").toList(), QVariantList{});  // not manual: no slots
        // An unreadable day is treated like a missing one and takes the template, which has
        // Wednesday switched on.
        QCOMPARE(days.value("wed").toMap().value("enabled"), QVariant(true));
        QCOMPARE(days.value("thu").toMap().value("periodMin").toLongLong(), 45);
        QCOMPARE(draft.value("dateOverrides").toMap().keys(), QStringList{"2026-03-05"});
        // Stored "timezone" and "version" never go back.
        QVariantMap again = draft;
        again.insert("_empKey", "e1");
        QCOMPARE(compactAvailabilityPayload(again).keys(), (QStringList{"dateOverrides", "days"}));
    }

    void employees() {
        QCOMPARE(employeeLabel({{"displayName", " Mia "}, {"firstName", "X"}}, "e1"), QString("Mia"));
        // A display name that is present but blank leads straight to the id; the first name "X" is
        // not tried. First and last name count when there is no display name, as in the next case.
        QCOMPARE(employeeLabel({{"displayName", "  "}, {"firstName", "X"}}, "e1"), QString("e1"));
        QCOMPARE(employeeLabel({{"firstName", "Ana"}, {"lastName", "Kovač"}}, "e1"), QString("Ana Kovač"));
        // A single name stands without a leading blank from the missing first name.
        QCOMPARE(employeeLabel({{"lastName", "Kovač"}}, "e1"), QString("Kovač"));
        QCOMPARE(employeeLabel({}, "e1"), QString("e1"));
        // "b9" has no names, so its id is its label and it sorts between "Ana" and "zora". The
        // entry that is not a map is left out.
        const QVariantMap emps{{"e1", QVariantMap{{"displayName", "zora"}}},
                               {"e2", QVariantMap{{"displayName", "Ana"}}},
                               {"b9", QVariantMap{}},
                               {"e4", "not a map"},
                               {"e5", QVariantMap{{"displayName", "Ćamil"}}}};
        QStringList order;
        for (const auto &e : sortedEmployeeEntries(emps)) order << e.first;
        // Code units, not collation: "ć" sorts after "z".
        QCOMPARE(order, (QStringList{"e2", "b9", "e1", "e5"}));
        QVERIFY(sortedEmployeeEntries(QVariant("x")).isEmpty());
    }

    void specialFields() {
        QVariantMap draft = normalizeAvailability(QVariantMap{});
        QVariantMap days = draft.value("days").toMap();
        QVariantMap thu = days.value("thu").toMap();
        thu.insert("shift", hm("10:00", "18:00"));
        // A double, as a stored number may arrive; the fields must still show the whole number 45.
        thu.insert("periodMin", 45.0);
        thu.insert("enabled", false);
        days.insert("thu", thu);
        draft.insert("days", days);
        // This override has no start and gives its period as text, to test the fallback and the
        // conversion together.
        draft.insert(
            "dateOverrides",
            QVariantMap{{"2026-03-06", QVariantMap{{"shift", QVariantMap{{"end", "13:00"}}}, {"periodMin", "20"}}}});
        const SpecialFields start;
        // 5 March 2026 is a Thursday: the weekday's shift, also when the day is off.
        QCOMPARE(syncSpecialFields(draft, QDate(2026, 3, 5), start), (SpecialFields{"10:00", "18:00", 45}));
        // The date's override wins; a missing start becomes 08:00.
        QCOMPARE(syncSpecialFields(draft, QDate(2026, 3, 6), start), (SpecialFields{"08:00", "13:00", 20}));
        // The days the clocks change are whole days: 25 October 2026 is a Sunday.
        days.insert("sun", QVariantMap{{"enabled", false}, {"shift", hm("11:00", "15:00")}, {"periodMin", 15}});
        // `days` is a copy of the draft's map, so a change to it has no effect until it is put
        // back.
        draft.insert("days", days);
        QCOMPARE(syncSpecialFields(draft, QDate(2026, 10, 25), start), (SpecialFields{"11:00", "15:00", 15}));
        QCOMPARE(syncSpecialFields(draft, QDate(2026, 3, 29), start), (SpecialFields{"11:00", "15:00", 15}));
        // No date or no draft: unchanged.
        const SpecialFields mine{"07:00", "09:00", 15};
        // An invalid date must leave the fields as they were, so what the user has typed is not
        // overwritten by defaults.
        QCOMPARE(syncSpecialFields(draft, QDate(), mine), mine);
        QCOMPARE(syncSpecialFields(QVariantMap{}, QDate(2026, 3, 5), mine), mine);
    }

    void daysAndOverrides() {
        // The last Sundays of March and October have 23 and 25 hours in the time zone used here. A
        // weekday worked out from steps of 24 hours could slip to a neighbouring day.
        QCOMPARE(weekdayKey(QDate(2026, 3, 29)), QString("sun"));
        QCOMPARE(weekdayKey(QDate(2026, 10, 25)), QString("sun"));
        QCOMPARE(weekdayKey(QDate(2026, 3, 30)), QString("mon"));
        QCOMPARE(overrideDateKey(QDate(2026, 3, 5)), QString("2026-03-05"));
        QCOMPARE(overrideDateKey(QDate(2025, 12, 31)), QString("2025-12-31"));
        // Keys are compared as texts, so the year is padded to four digits; a longer year is not
        // cut.
        QCOMPARE(overrideDateKey(QDate(987, 1, 9)), QString("0987-01-09"));  // four-digit year
        QCOMPARE(overrideDateKey(QDate(12345, 6, 7)), QString("12345-06-07"));
        const QVariantMap o = specialShiftOverride("08:00", "14:00", 30);
        // The server fills in the time, so there is no fixed value to expect. The marker is
        // compared by itself and removed before the remaining keys are compared as a whole.
        QCOMPARE(o.value("updatedAt"), docs::FieldValue::serverTimestamp());
        QVariantMap rest = o;
        rest.remove("updatedAt");
        // "manual" false and the empty "breaks" are written out here, although compaction leaves
        // them out of a weekday.
        QVERIFY(docs::identicalValues(rest, QVariantMap{{"enabled", true},
                                                        {"manual", false},
                                                        {"periodMin", 30},
                                                        {"shift", hm("08:00", "14:00")},
                                                        {"breaks", QVariantList{}}}));
    }

    void closedDayEntries_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("closed");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        // The capital letter shows that the type is compared without regard to case.
        QTest::newRow("type closed") << QVariant(QVariantMap{{"type", "Closed"}}) << true;
        QTest::newRow("type other") << QVariant(QVariantMap{{"type", "vacation"}}) << false;
        // "isClosed" decides as soon as it holds a boolean, even false; "closed" is not consulted
        // then.
        QTest::newRow("isClosed wins over closed")
            << QVariant(QVariantMap{{"isClosed", false}, {"closed", true}}) << false;
        // A stored null counts as not set, so the decision passes on to "closed".
        QTest::newRow("closed while isClosed is null")
            << QVariant(QVariantMap{{"isClosed", docs::nullValue()}, {"closed", true}}) << true;
        QTest::newRow("empty map") << QVariant(QVariantMap{}) << false;
        // The word closes a day as the "type" of a map, not as a bare text.
        QTest::newRow("a text") << QVariant("closed") << false;
    }
    void closedDayEntries() {
        QFETCH(QVariant, value);
        QFETCH(bool, closed);
        QCOMPARE(isClosedDayEntry(value), closed);
    }
};

ZD_REGISTER_TEST(TestAvailabilityRules)
#include "tst_availability_rules.moc"
