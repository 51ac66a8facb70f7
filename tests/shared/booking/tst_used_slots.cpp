// The used-slot library: key parsing, document parsing with legacy keys, the release maps,
// and the lock rules of the owner's edits.

#include "platform/docs/model/value.h"
#include "shared/booking/used_slot_keys.h"
#include "shared/booking/used_slot_lock_rules.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;
using namespace booking::detail;

namespace {

// The day and time are taken in the machine's local zone, as QDateTime does when no zone is given.
// The expected days and minutes in the tables hold as long as the code under test reads the stamp
// back in that same zone.
QVariant ts(int y, int mo, int d, int h, int mi) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi))));
}

// Prints one lock as "emp_1 2025-03-10 540-630 R R_emp_1_540_630". Each arg call fills the lowest
// markers still open, so the order of the calls must follow the marker numbers. The locks are
// printed in list order, so comparing the result also checks how they were sorted.
QStringList lockStrings(const QList<UsedSlotEmployeeLock> &locks) {
    QStringList out;
    for (const auto &l : locks) {
        out << QStringLiteral("%1 %2 %3-%4 %5 %6")
                   .arg(l.employeeId, l.dateYmd)
                   .arg(l.startMinute)
                   .arg(l.endMinute)
                   .arg(l.reservationId, l.lockId);
    }
    return out;
}

bool isDelete(const QVariant &v) {
    const auto s = docs::asSentinel(v);
    return s && s->kind == docs::FieldValue::Kind::Delete;
}

}  // namespace

// Qt Test calls the private slots one after another in the order declared here. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row; a failed
// check ends that row and the next one still runs. The object has no fields, so no test depends on
// another.
class TestUsedSlots : public QObject {
    Q_OBJECT
private slots:
    void keyParsing_data();
    void keyParsing();
    void equipmentProjection_data();
    void equipmentProjection();
    void storedDocument();
    void lockValues_data();
    void lockValues();
    void legacyRuns_data();
    void legacyRuns();
    void nonMapFieldsFail_data();
    void nonMapFieldsFail();
    void reservationKeys();
    void releasedMaps();

    void usedSlotsDocResolution_data();
    void usedSlotsDocResolution();
    void parseBool_data();
    void parseBool();
    void locksFromReservation_data();
    void locksFromReservation();
    void keyRunsAndSingleKeyStep_data();
    void keyRunsAndSingleKeyStep();
    // The name ends in Data without the underscore, so Qt Test runs this slot as a test of its own
    // and not as a table.
    void releaseMergeData();
    void pathFallbacks();
};

void TestUsedSlots::keyParsing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("minute");  // -1: does not parse
    QTest::newRow("plain") << "emp_1|2025-03-10|09:30" << 570;
    QTest::newRow("one-digit parts") << "emp_1|2025-03-10|9:5" << 545;
    QTest::newRow("blanks around parts") << " emp_1 | 2025-03-10 | 10:00 " << 600;
    QTest::newRow("two parts") << "emp_1|09:30" << -1;
    QTest::newRow("four parts") << "emp_1|2025-03-10|09:30|x" << -1;
    // The hour and the minute are checked each on its own. A check of the sum would let 10:60
    // through as 660, which is 11:00, and 24:00 would become 1440, the first minute past the day.
    QTest::newRow("24:00") << "emp_1|2025-03-10|24:00" << -1;
    QTest::newRow("10:60") << "emp_1|2025-03-10|10:60" << -1;
    QTest::newRow("empty owner") << " |2025-03-10|10:00" << -1;
    QTest::newRow("no colon") << "emp_1|2025-03-10|1000" << -1;
}

void TestUsedSlots::keyParsing() {
    QFETCH(QString, key);
    QFETCH(int, minute);
    const auto parsed = booking::parseUsedSlotKey(key);
    QCOMPARE(parsed.has_value(), minute >= 0);
    if (parsed) QCOMPARE(parsed->minute, minute);
}

// An equipment key is moved down to the start of its quarter hour and written out afresh: 10:20 is
// minute 620, which floors to 615, or 10:15. A time already on the grid keeps its value but still
// loses outer blanks and gains leading zeros.
void TestUsedSlots::equipmentProjection_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("projection");  // empty: none
    QTest::newRow("floored") << "res_chair_0|2025-03-10|10:20"
                             << "res_chair_0|2025-03-10|10:15";
    QTest::newRow("on grid, short form") << " res_chair_1|2025-03-10|9:0 "
                                         << "res_chair_1|2025-03-10|09:00";
    QTest::newRow("employee key") << "emp_1|2025-03-10|10:20"
                                  << "";
    QTest::newRow("unparsable") << "res_chair_0|2025-03-10"
                                << "";
}

