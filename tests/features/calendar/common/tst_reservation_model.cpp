// Reservation model readers: calendar blocks, the listener's document parse, the employees
// cache's schedules and vacation retention, and the owner-edit employee with its availability.

#include "features/calendar/common/employee_range_rules.h"
#include "features/calendar/common/employee_schedule.h"
#include "features/calendar/common/global_reservation_doc.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/vacation_retention_plan.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/booking/owner_edit_employee_models.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;
using booking::Employee;
using booking::EmployeeVacationDay;
using booking::ManualSlot;

namespace {

// Several tests repeat this date as text ("2025-03-10") or as the weekday key "mon", so moving it
// to another day means changing those strings too, or the date lookups no longer hit the prepared
// entries.
const QDate kModelDay(2025, 3, 10);  // a Monday

// Returns a plain local QDateTime. Put straight into a map it becomes a date-time variant, which
// the rows use as the counterpart to the Timestamp made by ts().
QDateTime atModel(int h, int m, int s = 0) { return QDateTime(kModelDay, QTime(h, m, s)); }
// Stored times are docs::Timestamp values. The block reader accepts this type in "slots" but skips
// a bare QDateTime there, so the choice between ts() and atModel() in a row is part of what the
// row tests.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
QVariant ts(int h, int m, int s = 0) { return ts(atModel(h, m, s)); }
// Only the start takes seconds, through the last parameter, which is enough to build a gap shorter
// than a minute between two slots.
QVariantMap slot(int h1, int m1, int h2, int m2, int s1 = 0) {
    return {{"startAt", ts(h1, m1, s1)}, {"endAt", ts(h2, m2)}};
}

// "employee HH:mm:ss-HH:mm:ss [seg:<name>] [cont]" per block.
QStringList describe(const QList<ReservationBlock> &blocks) {
    // Blocks are written in list order without sorting, so comparing the texts also checks the
    // order in which the reader returned them.
    QStringList out;
    for (const auto &b : blocks) {
        QString s = b.employeeId + QLatin1Char(' ') + b.start.toString("HH:mm:ss") + QLatin1Char('-') +
                    b.end.toString("HH:mm:ss");
        // A segment without a name prints "seg:-", which keeps it distinct from a block that is no
        // segment at all.
        if (b.isSegment) s += QStringLiteral(" seg:") + b.segmentName.value_or(QStringLiteral("-"));
        if (b.isContinuation) s += QStringLiteral(" cont");
        out << s;
    }
    return out;
}

// The smallest document that yields one block: employee A from 10:00 to 11:00. Rows change single
// keys through with(), so an expected "A 10:00:00-11:00:00" often means that the reader fell back
// to these values.
QVariantMap baseDoc() {
    return {{"employeeId", "A"},    {"employeeName", "Ana"}, {"employeeColor", qint64(0xFF112233)},
            {"startAt", ts(10, 0)}, {"endAt", ts(11, 0)},    {"status", "confirmed"},
            {"clientName", "Mia"}};
}

// Works on its own copy of m, so one base map can serve many rows. Values are replaced whole: a
// nested map in extra takes the place of the old one and is not merged into it.
QVariantMap with(QVariantMap m, const QVariantMap &extra) {
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        // An invalid QVariant means "take this key out", which is how a row describes an absent
        // field. For a key that is present but null, rows pass docs::nullValue() instead.
        if (it.value().isValid()) m.insert(it.key(), it.value());
        else m.remove(it.key());
    }
    return m;
}

}  // namespace

// QtTest runs the private slots in declaration order and pairs a slot with the "_data" slot of the
// same name, calling the test once per row. A renamed test therefore needs its data slot renamed
// with it. The class holds no members, so no test depends on what another one left behind.
class TestReservationModel : public QObject {
    Q_OBJECT
private slots:
    void blockCutting_data();
    void blockCutting();
    void dualBlocksCarryEachEmployee();
    void documentFieldsOfBlocks();
    void manualClientRule_data();
    void manualClientRule();
    void equipment_data();
    void equipment();
    void blockLines();

    void listenerParse_data();
    void listenerParse();

    void workingWindows_data();
    void workingWindows();
    void scheduleDays();
    void retentionPlan();

    void employeeFields_data();
    void employeeFields();
    void employeeAvailability();
    void vacationValues();
    void manualSlotCover_data();
    void manualSlotCover();
    void canTakeRange_data();
    void canTakeRange();
    void minuteTexts();
};

