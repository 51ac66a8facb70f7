// The reservation document of a manual booking or a time block: the stored map of each kind of
// booking, the reservation id and day of the local start, the default slot and key.

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_payload.h"
#include "support/test_main.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace booking;

namespace {

// Fixes the variant's type at 64 bits. A bare 45 in an initializer list would be held as an int,
// and 0xFF1976D2 (4279858898) does not fit a signed 32-bit int at all.
QVariant i64Payload(qint64 v) { return QVariant::fromValue<qint64>(v); }
// Expected times go through the document's own timestamp type, so a field left as a plain
// QDateTime is not what these tests describe.
QVariant tsPayload(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
// An explicit null stands for a key that is stored without a value. firstDifference keeps this
// apart from a key that is not there.
const QVariant kNull = docs::nullValue();
// The server fills in the time, so createdAt and updatedAt are compared as this marker and need no
// clock reading.
const QVariant kServerTime = docs::FieldValue::serverTimestamp();

// No zone is passed, so the result is in the machine's local time, which the expected ids, days
// and keys are based on.
QDateTime at(int day, int h, int m) { return QDateTime(QDate(2025, 3, day), QTime(h, m)); }

// The first key whose value differs, for the failure message.
QByteArray firstDifference(const QVariantMap &expected, const QVariantMap &actual) {
    // Taking the keys of both maps also catches a field that was written but not expected; the
    // expected keys alone would let it pass.
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    // The two key lists are joined end to end, so sorting is what makes the reported key the
    // alphabetically first one.
    keys.sort();
    for (const QString &k : keys) {
        // Presence is tested before the values because reading a missing key from a const map
        // gives an invalid variant, which would blur "absent" with "stored but empty".
        if (!expected.contains(k) || !actual.contains(k) || !docs::identicalValues(expected[k], actual[k])) {
            return (k + ": expected " + (expected.contains(k) ? base::textForm(expected[k]) : "(absent)") + ", got " +
                    (actual.contains(k) ? base::textForm(actual[k]) : "(absent)"))
                .toUtf8();
        }
    }
    // An empty result means the maps match; COMPARE_DOC relies on this.
    return {};
}

// A macro and not a function, because QVERIFY2 fails by returning from the function it stands in;
// inside a helper it would only leave the helper and the test would run on. The do/while block
// gives diff its own scope, so one test can use the macro several times. The actual document comes
// first here, but firstDifference takes the expected one first.
#define COMPARE_DOC(actual, expected)                              \
    do {                                                           \
        const QByteArray diff = firstDifference(expected, actual); \
        QVERIFY2(diff.isEmpty(), diff.constData());                \
    } while (false)

// Used both as the payload's input and in the expected document, so the service map has to come
// through with its values and types unchanged.
const QVariantMap kService{{"id", "s1"}, {"name", "Šišanje"}, {"durationMin", i64Payload(45)}};

// A booking straight from a selection on Ana's lane, 10:00 to 11:00 on 10 March 2025, for a
// client from the client book.
ReservationPayload direct() {
    // slots_ and usedSlotKeys are not set here, so toFirestore has to derive one slot and one key
    // from the start, end and employee.
    ReservationPayload p;
    p.status = "confirmed";
    p.citySlug = "sarajevo";
    p.businessId = "b1";
    p.businessName = "Salon Ana";
    p.categorySlug = "frizer";
    p.categoryName = "Frizer";
    p.employeeId = "emp_1";
    p.employeeName = "Ana";
    p.employeeColor = 0xFF1976D2;
    p.clientId = "mia@mail.ba";
    p.clientUid = "uid-mia";
    p.clientName = "Mia";
    p.clientEmail = "mia@mail.ba";
    p.clientPhone = "061 111 222";
    p.clientFCM = "tok-mia";
    p.userId = "uid-mia";
    p.start = at(10, 10, 0);
    p.end = at(10, 11, 0);
    p.snapMinutes = 15;
    p.services = {kService};
    p.notes = "Bez fena";
    p.cancelDeadlineHours = 12;
    p.businessFCMs = {"b-tok"};
    p.chat = true;
    p.loyalty = true;
    p.notifFlags = QVariantMap{{"pendingOwnerSent", true}};
    // A manual booking never writes block fields, even when they are set.
    p.blockLabel = "Pauza";
    // directDocument has neither block key, so firstDifference reports one as soon as it is
    // written.
    p.blockColor = 0xFF374151;
    return p;
}

// The expected document for direct(), which the other booking tests copy and then adjust with
// insert, replacing a key or adding one. A changed value in direct() needs the same change here,
// or several tests fail together.
QVariantMap directDocument() {
    const QString day = "2025-03-10";
    // The derived values are written out by hand so that their format is tested. The id is the
    // day, an underscore, the time as 10-00 and the employee id with nothing in between; the slot
    // key uses bars and keeps the colon, as in emp_1|2025-03-10|10:00. The 60 minutes yield only
    // that one key although snapMinutes is 15.
    return {
        {"reservationId", "2025-03-10_10-00emp_1"},
        {"citySlug", "sarajevo"},
        {"businessId", "b1"},
        {"businessName", "Salon Ana"},
        {"categorySlug", "frizer"},
        {"categoryName", "Frizer"},
        {"employeeId", "emp_1"},
        {"employeeName", "Ana"},
        {"employeeColor", i64Payload(0xFF1976D2)},
        {"primaryEmployeeId", "emp_1"},
        {"primaryEmployeeName", "Ana"},
        {"clientId", "mia@mail.ba"},
        {"clientUid", "uid-mia"},
        {"clientName", "Mia"},
        {"clientEmail", "mia@mail.ba"},
        {"clientPhone", "061 111 222"},
        {"clientFCM", "tok-mia"},
        {"isManualClient", false},
        {"dateYmd", day},
        {"usedSlotsDocId", day},
        {"monthYyyyMm", "2025-03"},
        {"startAt", tsPayload(at(10, 10, 0))},
        {"endAt", tsPayload(at(10, 11, 0))},
        {"slots", QVariantList{QVariantMap{{"durationMin", i64Payload(60)},
                                           {"startAt", tsPayload(at(10, 10, 0))},
                                           {"endAt", tsPayload(at(10, 11, 0))},
                                           {"startHm", "10:00"},
                                           {"endHm", "11:00"}}}},
        {"usedSlotKeys", QVariantList{"emp_1|2025-03-10|10:00"}},
        {"bookingSource", "owner_app"},
        {"status", "confirmed"},
        {"services", QVariantList{kService}},
        {"notes", "Bez fena"},
        {"userId", "uid-mia"},
        {"cancelDeadlineHours", i64Payload(12)},
        {"businessFCMs", QVariantList{"b-tok"}},
        {"suppressClientDonePush", false},
        {"chat", true},
        {"loyalty", true},
        {"snapMinutes", i64Payload(15)},
        {"createdAt", kServerTime},
        {"updatedAt", kServerTime},
        {"manualBaseDurationMin", i64Payload(0)},
        {"equipmentPlanV2Enabled", false},
        {"notifFlags", QVariantMap{{"pendingOwnerSent", true}}},
    };
}

}  // namespace

// Qt Test runs each private slot as a test of its own. They share no mutable state: each builds
// its payload afresh, from direct() or from block fields.
class TestReservationPayload : public QObject {
    Q_OBJECT
private slots:
    void directBooking();
    void guestBooking();
    void segmentedBooking();
    void dualBooking();
    void block();
    // Qt Test finds the rows by the _data suffix, so the two names must be changed together.
    void idAndDayOfTheLocalStart_data();
    void idAndDayOfTheLocalStart();
};

void TestReservationPayload::directBooking() {
    const ReservationPayload p = direct();
    COMPARE_DOC(p.toFirestore(), directDocument());
    // Each call builds its own map.
    QVariantMap first = p.toFirestore();
    first.insert("status", "x");
    QCOMPARE(p.toFirestore().value("status").toString(), QStringLiteral("confirmed"));
}

void TestReservationPayload::guestBooking() {
    ReservationPayload p = direct();
    // Seven optional fields are cleared at once. Each must still appear in the document as a null,
    // since a dropped key counts as a difference.
    p.clientId = p.clientUid = p.clientEmail = p.clientPhone = p.clientFCM = p.userId = p.notes = std::nullopt;
    p.clientName = "Gost";
    p.loyalty = false;
    // Everything not overridden below keeps its value from the direct booking, so isManualClient
    // stays false for a guest too.
    QVariantMap expected = directDocument();
    for (const char *k : {"clientId", "clientUid", "clientEmail", "clientPhone", "clientFCM", "userId", "notes"})
        expected.insert(k, kNull);
    expected.insert("clientName", "Gost");
    expected.insert("loyalty", false);
    COMPARE_DOC(p.toFirestore(), expected);
}

// An engine option with a segment plan: its keys, one slot over the option, the plan and the
// keys of each employee, the equipment keys and requirements.
void TestReservationPayload::segmentedBooking() {
    ReservationPayload p = direct();
    p.status = "pending";
    p.segmentedServices = true;
    // The slot ends at 11:30 while the payload's own end stays 11:00. The expected endAt is still
    // 11:00, which shows that given slots are stored as they are and do not move the booking's
    // end.
    const QVariantMap slot = ReservationPayload::slotEntry(at(10, 10, 0), at(10, 11, 30));
    p.slots_ = QList<QVariantMap>{slot};
    const QStringList ana{"emp_1|2025-03-10|10:00", "emp_1|2025-03-10|10:15"};
    const QStringList ben{"emp_2|2025-03-10|11:00", "emp_2|2025-03-10|11:15"};
    // An equipment key has the same three parts as an employee key, with the equipment unit in the
    // employee's place. It is listed among all used keys and again among the equipment keys.
    const QString fen = "res_fen_0|2025-03-10|10:00";
    p.usedSlotKeys = ana + ben + QStringList{fen};
    p.usedEquipmentKeys = QStringList{fen};
    p.usedSlotKeysByEmployee = QMap<QString, QStringList>{{"emp_1", ana}, {"emp_2", ben}};
    p.equipmentRequirements = EquipmentCapacities{{"fen", 2}};
    const QVariantMap wash{{"segmentId", "wash"},
                           {"segmentName", "Pranje"},
                           {"kind", "active"},
                           {"employeeId", "emp_1"},
                           {"employeeName", "Ana"},
                           {"startAt", tsPayload(at(10, 10, 0))},
                           {"endAt", tsPayload(at(10, 10, 30))}};
    // A passive segment has no employee, yet both employee keys stay in the map as nulls.
    const QVariantMap wait{{"segmentId", "wait"},
                           {"segmentName", "Čekanje"},
                           {"kind", "passive"},
                           {"employeeId", kNull},
                           {"employeeName", kNull},
                           {"startAt", tsPayload(at(10, 10, 30))},
                           {"endAt", tsPayload(at(10, 11, 0))}};
    // The plan ends at 11:00, before the slot does; it is expected back in the given order,
    // without being fitted to the slot.
    p.segmentPlan = QList<QVariantMap>{wash, wait};

    QVariantMap expected = directDocument();
    expected.insert("status", "pending");
    expected.insert("slots", QVariantList{slot});
    // The given keys replace the single derived one, and their order is part of the comparison:
    // first employee, second employee, equipment.
    expected.insert("usedSlotKeys", QVariantList{ana[0], ana[1], ben[0], ben[1], fen});
    // The stored key is all lower case, unlike the member's name, and map keys are case-sensitive.
    expected.insert("segmentedservices", true);
    expected.insert("segmentPlan", QVariantList{wash, wait});
    expected.insert("usedSlotKeysByEmployee",
                    QVariantMap{{"emp_1", QVariantList{ana[0], ana[1]}}, {"emp_2", QVariantList{ben[0], ben[1]}}});
    expected.insert("equipmentRequirements", QVariantMap{{"fen", i64Payload(2)}});
    expected.insert("usedEquipmentKeys", QVariantList{fen});
    COMPARE_DOC(p.toFirestore(), expected);
    // The same slot map sits in both the payload and the expected document, so a wrong duration
    // would go unnoticed there. This checks slotEntry itself: 10:00 to 11:30 is 90 minutes.
    QCOMPARE(slot.value("durationMin").toLongLong(), 90);
}

void TestReservationPayload::dualBooking() {
    ReservationPayload p = direct();
    p.dualEmployee = true;
    p.employeeIds = QStringList{"emp_1", "emp_2"};
    p.employeeNames = QStringList{"Ana", "Ben"};
    p.employeeColors = QMap<QString, qint64>{{"emp_1", 0xFF1976D2}, {"emp_2", 0xFF000000}};
    // The primary employee and the derived slot key stay those of emp_1; the second employee adds
    // no key unless usedSlotKeys is given.
    QVariantMap expected = directDocument();
    expected.insert("dualEmployee", true);
    expected.insert("employeeIds", QVariantList{"emp_1", "emp_2"});
    expected.insert("employeeNames", QVariantList{"Ana", "Ben"});
    expected.insert("employeeColors",
                    QVariantMap{{"emp_1", i64Payload(0xFF1976D2)}, {"emp_2", i64Payload(0xFF000000)}});
    COMPARE_DOC(p.toFirestore(), expected);

    // Empty names and colours are left out; any other number of employees writes none of the four.
    p.employeeNames = QStringList{};
    p.employeeColors = std::nullopt;
    // Starts again from the direct document because expected already holds the names and colours
    // that must now be missing.
    QVariantMap two = directDocument();
    two.insert("dualEmployee", true);
    two.insert("employeeIds", QVariantList{"emp_1", "emp_2"});
    COMPARE_DOC(p.toFirestore(), two);
    // dualEmployee is still true, so it is the number of ids that turns the result back into a
    // plain booking.
    p.employeeIds = QStringList{"emp_1", "emp_2", "emp_3"};
    COMPARE_DOC(p.toFirestore(), directDocument());
}

void TestReservationPayload::block() {
    ReservationPayload::BlockFields f;
    f.blockColor = 0xFF374151;
    // The outer spaces must be gone from the stored label, which is expected as "Pauza".
    f.blockLabel = "  Pauza  ";
    f.businessFCMs = {"b-tok"};
    f.businessId = "b1";
    f.businessName = "Salon Ana";
    f.cancelDeadlineHours = 24;
    f.categoryName = "Frizer";
    f.categorySlug = "frizer";
    f.citySlug = "sarajevo";
    f.employeeColor = 0xFF1976D2;
    f.employeeId = "emp_1";
    f.employeeName = "Ana";
    f.start = at(10, 9, 0);
    f.end = at(10, 11, 0);
    f.notes = "Pauza — sastanak";
    f.snapMinutes = 15;
    ReservationPayload p = ReservationPayload::block(f);

    const QString day = "2025-03-10";
    // Written out in full because much of it comes from block() and not from the fields above: the
    // BLOCK client name, the blocked status, the empty services, and chat and loyalty off.
    const QVariantMap expected{
        {"reservationId", "2025-03-10_09-00emp_1"},
        {"citySlug", "sarajevo"},
        {"businessId", "b1"},
        {"businessName", "Salon Ana"},
        {"categorySlug", "frizer"},
        {"categoryName", "Frizer"},
        {"employeeId", "emp_1"},
        {"employeeName", "Ana"},
        {"employeeColor", i64Payload(0xFF1976D2)},
        {"primaryEmployeeId", "emp_1"},
        {"primaryEmployeeName", "Ana"},
        {"clientId", kNull},
        {"clientUid", kNull},
        {"clientName", "BLOCK"},
        {"clientEmail", kNull},
        {"clientPhone", kNull},
        {"clientFCM", kNull},
        {"isManualClient", false},
        {"dateYmd", day},
        {"usedSlotsDocId", day},
        {"monthYyyyMm", "2025-03"},
        {"startAt", tsPayload(at(10, 9, 0))},
        {"endAt", tsPayload(at(10, 11, 0))},
        // One slot and the single key of the start, whatever the block's length.
        {"slots", QVariantList{QVariantMap{{"durationMin", i64Payload(120)},
                                           {"startAt", tsPayload(at(10, 9, 0))},
                                           {"endAt", tsPayload(at(10, 11, 0))},
                                           {"startHm", "09:00"},
                                           {"endHm", "11:00"}}}},
        {"usedSlotKeys", QVariantList{"emp_1|2025-03-10|09:00"}},
        {"bookingSource", "owner_app"},
        {"status", "blocked"},
        {"services", QVariantList{}},
        {"notes", "Pauza — sastanak"},
        {"userId", kNull},
        {"cancelDeadlineHours", i64Payload(24)},
        {"businessFCMs", QVariantList{"b-tok"}},
        {"suppressClientDonePush", false},
        {"chat", false},
        {"loyalty", false},
        {"snapMinutes", i64Payload(15)},
        {"createdAt", kServerTime},
        {"updatedAt", kServerTime},
        {"manualBaseDurationMin", i64Payload(0)},
        {"equipmentPlanV2Enabled", false},
        {"blockLabel", "Pauza"},
        {"blockColor", i64Payload(0xFF374151)},
    };
    COMPARE_DOC(p.toFirestore(), expected);

    // A label of spaces only is trimmed to nothing and counts as not given. Unlike the client
    // fields, a missing label or colour leaves its key out and does not store a null.
    f.blockLabel = "   ";
    f.blockColor = std::nullopt;
    const QVariantMap plain = ReservationPayload::block(f).toFirestore();
    QVERIFY(!plain.contains("blockLabel"));
    QVERIFY(!plain.contains("blockColor"));
}

void TestReservationPayload::idAndDayOfTheLocalStart_data() {
    // Column names and types must match the QFETCH lines of the test, which is why the durations
    // are written as qint64(30) and not as a plain 30.
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("durationMin");
    // Single digits are padded: five past midnight becomes 00-05 in the id and 00:05 in the key.
    QTest::newRow("five past midnight") << at(7, 0, 5) << at(7, 0, 35) << "2025-03-07_00-05emp_1700000000000"
                                        << "2025-03-07"
                                        << "emp_1700000000000|2025-03-07|00:05" << qint64(30);
    QTest::newRow("1 February") << QDateTime(QDate(2025, 2, 1), QTime(9, 30))
                                << QDateTime(QDate(2025, 2, 1), QTime(10, 0)) << "2025-02-01_09-30emp_1700000000000"
                                << "2025-02-01"
                                << "emp_1700000000000|2025-02-01|09:30" << qint64(30);
    // The end falls on 8 March, but the id, day and key follow the start alone; the duration still
    // counts across midnight, 60 minutes.
    QTest::newRow("across midnight keeps the start's day")
        << at(7, 23, 30) << at(8, 0, 30) << "2025-03-07_23-30emp_1700000000000"
        << "2025-03-07"
        << "emp_1700000000000|2025-03-07|23:30" << qint64(60);
    // 59 * 60 + 59 is 3599 seconds. Whole minutes are counted and the rest is dropped, so the
    // result is 59 and not 60.
    QTest::newRow("59 minutes 59 seconds")
        << at(7, 9, 0) << at(7, 9, 0).addSecs(59 * 60 + 59) << "2025-03-07_09-00emp_1700000000000"
        << "2025-03-07"
        << "emp_1700000000000|2025-03-07|09:00" << qint64(59);
    // 23:30 UTC is already the next day in Sarajevo.
    QTest::newRow("start given in UTC") << QDateTime(QDate(2025, 3, 7), QTime(23, 30), QTimeZone::utc())
                                        << QDateTime(QDate(2025, 3, 8), QTime(0, 0), QTimeZone::utc())
                                        << "2025-03-08_00-30emp_1700000000000"
                                        << "2025-03-08"
                                        << "emp_1700000000000|2025-03-08|00:30" << qint64(30);
}

void TestReservationPayload::idAndDayOfTheLocalStart() {
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, id);
    QFETCH(QString, day);
    QFETCH(QString, key);
    QFETCH(qint64, durationMin);
    ReservationPayload p = direct();
    // Replaces the short id of direct() so that the id and the key are checked with a long one,
    // which must appear uncut.
    p.employeeId = "emp_1700000000000";
    p.start = start;
    p.end = end;
    const QVariantMap m = p.toFirestore();
    // The id is checked both from the method and from the stored field, so the two cannot drift
    // apart.
    QCOMPARE(p.reservationId(), id);
    QCOMPARE(m.value("reservationId").toString(), id);
    QCOMPARE(m.value("dateYmd").toString(), day);
    QCOMPARE(m.value("usedSlotsDocId").toString(), day);
    // The month is the first seven characters of the day: 2025-03-08 gives 2025-03.
    QCOMPARE(m.value("monthYyyyMm").toString(), day.left(7));
    QCOMPARE(m.value("usedSlotKeys").toList(), QVariantList{key});
    // value(0) on an empty list gives an invalid variant, so a missing slot reads as 0 minutes and
    // fails the comparison instead of crashing.
    QCOMPARE(m.value("slots").toList().value(0).toMap().value("durationMin").toLongLong(), durationMin);
}

// The moc include after this must stay below the class, because Q_OBJECT is used in a source file
// and the generated code needs the full definition.
ZD_REGISTER_TEST(TestReservationPayload)
#include "tst_reservation_payload.moc"
