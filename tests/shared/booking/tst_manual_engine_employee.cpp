// The slot engine's employee: reading an "emps" entry, the day of a date, closed days and
// vacations, permissions; the readers of times of day and of the business's working hours.

#include "engine_fixture.h"
#include "shared/booking/manual_engine_employee.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;
using namespace booking::detail;
using namespace enginetest;

namespace {

// Checks how a stored employee map becomes a ManualEngineEmployee, and how the free helpers turn
// time texts and opening hours into minutes. Most tests are tables: a method ending in _data fills
// rows, and the method of the same name runs once per row and fetches its columns by name. The
// employee tests build a map, pass it through ManualEngineEmployee::fromMap and compare fields or
// query results, often with a wrongly typed value beside good ones. No test leaves state for
// another. Several expected dates depend on the machine's local time zone and its clock changes.
QVariant tsEngine(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

}  // namespace

// Qt Test finds the private slots through the meta-object and pairs a test with its table by the
// _data suffix. Renaming only one of a pair leaves the test without rows, and its QFETCH then
// fails.
class TestManualEngineEmployee : public QObject {
    Q_OBJECT
private slots:
    void weekdayDays_data();
    void weekdayDays();
    void dateOverrideReplacesTheDay();
    void closedDates();
    void vacations_data();
    void vacations();
    void permissions_data();
    void permissions();
    void serviceEnabled();
    void namesColourAndActive_data();
    void namesColourAndActive();
    void timesOfDay_data();
    void timesOfDay();
    void businessWindow_data();
    void businessWindow();
    void dateWithMinutes_data();
    void dateWithMinutes();
};

// A day for which nothing usable is stored is expected to be off, 09:00 to 17:00, with a 30 minute
// period and no breaks. Rows differ from that only where the entry holds a value of the right
// type.
void TestManualEngineEmployee::weekdayDays_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("breaks");

    // Only the flag is set, so the other expected values in the rows using this map are the
    // defaults.
    const QVariantMap on{{"enabled", true}};
    QTest::newRow("no availability: every day off") << QVariantMap{} << "mon" << false << "09:00"
                                                    << "17:00" << 30 << 0;
    // Without a "days" map the weekday keys are looked up directly under "availability".
    QTest::newRow("older entry keeps days under availability")
        << QVariantMap{{"availability", QVariantMap{{"mon", on}}}} << "mon" << true << "09:00"
        << "17:00" << 30 << 0;
    // Once "days" is a map it is the only source: "tue" is switched on beside it and still comes
    // out as off.
    QTest::newRow("with days, a weekday beside it is not read")
        << QVariantMap{{"availability", QVariantMap{{"days", QVariantMap{{"mon", on}}}, {"tue", on}}}} << "tue" << false
        << "09:00"
        << "17:00" << 30 << 0;
    // The period 20.7 is cut to 20, not rounded to 21. The start is given under "startHm" and the
    // end under "end", and both are read. The text "x" in the breaks is dropped, so one break of
    // two entries remains.
    QTest::newRow("shift, period and breaks read")
        << QVariantMap{{"availability",
                        QVariantMap{
                            {"days",
                             QVariantMap{
                                 {"wed",
                                  QVariantMap{{"enabled", true},
                                              {"periodMin", 20.7},
                                              {"shift", QVariantMap{{"startHm", "08:00"}, {"end", "16:00"}}},
                                              {"breaks", QVariantList{QVariantMap{{"start", "12:00"}, {"end", "12:30"}},
                                                                      "x"}}}}}}}}}
        << "wed" << true << "08:00"
        << "16:00" << 20 << 1;
    // Asking for a key that is no weekday gives the values of an off day instead of failing.
    QTest::newRow("not a weekday key") << QVariantMap{{"availability", QVariantMap{{"days", QVariantMap{{"mon", on}}}}}}
                                       << "holiday" << false << "09:00"
                                       << "17:00" << 30 << 0;
    // Wrongly typed values are skipped and their defaults kept.
    QTest::newRow("availability not a map") << QVariantMap{{"availability", "x"}} << "mon" << false << "09:00"
                                            << "17:00" << 30 << 0;
    // A "days" value that is not a map counts as missing, so the lookup falls back to the older
    // layout and finds "mon" switched on.
    QTest::newRow("days not a map: the days beside it count")
        << QVariantMap{{"availability", QVariantMap{{"days", 5}, {"mon", on}}}} << "mon" << true << "09:00"
        << "17:00" << 30 << 0;
    // Texts are not converted: "true" does not switch the day on, and "45" leaves the period at
    // 30.
    QTest::newRow("shift, period and breaks of the wrong type")
        << QVariantMap{{"availability", QVariantMap{{"days", QVariantMap{{"mon", QVariantMap{{"enabled", "true"},
                                                                                             {"periodMin", "45"},
                                                                                             {"shift", "09-17"},
                                                                                             {"breaks", "none"}}}}}}}}
        << "mon" << false << "09:00"
        << "17:00" << 30 << 0;
}

