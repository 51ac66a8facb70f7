// New services for a reservation on the real backend: what the server stores in the reservation
// and its day's used slots, the equipment plan it stores next to what the desk previews, and
// every refusal leaving both documents as they were.

#include "owner_backend.h"

#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "platform/docs/model/value.h"
#include "platform/net/http_client.h"
#include "shared/booking/edited_services_plan.h"
#include "shared/booking/manual_reserve_draft.h"
#include "shared/booking/stored_value.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace calendar;
using slottests::failureOf;
using slottests::OwnerBackend;
using testsupport::await;

namespace {

// Has to be the day the backend helper books on: the used slots document of this day is read
// straight after seeding, and the expected keys below contain the same date.
const QString kDay = QStringLiteral("2025-03-10");

// A plain service at a fixed price. Equipment, segments and the other flags stay at their
// defaults, and tests that need them set them on the returned value.
booking::ServicePick pick(const QString &id, const QString &name, int minutes) {
    booking::ServicePick p;
    p.id = id;
    p.name = name;
    p.durationMin = minutes;
    p.price = 20;
    return p;
}

using Lock = std::tuple<QString, QString, int, int>;  // reservation, employee, start, end
// Reads the locks through the same parser the application uses and keeps their stored order, so
// whole lists can be compared. Start and end are minutes from midnight: 540 is 09:00.
QList<Lock> locksInServices(const QVariantMap &usedSlots) {
    QList<Lock> out;
    for (const auto &l : booking::UsedSlotMonthData::fromStoredMap(usedSlots).employeeLocks)
        out.append({l.reservationId, l.employeeId, l.startMinute, l.endMinute});
    return out;
}

// What the client makes of a server refusal: the server's own message behind a fixed prefix. Tests
// that go through update() compare with this, while rawUpdate() returns the message without the
// prefix.
QString refusalServices(const QString &message) {
    return QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: ") + message;
}

// Calls the mutation class directly and not the repository, which the first test uses for its
// opening change. The result is a task and has to be given to await or failureOf.
QCoro::Task<void> update(const QString &reservationId, const QList<booking::ServicePick> &picks) {
    return OwnerReservationServerMutations().updateServices(OwnerBackend::kBusiness, reservationId, picks);
}

// Straight to the server, past the desk's own checks: the error's message, empty on success.
QString rawUpdate(OwnerBackend &b, const QString &reservationId, const QVariant &services) {
    // The server expects the city without the "business_" prefix, as the request builders send it.
    // services is a bare QVariant so that a test can also send something that is no list at all.
    const QVariantMap args{{"citySlug", "sarajevo"},
                           {"businessId", OwnerBackend::kBusinessId},
                           {"reservationId", reservationId},
                           {"services", services}};
    platform::HttpRequest http;
    http.method = "POST";
    http.url = QUrl(b.cloud().baseUrl().toString() + "/" + b.cloud().projectId() +
                    "/europe-west3/ownerUpdateSlotReservationServices");
    const QString token = await(b.auth().getIdToken());
    http.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token.toUtf8()}};
    // Callable functions take their arguments under "data" and report a failure under "error" with
    // a "message", which is why the body is wrapped here and unwrapped again at the end.
    http.body = QJsonDocument(QJsonObject{{"data", QJsonObject::fromVariantMap(args)}}).toJson();
    const platform::HttpResponse r = await(platform::HttpClient::send(http));
    if (r.isSuccess()) return {};
    return QJsonDocument::fromJson(r.body).object().value("error").toObject().value("message").toString();
}

// Arrays in stored documents come back as QVariantList. The expected keys are brought into the
// same type, because a QStringList inside a QVariant is a different type and would not compare
// equal.
QVariantList stringList(const QStringList &l) {
    QVariantList out;
    for (const QString &s : l) out << s;
    return out;
}

}  // namespace