// The rows pin down which source of times wins: a usable segment plan goes before "slots", and
// "slots" go before the document's own startAt and endAt. A source that gives nothing usable
// passes the decision on to the next.
void TestReservationModel::blockCutting_data() {
    QTest::addColumn<QVariantMap>("doc");
    QTest::addColumn<QStringList>("blocks");
    const QVariantList twoSlots{slot(10, 0, 10, 30), slot(10, 30, 11, 0)};
    // A blank employeeId stops everything, even though the two slots are readable on their own.
    QTest::newRow("no employee, nothing")
        << with(baseDoc(), {{"employeeId", ""}, {"slots", twoSlots}}) << QStringList{};
    QTest::newRow("whole reservation") << baseDoc() << QStringList{"A 10:00:00-11:00:00"};
    QTest::newRow("touching slots merge")
        << with(baseDoc(), {{"slots", twoSlots}}) << QStringList{"A 10:00:00-11:00:00"};
    // The first slot ends at 10:30:00 and the second starts at 10:30:59. That gap of 59 seconds is
    // still bridged, while the 60 seconds of the next row are not.
    QTest::newRow("a 59 second gap merges")
        << with(baseDoc(), {{"slots", QVariantList{slot(10, 0, 10, 30), slot(10, 30, 11, 0, 59)}}})
        << QStringList{"A 10:00:00-11:00:00"};
    // The later slot is listed first, so this row also shows that slots are sorted before merging.
    // The second block after a split carries the continuation mark.
    QTest::newRow("a minute gap splits") << with(baseDoc(),
                                                 {{"slots", QVariantList{slot(10, 31, 11, 0), slot(10, 0, 10, 30)}}})
                                         << QStringList{"A 10:00:00-10:30:00", "A 10:31:00-11:00:00 cont"};
    // The second slot lies inside the first. Merging must keep the later of the two ends, 11:00;
    // taking the end of the last slot would shorten the block to 10:45.
    QTest::newRow("overlapping slots") << with(baseDoc(),
                                               {{"slots", QVariantList{slot(10, 0, 11, 0), slot(10, 15, 10, 45)}}})
                                       << QStringList{"A 10:00:00-11:00:00"};
    // The reservation is moved to 09:00-09:30 so that the result tells the sources apart: with the
    // slot accepted the block would run from 10:00 to 11:00.
    QTest::newRow("date-time slots are ignored")
        << with(baseDoc(),
                {{"startAt", ts(9, 0)},
                 {"endAt", ts(9, 30)},
                 {"slots", QVariantList{QVariantMap{{"startAt", atModel(10, 0)}, {"endAt", atModel(11, 0)}}}}})
        << QStringList{"A 09:00:00-09:30:00"};
    // The fallback to the whole reservation wants a Timestamp as well. One unusable end is enough
    // to leave no block, although endAt is still good.
    QTest::newRow("date-time start, no slots, no blocks")
        << with(baseDoc(), {{"startAt", atModel(10, 0)}}) << QStringList{};
    // A dual booking needs exactly two employees. With three, the list is set aside and the
    // document's own employeeId, A, gets the only block.
    QTest::newRow("dual with three ids falls through")
        << with(baseDoc(), {{"dualEmployee", true}, {"employeeIds", QVariantList{"A", "B", "C"}}})
        << QStringList{"A 10:00:00-11:00:00"};
    // The dual form takes its times from startAt and endAt, so removing endAt rules it out. The
    // slots carry their own ends and still give a block, for A alone.
    QTest::newRow("dual without end falls through to slots")
        << with(baseDoc(), {{"dualEmployee", true},
                            {"employeeIds", QVariantList{"A", "B"}},
                            {"endAt", QVariant()},
                            {"slots", twoSlots}})
        << QStringList{"A 10:00:00-11:00:00"};
    // The text "true" would convert to a true bool through QVariant, so this row fails if the
    // reader drops its type check and simply calls toBool().
    QTest::newRow("dual flag must be exactly true")
        << with(baseDoc(), {{"dualEmployee", "true"}, {"employeeIds", QVariantList{"A", "B"}}})
        << QStringList{"A 10:00:00-11:00:00"};
    // One entry for each way of being read or skipped. Kind and name are trimmed, and the kind
    // ignores case. Times may be plain date-times here, unlike in "slots". The passive entry, the
    // blank employee, the start given as text and the entry that is no map give no block.
    const QVariantList plan{
        QVariantMap{{"kind", " ACTIVE "},
                    {"employeeId", "B"},
                    {"segmentName", " Boja "},
                    {"startAt", ts(10, 30)},
                    {"endAt", ts(11, 0)}},
        QVariantMap{{"kind", "passive"}, {"employeeId", "A"}, {"startAt", ts(10, 15)}, {"endAt", ts(10, 30)}},
        QVariantMap{{"kind", "active"}, {"employeeId", "A"}, {"startAt", atModel(10, 0)}, {"endAt", atModel(10, 15)}},
        QVariantMap{{"kind", "active"}, {"employeeId", " "}, {"startAt", ts(10, 0)}, {"endAt", ts(10, 15)}},
        QVariantMap{{"kind", "active"}, {"employeeId", "C"}, {"startAt", "10:00"}, {"endAt", ts(10, 15)}},
        QVariant("not a map")};
    // B's segment comes first in the plan but starts at 10:30, so it has to come out after A's at
    // 10:00. The gap from 10:15 to 10:30 does not make B a continuation.
    QTest::newRow("active segments, sorted")
        << with(baseDoc(), {{"segmentPlan", plan}, {"slots", twoSlots}})
        << QStringList{"A 10:00:00-10:15:00 seg:-", "B 10:30:00-11:00:00 seg:Boja"};
    // Uses plan[1], the passive entry, by position; reordering the plan above would change what
    // this row tests. The 20 minutes between the slots then split them into two blocks.
    QTest::newRow("passive-only plan falls to slots")
        << with(baseDoc(), {{"segmentPlan", QVariantList{plan[1]}},
                            {"slots", QVariantList{slot(10, 0, 10, 20), slot(10, 40, 11, 0)}}})
        << QStringList{"A 10:00:00-10:20:00", "A 10:40:00-11:00:00 cont"};
    // A text where a list is expected, or a map where a list is expected, counts as absent. It
    // must neither throw nor stop the fallback to the whole reservation.
    QTest::newRow("wrong types are ignored") << with(baseDoc(), {{"dualEmployee", true},
                                                                 {"employeeIds", "A,B"},
                                                                 {"employeeColors", QVariantList{}},
                                                                 {"segmentPlan", QVariantMap{}},
                                                                 {"slots", "x"}})
                                             << QStringList{"A 10:00:00-11:00:00"};
}

void TestReservationModel::blockCutting() {
    QFETCH(QVariantMap, doc);
    QFETCH(QStringList, blocks);
    // Kept to prove that reading leaves the caller's map as it was, with no trimmed or filled-in
    // value written back into it.
    const QVariantMap before = doc;
    QCOMPARE(describe(ReservationBlock::fromDocMany("doc1", doc)), blocks);
    QCOMPARE(doc, before);
}

void TestReservationModel::dualBlocksCarryEachEmployee() {
    // Ids are trimmed and blank ones dropped before they are counted, so these three entries make
    // a valid pair. The colour map is then looked up by the trimmed id "A".
    const QVariantMap doc = with(baseDoc(), {{"dualEmployee", true},
                                             {"employeeIds", QVariantList{" A ", "B", ""}},
                                             {"employeeNames", QVariantList{" Ana "}},
                                             {"employeeColors", QVariantMap{{"A", 4279858898.0}, {"B", "red"}}}});
    const auto blocks = ReservationBlock::fromDocMany("doc1", doc);
    QCOMPARE(describe(blocks), (QStringList{"A 10:00:00-11:00:00", "B 10:00:00-11:00:00"}));
    QCOMPARE(blocks[0].employeeName, QStringLiteral("Ana"));
    QCOMPARE(blocks[1].employeeName, QStringLiteral("B"));  // fewer names than ids: the id
    // 4279858898 is 0xFF1976D2. A colour stored as a double is accepted in this per-employee map,
    // while the document's own employeeColor must be an integer.
    QCOMPARE(blocks[0].employeeColor, qint64(0xFF1976D2));
    QCOMPARE(blocks[1].employeeColor, qint64(0xFF112233));  // not a number: the document's colour
}

