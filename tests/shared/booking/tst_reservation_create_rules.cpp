// What the server accepts as a new owner's booking, and the used-slots entries the booking takes:
// the checks of the sent document, the locks of each kind of booking, and the refusals against
// the day as stored.

#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_create_rules.h"
#include "shared/booking/reservation_payload.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <functional>

using namespace booking;

namespace {

// Fixed to 10 March 2025, so an expected minute of the day is h * 60 + m. The hour must stay below
// 24, which is why midnight and later ends are built with addSecs.
QDateTime at(int h, int m) { return QDateTime(QDate(2025, 3, 10), QTime(h, m)); }
QVariant tsCreate(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The smallest booking that the rules accept, which the tests then spoil or extend. The service
// stays at 60 minutes whatever start and end are given.
ReservationPayload ownerBooking(const QDateTime &start, const QDateTime &end) {
    ReservationPayload p;
    p.status = "confirmed";
    p.citySlug = "sarajevo";
    p.businessId = "b1";
    p.employeeId = "A";
    p.employeeName = "Ana";
    p.clientName = "Mia";
    p.start = start;
    p.end = end;
    p.services = {QVariantMap{{"id", "s1"}, {"durationMin", qint64(60)}}};
    return p;
}

// The request as the server function gets it: time values decoded to time stamps, no server times.
NewReservationRequest requestOf(const ReservationPayload &p) {
    // The payload itself puts createdAt and updatedAt into the map, so they have to be taken out
    // again here.
    QVariantMap data = p.toFirestore();
    data.remove("createdAt");
    data.remove("updatedAt");
    // The ids and the day come from the same payload as the data, so the two sides agree until a
    // test changes one of them.
    return {p.citySlug, p.businessId, p.reservationId(), p.dateYmd(), data};
}

// Gives the refusal's message, or a null string when f returns normally. A null QString equals an
// empty one, so an expected "" means accepted. An exception of another type is not caught and
// fails the test.
QString failure(const std::function<void()> &f) {
    try {
        f();
    } catch (const base::AppError &e) {
        return e.message();
    }
    return {};
}

using Lock = std::tuple<QString, int, int>;
// Cuts each lock down to employee, start minute and end minute, in the claim's order, so
// comparisons also pin the order of the locks.
QList<Lock> locksOf(const ReservationSlotClaim &claim) {
    QList<Lock> out;
    for (const auto &l : claim.locks) out.append({l.employeeId, l.startMinute, l.endMinute});
    return out;
}

}  // namespace

// QtTest runs a slot once for each row of the slot with the same name and "_data" at its end.
// Q_OBJECT in a .cpp file is why the .moc file is included at the bottom.
class TestReservationCreateRules : public QObject {
    Q_OBJECT
private slots:
    void locksOfEachKind();
    void refusedRequests_data();
    void refusedRequests();
    void againstTheStoredDay_data();
    void againstTheStoredDay();
};

void TestReservationCreateRules::locksOfEachKind() {
    // A booking straight from the lane: its lock covers the whole booking (its only key is the start).
    const ReservationSlotClaim direct = ReservationCreateRules::claimOf(requestOf(ownerBooking(at(10, 0), at(11, 0))));
    QCOMPARE(locksOf(direct), (QList<Lock>{{"A", 600, 660}}));
    // The lock id joins the reservation id, here "2025-03-10_10-00A", with the employee and the
    // two minutes, so the same booking gives the same id again.
    QCOMPARE(direct.locks[0].lockId, QStringLiteral("2025-03-10_10-00A_A_600_660"));
    QCOMPARE(direct.locks[0].dateYmd, QStringLiteral("2025-03-10"));
    QCOMPARE(direct.keys, QStringList{"A|2025-03-10|10:00"});
    const QVariantMap merge = direct.toMergeMap();
    QCOMPARE(merge.value("keys").toMap(), (QVariantMap{{"A|2025-03-10|10:00", true}}));
    // Also passes if "k" is left out, since toMap of a missing value is an empty map.
    QCOMPARE(merge.value("k").toMap(), QVariantMap{});
    QCOMPARE(merge.value("l").toMap().value("2025-03-10_10-00A_A_600_660").toMap(), direct.locks[0].toMap());

    ReservationPayload::BlockFields f;
    f.citySlug = "sarajevo";
    f.businessId = "b1";
    f.employeeId = "A";
    f.start = at(9, 0);
    f.end = at(11, 0);
    QCOMPARE(locksOf(ReservationCreateRules::claimOf(requestOf(ReservationPayload::block(f)))),
             (QList<Lock>{{"A", 540, 660}}));

    // Until midnight, and across it: the day's part ends at 1440.
    QCOMPARE(locksOf(ReservationCreateRules::claimOf(requestOf(ownerBooking(at(23, 0), at(23, 0).addSecs(3600))))),
             (QList<Lock>{{"A", 1380, 1440}}));
    // 23:30 plus an hour ends at 00:30 on the next day. The claim takes 1410 to 1440 and no second
    // lock for the half hour after midnight.
    QCOMPARE(locksOf(ReservationCreateRules::claimOf(requestOf(ownerBooking(at(23, 30), at(23, 30).addSecs(3600))))),
             (QList<Lock>{{"A", 1410, 1440}}));

    // Both employees are held for the whole booking, 600 to 660. The flag needs employeeIds beside
    // it, as the refusal row for missing ids shows.
    ReservationPayload dual = ownerBooking(at(10, 0), at(11, 0));
    dual.dualEmployee = true;
    dual.employeeIds = QStringList{"A", "B"};
    QCOMPARE(locksOf(ReservationCreateRules::claimOf(requestOf(dual))),
             (QList<Lock>{{"A", 600, 660}, {"B", 600, 660}}));

    // Segmented: one lock per segment with an employee, none for the passive one; its keys and
    // equipment keys are all taken.
    ReservationPayload seg = ownerBooking(at(10, 0), at(11, 30));
    seg.status = "pending";
    seg.segmentedServices = true;
    // The kind follows from the employee: a segment whose employee is none becomes "passive", so
    // the two fields cannot contradict each other in the plan.
    const auto entry = [](const char *id, const QVariant &employee, const QDateTime &from, const QDateTime &to) {
        return QVariantMap{{"segmentId", id},
                           {"kind", base::isNone(employee) ? "passive" : "active"},
                           {"employeeId", employee},
                           {"startAt", tsCreate(from)},
                           {"endAt", tsCreate(to)}};
    };
    seg.segmentPlan = QList<QVariantMap>{entry("wash", "A", at(10, 0), at(10, 30)),
                                         entry("wait", docs::nullValue(), at(10, 30), at(11, 0)),
                                         entry("cut", "B", at(11, 0), at(11, 30))};
    // Employee keys and an equipment key share this list. The 10:15 key is given only in the map
    // by employee below, so the claim has to join both sources to find it.
    seg.usedSlotKeys = QStringList{"A|2025-03-10|10:00", "B|2025-03-10|11:00", "res_fen_0|2025-03-10|10:00"};
    seg.usedSlotKeysByEmployee = QMap<QString, QStringList>{{"A", {"A|2025-03-10|10:15"}}};
    const ReservationSlotClaim segmented = ReservationCreateRules::claimOf(requestOf(seg));
    QCOMPARE(locksOf(segmented), (QList<Lock>{{"A", 600, 630}, {"B", 660, 690}}));
    // Three keys from the list and one from the map, joined and in text order, which puts 10:15
    // between A's 10:00 and B's 11:00.
    QCOMPARE(segmented.keys, (QStringList{"A|2025-03-10|10:00", "A|2025-03-10|10:15", "B|2025-03-10|11:00",
                                          "res_fen_0|2025-03-10|10:00"}));
    // Of the four keys, just the one starting with "res_" goes into "k".
    QCOMPARE(segmented.toMergeMap().value("k").toMap(), (QVariantMap{{"res_fen_0|2025-03-10|10:00", true}}));
}

// Each row changes one field of a request that is otherwise valid. An invalid QVariant as the
// value takes the field out of the data.
void TestReservationCreateRules::refusedRequests_data() {
    QTest::addColumn<QString>("field");  // "request." for a field of the request itself
    QTest::addColumn<QVariant>("value");
    const QVariant none;
    // Right in form, but February has no 30th, so matching the pattern of digits is not enough.
    QTest::newRow("day not a real date") << "request.usedSlotsDocId" << QVariant("2025-02-30");
    QTest::newRow("day in another form") << "request.usedSlotsDocId" << QVariant("2025-3-10");
    // Changes the day in the data while the request still names 10 March, so the two no longer
    // agree.
    QTest::newRow("day other than the data's") << "dateYmd" << QVariant("2025-03-11");
    QTest::newRow("other reservation id") << "reservationId" << QVariant("R2");
    QTest::newRow("other business") << "businessId" << QVariant("b2");
    QTest::newRow("other city") << "citySlug" << QVariant("mostar");
    QTest::newRow("finished status") << "status" << QVariant("done");
    QTest::newRow("status in capitals") << "status" << QVariant("Confirmed");
    QTest::newRow("booked by a client") << "bookingSource" << QVariant("client_app");
    QTest::newRow("no start") << "startAt" << none;
    QTest::newRow("start as text") << "startAt" << QVariant("2025-03-10T10:00:00");
    QTest::newRow("end before start") << "endAt" << tsCreate(at(9, 0));
    // 9 March 23:00 is still before the end, so the order of the times cannot be the reason for
    // this refusal.
    QTest::newRow("start on another day") << "startAt" << tsCreate(QDateTime(QDate(2025, 3, 9), QTime(23, 0)));
    QTest::newRow("key of another day") << "usedSlotKeys" << QVariant(QVariantList{"A|2025-03-11|10:00"});
    // X is not an employee of this booking, so the booking may not take a slot in that lane.
    QTest::newRow("key of another employee") << "usedSlotKeys" << QVariant(QVariantList{"X|2025-03-10|10:00"});
    QTest::newRow("key that does not parse") << "usedSlotKeys" << QVariant(QVariantList{"A|2025-03-10"});
    QTest::newRow("equipment key of another day")
        << "usedEquipmentKeys" << QVariant(QVariantList{"res_fen_0|2025-03-11|10:00"});
    // Two spaces instead of an empty string: a blank id is refused too.
    QTest::newRow("no employee") << "employeeId" << QVariant("  ");
    // The segment runs 630 to 690 and the booking 600 to 660, so its last half hour sticks out.
    QTest::newRow("segment outside the booking")
        << "segmentPlan"
        << QVariant(QVariantList{
               QVariantMap{{"employeeId", "A"}, {"startAt", tsCreate(at(10, 30))}, {"endAt", tsCreate(at(11, 30))}}});
    // The times fit the booking exactly, but with no employee in the plan there is nobody to lock.
    QTest::newRow("segments without any employee")
        << "segmentPlan"
        << QVariant(QVariantList{QVariantMap{
               {"employeeId", docs::nullValue()}, {"startAt", tsCreate(at(10, 0))}, {"endAt", tsCreate(at(11, 0))}}});
    QTest::newRow("segment plan not a list") << "segmentPlan" << QVariant("x");
    // ownerBooking names one employee and sets no employeeIds, so the flag alone does not say who
    // the second one is.
    QTest::newRow("two employees without their ids") << "dualEmployee" << QVariant(true);
}

void TestReservationCreateRules::refusedRequests() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    NewReservationRequest r = requestOf(ownerBooking(at(10, 0), at(11, 0)));
    // Shows that the request is accepted before the change, so the refusal below comes from the
    // row's field.
    QCOMPARE(failure([&] { ReservationCreateRules::claimOf(r); }), QString());
    // The day's document id is a member of the request and not of its data, hence the "request."
    // prefix and the separate branch.
    if (field == QLatin1String("request.usedSlotsDocId")) r.usedSlotsDocId = value.toString();
    else if (value.isValid()) r.data.insert(field, value);
    else r.data.remove(field);
    QCOMPARE(failure([&] { ReservationCreateRules::claimOf(r); }), QStringLiteral("Neispravni podaci rezervacije."));
}