// Each test creates its own OwnerBackend, seeds reservations on one day, asks for new services and
// then reads the stored documents back. The refusal cases take a copy of the stored fields first,
// expect an error and compare the fields with that copy, so a change written before the refusal
// would be noticed.
class TestServicesUpdateFunction : public QObject {
    Q_OBJECT
private slots:
    void replacesServicesAndRekeysTheDay();
    void longerTime_data();
    void longerTime();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void equipmentPlanIsThePreview();
    void callerWithoutAccessChangesNothing();
    void serverOnAnotherZone();
};

// R1 gets services that take longer, then shorter, while R2 of another employee lies at the same
// time and must keep its lock and keys through both changes.
void TestServicesUpdateFunction::replacesServicesAndRekeysTheDay() {
    OwnerBackend b;
    // The additional fields each have a part to play: snapMinutes gives the 15 minute step of the
    // keys, the old equipment plan has to disappear, and the label in the slot has to survive the
    // rewrite of its times.
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30,
                      {{"snapMinutes", qint64(15)},
                       {"equipmentPlanVersion", qint64(2)},
                       {"equipmentPlan", QVariantList{QVariantMap{{"serviceId", "old"}}}},
                       {"slots", QVariantList{QVariantMap{{"durationMin", qint64(30)}, {"label", "jutro"}}}}});
    b.seedReservation("R2", "pending", "B", QTime(9, 0), 30);
    booking::ServicePick notCounted = pick("s3", "Savjet", 20);
    // This service is stored and named like the others, but its 20 minutes add nothing to the
    // length of the reservation.
    notCounted.affectsDuration = false;

    await(b.repo().updateReservationServices(OwnerBackend::kBusiness, "R1",
                                             {pick("s1", "Boja", 45), notCounted, pick("s2", "Feniranje", 15)}));

    const QVariantMap r1 = *b.fields(b.reservationPath("R1"));
    // Only the counted services add up: 45 + 15 = 60 minutes, so a start at 09:00 ends at 10:00
    // and not at 10:20.
    QCOMPARE(booking::timestampOrDateTime(r1.value("endAt")), std::optional(OwnerBackend::at(QTime(10, 0))));
    QCOMPARE(booking::timestampOrDateTime(r1.value("startAt")), std::optional(OwnerBackend::at(QTime(9, 0))));
    QCOMPARE(r1.value("serviceNames").toList(), (QVariantList{"Boja", "Savjet", "Feniranje"}));
    QCOMPARE(r1.value("servicesCount").toLongLong(), 3);
    QCOMPARE(r1.value("services").toList().value(1).toMap().value("affectsDuration"), QVariant(false));
    const QVariantMap slot = r1.value("slots").toList().value(0).toMap();
    QCOMPARE(slot.value("durationMin").toLongLong(), 60);
    QCOMPARE(slot.value("endHm").toString(), QString("10:00"));
    QCOMPARE(slot.value("label").toString(), QString("jutro"));  // the rest of the entry stays
    // One key for every started step of 15 minutes. The end is exclusive, so 60 minutes from 09:00
    // give four keys and none for 10:00.
    const QStringList keys{"A|2025-03-10|09:00", "A|2025-03-10|09:15", "A|2025-03-10|09:30", "A|2025-03-10|09:45"};
    QCOMPARE(r1.value("usedSlotKeys").toList(), stringList(keys));
    // The same keys grouped by employee; with a single employee the map has one entry equal to the
    // flat list.
    QCOMPARE(r1.value("usedSlotKeysByEmployee").toMap(), (QVariantMap{{"A", stringList(keys)}}));
    // The old plan named services the reservation no longer has.
    QVERIFY(!r1.contains("equipmentPlan") && !r1.contains("equipmentPlanVersion"));
    QCOMPARE(r1.value("clientName").toString(), QString("Mia"));
    QVERIFY(docs::isTimestamp(r1.value("updatedAt")));

    const QVariantMap used = *b.fields(b.usedSlotsPath(kDay));
    // 540 to 600 is 09:00 to 10:00. R1's old lock, which ended at 570, must be replaced and not
    // joined by a second one.
    QCOMPARE(locksInServices(used), (QList<Lock>{{"R1", "A", 540, 600}, {"R2", "B", 540, 570}}));
    // QVariantMap returns its keys sorted, so the four of employee A come before the two of B and
    // the list can be compared as it is.
    QStringList dayKeys = keys;
    dayKeys << "B|2025-03-10|09:00"
            << "B|2025-03-10|09:15";
    QCOMPARE(used.value("keys").toMap().keys(), dayKeys);

    // Shorter again: the freed time is released.
    await(update("R1", {pick("s4", "Pranje", 15)}));
    // The lock shrinks from 600 to 555, which is 15 minutes after 09:00. Had the update only added
    // locks, the longer one would still be here.
    QCOMPARE(locksInServices(*b.fields(b.usedSlotsPath(kDay))),
             (QList<Lock>{{"R1", "A", 540, 555}, {"R2", "B", 540, 570}}));
}