void TestReservationModel::documentFieldsOfBlocks() {
    // Nearly all of these fields are absent, null or of an unusual type, so the checks below show
    // the fallback of each one: a missing status reads as "pending", a null reservationId gives
    // way to the document id, and a null client name gives way to the e-mail.
    const QVariantMap doc =
        with(baseDoc(), {{"status", QVariant()},
                         {"employeeColor", 12.0},
                         {"reservationId", docs::nullValue()},
                         {"clientName", docs::nullValue()},
                         {"clientEmail", "mia@example.com"},
                         {"chat_unread", QVariantMap{{"owner", "3"}}},
                         {"notes", qint64(7)},
                         {"services", QVariantList{QVariantMap{{"name", docs::nullValue()}}, QVariantMap{{"id", "x"}}}},
                         {"serviceNames", QVariantList{"Šišanje", docs::nullValue(), "Feniranje"}},
                         {"blockLabel", "ignored unless a block"}});
    // value(0) returns a default block when the list is empty, so a reader that yields nothing
    // shows up as a failed comparison and not as an out-of-range access.
    const ReservationBlock b = ReservationBlock::fromDocMany("doc1", doc).value(0);
    QCOMPARE(b.status, QStringLiteral("pending"));
    QCOMPARE(b.employeeColor, kDefaultEmployeeColor);  // a double is not a colour
    QCOMPARE(b.reservationId, QStringLiteral("doc1"));
    QCOMPARE(b.clientLine, QStringLiteral("mia@example.com"));
    QCOMPARE(b.ownerUnreadCount, qint64(3));
    QCOMPARE(b.notes, QStringLiteral("7"));
    // Neither service map offers a usable name, so the names come from the "serviceNames" list.
    // Its null entry is left out and does not become an empty name.
    QCOMPARE(b.serviceNames, (QStringList{"Šišanje", "Feniranje"}));
    QCOMPARE(b.servicesCount, qint64(2));
    // The document does have a blockLabel, but it is only taken over when the status says that
    // this is a block.
    QCOMPARE(b.blockLabel, QString());
    QVERIFY(!b.blockColor);

    // Reads the owner's unread counter for one raw value. Text that is no number gives 0, and a
    // fraction is cut off and not rounded, so 2.9 gives 2.
    const auto unread = [&](const QVariant &owner) {
        return ReservationBlock::fromDocMany("d", with(baseDoc(), {{"chat_unread", QVariantMap{{"owner", owner}}}}))
            .value(0)
            .ownerUnreadCount;
    };
    QCOMPARE(unread("x"), qint64(0));
    QCOMPARE(unread(2.9), qint64(2));

    // The status is trimmed and compared without case, so " Block " counts as a block. The
    // fractional colour 4294901760.7 loses its fraction and becomes 4294901760.
    const auto block =
        ReservationBlock::fromDocMany(
            "d", with(baseDoc(), {{"status", " Block "}, {"blockLabel", " Pauza "}, {"blockColor", 4294901760.7}}))
            .value(0);
    QVERIFY(block.isBlocked());
    QCOMPARE(block.blockLabel, QStringLiteral("Pauza"));
    QCOMPARE(block.blockColor.value_or(0), qint64(4294901760));
    // The base document still names the client Mia; for a block the label takes the place of the
    // client in the title.
    QCOMPARE(block.titleLine(), QStringLiteral("Pauza"));
}

void TestReservationModel::manualClientRule_data() {
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("imported");
    // Meets all conditions of the derived rule: booked by the owner app, a client id that is not
    // blank, and a uid that is blank after trimming. The rows below break one condition at a time
    // or override the rule.
    const QVariantMap ownerBooked{{"bookingSource", "owner_app"}, {"clientId", " c1 "}, {"clientUid", " "}};
    QTest::newRow("owner booked, client id, no uid") << ownerBooked << true << false;
    QTest::newRow("BLOCK is not a client") << with(ownerBooked, {{"clientName", "BLOCK"}}) << false << false;
    // With a null clientUid the account id is taken from userId, and "u1" is enough to make this a
    // client with an account.
    QTest::newRow("client with an account")
        << with(ownerBooked, {{"clientUid", docs::nullValue()}, {"userId", "u1"}}) << false << false;
    QTest::newRow("other source") << with(ownerBooked, {{"bookingSource", "client_app"}}) << false << false;
    // The stored value is the text "true", not a bool, so it reads as false. Its mere presence
    // still switches the derived rule off, which would have said true for this booking.
    QTest::newRow("stored flag wins") << with(ownerBooked, {{"isManualClient", "true"}}) << false << false;
    QTest::newRow("stored true") << QVariantMap{{"isManualClient", true}} << true << false;
    // The import check comes before the stored flag, so even a true isManualClient is overruled.
    // The source is compared trimmed and without case.
    QTest::newRow("imported is never manual")
        << QVariantMap{{"isManualClient", true}, {"importSource", " Varnoska-CSV "}} << false << true;
    QTest::newRow("imported by batch") << with(ownerBooked, {{"importBatchId", "VARNOSKA_2025"}}) << false << true;
    // Unlike the row before, the known word stands in the middle of the batch id. Only a match at
    // the beginning marks the reservation as imported.
    QTest::newRow("batch must begin with it") << QVariantMap{{"importBatchId", "x-varnoska"}} << false << false;
}

void TestReservationModel::manualClientRule() {
    QFETCH(QVariantMap, extra);
    QFETCH(bool, manual);
    QFETCH(bool, imported);
    const auto b = ReservationBlock::fromDocMany("d", with(baseDoc(), extra)).value(0);
    QCOMPARE(b.isManualClient, manual);
    QCOMPARE(b.isImported, imported);
}

void TestReservationModel::equipment_data() {
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QStringList>("legacy");
    // Offsets are minutes from the reservation start at 10:00, so 30 to 60 becomes 10:30-11:00. A
    // whole double is accepted as an offset. The entry with equal offsets has no length and the
    // one with a text offset is unreadable, so both are dropped.
    const QVariantList plan{
        QVariantMap{{"equipmentId", " fen "}, {"startOffsetMin", 30.0}, {"endOffsetMin", qint64(60)}},
        QVariantMap{{"equipmentId", "stolica"}, {"startOffsetMin", qint64(0)}, {"endOffsetMin", qint64(45)}},
        QVariantMap{{"equipmentId", "equal"}, {"startOffsetMin", qint64(10)}, {"endOffsetMin", qint64(10)}},
        QVariantMap{{"equipmentId", "text"}, {"startOffsetMin", "0"}, {"endOffsetMin", qint64(10)}}};
    // The two remaining segments are sorted by start and may overlap, from 10:30 to 10:45. With
    // plan version 2 the old equipmentId is no longer collected, hence the empty legacy list.
    QTest::newRow("plan v2") << QVariantMap{{"equipmentPlanVersion", 2.0},
                                            {"equipmentPlan", plan},
                                            {"equipmentId", "old"}}
                             << QStringList{"stolica 10:00-10:45", "fen 10:30-11:00"} << QStringList{};
    // Version 1 ignores the plan and gathers ids from the other fields, trimmed, without blanks
    // and sorted. From a used key, the "res_" prefix and the last "_" part before the "|" are
    // removed, so "res_my_eq_0" gives "my_eq", and "res__0" leaves an empty id that is dropped. An
    // "emp_" key names no equipment.
    QTest::newRow("plan v1: legacy ids")
        << QVariantMap{{"equipmentPlanVersion", qint64(1)},
                       {"equipmentPlan", plan},
                       {"equipmentId", " old "},
                       {"priborIds", QVariantList{"p1", " "}},
                       {"equipmentIds", docs::nullValue()},
                       {"resources", QVariantMap{{"r1", 1}}},
                       {"services", QVariantList{QVariantMap{{"equipment", QVariantMap{{" s1 ", 2}}}}, QVariant("x")}},
                       {"usedEquipmentKeys",
                        QVariantList{"res_my_eq_0|2025-03-10|10:00", "res__0|2025-03-10|10:00", "res_|x"}},
                       {"usedSlotKeys", QVariantList{"emp_1|2025-03-10|10:00", " res_fen_1 |2025-03-10|10:00"}}}
        << QStringList{} << QStringList{"fen", "my_eq", "old", "p1", "r1", "s1"};
}