// Rows are stored days met by a booking of A from 600 to 660 that also takes res_fen_0 at 10:15.
// An empty error means the day still has room.
void TestReservationCreateRules::againstTheStoredDay_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("error");
    const auto lock = [](const QString &employee, int s, int e) {
        return QVariantMap{{"i", employee}, {"d", "2025-03-10"}, {"s", qint64(s)}, {"e", qint64(e)}, {"r", "R9"}};
    };
    const QString taken = "Termin je u međuvremenu zauzet. Izaberite drugi.";
    const QString noEquipment = "Nema slobodnog pribora za ovaj termin.";
    QTest::newRow("empty day") << QVariantMap{} << QString();
    // Locks ending at 600 or starting at 660 only touch the booking. The end minute does not
    // belong to a lock, so bookings may follow each other directly.
    QTest::newRow("touching locks before and after")
        << QVariantMap{{"l", QVariantMap{{"x", lock("A", 540, 600)}, {"y", lock("A", 660, 720)}}}} << QString();
    QTest::newRow("another employee at the same time")
        << QVariantMap{{"l", QVariantMap{{"x", lock("B", 600, 660)}}}} << QString();
    // 645 to 700 shares the minutes 645 to 660 with the booking, and a partial overlap is enough
    // to refuse.
    QTest::newRow("overlapping lock") << QVariantMap{{"l", QVariantMap{{"x", lock("A", 645, 700)}}}} << taken;
    // The day has no lock here, just a key. 10:30 lies within 600 to 660, so the key must count as
    // taken time by itself.
    QTest::newRow("an older document's key inside the booking")
        << QVariantMap{{"keys", QVariantMap{{"A|2025-03-10|10:30", true}}}} << taken;
    // 10:20 belongs to the quarter hour from 10:15, which the booking wants for the same unit, so
    // the keys clash although their texts differ.
    QTest::newRow("equipment used off the quarter hour")
        << QVariantMap{{"k", QVariantMap{{"res_fen_0|2025-03-10|10:20", true}}}} << noEquipment;
    QTest::newRow("another unit of the equipment")
        << QVariantMap{{"k", QVariantMap{{"res_fen_1|2025-03-10|10:15", true}}}} << QString();
    // The same key as the booking's own, but stored as false: the value decides, not the presence
    // of the key.
    QTest::newRow("equipment key no longer in use")
        << QVariantMap{{"k", QVariantMap{{"res_fen_0|2025-03-10|10:15", false}}}} << QString();
}

void TestReservationCreateRules::againstTheStoredDay() {
    QFETCH(QVariantMap, stored);
    QFETCH(QString, error);
    ReservationPayload p = ownerBooking(at(10, 0), at(11, 0));
    p.usedSlotKeys = QStringList{"A|2025-03-10|10:00", "res_fen_0|2025-03-10|10:15"};
    // Made outside failure() because this claim must be accepted. A refusal here fails the test
    // instead of passing for the row's expected error.
    const ReservationSlotClaim claim = ReservationCreateRules::claimOf(requestOf(p));
    QCOMPARE(failure([&] { ReservationCreateRules::checkFree(claim, UsedSlotMonthData::fromStoredMap(stored)); }),
             error);
}

ZD_REGISTER_TEST(TestReservationCreateRules)
#include "tst_reservation_create_rules.moc"