void TestServicesUpdateFunction::longerTime_data() {
    QTest::addColumn<QString>("otherEmployee");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("failure");  // empty: stored
    // 45 minutes from 09:00 reach 09:45 and run into the booking at 09:30.
    QTest::newRow("meets the next booking of the same employee")
        << "A" << 45 << "Termin je u međuvremenu zauzet. Izaberite drugi.";
    // Touching is allowed: 30 minutes end at 09:30, the very minute the next booking starts.
    QTest::newRow("ends where the next booking starts") << "A" << 30 << "";
    QTest::newRow("another employee's booking is no obstacle") << "B" << 60 << "";
    // 540 + 16 * 60 = 1500 minutes, beyond the 1440 of a day. The other booking belongs to B, so a
    // clash cannot be the reason for the refusal.
    QTest::newRow("past midnight") << "B" << 16 * 60 << "Trajanje mora biti unutar jednog dana.";
}

// R1 starts with 15 minutes at 09:00 and R2 lies at 09:30 for 30 minutes, which leaves R1 room to
// grow to exactly 30 minutes when both belong to the same employee.
void TestServicesUpdateFunction::longerTime() {
    QFETCH(QString, otherEmployee);
    QFETCH(int, minutes);
    QFETCH(QString, failure);
    OwnerBackend b;
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 15);
    b.seedReservation("R2", "confirmed", otherEmployee, QTime(9, 30), 30);
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    const QVariantMap usedBefore = *b.fields(b.usedSlotsPath(kDay));

    const QString error = failureOf(update("R1", {pick("s1", "Boja", minutes)}));
    if (!failure.isEmpty()) {
        QCOMPARE(error, refusalServices(failure));
        QCOMPARE(*b.fields(b.reservationPath("R1")), before);
        QCOMPARE(*b.fields(b.usedSlotsPath(kDay)), usedBefore);
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Asks whether the lock is contained, not whether the lists are equal, because R2's lock
    // stands in the same document.
    QVERIFY(locksInServices(*b.fields(b.usedSlotsPath(kDay))).contains(Lock{"R1", "A", 540, 540 + minutes}));
}