void TestReservationModel::equipment() {
    QFETCH(QVariantMap, extra);
    QFETCH(QStringList, segments);
    QFETCH(QStringList, legacy);
    const auto b = ReservationBlock::fromDocMany("d", with(baseDoc(), extra)).value(0);
    QStringList got;
    for (const auto &s : b.equipmentSegments) {
        got << s.equipmentId + QLatin1Char(' ') + s.start.toString("HH:mm") + QLatin1Char('-') +
                   s.end.toString("HH:mm");
    }
    QCOMPARE(got, segments);
    QCOMPARE(b.legacyEquipmentIds, legacy);
}

void TestReservationModel::blockLines() {
    // The 20 minute gap between the slots gives two blocks of one reservation, needed to compare
    // the title of a first block with that of a continuation.
    const auto blocks = ReservationBlock::fromDocMany(
        "d", with(baseDoc(), {{"clientName", " Mia "},
                              {"slots", QVariantList{slot(10, 0, 10, 20), slot(10, 40, 11, 0)}},
                              {"services", QVariantList{QVariantMap{{"name", " Šišanje "}}}},
                              {"servicesCount", qint64(3)}}));
    QCOMPARE(blocks[0].titleLine(), QStringLiteral("Mia"));
    // The arrow and one space are put in front of the stored name " Mia " as it is, spaces
    // included. The first block's title is trimmed.
    QCOMPARE(blocks[1].titleLine(), QStringLiteral("↳  Mia "));
    // The suffix is the stored count less the one service shown: 3 - 1 = 2. The stored count
    // decides here, although the services list holds a single entry.
    QCOMPARE(blocks[0].serviceOnlyLine(), QStringLiteral("Šišanje +2"));
    ReservationBlock one = blocks[0];
    // A count of 0 must not turn into "+-1"; the line is then just the name.
    one.servicesCount = 0;
    QCOMPARE(one.serviceOnlyLine(), QStringLiteral("Šišanje"));
    // A name made only of spaces counts as no name, so the line is empty.
    one.serviceNames = {" "};
    QCOMPARE(one.serviceOnlyLine(), QString());
}

void TestReservationModel::listenerParse_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("active");
    // The text "1970" stands for a sortAt at the epoch, the value given when no time field can be
    // read.
    QTest::addColumn<QString>("sortAt");  // "dropped" when the document is skipped
    // The status is trimmed, lowered and its hyphen turned into an underscore, so differently
    // written forms meet in the one spelling that the list of active statuses knows.
    QTest::newRow("no-show in capitals") << QVariantMap{{"status", " NO-SHOW "}, {"startAt", ts(9, 0)}} << "no_show"
                                         << true << "09:00";
    QTest::newRow("block is inactive") << QVariantMap{{"status", "block"}, {"startAt", ts(9, 0)}} << "block" << false
                                       << "09:00";
    QTest::newRow("missing status") << QVariantMap{{"startAt", ts(9, 0)}} << "" << false << "09:00";
    QTest::newRow("consultation status wins") << QVariantMap{{"consultation", true},
                                                             {"consultationStatus", "Consultation_Active"},
                                                             {"status", "pending"},
                                                             {"startAt", ts(9, 0)}}
                                              << "consultation_active" << true << "09:00";
    // A null consultationStatus falls back to the ordinary status. With no time at all the
    // document is still kept and sorts at the epoch.
    QTest::newRow("consultation without its status")
        << QVariantMap{{"consultation", true}, {"consultationStatus", docs::nullValue()}, {"status", "Pending"}}
        << "pending" << true << "1970";
    // If the text "true" passed as the flag, the result would be "consultation_done" and not
    // "confirmed".
    QTest::newRow("consultation flag must be exactly true")
        << QVariantMap{{"consultation", "true"}, {"consultationStatus", "consultation_done"}, {"status", "confirmed"}}
        << "confirmed" << true << "1970";
    // An unreadable start does not drop the document; the time of the last update takes its place
    // for sorting.
    QTest::newRow("unreadable start sorts by update")
        << QVariantMap{{"status", "pending"}, {"startAt", "soon"}, {"updatedAt", ts(8, 0)}} << "pending" << true
        << "08:00";
    QTest::newRow("start as ISO text") << QVariantMap{{"status", "pending"}, {"startAt", "2025-03-10T07:15:00"}}
                                       << "pending" << true << "07:15";
    // There is no start or update time, and the chat time is invalid, so the creation time
    // decides. It is given as milliseconds since the epoch, another accepted form.
    QTest::newRow("chat time, then creation")
        << QVariantMap{{"chat_updatedAt", QVariant()}, {"createdAt", qint64(atModel(6, 0).toMSecsSinceEpoch())}} << ""
        << false << "06:00";
    // Starts at 23:59 on the evening before, one minute outside the limit. The status and active
    // columns only fill the row, as the test returns before it looks at them.
    QTest::newRow("before the start day is dropped")
        << QVariantMap{{"status", "pending"}, {"startAt", ts(QDateTime(kModelDay.addDays(-1), QTime(23, 59)))}} << ""
        << false << "dropped";
}