void TestManualEngineEmployee::weekdayDays() {
    QFETCH(QVariantMap, entry);
    QFETCH(QString, weekday);
    const ManualEngineEmployee e = ManualEngineEmployee::fromMap("e1", entry);
    // Seven days are expected even for an empty entry, so a weekday lookup has a day to return
    // whatever was stored.
    QCOMPARE(e.days.size(), 7);
    const ManualEngineAvailabilityDay &d = e.day(weekday);
    // QTEST compares with the column of the given name in the current row, so these names must
    // match the ones passed to addColumn.
    QTEST(d.enabled, "enabled");
    QTEST(d.start, "start");
    QTEST(d.end, "end");
    QTEST(d.periodMin, "period");
    // The cast gives the value the type of the int column; QTEST needs the two types to be the
    // same.
    QTEST(int(d.breaks.size()), "breaks");
    QVERIFY(!d.manual);
}

// An override takes the place of the whole weekday and is not merged into it field by field. The
// weekday here has a shift and a break, so anything leaking through would show.
void TestManualEngineEmployee::dateOverrideReplacesTheDay() {
    QVariantMap e = entry("Ana", shiftDay("09:00", "17:00", {{"12:00", "13:00"}}));
    // toMap() returns a copy, so the nested maps are taken out, changed and stored back from the
    // inside out. Leaving out one of the later assignments would silently lose the change.
    QVariantMap availability = e["availability"].toMap();
    QVariantMap days = availability["days"].toMap();
    // Sunday is off as a weekday, so an enabled 2025-03-16 can only come from its override, while
    // 2025-03-23 has none and shows the weekday.
    days["sun"] = QVariantMap{{"enabled", false}};
    availability["days"] = days;
    availability["dateOverrides"] = QVariantMap{
        {"2025-03-10", QVariantMap{{"enabled", false}}},  // a Monday
        {"2025-03-16", QVariantMap{{"enabled", true},
                                   {"manual", true},
                                   {"slots", QVariantList{QVariantMap{{"start", "10:00"}, {"end", "11:00"}}}}}},
        {"2025-03-17", "not a map"},
    };
    e["availability"] = availability;
    const ManualEngineEmployee emp = ManualEngineEmployee::fromMap("e1", e);

    QVERIFY(!emp.dayForDate("2025-03-10", "mon").enabled);  // the weekday's shift does not show through
    // The weekday has a break from 12:00 to 13:00, and the override names none. An empty list
    // shows that missing fields are not filled in from the weekday.
    QVERIFY(emp.dayForDate("2025-03-10", "mon").breaks.isEmpty());
    const auto &sunday = emp.dayForDate("2025-03-16", "sun");
    QVERIFY(sunday.enabled && sunday.manual);
    QCOMPARE(sunday.slots_.size(), 1);
    QVERIFY(emp.dayForDate("2025-03-17", "mon").enabled);  // the skipped override leaves the weekday
    // The one break is the weekday's own, which proves that the weekday was used and not an
    // enabled default day.
    QCOMPARE(emp.dayForDate("2025-03-17", "mon").breaks.size(), 1);
    QVERIFY(!emp.dayForDate("2025-03-23", "sun").enabled);
}