// The rows fall into three groups: bad service lists sent for a good reservation, a good list sent
// for a reservation that may not be edited, and requests whose id or day leads to no usable
// document. Each row breaks one thing and leaves the rest valid, so the message can be traced to
// it.
void TestServicesUpdateFunction::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("reservationId");
    QTest::addColumn<QVariantMap>("stored");  // changes to the seeded R1
    QTest::addColumn<QVariant>("services");
    QTest::addColumn<QString>("failure");
    // The valid service from which the faulty ones are copied. It is also the whole list in the
    // rows where the reservation or the id is at fault.
    const QVariantMap plain{{"id", "s1"}, {"name", "Boja"}, {"durationMin", qint64(30)}};
    QVariantMap segmented = plain;
    segmented.insert("segmentedEnabled", true);
    // The flag comes with a real segment, because the desk's own check lets a service through that
    // is only marked segmented.
    segmented.insert("segments",
                     QVariantList{QVariantMap{{"id", "g1"}, {"kind", "active"}, {"durationMin", qint64(30)}}});
    QVariantMap dual = plain;
    dual.insert("dualEmployee", true);
    QVariantMap noLength = plain;
    // A text where a number of minutes belongs. It has to be refused, not read as a length of
    // zero.
    noLength.insert("durationMin", "dugo");
    const QVariantList one{plain};

    QTest::newRow("empty list") << "R1" << QVariantMap{} << QVariant(QVariantList{})
                                << "Moraš izabrati barem jednu uslugu.";
    QTest::newRow("not a list") << "R1" << QVariantMap{} << QVariant(QString("Boja"))
                                << "Neispravni podaci rezervacije.";
    // The first entry is good and the second is not; the whole list is refused and the good entry
    // is not stored.
    QTest::newRow("an entry not a map") << "R1" << QVariantMap{} << QVariant(QVariantList{plain, "Boja"})
                                        << "Neispravni podaci rezervacije.";
    QTest::newRow("a length that is no number")
        << "R1" << QVariantMap{} << QVariant(QVariantList{noLength}) << "Neispravni podaci rezervacije.";
    QTest::newRow("segmented service") << "R1" << QVariantMap{} << QVariant(QVariantList{plain, segmented})
                                       << "Segmentirane usluge trenutno nisu podržane u uređivanju usluga.";
    QTest::newRow("two-employee service") << "R1" << QVariantMap{} << QVariant(QVariantList{dual})
                                          << "Usluge sa dva radnika trenutno nisu podržane u uređivanju usluga.";
    QTest::newRow("done") << "R1" << QVariantMap{{"status", "done"}} << QVariant(one)
                          << "Možeš uređivati samo pending ili confirmed rezervacije.";
    QTest::newRow("cancelled") << "R1" << QVariantMap{{"status", "cancelled"}} << QVariant(one)
                               << "Možeš uređivati samo pending ili confirmed rezervacije.";
    // The new service is plain here. What counts is the shape of the stored reservation, so an
    // ordinary list cannot replace the services of a segmented one; the next row does the same for
    // two employees.
    QTest::newRow("a segmented reservation") << "R1" << QVariantMap{{"segmentedservices", true}} << QVariant(one)
                                             << "Segmentirane usluge trenutno nisu podržane u uređivanju usluga.";
    QTest::newRow("a two-employee reservation")
        << "R1" << QVariantMap{{"dualEmployee", true}, {"employeeIds", QVariantList{"A", "B"}}} << QVariant(one)
        << "Usluge sa dva radnika trenutno nisu podržane u uređivanju usluga.";
    // R9 is not seeded, while R1 is, so the comparisons after the call also show that no other
    // reservation was touched.
    QTest::newRow("missing") << "R9" << QVariantMap{} << QVariant(one) << "Rezervacija ne postoji.";
    // An id with a slash would point to another place in the document tree. The answer names the
    // faulty field, unlike the row above, where a well-formed id finds nothing.
    QTest::newRow("a path as id") << "../R1" << QVariantMap{} << QVariant(one)
                                  << "Neispravan zahtjev: polje \"reservationId\" nije ispravno.";
    // The booking is on the 10th but names the used slots of the 11th. Going on would put its
    // locks into the wrong day.
    QTest::newRow("a day that is another document")
        << "R1" << QVariantMap{{"usedSlotsDocId", "2025-03-11"}} << QVariant(one) << "Neispravni podaci rezervacije.";
}

void TestServicesUpdateFunction::refusalsChangeNothing() {
    QFETCH(QString, reservationId);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariant, services);
    QFETCH(QString, failure);
    OwnerBackend b;
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30, stored);
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    const QVariantMap usedBefore = *b.fields(b.usedSlotsPath(kDay));
    // Sent past the desk, because some rows hold values that a list of ServicePick cannot express.
    // Every row expects a message, so an accepted request, which returns an empty string, fails
    // here.
    QCOMPARE(rawUpdate(b, reservationId, services), failure);
    QCOMPARE(*b.fields(b.reservationPath("R1")), before);
    QCOMPARE(*b.fields(b.usedSlotsPath(kDay)), usedBefore);
}