void TestReservationModel::listenerParse() {
    QFETCH(QVariantMap, data);
    QFETCH(QString, status);
    QFETCH(bool, active);
    QFETCH(QString, sortAt);
    // parseDoc hands back data with a normalised status, so this copy proves that the change is
    // made to its own map and not to the caller's.
    const QVariantMap before = data;
    const auto doc = parseDoc("id1", data, kModelDay);
    QCOMPARE(data, before);
    if (sortAt == QLatin1String("dropped")) {
        QVERIFY(!doc);
        return;
    }
    QVERIFY(doc);
    QCOMPARE(doc->status, status);
    // The cleaned status is also written into the data that travels with the document, so readers
    // of the raw map see the same value as readers of the field.
    QCOMPARE(doc->data.value("status").toString(), status);
    const QVariant consultation = data.value("consultation");
    // The type is checked before the value because QVariant turns the text "true" into a true
    // bool. Without that check, the row with the text flag would wrongly expect a rewritten
    // consultationStatus.
    if (consultation.typeId() == QMetaType::Bool && consultation.toBool())
        QCOMPARE(doc->data.value("consultationStatus").toString(), status);
    QCOMPARE(ActiveReservationStatuses::contains(doc->status), active);
    // The epoch is compared in milliseconds because its hour and minute depend on the machine's
    // time zone. The other times were built as local times and can be compared as text.
    QCOMPARE(sortAt == QLatin1String("1970") ? QString::number(doc->sortAt.toMSecsSinceEpoch())
                                             : doc->sortAt.toString("HH:mm"),
             sortAt == QLatin1String("1970") ? QStringLiteral("0") : sortAt);
    QVERIFY(!parseDoc("missing", std::nullopt, kModelDay));
}

void TestReservationModel::workingWindows_data() {
    QTest::addColumn<QVariantMap>("dayMap");
    QTest::addColumn<QString>("windows");
    // The shift is 480-960 in minutes. The breaks 720-750 and 660-735 overlap and together take
    // out 660-750, which leaves 480-660 and 750-960.
    QTest::newRow("shift minus overlapping breaks")
        << QVariantMap{{"enabled", true},
                       {"shift", QVariantMap{{"startHm", "08:00"}, {"endHm", "16:00"}}},
                       {"breaks", QVariantList{QVariantMap{{"start", "12:00"}, {"end", "12:30"}},
                                               QVariantMap{{"start", "11:00"}, {"end", "12:15"}}}}}
        << "480-660 750-960";
    QTest::newRow("enabled day without times works 9 to 5") << QVariantMap{{"enabled", true}} << "540-1020";
    // The times may stand directly on the day map, and the two key spellings may be mixed. 9:05 is
    // 9 * 60 + 5 = 545, and 24:00 is allowed as the end of the day, 1440.
    QTest::newRow("hours on the day map")
        << QVariantMap{{"enabled", true}, {"start", "9:05"}, {"endHm", "24:00"}} << "545-1440";
    QTest::newRow("shift ending at hour 25")
        << QVariantMap{{"enabled", true}, {"shift", QVariantMap{{"start", "08:00"}, {"end", "25:00"}}}} << "";
    // One unreadable time brings back the default for both ends. Had the valid 08:00 start been
    // kept, the window would begin at 480 and not at 540.
    QTest::newRow("24:30 is not a time") << QVariantMap{{"enabled", true}, {"start", "08:00"}, {"end", "24:30"}}
                                         << "540-1020";
    QTest::newRow("enabled must be exactly true") << QVariantMap{{"enabled", "true"}} << "";
    // Manual slots are sorted and joined: 540-600 and 600-660 share a boundary and become one
    // window. The slot from 13:00 to 12:00 runs backwards and is left out.
    QTest::newRow("manual slots merge when touching")
        << QVariantMap{{"enabled", true},
                       {"manual", true},
                       {"slots", QVariantList{QVariantMap{{"start", "10:00"}, {"end", "11:00"}},
                                              QVariantMap{{"start", "09:00"}, {"end", "10:00"}},
                                              QVariantMap{{"start", "13:00"}, {"end", "12:00"}}}}}
        << "540-660";
    // With no times given the day is 540-1020, and the break 480-1080 covers it entirely. Nothing
    // remains, not even an empty window.
    QTest::newRow("a break over the whole shift")
        << QVariantMap{{"enabled", true}, {"breaks", QVariantList{QVariantMap{{"start", "08:00"}, {"end", "18:00"}}}}}
        << "";
}

void TestReservationModel::workingWindows() {
    QFETCH(QVariantMap, dayMap);
    QFETCH(QString, windows);
    QStringList got;
    for (const auto &w : EmployeeWorkDay::fromMap(dayMap).workingWindows()) {
        // Written as start and end minutes since midnight. A day without windows gives an empty
        // text, which is what the closed rows expect.
        got << QStringLiteral("%1-%2").arg(w.startMinute).arg(w.endMinute);
    }
    QCOMPARE(got.join(' '), windows);
}

void TestReservationModel::scheduleDays() {
    // Asks at noon so that the result clearly belongs to the given day; the windows depend on the
    // date and not on the time of day.
    const auto windowsOn = [](const EmployeeSchedule &s, const QDate &d) {
        QStringList got;
        for (const auto &w : s.workingWindowsFor(QDateTime(d, QTime(12, 0)))) {
            got << QStringLiteral("%1-%2").arg(w.startMinute).arg(w.endMinute);
        }
        return got.join(' ');
    };
    const QDate friday(2025, 3, 14), saturday(2025, 3, 15);

    // Without availability: the whole day, even on a closed day; leave days are Monday to Friday.
    const auto free = EmployeeSchedule::fromEmployeeMap({{"vacationsMap", QVariantMap{{"2025-03-10", true}}}});
    QVERIFY(!free.hasAvailability);
    QCOMPARE(windowsOn(free, kModelDay), QStringLiteral("0-1440"));
    QVERIFY(free.countsAsAnnualLeaveDay(QDateTime(friday, QTime(0, 0))));
    QVERIFY(!free.countsAsAnnualLeaveDay(QDateTime(saturday, QTime(0, 0))));
    QVERIFY(!free.countsAsAnnualLeaveDay(QDateTime(kModelDay, QTime(0, 0))));  // closed Monday

    // The days 17, 24 and 31 March and 7 April are all Mondays, and Monday has working hours here.
    // An empty result on one of them can thus only come from a closing entry, and 540-1020 shows
    // that the entry did not close the day.
    const auto s = EmployeeSchedule::fromEmployeeMap({
        {"availability",
         QVariantMap{
             {"mon", QVariantMap{{"enabled", true}}},
             {"sat", QVariantMap{{"enabled", false}}},
             {"dateOverrides",
              QVariantMap{{"2025-03-15", QVariantMap{{"enabled", true}, {"start", "10:00"}, {"end", "12:00"}}}}}}},
        {"vacationsMap", QVariantMap{{"2025-03-17", QVariantMap{{"type", "closed"}}},
                                     {"2025-03-24", QVariantMap{{"type", "note"}}},
                                     {"2025-03-31", QVariantMap{{"closed", false}, {"isClosed", docs::nullValue()}}}}},
        {"vacationRanges", docs::nullValue()},
        {"vacations",
         QVariantList{QVariantMap{{"from", "2025-04-07"}, {"to", "2025-04-08"}}, QVariantMap{{"from", "2025-04-09"}}}},
    });
    QVERIFY(s.hasAvailability);
    QCOMPARE(windowsOn(s, kModelDay), QStringLiteral("540-1020"));
    QCOMPARE(windowsOn(s, friday), QString());                    // no such weekday
    // Saturday itself is switched off; the override for this one date replaces the weekday and
    // opens it from 10:00 to 12:00, minutes 600 to 720.
    QCOMPARE(windowsOn(s, saturday), QStringLiteral("600-720"));  // date override
    QCOMPARE(windowsOn(s, QDate(2025, 3, 17)), QString());        // closed day
    QCOMPARE(windowsOn(s, QDate(2025, 3, 24)), QStringLiteral("540-1020"));
    QCOMPARE(windowsOn(s, QDate(2025, 3, 31)), QStringLiteral("540-1020"));
    // "vacationRanges" is null, so the ranges are read from "vacations". The second one has no end
    // and is dropped.
    QCOMPARE(s.vacationRanges.size(), 1);
    QCOMPARE(windowsOn(s, QDate(2025, 4, 7)), QString());
    // The scheduled windows leave vacations out of account, so 7 April still has its Monday window
    // here while the line above finds none.
    QCOMPARE(s.scheduledWorkingWindowsFor(QDateTime(QDate(2025, 4, 7), QTime(0, 0))).size(), 1);
    // With availability present, a leave day is one with scheduled work and no longer simply
    // Monday to Friday: the override makes Saturday count, and Friday, which has no entry, does
    // not.
    QVERIFY(s.countsAsAnnualLeaveDay(QDateTime(saturday, QTime(0, 0))));
    QVERIFY(!s.countsAsAnnualLeaveDay(QDateTime(friday, QTime(0, 0))));
}