// A date is closed by a plain true, or by a map with the type "CLOSED" or a true flag. "isClosed"
// goes before "closed": when it is false, the date stays open even if "closed" is true, but when
// it is null or missing, "closed" decides. A bare text closes nothing.
void TestManualEngineEmployee::closedDates() {
    const QVariantMap entry{
        {"vacationsMap", QVariantMap{
                             {"2025-05-01", true},
                             {"2025-05-02", QVariantMap{{"type", "CLOSED"}}},
                             {"2025-05-03", QVariantMap{{"isClosed", false}, {"closed", true}}},
                             {"2025-05-04", QVariantMap{{"closed", true}}},
                             {"2025-05-05", "closed"},
                             {"2025-05-06", QVariantMap{{"isClosed", QVariant::fromValue(nullptr)}, {"closed", true}}},
                         }}};
    const ManualEngineEmployee e = ManualEngineEmployee::fromMap("e1", entry);
    // Comparing sets leaves the order of the dates out of the test. 2025-05-03 and 2025-05-05 must
    // be absent.
    QCOMPARE(QSet<QString>(e.closedDates), (QSet<QString>{"2025-05-01", "2025-05-02", "2025-05-04", "2025-05-06"}));
    QVERIFY(e.isClosedOn(dayAt("2025-05-01"), "2025-05-01"));
    QVERIFY(!e.isClosedOn(dayAt("2025-05-03"), "2025-05-03"));
}

// A vacation covers whole local days with both ends included. The bounds may be texts, time stamps
// or date-times, and the rows use several pairs of key names for them.
void TestManualEngineEmployee::vacations_data() {
    QTest::addColumn<QVariantMap>("vacation");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<bool>("contains");

    // The bounds differ in type and in key style on purpose. The end carries the time 09:00, which
    // must not cut the last day short.
    const QVariantMap july{{"start", "2025-07-01"}, {"endAt", tsEngine(QDateTime(QDate(2025, 7, 10), QTime(9, 0)))}};
    QTest::newRow("text start, first day") << july << QDateTime(QDate(2025, 7, 1), QTime(0, 0)) << true;
    // 23:30 is later than the stored 09:00 but still falls on 10 July, so it is inside.
    QTest::newRow("time stamp end, later that day") << july << QDateTime(QDate(2025, 7, 10), QTime(23, 30)) << true;
    QTest::newRow("the day after") << july << QDateTime(QDate(2025, 7, 11), QTime(0, 0)) << false;
    QTest::newRow("the day before") << july << QDateTime(QDate(2025, 6, 30), QTime(23, 59)) << false;
    // A range without an end is dropped, not taken as a single day or as open-ended: even its own
    // first day is not contained.
    QTest::newRow("only a start: ignored")
        << QVariantMap{{"from", "2025-07-01"}} << QDateTime(QDate(2025, 7, 1), QTime(10, 0)) << false;
    // The bounds are not swapped, so 5 July is outside although it lies between the two dates.
    QTest::newRow("reversed: no day") << QVariantMap{{"from", "2025-07-10"}, {"to", "2025-07-01"}}
                                      << QDateTime(QDate(2025, 7, 5), QTime(10, 0)) << false;
    QTest::newRow("unparsable text: ignored")
        << QVariantMap{{"from", "soon"}, {"to", "2025-07-01"}} << QDateTime(QDate(2025, 7, 1), QTime(10, 0)) << false;
    // The stored end is 08:00 on 2 July and the date asked for is 20:00 that day; only the days
    // are compared, so it is inside.
    QTest::newRow("date-time texts") << QVariantMap{{"startDate", "2025-07-01T18:00:00"},
                                                    {"endDate", "2025-07-02T08:00:00"}}
                                     << QDateTime(QDate(2025, 7, 2), QTime(20, 0)) << true;
    // A UTC text counts by its local day: 22:30 UTC on 1 July is 00:30 on 2 July here.
    QTest::newRow("utc text, local day") << QVariantMap{{"from", "2025-07-01T22:30:00Z"}, {"to", "2025-07-03"}}
                                         << QDateTime(QDate(2025, 7, 1), QTime(12, 0)) << false;
    // An end at midnight still covers the whole of 26 October, up to 23:00 and beyond.
    QTest::newRow("in-memory date-times") << QVariantMap{{"from", QDateTime(QDate(2025, 10, 20), QTime(8, 0))},
                                                         {"to", QDateTime(QDate(2025, 10, 26), QTime(0, 0))}}
                                          << QDateTime(QDate(2025, 10, 26), QTime(23, 0)) << true;
    // Where the clocks go back, this day lasts 25 hours. An end worked out as midnight plus 24
    // hours would fall at 23:00 on the same day, so day arithmetic must go by the calendar.
    QTest::newRow("ending on the day the clocks go back")
        << QVariantMap{{"from", tsEngine(QDateTime(QDate(2025, 10, 20), QTime(0, 0)))},
                       {"to", tsEngine(QDateTime(QDate(2025, 10, 26), QTime(0, 0)))}}
        << dayAt("2025-10-26") << true;
}