void TestServicesUpdateFunction::equipmentPlanIsThePreview() {
    OwnerBackend b;
    b.cloud().seed(OwnerBackend::kBusinessPath, {{"name", "Salon Ana"}, {"ft", QVariantMap{{"eq", true}}}});
    // R1 holds laser unit 0 at 09:00; R2 (another employee) holds unit 1 at 09:15. The new
    // services need the laser from 09:00 for 30 minutes and the chair after.
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 15,
                      {{"usedEquipmentKeys", QVariantList{"res_laser_0|2025-03-10|09:00"}},
                       {"usedSlotKeys", QVariantList{"A|2025-03-10|09:00", "res_laser_0|2025-03-10|09:00"}}});
    b.seedReservation("R2", "confirmed", "B", QTime(9, 15), 15,
                      {{"usedSlotKeys", QVariantList{"B|2025-03-10|09:15", "res_laser_1|2025-03-10|09:15"}}});
    {
        // Starts from the stored document and writes it back whole, so the locks and employee keys
        // made by the seeding stay. The two laser keys go into both maps, k and keys.
        QVariantMap used = *b.fields(b.usedSlotsPath(kDay));
        QVariantMap k{{"res_laser_0|2025-03-10|09:00", true}, {"res_laser_1|2025-03-10|09:15", true}};
        QVariantMap keys = used.value("keys").toMap();
        for (auto it = k.cbegin(); it != k.cend(); ++it) keys.insert(it.key(), true);
        used.insert("k", k);
        used.insert("keys", keys);
        b.cloud().seed(b.usedSlotsPath(kDay), used);
    }
    booking::ServicePick laser = pick("s1", "Laser", 30);
    laser.equipment.insert("laser", 2);
    booking::ServicePick chair = pick("s2", "Masaža", 15);
    chair.equipment.insert("stolica", 1);
    const QList<booking::ServicePick> picks{laser, chair};

    // Both documents are read before the update, since the preview has to start from the same
    // state the server will see. Afterwards they already hold the new plan.
    const QVariantMap reservationBefore = *b.fields(b.reservationPath("R1"));
    QList<QVariantMap> maps;
    for (const auto &p : picks) maps << p.toReservationMap();
    const booking::EquipmentPlanV2Result preview = booking::planEditedServices(
        reservationBefore, *b.fields(b.usedSlotsPath(kDay)), maps, OwnerBackend::at(QTime(9, 0)));
    // Its own unit is free to it again; the other unit is taken at 09:15.
    QVERIFY(preview.keys.contains("res_laser_0|2025-03-10|09:15"));

    await(update("R1", picks));
    const QVariantMap r1 = *b.fields(b.reservationPath("R1"));
    // Client and server plan separately; the stored plan, services and keys must equal the
    // preview, or the desk would show equipment other than what is booked.
    QCOMPARE(r1.value("equipmentPlan").toList(), preview.equipmentPlan);
    QCOMPARE(r1.value("services").toList(), preview.services);
    QCOMPARE(r1.value("equipmentPlanVersion").toLongLong(), 2);
    QCOMPARE(r1.value("usedEquipmentKeys").toList(), stringList(preview.keys));
    QCOMPARE(r1.value("equipmentRequirements").toMap(), (QVariantMap{{"laser", qint64(2)}, {"stolica", qint64(1)}}));
    QCOMPARE(booking::timestampOrDateTime(r1.value("endAt")),
             std::optional(OwnerBackend::at(QTime(9, 0)).addSecs(preview.durationMin * 60)));
    const QVariantMap used = *b.fields(b.usedSlotsPath(kDay));
    // R2's key must still be there, and apart from it only the keys of the new plan. A key R1 held
    // before and no longer needs would make the maps differ.
    QVariantMap expectedK{{"res_laser_1|2025-03-10|09:15", true}};
    for (const QString &k : preview.keys) expectedK.insert(k, true);
    QCOMPARE(used.value("k").toMap(), expectedK);

    // The other unit is taken for the whole of a longer laser time: no equipment is left.
    laser.durationMin = 60;
    b.seedReservation("R3", "confirmed", "C", QTime(9, 30), 15,
                      {{"usedSlotKeys", QVariantList{"C|2025-03-10|09:30", "res_laser_0|2025-03-10|09:45"}}});
    {
        // Read again after R3 is seeded, so the entries of the successful update and of R3 are
        // carried along and only the two 09:45 keys are new.
        QVariantMap u = *b.fields(b.usedSlotsPath(kDay));
        QVariantMap k = u.value("k").toMap();
        k.insert("res_laser_0|2025-03-10|09:45", true);
        k.insert("res_laser_1|2025-03-10|09:45", true);
        u.insert("k", k);
        b.cloud().seed(b.usedSlotsPath(kDay), u);
    }
    // Copied after the successful update, so the refusal has to leave the new plan in place and
    // not the first seeded state.
    const QVariantMap stored = *b.fields(b.reservationPath("R1"));
    QCOMPARE(failureOf(update("R1", {laser})), refusalServices("Nema slobodnog pribora za ovaj termin."));
    QCOMPARE(*b.fields(b.reservationPath("R1")), stored);
}