void TestReservationModel::retentionPlan() {
    // The cycle runs from 1 July to 30 June. The last minute of June still belongs to the cycle of
    // the year before, and midnight on 1 July already opens the new one.
    QCOMPARE(activeVacationCycleStart(QDateTime(QDate(2025, 6, 30), QTime(23, 59))),
             QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    QCOMPARE(activeVacationCycleStart(QDateTime(QDate(2025, 7, 1), QTime(0, 0))),
             QDateTime(QDate(2025, 7, 1), QTime(0, 0)));

    const QVariant cycleTs = ts(QDateTime(QDate(2025, 7, 1), QTime(0, 0)));
    // The four employees cover the possible outcomes for a cycle starting on 1 July 2025. For "a"
    // some vacations change and "b" loses all. For "c" an entry that is no map keeps the whole
    // list untouched, although its first vacation is over, and "d" has nothing to remove.
    const QVariantMap data{
        {"emps",
         QVariantMap{
             {"a", QVariantMap{{"vacations",
                                QVariantList{
                                    QVariantMap{{"from", "2025-06-20"}, {"to", "2025-07-10"}, {"note", "more"}},
                                    QVariantMap{{"startDate", "2025-06-01"}, {"endDate", "2025-06-30"}},
                                    QVariantMap{
                                        {"from", docs::nullValue()}, {"startDate", "2025-06-01"}, {"to", "2025-06-02"}},
                                    QVariantMap{{"from", "2025-08-01"}, {"to", "2025-08-05"}}}}}},
             {"b", QVariantMap{{"vacations",
                                QVariantList{QVariantMap{
                                    {"start", qint64(QDateTime(QDate(2025, 5, 1), QTime(0, 0)).toMSecsSinceEpoch())},
                                    {"end", ts(QDateTime(QDate(2025, 6, 30), QTime(18, 0)))}}}}}},
             {"c", QVariantMap{{"vacations",
                                QVariantList{QVariantMap{{"from", "2025-06-01"}, {"to", "2025-06-02"}}, "bad"}}}},
             {"d", QVariantMap{{"vacations", QVariantList{QVariantMap{{"from", "2025-09-01"}, {"to", "2025-09-02"}}}}}},
         }}};
    const auto plan = buildVacationRetentionPlan(data, QDateTime(QDate(2025, 8, 1), QTime(9, 0)));
    // Only employees whose list changes are part of the plan. Listing "c" or "d" would mean
    // rewriting data that has to stay as it is.
    QCOMPARE(plan.keptByEmployee.keys(), (QStringList{"a", "b"}));
    const QVariantList a = plan.keptByEmployee.value("a");
    QCOMPARE(a.size(), 3);
    // The first vacation began on 20 June and reaches into the new cycle, so it is cut to begin on
    // 1 July. The new start is a Timestamp even though the old one was text, and other fields such
    // as the note survive.
    QCOMPARE(a[0].toMap().value("from"), cycleTs);
    QCOMPARE(a[0].toMap().value("note").toString(), QStringLiteral("more"));
    // "from" is present (null), so it is the start key: unreadable, the vacation stays as it was.
    QCOMPARE(a[1].toMap().value("startDate").toString(), QStringLiteral("2025-06-01"));
    QCOMPARE(a[2].toMap().value("from").toString(), QStringLiteral("2025-08-01"));
    // An empty list is a result in its own right: "b" stays in the plan so that the removal of its
    // last vacation is not lost.
    QCOMPARE(plan.keptByEmployee.value("b"), QVariantList{});
    // An "emps" value that is no map gives a plan without changes, whatever the current date is.
    QVERIFY(!buildVacationRetentionPlan({{"emps", "x"}}, QDateTime::currentDateTime()).hasChanges());
}

void TestReservationModel::employeeFields_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("color");
    QTest::addColumn<bool>("active");
    // An empty entry still gives a usable employee: the id serves as the name, the colour is the
    // default grey, and the employee is active.
    QTest::newRow("defaults") << QVariantMap{} << "e1" << qint64(0xFF9E9E9E) << true;
    // The display name goes before first and last name. "maybe" cannot be read as yes or no, so
    // isActive keeps its default of true.
    QTest::newRow("display name, colour as number") << QVariantMap{{"displayName", " Ana "},
                                                                   {"firstName", "X"},
                                                                   {"color", qint64(4279858898)},
                                                                   {"isActive", "maybe"}}
                                                    << "Ana" << qint64(0xFF1976D2) << true;
    QTest::newRow("first and last name, colour as text")
        << QVariantMap{{"firstName", " Ana "}, {"lastName", " Kovač "}, {"color", " 4279858898 "}, {"isActive", "0"}}
        << "Ana Kovač" << qint64(0xFF1976D2) << false;
    // The colour may also be text in hex form. With only a last name, no space may be left over
    // from joining the two parts.
    QTest::newRow("hex colour, inactive by number")
        << QVariantMap{{"lastName", "Kovač"}, {"color", "0xFF1976D2"}, {"isActive", qint64(0)}} << "Kovač"
        << qint64(0xFF1976D2) << false;
    // A display name of spaces counts as missing, and with no other name the id is used. The
    // unreadable colour falls back to the default, while " FALSE " is still understood.
    QTest::newRow("unreadable colour") << QVariantMap{{"displayName", " "}, {"color", "grey"}, {"isActive", " FALSE "}}
                                       << "e1" << qint64(0xFF9E9E9E) << false;
}