void TestManualEngineEmployee::vacations() {
    QFETCH(QVariantMap, vacation);
    QFETCH(QDateTime, date);
    // The stray text sits beside the vacation in every row, so a bad list element must neither
    // stop the reading nor count as a range.
    const ManualEngineEmployee e =
        ManualEngineEmployee::fromMap("e1", {{"vacations", QVariantList{vacation, "not a map"}}});
    // The ISO form, such as 2025-07-10, is the same form the closed dates use as keys.
    const QString dayText = date.date().toString(Qt::ISODate);
    QTEST(e.vacationRangeFor(date).has_value(), "contains");
    // No single closed dates are stored here, so isClosedOn can only be true through the vacation
    // and must agree with vacationRangeFor.
    QTEST(e.isClosedOn(date, dayText), "contains");
}

// The defaults are both flags true and preference 5. A stored number loses its fraction and is
// held within 1 to 10, while a value of another type leaves the default.
void TestManualEngineEmployee::permissions_data() {
    QTest::addColumn<QVariant>("stored");  // the segment's stored permission; invalid: none
    QTest::addColumn<bool>("canReceive");
    QTest::addColumn<bool>("canHandOff");
    QTest::addColumn<int>("preference");
    QTest::newRow("none stored") << QVariant() << true << true << 5;
    // Zero is a number, so it is raised to the lowest value 1 and not replaced by the default 5.
    QTest::newRow("0 reads 1") << QVariant(QVariantMap{{"preference", i64(0)}}) << true << true << 1;
    QTest::newRow("11 reads 10") << QVariant(QVariantMap{{"preference", i64(11)}}) << true << true << 10;
    QTest::newRow("7.9 reads 7") << QVariant(QVariantMap{{"preference", 7.9}}) << true << true << 7;
    QTest::newRow("a text is no number") << QVariant(QVariantMap{{"preference", "8"}}) << true << true << 5;
    // The boolean false withdraws a right, but the text "false" does not, so canHandOff stays
    // true.
    QTest::newRow("flags only when exactly false")
        << QVariant(QVariantMap{{"canReceive", false}, {"canHandOff", "false"}}) << false << true << 5;
}

void TestManualEngineEmployee::permissions() {
    QFETCH(QVariant, stored);
    QVariantMap segments;
    // An invalid value is not inserted at all, so the first row tests a missing key and not a null
    // stored under it.
    if (stored.isValid()) segments.insert("seg", stored);
    const ManualEngineEmployee e = ManualEngineEmployee::fromMap(
        "e1",
        {{"serviceOverrides", QVariantMap{{"svc", QVariantMap{{"enabled", true}, {"segmentPermissions", segments}}}}}});
    const ManualEngineSegmentPermission p = e.segmentPermission("svc", "seg");
    QTEST(p.canReceive, "canReceive");
    QTEST(p.canHandOff, "canHandOff");
    QTEST(p.preference, "preference");
    // The shortcut must give the same preference as the full permission, clamping included.
    QTEST(e.segmentPreference("svc", "seg"), "preference");
    // Another segment, and a service without an override, read the default.
    QCOMPARE(e.segmentPreference("svc", "other"), 5);
    // A service without an override still yields the permissive default here, although
    // serviceEnabled answers false for such a service. The two questions are answered separately.
    QVERIFY(e.segmentPermission("unknown", "seg").canReceive);
}

// A service has to be switched on: only a map whose "enabled" is the boolean true counts. This is
// the reverse of the segment flags, which hold until they are exactly false.
void TestManualEngineEmployee::serviceEnabled() {
    const ManualEngineEmployee e = ManualEngineEmployee::fromMap(
        "e1", {{"serviceOverrides", QVariantMap{{"on", QVariantMap{{"enabled", true}}},
                                                {"text", QVariantMap{{"enabled", "true"}}},
                                                {"off", QVariantMap{{"enabled", false}}},
                                                {"wrong", true}}}});
    QVERIFY(e.serviceEnabled("on"));
    QVERIFY(!e.serviceEnabled("text"));
    QVERIFY(!e.serviceEnabled("off"));
    // A bare true in place of the map does not enable the service.
    QVERIFY(!e.serviceEnabled("wrong"));
    QVERIFY(!e.serviceEnabled("unmentioned"));
}