void TestUsedSlots::equipmentProjection() {
    QFETCH(QString, key);
    QFETCH(QString, projection);
    QCOMPARE(projectEquipmentKeyToPeriod(key).value_or(QString()), projection);
}

void TestUsedSlots::storedDocument() {
    QVERIFY(UsedSlotMonthData::fromStoredMap({}).usedKeys.isEmpty());
    QVERIFY(UsedSlotMonthData::fromStoredMap({}).employeeLocks.isEmpty());

    // k holds equipment keys, l holds locks under their ids, and the legacy keys map mixes both
    // kinds of owner. The false entry, the employee key inside k and the unparsable key are there
    // to be skipped.
    const QVariantMap stored{
        {"k", QVariantMap{{"res_chair_0|2025-03-10|10:20", true},
                          {"res_chair_1|2025-03-10|10:20", false},
                          {"emp_9|2025-03-10|10:00", true}}},
        {"l",
         QVariantMap{
             {"R2_b_600_630", QVariantMap{{"i", "b"}, {"d", "2025-03-10"}, {"s", 600}, {"e", 630}, {"r", "R2"}}},
             {"R1_a_540_600", QVariantMap{{"i", "a"}, {"d", "2025-03-10"}, {"s", 540}, {"e", 600}, {"r", "R1"}}},
             {"A0", QVariantMap{{"i", "a"}, {"d", "2025-03-10"}, {"s", 540}, {"e", 560}, {"r", "R0"}}},
             {"early", QVariantMap{{"i", "z"}, {"d", "2025-03-09"}, {"s", 900}, {"e", 930}, {"r", "R3"}}}}},
        // 09:00 of a is covered by a stored lock; 11:00 is not and becomes a legacy lock.
        {"keys", QVariantMap{{"a|2025-03-10|09:00", true},
                             {"a|2025-03-10|11:00", true},
                             {"res_mirror_0|2025-03-10|08:05", true},
                             {"garbage", true}}},
    };
    const auto data = UsedSlotMonthData::fromStoredMap(stored);
    QCOMPARE(data.usedKeys, (QSet<QString>{"res_chair_0|2025-03-10|10:20", "res_chair_0|2025-03-10|10:15",
                                           "res_mirror_0|2025-03-10|08:05", "res_mirror_0|2025-03-10|08:00"}));
    // Sorted by day, then employee, then start: z comes first for its earlier day, and a at 660
    // still precedes b at 600. The key at 11:00 is minute 660 and gets the 15 minutes of a lone
    // key, so its lock ends at 675. The key at 09:00 adds nothing, as minute 540 lies inside both
    // R0 and R1.
    QCOMPARE(lockStrings(data.employeeLocks),
             (QStringList{
                 "z 2025-03-09 900-930 R3 early", "a 2025-03-10 540-560 R0 A0", "a 2025-03-10 540-600 R1 R1_a_540_600",
                 "a 2025-03-10 660-675 legacy legacy|a|2025-03-10|660|660|0", "b 2025-03-10 600-630 R2 R2_b_600_630"}));
}

void TestUsedSlots::lockValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");  // "s-e", or empty: dropped
    const auto lock = [](QVariant s, QVariant e, QVariant r) {
        QVariantMap m{{"i", " emp "}, {"d", "2025-03-10"}, {"s", s}, {"e", e}};
        if (r.isValid()) m.insert("r", r);
        return QVariant(m);
    };
    // A number held as text is accepted, and a fraction is cut off: 600.9 gives 600, where
    // rounding would give 601.
    QTest::newRow("text start, fractional end") << lock("540", 600.9, "R") << "540-600";
    QTest::newRow("equal start and end") << lock(540, 540, "R") << "";
    QTest::newRow("without r") << lock(540, 600, QVariant()) << "";
    QTest::newRow("blank r") << lock(540, 600, "  ") << "";
    QTest::newRow("unreadable end") << lock(540, "ten", "R") << "";
    QTest::newRow("not a map") << QVariant("540-600") << "";
}