void TestReservationModel::employeeFields() {
    QFETCH(QVariantMap, entry);
    QFETCH(QString, name);
    QFETCH(qint64, color);
    QFETCH(bool, active);
    const Employee e = Employee::fromMap("e1", entry);
    QCOMPARE(e.name, name);
    QCOMPARE(e.color, color);
    QCOMPARE(e.isActive, active);
}

void TestReservationModel::employeeAvailability() {
    // Here the text "1" does enable a day, whereas EmployeeWorkDay accepts nothing but a true
    // bool.
    const QVariantMap days{
        {"mon", QVariantMap{{"enabled", "1"}}},
        {"tue", QVariantMap{{"enabled", true}, {"shift", QVariantMap{{"start", "10:00"}, {"end", "14:00"}}}}}};
    const auto direct = Employee::fromMap("e", {{"availability", days}}).availability;
    const QVariantMap overrides{{"2025-03-11", QVariantMap{{"enabled", true}, {"manual", true}}}, {"x", "bad"}};
    // The same days, once directly under "availability" and once below "days". Both forms must
    // give the same week, so the loop below runs the same checks on each.
    const QVariantMap nestedMap{{"days", days}, {"dateOverrides", overrides}};
    const auto nested = Employee::fromMap("e", {{"availability", nestedMap}}).availability;
    for (const auto &a : {direct, nested}) {
        // Weekdays missing from the data are filled in, so a lookup finds an entry for any of the
        // seven.
        QCOMPARE(a.days.size(), 7);
        QVERIFY(a.day("mon").enabled);
        QCOMPARE(a.day("mon").shift.start, QStringLiteral("09:00"));
        // An enabled day without a shift gets 09:00 to 17:00, while a filled-in day such as
        // Wednesday is off and has 00:00 as its end.
        QCOMPARE(a.day("mon").shift.end, QStringLiteral("17:00"));
        QCOMPARE(a.day("tue").shift.start, QStringLiteral("10:00"));
        QVERIFY(!a.day("wed").enabled);
        QCOMPARE(a.day("wed").shift.end, QStringLiteral("00:00"));
    }
    // 11 March is a Tuesday and has an override. A week later the same weekday key has to lead
    // back to the regular Tuesday.
    QVERIFY(nested.dayForDate("2025-03-11", "tue").manual);
    QVERIFY(!nested.dayForDate("2025-03-18", "tue").manual);
    // The override "x" holds a text and not a map, so only the dated one remains.
    QCOMPARE(nested.dateOverrides.size(), 1);
}

void TestReservationModel::vacationValues() {
    // A day is taken as closed unless its value clearly says otherwise; even an empty map or a
    // bare text closes it.
    const auto closed = [](const QVariant &v) { return EmployeeVacationDay::fromAny(v).closed; };
    QVERIFY(!closed(false));
    QVERIFY(closed(true));
    QVERIFY(closed(QVariantMap{}));
    // Differs from EmployeeSchedule, where an entry of type "note" leaves the working hours alone.
    QVERIFY(closed(QVariantMap{{"type", "note"}}));
    QVERIFY(!closed(QVariantMap{{"isClosed", "0"}}));
    // "maybe" is no readable answer, so isClosed is passed over and the plain "closed" key
    // decides.
    QVERIFY(!closed(QVariantMap{{"isClosed", "maybe"}, {"closed", false}}));
    QVERIFY(closed("2025-03-10"));

    // The older fields step in here: with vacationsMap null, the days come from "vacations" given
    // as a map, with trimmed keys and the blank key dropped. The ranges come from
    // "vacationPeriods", where the one without an end is left out.
    const Employee e = Employee::fromMap(
        "e", {
                 {"vacationsMap", docs::nullValue()},
                 {"vacations", QVariantMap{{" 2025-03-10 ", true}, {"", true}}},
                 {"vacationPeriods", QVariantList{QVariantMap{{"from", "2025-07-01"}, {"to", "2025-07-10"}},
                                                  QVariantMap{{"from", "2025-08-01"}}}},
             });
    QCOMPARE(e.vacationDays.keys(), QStringList{"2025-03-10"});
    QCOMPARE(e.vacationRanges.size(), 1);
    QVERIFY(e.vacationRangeFor(QDateTime(QDate(2025, 7, 1), QTime(0, 0))));
    // Both end dates belong to the range as whole days, so 23:00 on the last day is still inside
    // and midnight of the next day is outside.
    QVERIFY(e.vacationRangeFor(QDateTime(QDate(2025, 7, 10), QTime(23, 0))));
    QVERIFY(!e.vacationRangeFor(QDateTime(QDate(2025, 7, 11), QTime(0, 0))));
}

void TestReservationModel::manualSlotCover_data() {
    QTest::addColumn<QStringList>("slotTexts");  // "start-end"
    // Start and end are minutes since midnight, so 540 is 09:00, 555 is 09:15 and 600 is 10:00.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("covered");
    // The slots are listed in reverse, and only in sorted order does the end of one meet the start
    // of the next to cover 540-600.
    QTest::newRow("chained") << QStringList{"09:30-10:00", "09:00-09:30"} << 540 << 600 << true;
    QTest::newRow("starting inside a slot") << QStringList{"09:00-09:30", "09:30-10:00"} << 555 << 600 << true;
    QTest::newRow("gap") << QStringList{"09:00-09:30", "09:45-10:00"} << 540 << 600 << false;
    // A slot with equal ends lasts for the period handed to the function, 15 minutes, so
    // 09:00-09:00 covers 540-555 exactly.
    QTest::newRow("zero-length slot takes the period") << QStringList{"09:00-09:00"} << 540 << 555 << true;
    // A range without length is refused, even though minute 600 touches the slot.
    QTest::newRow("empty range") << QStringList{"09:00-10:00"} << 600 << 600 << false;
    QTest::newRow("no slots") << QStringList{} << 540 << 555 << false;
}