// The name is the trimmed display name, else the trimmed first and last names joined by a blank,
// else the id. The colour column is qint64 because values such as 0xFF9E9E9E do not fit a signed
// 32-bit int.
void TestManualEngineEmployee::namesColourAndActive_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("color");
    QTest::addColumn<bool>("active");
    // A display name of blanks counts as missing; otherwise the employee would have an empty name.
    QTest::newRow("blank display name, first name")
        << QVariantMap{{"displayName", "  "}, {"firstName", "Ana"}} << "Ana" << qint64(0xFF9E9E9E) << true;
    QTest::newRow("first and last name") << QVariantMap{{"firstName", " Ana "}, {"lastName", " Kovač "}} << "Ana Kovač"
                                         << qint64(0xFF9E9E9E) << true;
    QTest::newRow("no names: the id") << QVariantMap{} << "e1" << qint64(0xFF9E9E9E) << true;
    // The fraction .9 is cut off, not rounded up to 4278190336.
    QTest::newRow("colour truncated, inactive")
        << QVariantMap{{"displayName", " Bo "}, {"color", 4278190335.9}, {"isActive", false}} << "Bo"
        << qint64(4278190335) << false;
    // The colour text is not parsed and the default stays. The text "false" does not make the
    // employee inactive; only the boolean does.
    QTest::newRow("colour text, active text")
        << QVariantMap{{"color", "0xFF000000"}, {"isActive", "false"}} << "e1" << qint64(0xFF9E9E9E) << true;
}

void TestManualEngineEmployee::namesColourAndActive() {
    QFETCH(QVariantMap, entry);
    const ManualEngineEmployee e = ManualEngineEmployee::fromMap("e1", entry);
    QTEST(e.displayName, "name");
    QTEST(e.color, "color");
    QTEST(e.isActive, "active");
}

// The strict reader refuses a text that is no time of day. The lenient one takes an unreadable
// part as 0 and checks no range, so "24:00" gives 24 * 60 = 1440 and "10:60" gives 600 + 60 = 660.
void TestManualEngineEmployee::timesOfDay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("strict");  // -1: none
    QTest::addColumn<int>("lenient");
    QTest::newRow("plain") << "09:30" << 570 << 570;
    QTest::newRow("one digit each") << "9:5" << 545 << 545;
    QTest::newRow("blanks around") << " 10:00 " << 600 << 600;
    QTest::newRow("24:00") << "24:00" << -1 << 1440;
    QTest::newRow("minute 60") << "10:60" << -1 << 660;
    QTest::newRow("hour no number") << "xx:15" << -1 << 15;
    QTest::newRow("no colon") << "1000" << -1 << 0;
    // The lenient reader wants exactly two parts, so the result is 0 and not 600, although the
    // hour is readable.
    QTest::newRow("three parts") << "10:00:00" << -1 << 0;
    QTest::newRow("empty") << "" << -1 << 0;
}

void TestManualEngineEmployee::timesOfDay() {
    QFETCH(QString, text);
    QFETCH(int, strict);
    const auto parsed = parseHmToMinutes(text);
    // No valid time is negative, so -1 can stand for an empty result.
    QCOMPARE(parsed.value_or(-1), strict);
    QTEST(hmToMin(text), "lenient");
    QVERIFY(!parseHmToMinutes(std::nullopt));
    // The round trip compares minutes, not texts: "9:5" gives 545, which is written as "09:05" and
    // read back as 545.
    if (strict >= 0) QCOMPARE(hmToMin(minToHm(strict)), strict);
    QCOMPARE(minToHm(545), QStringLiteral("09:05"));
    // The end of the day keeps its own text and does not wrap to 00:00, so an end at midnight
    // stays later than its start.
    QCOMPARE(minToHm(1440), QStringLiteral("24:00"));
    QCOMPARE(minToHm(0), QStringLiteral("00:00"));
}