void TestUsedSlots::lockValues() {
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    const auto lock = UsedSlotEmployeeLock::fromMap(" id ", value);
    QCOMPARE(lock.has_value(), !expected.isEmpty());
    if (!lock) return;
    QCOMPARE(QStringLiteral("%1-%2").arg(lock->startMinute).arg(lock->endMinute), expected);
    QCOMPARE(lock->lockId, QStringLiteral(" id "));  // stored key, untrimmed
    QCOMPARE(lock->employeeId, QStringLiteral("emp"));
    // toMap writes the trimmed employee id and 64-bit minutes, and leaves out the lock id, which
    // is the entry's key in l. The times are fixed because the one row that yields a lock reads as
    // 540-600.
    QCOMPARE(
        lock->toMap(),
        (QVariantMap{
            {"i", "emp"}, {"d", "2025-03-10"}, {"s", qint64(540)}, {"e", qint64(600)}, {"r", lock->reservationId}}));
}

// A run ends one step after its last key, the step being the gap between its keys. 09:00, 09:30
// and 10:00 are 540, 570 and 600, so the end is 600 + 30 = 630. In the last row the step is 15,
// the jump from 555 to 600 breaks the run, and the pieces end at 570 and 615.
void TestUsedSlots::legacyRuns_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("lone key locks 15 minutes") << QStringList{"09:00"} << QStringList{"540-555"};
    QTest::newRow("half-hour steps") << QStringList{"10:00", "09:00", "09:30"} << QStringList{"540-630"};
    QTest::newRow("gap splits") << QStringList{"09:00", "09:15", "10:00"} << QStringList{"540-570", "600-615"};
}

void TestUsedSlots::legacyRuns() {
    QFETCH(QStringList, times);
    QFETCH(QStringList, runs);
    QVariantMap keys;
    // Going through a map sorts the times and merges repeats, so the order written in a row does
    // not reach the parser.
    for (const QString &t : times) keys.insert("a|2025-03-10|" + t, true);
    const auto locks = UsedSlotMonthData::fromStoredMap({{"keys", keys}}).employeeLocks;
    QStringList got;
    for (const auto &l : locks) {
        QCOMPARE(l.reservationId, QStringLiteral("legacy"));
        got << QStringLiteral("%1-%2").arg(l.startMinute).arg(l.endMinute);
    }
    QCOMPARE(got, runs);
}

void TestUsedSlots::nonMapFieldsFail_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("k") << "k";
    QTest::newRow("l") << "l";
    QTest::newRow("keys") << "keys";
}

// A field of the wrong type must throw and not read as empty, because an empty result would show
// taken slots as free. Parsing and releasing are held to the same rule.
void TestUsedSlots::nonMapFieldsFail() {
    QFETCH(QString, field);
    const QVariantMap stored{{field, QVariantList{"x"}}};
    QVERIFY_THROWS_EXCEPTION(UsedSlotsFormatError, UsedSlotMonthData::fromStoredMap(stored));
    QVERIFY_THROWS_EXCEPTION(UsedSlotsFormatError, buildReleasedUsedSlotMaps(stored, {}, "R"));
    // A null field reads as a missing one.
    QVERIFY(UsedSlotMonthData::fromStoredMap({{field, docs::nullValue()}}).employeeLocks.isEmpty());
}

void TestUsedSlots::reservationKeys() {
    const QVariantMap reservation{
        {"usedSlotKeys", QVariantList{" b ", "a", "", docs::nullValue()}},
        {"usedEquipmentKeys", "res_x_0|2025-03-10|09:00"},  // not a list: ignored
        {"usedSlotKeysByEmployee", QVariantMap{{"e1", QVariantList{"a", "c"}}, {"e2", "d"}}},
    };
    QCOMPARE(allReservationUsedSlotKeys(reservation), (QStringList{"a", "b", "c"}));
    // A list in place of the per-employee map is passed over without an error, unlike a wrong type
    // in the stored document, which throws.
    QCOMPARE(allReservationUsedSlotKeys({{"usedSlotKeysByEmployee", QVariantList{"x"}}}), QStringList{});
}