void TestReservationModel::manualSlotCover() {
    QFETCH(QStringList, slotTexts);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, covered);
    QList<ManualSlot> list;
    for (const QString &s : slotTexts) list.append({s.section('-', 0, 0), s.section('-', 1, 1)});
    QCOMPARE(manualSlotsCoverRange(start, end, list, 15), covered);
}

void TestReservationModel::canTakeRange_data() {
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("range");  // "HH:mm-HH:mm" on kDay
    QTest::addColumn<bool>("can");
    // Monday from 09:00 to 17:00 with a break from 12:00 to 12:30. The rows also depend on the
    // locks set up in canTakeRange(), where this employee is taken from 10:00 to 10:30.
    const QVariantMap shift{
        {"mon", QVariantMap{{"enabled", true},
                            {"shift", QVariantMap{{"start", "09:00"}, {"end", "17:00"}}},
                            {"breaks", QVariantList{QVariantMap{{"start", "12:00"}, {"end", "12:30"}},
                                                    QVariantMap{{"start", "15:00"}, {"end", "14:00"}}}}}}};
    const QVariantMap worker{{"availability", shift}};
    QTest::newRow("whole shift fits") << worker << "09:00-17:00" << false;  // the break is inside
    // Ends at 10:00, exactly where the lock begins. Ranges that only touch do not collide, at
    // either end of a lock.
    QTest::newRow("morning") << worker << "09:00-10:00" << true;
    // 17:01 is minute 1021 and the shift ends at 1020; there is no tolerance at the end.
    QTest::newRow("one minute past the shift") << worker << "16:00-17:01" << false;
    QTest::newRow("into the break") << worker << "11:30-12:15" << false;
    QTest::newRow("out of the break") << worker << "12:15-13:00" << false;
    QTest::newRow("after the break") << worker << "12:30-13:00" << true;
    QTest::newRow("inverted break is ignored") << worker << "14:00-15:00" << true;
    // 10:15-10:45 is 615-645 and shares minutes 615 to 630 with the lock 600-630.
    QTest::newRow("another reservation's lock overlaps") << worker << "10:15-10:45" << false;
    QTest::newRow("touching that lock") << worker << "10:30-11:00" << true;
    QTest::newRow("inactive") << with(worker, {{"isActive", false}}) << "09:00-10:00" << false;
    QTest::newRow("closed day") << with(worker,
                                        {{"vacationsMap", QVariantMap{{"2025-03-10", QVariantMap{{"type", "x"}}}}}})
                                << "09:00-10:00" << false;
    QTest::newRow("day marked open") << with(worker, {{"vacationsMap", QVariantMap{{"2025-03-10", false}}}})
                                     << "09:00-10:00" << true;
    // The vacation ends on the tested Monday, which shows that the last day of a range still
    // blocks work.
    QTest::newRow("vacation range") << with(worker,
                                            {{"vacationRanges", QVariantList{QVariantMap{{"startDate", "2025-03-09"},
                                                                                         {"endDate", "2025-03-10"}}}}})
                                    << "09:00-10:00" << false;
    // Without availability all days are off here. EmployeeSchedule reads the same lack as a day
    // that is open from 0 to 1440.
    QTest::newRow("day off") << QVariantMap{} << "09:00-10:00" << false;
    // For a manual day the slots decide, so a range may start in the middle of one as long as the
    // slots cover it to the end.
    QTest::newRow("manual slots")
        << QVariantMap{{"availability",
                        QVariantMap{{"mon", QVariantMap{{"enabled", true},
                                                        {"manual", true},
                                                        {"slots", QVariantList{QVariantMap{{"start", "09:00"},
                                                                                           {"end", "10:00"}}}}}}}}}
        << "09:15-10:00" << true;
}

void TestReservationModel::canTakeRange() {
    QFETCH(QVariantMap, entry);
    QFETCH(QString, range);
    QFETCH(bool, can);
    const Employee e = Employee::fromMap("A", entry);
    // The last two locks run from 09:00 to 16:40 and would refuse nearly all rows. They belong to
    // another employee or another day, so they check that locks are filtered by both. The tested
    // employee must keep the id "A" to match the first one.
    const QList<booking::UsedSlotEmployeeLock> occupied{
        {"x", "R2", "A", "2025-03-10", 600, 630},  // another reservation of A
        {"y", "R2", "B", "2025-03-10", 540, 1000},
        {"z", "R2", "A", "2025-03-11", 540, 1000}};
    const QTime from = QTime::fromString(range.section('-', 0, 0), "HH:mm");
    const QTime to = QTime::fromString(range.section('-', 1, 1), "HH:mm");
    QCOMPARE(employeeCanTakeRange("2025-03-10", "mon", e, QDateTime(kModelDay, from), QDateTime(kModelDay, to),
                                  occupied, 15),
             can);
}

void TestReservationModel::minuteTexts() {
    // Leading zeros are not required: "7:5" is 7 * 60 + 5 = 425.
    QCOMPARE(hmToMin("7:5"), 425);
    QCOMPARE(hmToMin("24:00"), 1440);
    QCOMPARE(minToHm(1440), QStringLiteral("24:00"));
    // Minutes past midnight do not wrap around to "01:00", so an end after midnight still reads as
    // later than its start.
    QCOMPARE(minToHm(1500), QStringLiteral("25:00"));
    QCOMPARE(minToHm(545), QStringLiteral("09:05"));
    // Written as try and catch because the message is checked too: it must quote the rejected
    // text. QFAIL reports the case in which nothing was thrown.
    try {
        hmToMin("7-5");
        QFAIL("no error");
    } catch (const base::AppError &e) {
        QCOMPARE(e.text(), QStringLiteral("Bad state: Neispravan HH:mm: 7-5"));
    }
    // The colon is in place here, but the hour is no number, which has to raise the same kind of
    // error.
    QVERIFY_THROWS_EXCEPTION(base::AppError, hmToMin("ab:00"));

    // Own locks never count against the edit; with an empty id they do.
    booking::UsedSlotMonthData used;
    // Both locks share employee and day, so only the reservation id can tell them apart. Leaving
    // out R1 keeps the lock from 700 to 730.
    used.employeeLocks = {{"a", "R1", "A", "2025-03-10", 600, 630}, {"b", "R2", "A", "2025-03-10", 700, 730}};
    QCOMPARE(occupiedEmployeeLocksExcludingReservation("R1", used).size(), 1);
    QCOMPARE(occupiedEmployeeLocksExcludingReservation("", used).size(), 2);
}

// Adds the class to the shared test runner. The .moc include has to follow because a class with
// Q_OBJECT is defined in this .cpp and has no header for moc to process.
ZD_REGISTER_TEST(TestReservationModel)
#include "tst_reservation_model.moc"