// A window needs "open" to be exactly true, two readable times and an end after the start. If one
// of these fails there is no window at all, never half of one.
void TestManualEngineEmployee::businessWindow_data() {
    QTest::addColumn<QVariant>("day");
    QTest::addColumn<int>("start");  // -1: none
    QTest::addColumn<int>("end");
    // 9 * 60 = 540 and 17 * 60 = 1020.
    QTest::newRow("open") << QVariant(QVariantMap{{"open", true}, {"start", "09:00"}, {"end", "17:00"}}) << 540 << 1020;
    // The end is held to the strict reading of a time, where 24:00 is refused, so the whole day
    // has no window. It is not shortened or moved to 1440.
    QTest::newRow("end 24:00") << QVariant(QVariantMap{{"open", true}, {"start", "09:00"}, {"end", "24:00"}}) << -1
                               << -1;
    QTest::newRow("reversed") << QVariant(QVariantMap{{"open", true}, {"start", "17:00"}, {"end", "09:00"}}) << -1
                              << -1;
    QTest::newRow("closed") << QVariant(QVariantMap{{"open", false}, {"start", "09:00"}, {"end", "17:00"}}) << -1 << -1;
    QTest::newRow("open as text") << QVariant(QVariantMap{{"open", "true"}, {"start", "09:00"}, {"end", "17:00"}}) << -1
                                  << -1;
    QTest::newRow("no end") << QVariant(QVariantMap{
                                   {"open", true}, {"start", "09:00"}, {"end", QVariant::fromValue(nullptr)}})
                            << -1 << -1;
    // The invalid value keeps "mon" out of the hours map, which tests a missing key.
    QTest::newRow("missing day") << QVariant() << -1 << -1;
}

void TestManualEngineEmployee::businessWindow() {
    QFETCH(QVariant, day);
    QFETCH(int, start);
    QFETCH(int, end);
    QVariantMap hours;
    if (day.isValid()) hours.insert("mon", day);
    // The qualified name is needed: inside this class the plain name finds the test slot of the
    // same name and hides the function.
    const auto window = booking::detail::businessWindow(hours, "mon");
    QCOMPARE(window.has_value(), start >= 0);
    // The end is compared only when a window exists; in the other rows the start of -1 already
    // says that there is none.
    if (window) QCOMPARE(*window, (MinuteWindow{start, end}));
}

void TestManualEngineEmployee::dateWithMinutes_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QDateTime>("expected");
    // On the days the clocks change, the wall-clock time asked for, not midnight plus minutes.
    QTest::newRow("ordinary day") << "2025-03-24" << 600 << QDateTime(QDate(2025, 3, 24), QTime(10, 0));
    // Adding 600 elapsed minutes to midnight would give 11:00 here, because one hour of the night
    // is skipped.
    QTest::newRow("spring forward") << "2025-03-30" << 600 << QDateTime(QDate(2025, 3, 30), QTime(10, 0));
    // Here the elapsed minutes would give 09:00, because one hour of the night occurs twice.
    QTest::newRow("fall back") << "2025-10-26" << 600 << QDateTime(QDate(2025, 10, 26), QTime(10, 0));
    QTest::newRow("24:00 is the next midnight") << "2025-03-30" << 1440 << QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    // 1500 is 1440 + 60: one day over, then 01:00 on the next date.
    QTest::newRow("past midnight") << "2025-10-26" << 1500 << QDateTime(QDate(2025, 10, 27), QTime(1, 0));
}

void TestManualEngineEmployee::dateWithMinutes() {
    QFETCH(QString, day);
    QFETCH(int, minute);
    QFETCH(QDateTime, expected);
    // The day's own time does not matter, only its date.
    const QDateTime afternoon = dayAt(day).addSecs(15 * 3600 + 7);
    const QDateTime got = booking::detail::dateWithMinutes(afternoon, minute);
    QCOMPARE(got, expected);
    // QDateTime equality compares moments, so a UTC value for the same moment would pass the check
    // above. The wall-clock time and the time spec are therefore checked as well.
    QCOMPARE(got.time(), expected.time());
    QCOMPARE(got.timeSpec(), Qt::LocalTime);
}

ZD_REGISTER_TEST(TestManualEngineEmployee)
#include "tst_manual_engine_employee.moc"