// A release picks entries in three ways. The given keys leave both keys and k, locks leave l when
// their trimmed r equals the reservation id, and locks named in the last argument leave l whatever
// their r says: named belongs to R3 and goes all the same.
void TestUsedSlots::releasedMaps() {
    const QVariantMap stored{
        {"keys",
         QVariantMap{{"a|2025-03-10|09:00", true}, {"res_x_0|2025-03-10|09:00", true}, {"o|2025-03-10|09:00", true}}},
        {"k", QVariantMap{{"res_x_0|2025-03-10|09:00", true}, {"res_y_0|2025-03-10|09:00", true}}},
        {"l", QVariantMap{{"mine", QVariantMap{{"r", " R1 "}}},
                          {"other", QVariantMap{{"r", "R2"}}},
                          {"named", QVariantMap{{"r", "R3"}}}}},
    };
    const QVariantMap before = stored;
    const QVariantMap out =
        buildReleasedUsedSlotMaps(stored, {"a|2025-03-10|09:00", "res_x_0|2025-03-10|09:00"}, "R1", {"named"});
    QCOMPARE(stored, before);
    QCOMPARE(out.value("keys").toMap().keys(), QStringList{"o|2025-03-10|09:00"});
    QCOMPARE(out.value("k").toMap().keys(), QStringList{"res_y_0|2025-03-10|09:00"});
    QCOMPARE(out.value("l").toMap().keys(), QStringList{"other"});
    // Missing maps come back empty, never absent.
    const QVariantMap empty = buildReleasedUsedSlotMaps({}, {"a"}, "R1");
    QCOMPARE(empty.keys(), (QStringList{"k", "keys", "l"}));
}

// The document id prefers the stored id, is the reservation's day without one, and comes from the
// month when no day can be found. The day is worked out apart from the stored id and the month, so
// a month document leaves it empty.
void TestUsedSlots::usedSlotsDocResolution_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("docId");
    QTest::addColumn<QString>("day");
    QTest::newRow("stored id wins") << QVariantMap{{"usedSlotsDocId", " 2025-03-10 "}, {"dateYmd", "2025-03-11"}}
                                    << "2025-03-10"
                                    << "2025-03-11";
    QTest::newRow("day") << QVariantMap{{"usedSlotsDocId", ""}, {"dateYmd", "2025-03-11"}} << "2025-03-11"
                         << "2025-03-11";
    // Half an hour before midnight, so a reading in a zone even one hour ahead would give 13
    // March.
    QTest::newRow("start time stamp") << QVariantMap{{"startAt", ts(2025, 3, 12, 23, 30)}} << "2025-03-12"
                                      << "2025-03-12";
    QTest::newRow("date-time start does not count")
        << QVariantMap{{"startAt", QDateTime(QDate(2025, 3, 12), QTime(9, 0))}, {"monthYyyyMm", "2025-03"}} << "2025-03"
        << "";
    QTest::newRow("month document") << QVariantMap{{"dateYmd", " "}, {"monthYyyyMm", " 2025-03 "}} << "2025-03"
                                    << "";
    QTest::newRow("nothing") << QVariantMap{} << ""
                             << "";
}

void TestUsedSlots::usedSlotsDocResolution() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, docId);
    QFETCH(QString, day);
    QCOMPARE(resolveUsedSlotsDocId(data), docId);
    QCOMPARE(resolveReservationDateYmd(data), day);
}

// Text is compared trimmed and without regard to case, and a word that is not recognised, such as
// da, counts as false. Null and absent values are false too, so a missing flag reads as switched
// off.
void TestUsedSlots::parseBool_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("Yes") << QVariant(" Yes ") << true;
    QTest::newRow("1 text") << QVariant("1") << true;
    QTest::newRow("da") << QVariant("da") << false;
    QTest::newRow("number 2") << QVariant(qint64(2)) << true;
    QTest::newRow("zero double") << QVariant(0.0) << false;
    QTest::newRow("null") << docs::nullValue() << false;
    QTest::newRow("absent") << QVariant() << false;
}

void TestUsedSlots::parseBool() {
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    QCOMPARE(booking::parseBool(value), expected);
}