void TestServicesUpdateFunction::callerWithoutAccessChangesNothing() {
    // The account differs and the second argument is false, unlike in the time zone test. The
    // reservation is confirmed and the service plain, so access is the one thing left to refuse.
    OwnerBackend b(QStringLiteral("drugi@salon.ba"), false);
    b.seedReservation("R1", "confirmed");
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    QCOMPARE(failureOf(update("R1", {pick("s1", "Boja", 60)})), refusalServices("Nemate pristup ovom salonu."));
    QCOMPARE(*b.fields(b.reservationPath("R1")), before);
}

// A reservation booked on this test's clock (Europe/Sarajevo) and a server reading in UTC: new
// services would lock 08:00 for a booking at 09:00, so nothing changes and both zones are named.
void TestServicesUpdateFunction::serverOnAnotherZone() {
    // The third argument sets the zone the server reads times in; the account here has access, so
    // the zone check is reached.
    OwnerBackend b(QStringLiteral("vlasnik@salon.ba"), true, QStringLiteral("UTC"));
    // A timestamp is an absolute moment: 09:00 in Sarajevo in March before summer time is 08:00
    // UTC. Stored next to the text "09:00", it shows an hour's difference to a server reading in
    // UTC.
    const auto ts = [](const QTime &t) {
        return QVariant::fromValue(docs::Timestamp::fromDateTime(OwnerBackend::at(t)));
    };
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30,
                      {{"slots", QVariantList{QVariantMap{{"durationMin", qint64(30)},
                                                          {"startAt", ts(QTime(9, 0))},
                                                          {"endAt", ts(QTime(9, 30))},
                                                          {"startHm", "09:00"},
                                                          {"endHm", "09:30"}}}}});
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    const QVariantMap usedBefore = *b.fields(b.usedSlotsPath(kDay));
    // 45 minutes would be accepted on a server in the same zone, since no other booking is seeded.
    // The refusal names the offset the reservation was written in, UTC+01:00, and the one the
    // server uses.
    QCOMPARE(failureOf(update("R1", {pick("s1", "Boja", 45)})),
             refusalServices(
                 QString::fromUtf8("Vrijeme rezervacije je zapisano u zoni UTC+01:00, a server ga čita u zoni UTC "
                                   "(UTC+00:00). Serveru treba podesiti vremensku zonu salona (serve --time-zone).")));
    QCOMPARE(*b.fields(b.reservationPath("R1")), before);
    // The day is compared as well, because a lock at 480 (08:00) in place of 540 would appear
    // there and not in the reservation's own times.
    QCOMPARE(*b.fields(b.usedSlotsPath(kDay)), usedBefore);
}

ZD_REGISTER_TEST(TestServicesUpdateFunction)
#include "tst_services_update_function.moc"