void TestUsedSlots::locksFromReservation_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QStringList>("locks");
    const QVariant start = ts(2025, 3, 10, 9, 0), end = ts(2025, 3, 10, 10, 30);
    QTest::newRow("plain") << QVariantMap{{"employeeId", " emp_1 "}, {"startAt", start}, {"endAt", end}}
                           << QStringList{"emp_1 2025-03-10 540-630 R R_emp_1_540_630"};
    // The repeated a is dropped before counting, which leaves the two different employees that the
    // dual rule asks for; each gets a lock over the whole time.
    QTest::newRow("dual, two ids") << QVariantMap{{"dualEmployee", "Yes"},
                                                  {"employeeIds", QVariantList{"a", " b ", "a"}},
                                                  {"employeeId", "a"},
                                                  {"startAt", start},
                                                  {"endAt", end}}
                                   << QStringList{"a 2025-03-10 540-630 R R_a_540_630",
                                                  "b 2025-03-10 540-630 R R_b_540_630"};
    QTest::newRow("dual, three ids falls to the plain rule")
        << QVariantMap{{"dualEmployee", true},
                       {"employeeIds", QVariantList{"a", "b", "c"}},
                       {"employeeId", "c"},
                       {"startAt", start},
                       {"endAt", end}}
        << QStringList{"c 2025-03-10 540-630 R R_c_540_630"};
    // The keys replace the start and end times. For A the step is 15, so 540 and 555 end at 570,
    // and the key at 600 borrows that step and ends at 615. B has one key and no gap to learn
    // from, so its lock lasts one minute, 570-571.
    QTest::newRow("segmented uses the keys")
        << QVariantMap{{"segmentedservices", true},
                       {"employeeId", "A"},
                       {"startAt", start},
                       {"endAt", end},
                       {"usedSlotKeysByEmployee",
                        QVariantMap{
                            {"A", QVariantList{"A|2025-03-10|09:00", "A|2025-03-10|09:15", "A|2025-03-10|10:00"}},
                            {"B", QVariantList{"B|2025-03-10|09:30"}}}}}
        << QStringList{"A 2025-03-10 540-570 R R_A_540_570", "A 2025-03-10 600-615 R R_A_600_615",
                       "B 2025-03-10 570-571 R R_B_570_571"};
    // Without keys a segmented reservation yields no lock, and the start and end times do not step
    // in.
    QTest::newRow("segmented flag read from the second spelling")
        << QVariantMap{{"segmentedServices", "1"}, {"employeeId", "A"}, {"startAt", start}, {"endAt", end}}
        << QStringList{};
    QTest::newRow("no times: plain keys without equipment")
        << QVariantMap{{"employeeId", "A"},
                       {"usedSlotKeys",
                        QVariantList{"A|2025-03-10|09:00", "A|2025-03-10|09:30", "res_x_0|2025-03-10|09:00"}}}
        << QStringList{"A 2025-03-10 540-600 R R_A_540_600"};
    QTest::newRow("end before start, no keys")
        << QVariantMap{{"employeeId", "A"}, {"startAt", end}, {"endAt", start}} << QStringList{};
}

void TestUsedSlots::locksFromReservation() {
    QFETCH(QVariantMap, data);
    QFETCH(QStringList, locks);
    QCOMPARE(lockStrings(buildEmployeeLocksFromReservationData(data, "R")), locks);
}

// The step comes from the gaps between the keys, and singleKeyStep takes over when there is no gap
// at all. Hourly keys at 540, 600 and 660 give 60 and end at 720. A repeated 09:00 has a gap of 0,
// which is not taken as the step, so 570 + 30 = 600. The lone 09:30 ends at 571 or 585, depending
// on the argument.
void TestUsedSlots::keyRunsAndSingleKeyStep_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<int>("singleKeyStep");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("steady") << QStringList{"09:00", "09:15", "09:30"} << 1 << QStringList{"540-585"};
    QTest::newRow("gap") << QStringList{"09:00", "09:15", "10:00"} << 1 << QStringList{"540-570", "600-615"};
    QTest::newRow("hourly") << QStringList{"09:00", "10:00", "11:00"} << 1 << QStringList{"540-720"};
    QTest::newRow("repeats stay in the run") << QStringList{"09:00", "09:00", "09:30"} << 1 << QStringList{"540-600"};
    QTest::newRow("single key, release") << QStringList{"09:30"} << 1 << QStringList{"570-571"};
    QTest::newRow("single key, new lock gets the period") << QStringList{"09:30"} << 15 << QStringList{"570-585"};
    QTest::newRow("period does not change a run's own step")
        << QStringList{"09:00", "09:30"} << 15 << QStringList{"540-600"};
}

void TestUsedSlots::keyRunsAndSingleKeyStep() {
    QFETCH(QStringList, times);
    QFETCH(int, singleKeyStep);
    QFETCH(QStringList, runs);
    QStringList keys{"res_x_0|2025-03-10|09:00", "A|bad"};
    for (const QString &t : times) keys << "A|2025-03-10|" + t;
    QStringList got;
    for (const auto &r : rangesFromUsedSlotKeys(keys, singleKeyStep)) {
        QCOMPARE(r.day, QStringLiteral("2025-03-10"));
        got << QStringLiteral("%1-%2").arg(r.startMinute).arg(r.endMinute);
    }
    QCOMPARE(got, runs);
}

void TestUsedSlots::releaseMergeData() {
    const QVariantMap data{
        {"keys",
         QVariantMap{{"A|2025-03-10|09:00", true}, {"res_x_0|2025-03-10|09:00", true}, {"O|2025-03-10|09:00", true}}},
        {"k", QVariantMap{{"res_y_0|2025-03-10|09:00", true}}},
        {"l", QVariantMap{{"R_A_540_570", QVariantMap{{"r", "R"}}},
                          {"server-form", QVariantMap{{"r", "R"}, {"i", "A"}}},
                          {"foreign", QVariantMap{{"r", "R9"}}}}},
    };
    const QList<UsedSlotEmployeeLock> locks{{"R_A_540_570", "R", "A", "2025-03-10", 540, 570}};
    // A at 10:00 is not stored, so it must not turn into a delete marker. The equipment keys may
    // sit in either map and are marked where they are found.
    const QVariantMap out = releaseUsedSlotDeleteMergeData(
        locks, "R", data,
        {"A|2025-03-10|09:00", "res_x_0|2025-03-10|09:00", "res_y_0|2025-03-10|09:00", "A|2025-03-10|10:00"});
    QCOMPARE(out.value("keys").toMap().keys(), (QStringList{"A|2025-03-10|09:00", "res_x_0|2025-03-10|09:00"}));
    QCOMPARE(out.value("k").toMap().keys(), QStringList{"res_y_0|2025-03-10|09:00"});
    QCOMPARE(out.value("l").toMap().keys(), (QStringList{"R_A_540_570", "server-form"}));
    // One delete marker per entry keeps the write clear of entries that belong to others, such as
    // the key of O.
    for (const QString &part : QStringList{"keys", "k", "l"}) {
        for (const QVariant &v : out.value(part).toMap()) QVERIFY(isDelete(v));
    }
    QVERIFY(docs::asSentinel(out.value("updatedAt")).has_value());

    // Nothing of the reservation's left: only the stamp is written.
    const QVariantMap none =
        releaseUsedSlotDeleteMergeData({}, "R", {{"keys", QVariantMap{{"O|x|09:00", true}}}}, {"A|x|09:00"});
    QCOMPARE(none.keys(), QStringList{"updatedAt"});
    QVERIFY_THROWS_EXCEPTION(UsedSlotsFormatError, releaseUsedSlotDeleteMergeData({}, "R", {{"l", "x"}}, {}));
}

// Fallbacks fill fields that are missing or blank and leave a value that is there. The city comes
// from the collection name after business_: business_sarajevo gives sarajevo, while the bare name
// sarajevo gives no city and the field stays out of the map.
void TestUsedSlots::pathFallbacks() {
    const QVariantMap blank{{"businessId", " "}, {"citySlug", ""}};
    QCOMPARE(withReservationPathFallbacks(blank, base::BusinessPath::fromCityCollection("business_sarajevo", "biz")),
             (QVariantMap{{"businessId", "biz"}, {"citySlug", "sarajevo"}}));
    QCOMPARE(withReservationPathFallbacks({}, base::BusinessPath::fromCityCollection("sarajevo", "biz")),
             (QVariantMap{{"businessId", "biz"}}));
    const QVariantMap kept{{"businessId", "own"}, {"citySlug", "mostar"}};
    QCOMPARE(withReservationPathFallbacks(kept, base::BusinessPath::fromCityCollection("business_sarajevo", "biz")),
             kept);
    QCOMPARE(resolveReservationIdForLocks({{"reservationId", " R1 "}}, "doc"), QStringLiteral("R1"));
    QCOMPARE(resolveReservationIdForLocks({{"reservationId", " "}}, " doc "), QStringLiteral("doc"));
}

ZD_REGISTER_TEST(TestUsedSlots)
#include "shared/base/business_path.h"
#include "tst_used_slots.moc"
