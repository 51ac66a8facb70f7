// The server's side of the owner's bookings on the real backend: what a created booking leaves in
// the reservation and used-slots documents, the refusals that change nothing, and several desks
// racing for one slot.

#include "owner_backend.h"

#include "cloud/functions/booking_functions.h"
#include "cloud/functions/callable_values.h"
#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/manual/reservation_repo.h"
#include "features/calendar/move/reservation_move_repo.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/http_client.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_payload.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_main.h"
#include "support/test_postgres.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace calendar;
using booking::ReservationPayload;
using slottests::failureOf;
using slottests::OwnerBackend;

namespace {

// The day is also fixed in at() and in OwnerBackend::seedReservation; all three must name the same
// date, or the seeded reservations and the bookings would land in different used-slots documents.
const QString kBookingDay = QStringLiteral("2025-03-10");
QDateTime at(int h, int m) { return QDateTime(QDate(2025, 3, 10), QTime(h, m)); }
QVariant tsBooking(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The default is a plain confirmed booking. Its reservation id follows from start and employee,
// for example "2025-03-10_10-00A" for 10:00 with A, so two payloads with the same start and
// employee share one id. The service keeps its 60 minutes whatever `start` and `end` say.
ReservationPayload payload(const QDateTime &start, const QDateTime &end, const QString &employee = "A") {
    ReservationPayload p;
    p.status = "confirmed";
    p.citySlug = "sarajevo";
    p.businessId = OwnerBackend::kBusinessId;
    p.businessName = "Salon Ana";
    p.employeeId = employee;
    p.employeeName = "Radnik " + employee;
    p.clientName = "Mia";
    p.start = start;
    p.end = end;
    p.snapMinutes = 15;
    p.services = {QVariantMap{{"id", "s1"}, {"name", "Šišanje"}, {"durationMin", qint64(60)}}};
    p.notifFlags = QVariantMap{{"pendingOwnerSent", true}};
    return p;
}

// Straight to the server, past the desk's own collision rule.
QCoro::Task<void> create(const ReservationPayload &p) {
    // Id and day travel beside the document although both can be derived from it;
    // refusalsChangeNothing uses this to send values that do not fit together.
    return OwnerReservationServerMutations().create(base::BusinessPath::fromParts(p.citySlug, p.businessId),
                                                    p.toFirestore(), p.reservationId(), p.dateYmd());
}

// The owner's call of the booking function for `p`, as the desk sends it, run in `context`.
cloud::FunctionCall ownersCreateCall(const ReservationPayload &p, const cloud::FunctionContext *context) {
    const auto request = OwnerReservationServerMutations::createRequest(
        base::BusinessPath::fromParts(p.citySlug, p.businessId), p.toFirestore(), p.reservationId(), p.dateYmd());
    cloud::FunctionCall call;
    call.name = request.name;
    // The arguments go through the same decoding as a call from outside, so the handler gets real
    // timestamps and not their encoded form.
    call.data = cloud::CallableValues::decode(request.arguments);
    // The address must be the one OwnerBackend signs in by default, since its owner document is
    // what grants access to the business.
    call.caller = cloud::Caller::user("uid-owner", "vlasnik@salon.ba", true);
    // Only the pointer is kept; the context has to outlive the call.
    call.context = context;
    return call;
}

// A desk's booking call as it goes out, to the server `cloud`, signed in with `token`.
QCoro::Task<platform::HttpResponse> sendBooking(const testsupport::TestCloud &cloud, const QString &token,
                                                const ReservationPayload &p) {
    const auto request = OwnerReservationServerMutations::createRequest(
        base::BusinessPath::fromParts(p.citySlug, p.businessId), p.toFirestore(), p.reservationId(), p.dateYmd());
    platform::HttpRequest http;
    http.method = "POST";
    // The same layout as the function address that OwnerBackend stores: base URL, project, region,
    // function name. It is built here by hand so that a call can go to a chosen server instead of
    // the one in the settings.
    http.url = QUrl(cloud.baseUrl().toString() + "/" + cloud.projectId() + "/europe-west3/" + request.name);
    http.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token.toUtf8()}};
    // Callable functions expect their arguments wrapped in a "data" object.
    http.body = QJsonDocument(QJsonObject{{"data", QJsonObject::fromVariantMap(request.arguments)}}).toJson();
    // Returned without being awaited, so that a test can have several calls on their way at once.
    return platform::HttpClient::send(http);
}

using BookingLock = std::tuple<QString, QString, int, int>;  // reservation, employee, start, end
// Reduces the stored locks to plain tuples that QCOMPARE can compare. A missing document gives an
// empty list, the same as one without locks.
QList<BookingLock> locksIn(const std::optional<QVariantMap> &usedSlots) {
    QList<BookingLock> out;
    if (!usedSlots) return out;
    for (const auto &l : booking::UsedSlotMonthData::fromStoredMap(*usedSlots).employeeLocks)
        out.append({l.reservationId, l.employeeId, l.startMinute, l.endMinute});
    return out;
}

// The wrapping that the desk puts around a server refusal. Tests that call the function directly,
// without the desk's mutation class, compare the bare message instead.
QString refusal(const QString &message) {
    return QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: ") + message;
}

// The message of a function's answer; empty for a success.
QString answerError(const platform::HttpResponse &r) {
    if (r.isSuccess()) return {};
    return QJsonDocument::fromJson(r.body).object().value("error").toObject().value("message").toString();
}

using Locks = QList<BookingLock>;

// A full working week for Ana (A) and Ben (B), both performing "s1".
void seedEmployeesBooking(OwnerBackend &b) {
    // All seven days are working days from 08:00 to 20:00, so a date counted from today is
    // bookable whatever weekday it falls on.
    QVariantMap days;
    for (const char *d : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"})
        days.insert(d, QVariantMap{{"enabled", true},
                                   {"periodMin", qint64(30)},
                                   {"shift", QVariantMap{{"startHm", "08:00"}, {"endHm", "20:00"}}}});
    // "s1" is the service that payload() books. Both employees need it enabled, since the move
    // tests hand the booking from one to the other.
    const auto entry = [&](const char *name) {
        return QVariantMap{{"displayName", name},
                           {"availability", QVariantMap{{"days", days}}},
                           {"serviceOverrides", QVariantMap{{"s1", QVariantMap{{"enabled", true}}}}}};
    };
    b.cloud().seed(OwnerBackend::kBusinessPath + "/employees/list",
                   {{"emps", QVariantMap{{"A", entry("Ana")}, {"B", entry("Ben")}}}});
}

// Days ahead of the server's own clock, which decides what lies in the past.
QDate dayAhead(int days) { return QDate::currentDate().addDays(days); }
// The form of the used-slots document ids; its first seven characters are the month.
QString ymdOf(const QDate &d) { return d.toString("yyyy-MM-dd"); }

// Drops the loaded planner, because failureOf takes a task without a result. The parameters are
// taken by value so that they live in the coroutine's frame and not in temporaries of the caller.
QCoro::Task<void> loadOnly(ReservationMoveRepo repo, QString businessPath, QDate day, QString id) {
    co_await repo.load(businessPath, day, id);
}

// The move function called as the backend calls it, reading in `zone`: its refusal's message,
// empty when it moved.
QString moveDirectly(OwnerBackend &b, const OwnerReservationServerMutations::Request &request,
                     const QTimeZone &zone = QTimeZone::systemTimeZone()) {
    // Works on the same store as the running backend, so the test sees the effect of the direct
    // call through b.fields().
    cloud::FunctionContext context{b.cloud().projectId(), b.cloud().dataDir(), &b.cloud().store()};
    context.zone = zone;
    cloud::FunctionCall call;
    call.name = request.name;
    call.data = cloud::CallableValues::decode(request.arguments);
    call.caller = cloud::Caller::user("uid-owner", "vlasnik@salon.ba", true);
    // Points to a local, which is enough because the function has finished before this helper
    // returns.
    call.context = &context;
    try {
        // Only a DocsError counts as a refusal; any other exception goes on to the test and fails
        // it.
        cloud::booking_functions::moveSlotReservation(call);
    } catch (const docs::DocsError &e) {
        return e.message();
    }
    return {};
}

}  // namespace

// Lets the list of locks serve as a data column and be read by QFETCH. It has to stand at global
// scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(Locks)

class TestBookingFunctions : public QObject {
    Q_OBJECT
private slots:
    void createdBookingReadsBack_data();
    void createdBookingReadsBack();
    void refusalsChangeNothing();
    void desksRacingForOneSlot_data();
    void desksRacingForOneSlot();
    void commitBetweenReadAndCommitIsRefusedOnRetry();
    void bookingsOfOtherSlotsNeverRefuseAFreeOne();
    void desksBookingFreeSlotsThroughTwoServersAllWin();
    void moveEndToEnd();
    void moveRefusals();
    void serverOnAnotherZone_data();
    void serverOnAnotherZone();
};

// The expected locks are in minutes from midnight, for example 10:00 to 11:00 is 600 to 660, and
// they carry the id derived from the start and the first employee.
void TestBookingFunctions::createdBookingReadsBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Locks>("locks");
    QTest::newRow("direct 10:00-11:00") << "direct" << Locks{{"2025-03-10_10-00A", "A", 600, 660}};
    QTest::newRow("block 09:00-11:00") << "block" << Locks{{"2025-03-10_09-00A", "A", 540, 660}};
    // An end at midnight is minute 1440 of the same day and not minute 0 of the next; otherwise
    // the lock would end before it starts.
    QTest::newRow("until 24:00") << "midnight" << Locks{{"2025-03-10_23-00A", "A", 1380, 1440}};
    // One reservation holds both employees for the same hour, so the same id appears in two locks.
    QTest::newRow("two employees") << "dual"
                                   << Locks{{"2025-03-10_10-00A", "A", 600, 660}, {"2025-03-10_10-00A", "B", 600, 660}};
    // The waiting time from 10:30 to 11:00 occupies nobody, so no lock covers minutes 630 to 660.
    QTest::newRow("segmented") << "segmented"
                               << Locks{{"2025-03-10_10-00A", "A", 600, 630}, {"2025-03-10_10-00A", "B", 660, 690}};
}

// Books through the desk's own repository and compares what the server stored: the reservation,
// its times as timestamps, and the locks and keys of the day.
void TestBookingFunctions::createdBookingReadsBack() {
    QFETCH(QString, kind);
    QFETCH(Locks, locks);
    OwnerBackend b;
    ReservationPayload p = payload(at(10, 0), at(11, 0));
    if (kind == "block") {
        ReservationPayload::BlockFields f;
        f.citySlug = "sarajevo";
        f.businessId = OwnerBackend::kBusinessId;
        f.employeeId = "A";
        f.start = at(9, 0);
        f.end = at(11, 0);
        f.blockLabel = "Pauza";
        p = ReservationPayload::block(f);
    } else if (kind == "midnight") {
        p = payload(at(23, 0), QDateTime(QDate(2025, 3, 11), QTime(0, 0)));
    } else if (kind == "dual") {
        p.dualEmployee = true;
        p.employeeIds = QStringList{"A", "B"};
    } else if (kind == "segmented") {
        p.status = "pending";
        p.end = at(11, 30);
        p.segmentedServices = true;
        // Washing with A, half an hour of waiting without an employee, then cutting with B. The
        // passive part has an explicit null employee, which must go through the call unharmed.
        p.segmentPlan = QList<QVariantMap>{{{"segmentId", "wash"},
                                            {"kind", "active"},
                                            {"employeeId", "A"},
                                            {"startAt", tsBooking(at(10, 0))},
                                            {"endAt", tsBooking(at(10, 30))}},
                                           {{"segmentId", "wait"},
                                            {"kind", "passive"},
                                            {"employeeId", docs::nullValue()},
                                            {"startAt", tsBooking(at(10, 30))},
                                            {"endAt", tsBooking(at(11, 0))}},
                                           {{"segmentId", "cut"},
                                            {"kind", "active"},
                                            {"employeeId", "B"},
                                            {"startAt", tsBooking(at(11, 0))},
                                            {"endAt", tsBooking(at(11, 30))}}};
        // The keys are given outright for this kind: two quarters of an hour for each active part,
        // none for the waiting time, and one for the equipment.
        p.usedSlotKeys = QStringList{"A|2025-03-10|10:00", "A|2025-03-10|10:15", "B|2025-03-10|11:00",
                                     "B|2025-03-10|11:15", "res_fen_0|2025-03-10|10:00"};
        // The equipment key stands in both lists; this one is what the day's separate "k" map is
        // expected to hold.
        p.usedEquipmentKeys = QStringList{"res_fen_0|2025-03-10|10:00"};
    }
    testsupport::await(ReservationRepo(b.cloud().firestore()).createReservation(p));

    const auto stored = b.fields(b.reservationPath(p.reservationId()));
    QVERIFY(stored);
    QCOMPARE(stored->value("reservationId").toString(), p.reservationId());
    // Compared as a timestamp, so a time that came back as text or as a bare number would fail
    // here.
    QCOMPARE(stored->value("startAt").value<docs::Timestamp>(), docs::Timestamp::fromDateTime(p.start));
    QVERIFY(docs::isTimestamp(stored->value("createdAt")));
    QVERIFY(docs::isTimestamp(stored->value("updatedAt")));
    QCOMPARE(stored->value("status").toString(), p.status);
    const auto used = b.fields(b.usedSlotsPath(kBookingDay));
    QCOMPARE(locksIn(used), locks);
    // A QVariantMap returns its keys in ascending order, so the expected list has to be sorted
    // before the two are compared.
    QStringList keys = p.buildUsedSlotKeys();
    keys.sort();
    QCOMPARE(used->value("keys").toMap().keys(), keys);
    QVERIFY(docs::isTimestamp(used->value("updatedAt")));
    if (kind == "segmented") {
        QCOMPARE(used->value("k").toMap(), (QVariantMap{{"res_fen_0|2025-03-10|10:00", true}}));
        // Times nested inside the plan's list must come out as timestamps too, not only those at
        // the top level.
        QVERIFY(docs::isTimestamp(stored->value("segmentPlan").toList().value(0).toMap().value("startAt")));
    }
}

// Each payload has one flaw and is otherwise bookable, so each message can be tied to its cause.
// Afterwards the day's document must equal its state before the first attempt.
void TestBookingFunctions::refusalsChangeNothing() {
    OwnerBackend b;
    // Holds A from 10:30 to 11:00, inside the hour that `overlapping` asks for.
    b.seedReservation("R9", "confirmed", "A", QTime(10, 30), 30);
    QVariantMap usedBefore = *b.fields(b.usedSlotsPath(kBookingDay));
    QVariantMap keys = usedBefore.value("k").toMap();
    // The stored key is for 12:20 while the request below uses the same equipment at 12:15. The
    // two keys are not equal, so the expected refusal cannot come from comparing strings alone.
    keys.insert("res_fen_0|2025-03-10|12:20", true);
    usedBefore.insert("k", keys);
    b.cloud().seed(b.usedSlotsPath(kBookingDay), usedBefore);
    // A reservation without used slots: 14:00 is free by the day's document, and only the id is
    // taken.
    b.cloud().seed(b.reservationPath("2025-03-10_14-00A"), {{"status", "confirmed"}});
    // Read again after seeding, so that the later comparison is between two stored states.
    usedBefore = *b.fields(b.usedSlotsPath(kBookingDay));

    ReservationPayload overlapping = payload(at(10, 0), at(11, 0));
    ReservationPayload equipment = payload(at(12, 0), at(13, 0));
    equipment.usedSlotKeys = QStringList{"A|2025-03-10|12:00", "res_fen_0|2025-03-10|12:15"};
    ReservationPayload finished = payload(at(12, 0), at(13, 0));
    finished.status = "done";
    ReservationPayload idTaken = payload(at(14, 0), at(15, 0));
    ReservationPayload otherDay = payload(at(12, 0), at(13, 0));

    QCOMPARE(failureOf(create(overlapping)), refusal("Termin je u međuvremenu zauzet. Izaberite drugi."));
    QCOMPARE(failureOf(create(equipment)), refusal("Nema slobodnog pribora za ovaj termin."));
    QCOMPARE(failureOf(create(finished)), refusal("Neispravni podaci rezervacije."));
    QCOMPARE(failureOf(create(idTaken)), refusal("Rezervacija pod ovim brojem već postoji."));
    // The document lies on 10 March and the day sent beside it is 11 March; the mismatch is
    // refused although the slot is free.
    QCOMPARE(failureOf(OwnerReservationServerMutations().create(
                 base::BusinessPath::fromParts("sarajevo", OwnerBackend::kBusinessId), otherDay.toFirestore(),
                 otherDay.reservationId(), "2025-03-11")),
             refusal("Neispravni podaci rezervacije."));
    // An id that would lead out of its collection is refused by its form, before it can become
    // part of a document path.
    QCOMPARE(failureOf(OwnerReservationServerMutations().create(
                 base::BusinessPath::fromParts("sarajevo", OwnerBackend::kBusinessId), otherDay.toFirestore(), "../R9",
                 kBookingDay)),
             refusal("Neispravan zahtjev: polje \"reservationId\" nije ispravno."));

    QCOMPARE(*b.fields(b.usedSlotsPath(kBookingDay)), usedBefore);
    // `equipment` and `finished` share the id of the 12:00 slot, which `otherDay` would have used
    // as well, so this covers the mismatched day too.
    for (const auto &p : {overlapping, equipment, finished}) QVERIFY(!b.fields(b.reservationPath(p.reservationId())));
    QCOMPARE(*b.fields(b.reservationPath("2025-03-10_14-00A")), (QVariantMap{{"status", "confirmed"}}));

    // Somebody without access to the business books nothing there.
    OwnerBackend stranger(QStringLiteral("drugi@salon.ba"), false);
    // The second backend's constructor has set the global function address and token to its own,
    // so create() now goes there and no longer to `b`.
    QCOMPARE(failureOf(create(payload(at(16, 0), at(17, 0)))), refusal("Nemate pristup ovom salonu."));
    QVERIFY(!stranger.fields(stranger.usedSlotsPath(kBookingDay)));
}

// Every desk (an account of its own; staff with an access entry may book) sends its booking
// before any answer comes back: one wins, the others are told the slot is taken, and the day's
// document holds only the winner's entries.
void TestBookingFunctions::desksRacingForOneSlot_data() {
    // With a step of 15 minutes the four bookings start at 10:00, 10:15, 10:30 and 10:45 and last
    // an hour each, so every pair overlaps. With a step of 0 they even share one reservation id.
    QTest::addColumn<int>("startStepMinutes");
    QTest::newRow("the same start") << 0;
    QTest::newRow("overlapping starts") << 15;
}

void TestBookingFunctions::desksRacingForOneSlot() {
    QFETCH(int, startStepMinutes);
    OwnerBackend b;
    constexpr int kDesks = 4;
    // A std::vector, because the tasks can be moved but not copied.
    std::vector<QCoro::Task<platform::HttpResponse>> inFlight;
    QList<ReservationPayload> sent;
    std::vector<std::unique_ptr<platform::AuthClient>> desks;
    QList<QString> tokens;
    // Accounts, access and tokens are all prepared first, so the second loop does nothing but send
    // and the calls really lie close together.
    for (int i = 0; i < kDesks; ++i) {
        const QString email = QStringLiteral("radnik%1@salon.ba").arg(i);
        testsupport::createAccount(b.cloud().server(), email, "lozinka-za-test-1");
        b.cloud().seed("owners/" + email,
                       {{"email", email},
                        {"active", true},
                        {"accessLevels",
                         QVariantList{QVariantMap{
                             {"businessPath", OwnerBackend::kBusinessPath}, {"role", "employee"}, {"active", true}}}}});
        desks.push_back(testsupport::signedInClient(b.cloud().baseUrl(), email, "lozinka-za-test-1"));
        tokens << testsupport::await(desks.back()->getIdToken());
    }
    for (int i = 0; i < kDesks; ++i) {
        const QDateTime start = at(10, 0).addSecs(60 * startStepMinutes * i);
        const ReservationPayload p = payload(start, start.addSecs(3600));
        inFlight.push_back(sendBooking(b.cloud(), tokens[i], p));
        sent << p;
    }
    QStringList errors;
    QString winner;
    for (int i = 0; i < kDesks; ++i) {
        // Awaiting uses the task up, hence the move. Any desk may win, so the winner is taken from
        // the answers and not assumed to be the first.
        const QString error = answerError(testsupport::await(std::move(inFlight[i])));
        if (error.isEmpty()) winner = sent[i].reservationId();
        else errors << error;
    }
    QVERIFY(!winner.isEmpty());
    // The three losers get the message about the slot also when they share the winner's id, so the
    // check of the slot speaks before the one for an existing id.
    QCOMPARE(errors, QStringList(kDesks - 1, QStringLiteral("Termin je u međuvremenu zauzet. Izaberite drugi.")));

    const auto used = b.fields(b.usedSlotsPath(kBookingDay));
    QCOMPARE(locksIn(used).size(), 1);
    QCOMPARE(std::get<0>(locksIn(used).first()), winner);
    QCOMPARE(used->value("keys").toMap().size(), 1);
    // Holds for both rows: with one common id each comparison finds the winner's document, with
    // different ids only the winner's exists.
    for (const auto &p : sent)
        QCOMPARE(b.fields(b.reservationPath(p.reservationId())).has_value(), p.reservationId() == winner);
}

// The handlers run one at a time today; the check must hold without that: a booking committed
// after the function has read the day makes its commit fail, and the retry, reading again,
// refuses.
void TestBookingFunctions::commitBetweenReadAndCommitIsRefusedOnRetry() {
    OwnerBackend b;
    const ReservationPayload mine = payload(at(10, 0), at(11, 0));
    // Uses the backend's own store, so the function and the booking that cuts in meet on the same
    // documents.
    cloud::FunctionContext context{b.cloud().projectId(), b.cloud().dataDir(), &b.cloud().store()};
    const cloud::FunctionCall call = ownersCreateCall(mine, &context);

    QList<int> attempts;
    // Called after the function has read and before it commits, with the number of the attempt. On
    // the first, a booking of A from 10:30 to 11:30 is stored, which overlaps the wanted 10:00 to
    // 11:00.
    const cloud::booking_functions::AfterRead landTheirs = [&](int attempt) {
        attempts << attempt;
        // Later attempts are left alone: the second must find the foreign booking by reading it,
        // not run into another commit.
        if (attempt != 1) return;
        b.seedReservation("R-theirs", "confirmed", "A", QTime(10, 30), 60);
    };
    QString error;
    try {
        cloud::booking_functions::createSlotReservation(call, landTheirs);
    } catch (const docs::DocsError &e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral("Termin je u međuvremenu zauzet. Izaberite drugi."));
    // Exactly two: the first failed at its commit, the second refused after reading. One attempt
    // would mean that the changed day went unnoticed.
    QCOMPARE(attempts, (QList<int>{1, 2}));
    QVERIFY(!b.fields(b.reservationPath(mine.reservationId())));
    // Only the other booking's lock is there, 10:30 to 11:30 as minutes 630 to 690; the failed
    // attempt left nothing behind.
    QCOMPARE(locksIn(b.fields(b.usedSlotsPath(kBookingDay))), (QList<BookingLock>{{"R-theirs", "A", 630, 690}}));
}

// Bookings of other slots of the day land between every read and commit of the first attempts
// (as on a busy day through several servers): the free slot is still booked, by the attempt that
// runs alone.
void TestBookingFunctions::bookingsOfOtherSlotsNeverRefuseAFreeOne() {
    OwnerBackend b;
    const ReservationPayload mine = payload(at(10, 0), at(11, 0));
    cloud::FunctionContext context{b.cloud().projectId(), b.cloud().dataDir(), &b.cloud().store()};
    const cloud::FunctionCall call = ownersCreateCall(mine, &context);

    QList<int> attempts, heldOff;
    const cloud::booking_functions::AfterRead landOthers = [&](int attempt) {
        attempts << attempt;
        try {
            // Attempts 1, 2 and 3 are met by bookings at 13:00, 14:00 and 15:00. They change the
            // day's document but do not touch 10:00 to 11:00, so none of them is a reason to
            // refuse.
            b.seedReservation(QStringLiteral("R-other%1").arg(attempt), "confirmed", "A", QTime(12 + attempt, 0), 30);
        } catch (const docs::DocsError &) {
            heldOff << attempt;  // no other commit gets between this attempt's read and commit
        }
    };
    // Not wrapped in a try block: a refusal would leave the test as an exception and fail it.
    cloud::booking_functions::createSlotReservation(call, landOthers);
    // Three attempts lose their commit to the other bookings, and the fourth succeeds.
    QCOMPARE(attempts, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(heldOff, QList<int>{4});
    QVERIFY(b.fields(b.reservationPath(mine.reservationId())));
    // The three bookings that got in between and the one under test.
    QCOMPARE(locksIn(b.fields(b.usedSlotsPath(kBookingDay))).size(), 4);
}

// Desks booking different free slots of one day at once, through two servers of one database:
// every one is booked, however their commits meet on the day's document.
void TestBookingFunctions::desksBookingFreeSlotsThroughTwoServersAllWin() {
    ZD_REQUIRE_POSTGRES(postgres);
    // The variable picks the store while the backend is being constructed and is put back right
    // after, so the other tests keep theirs. An unset variable reads as null and is unset again
    // instead of being set to an empty value.
    const QByteArray store = qgetenv("ZD_TEST_STORE");
    qputenv("ZD_TEST_STORE", "postgresql");
    OwnerBackend b;
    if (store.isNull()) qunsetenv("ZD_TEST_STORE");
    else qputenv("ZD_TEST_STORE", store);
    // A second server over the first one's database, so commits can meet that do not pass through
    // the same process-side queue of one server.
    testsupport::TestCloud other(testsupport::TestCloud::Access::Rules, b.cloud());
    // One sign-in serves both servers; the test is about commits that meet, not about different
    // users.
    const QString token = testsupport::await(b.auth().getIdToken());
    constexpr int kDesks = 16;
    std::vector<QCoro::Task<platform::HttpResponse>> inFlight;
    for (int i = 0; i < kDesks; ++i) {
        // Two employees, eight half hours each: no two bookings share a slot.
        const QDateTime start = at(9, 0).addSecs(1800 * (i / 2));
        const ReservationPayload p = payload(start, start.addSecs(1800), i % 2 ? "B" : "A");
        // Even calls book A on the first server, odd ones B on the second, so the same half hour
        // is asked for on both servers at about the same time.
        inFlight.push_back(sendBooking(i % 2 ? other : b.cloud(), token, p));
    }
    QStringList errors;
    for (auto &call : inFlight)
        if (const QString error = answerError(testsupport::await(std::move(call))); !error.isEmpty()) errors << error;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QStringLiteral("; "))));
    // All sixteen locks lie in one document; a commit that overwrote another's would show here as
    // a smaller number even if no call reported an error.
    QCOMPARE(locksIn(b.fields(b.usedSlotsPath(kBookingDay))).size(), kDesks);
}

// A booking made on the desk, moved through the move screen's repository: the server plans the
// move again and writes the reservation and both days' used slots.
void TestBookingFunctions::moveEndToEnd() {
    OwnerBackend b;
    seedEmployeesBooking(b);
    // Both days lie ahead of today, because a move to a time in the past is refused, as
    // moveRefusals shows.
    const QDate from = dayAhead(20), to = dayAhead(21);
    const ReservationPayload p = payload(QDateTime(from, QTime(10, 0)), QDateTime(from, QTime(11, 0)));
    testsupport::await(ReservationRepo(b.cloud().firestore()).createReservation(p));
    const QString id = p.reservationId();

    const ReservationMoveRepo repo(b.cloud().firestore());
    // Loaded for the target day, since that is the day whose free times the planner has to know.
    const booking::ReservationMovePlanner planner = testsupport::await(repo.load(OwnerBackend::kBusinessPath, to, id));
    const booking::MoveAssignments toBen{{"A", "B"}};
    QList<QDateTime> starts;
    // The offered starts are gathered so that the move below uses a time the screen would really
    // have shown.
    for (const auto &plan : planner.options(toBen, to, QDateTime::currentDateTime())) starts << plan.start;
    QVERIFY(starts.contains(QDateTime(to, QTime(14, 0))));
    testsupport::await(repo.move(toBen, OwnerBackend::kBusinessPath, id, QDateTime(to, QTime(14, 0))));

    const QVariantMap moved = *b.fields(b.reservationPath(id));
    QCOMPARE(moved.value("startAt").value<docs::Timestamp>(),
             docs::Timestamp::fromDateTime(QDateTime(to, QTime(14, 0))));
    // The length is kept: an hour from 10:00 becomes an hour from 14:00.
    QCOMPARE(moved.value("endAt").value<docs::Timestamp>(), docs::Timestamp::fromDateTime(QDateTime(to, QTime(15, 0))));
    QCOMPARE(moved.value("employeeId").toString(), QStringLiteral("B"));
    // The name comes from the employees document; payload() would have written "Radnik B".
    QCOMPARE(moved.value("employeeName").toString(), QStringLiteral("Ben"));
    QCOMPARE(moved.value("usedSlotsDocId").toString(), ymdOf(to));
    QCOMPARE(moved.value("clientName").toString(), QStringLiteral("Mia"));  // the rest stays
    QVERIFY(moved.value("updatedAt").value<docs::Timestamp>() > moved.value("createdAt").value<docs::Timestamp>());

    const auto oldDay = b.fields(b.usedSlotsPath(ymdOf(from)));
    // The old day's document remains, but without the reservation's lock and keys, so its former
    // hour is free again.
    QVERIFY(locksIn(oldDay).isEmpty());
    QVERIFY(oldDay->value("keys").toMap().isEmpty());
    const auto newDay = b.fields(b.usedSlotsPath(ymdOf(to)));
    // 14:00 to 15:00 in minutes, now under B; the reservation keeps its id although that still
    // names the old start and employee.
    QCOMPARE(locksIn(newDay), (Locks{{id, "B", 840, 900}}));
    // The hour is covered by two keys half an hour apart.
    QCOMPARE(newDay->value("keys").toMap().keys(),
             (QStringList{"B|" + ymdOf(to) + "|14:00", "B|" + ymdOf(to) + "|14:30"}));
    // The older month document gets nothing, so it is not made.
    QVERIFY(!b.fields(b.usedSlotsPath(ymdOf(to).left(7))));
}

// Each case has its own message. Those that the desk's repository can produce go through it and
// carry the desk's wrapping; the contradictory request is made by hand and goes straight to the
// function.
void TestBookingFunctions::moveRefusals() {
    OwnerBackend b;
    seedEmployeesBooking(b);
    const QDate day = dayAhead(20);
    const ReservationPayload p = payload(QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(11, 0)));
    testsupport::await(ReservationRepo(b.cloud().firestore()).createReservation(p));
    const QString id = p.reservationId();
    const ReservationMoveRepo repo(b.cloud().firestore());

    // The screen planned on its snapshot; meanwhile another desk books Ben at the chosen time.
    const auto planner = testsupport::await(repo.load(OwnerBackend::kBusinessPath, day, id));
    const QDateTime twelve(day, QTime(12, 0));
    const booking::MoveAssignments toBen{{"A", "B"}};
    // By the snapshot the time is still free, which makes sure that the later refusal comes from
    // the server's own reading.
    QCOMPARE(planner.plan(toBen, QDateTime::currentDateTime(), twelve).start, twelve);
    // Ben gets 12:00 to 12:30, which overlaps the hour that is to be moved to 12:00.
    testsupport::await(
        ReservationRepo(b.cloud().firestore()).createReservation(payload(twelve, twelve.addSecs(1800), "B")));
    // Taken after the other desk's booking, so the comparison below sees only what the refused
    // move might have changed.
    const QVariantMap before = *b.fields(b.reservationPath(id));
    QCOMPARE(failureOf(repo.move(toBen, OwnerBackend::kBusinessPath, id, twelve)),
             refusal("Termin je u međuvremenu zauzet. Izaberite drugi."));
    QCOMPARE(*b.fields(b.reservationPath(id)), before);

    QCOMPARE(failureOf(repo.move(toBen, OwnerBackend::kBusinessPath, "2099-01-01_10-00A", twelve)),
             refusal("Rezervacija više ne postoji."));
    // The employee's id is checked by its form, just as the reservation id is when a booking is
    // created.
    QCOMPARE(failureOf(repo.move({{"A", "../B"}}, OwnerBackend::kBusinessPath, id, twelve)),
             refusal("Neispravan zahtjev: polje \"assignments\" nije ispravno."));
    // The reservation lies 20 days ahead, so 40 days earlier is 20 days ago.
    QCOMPARE(failureOf(repo.move(toBen, OwnerBackend::kBusinessPath, id, QDateTime(day.addDays(-40), QTime(9, 0)))),
             refusal("Izaberite budući termin."));

    // The start and its day, minute and "HH:mm" must agree.
    auto request = OwnerReservationServerMutations::moveRequest({{"A", "B"}}, OwnerBackend::kBusinessPath, id,
                                                                QDateTime(day, QTime(13, 0)));
    // Only the text form now says 13:30, while the other fields of the request still say 13:00.
    // The desk builds them all from one time, so such a request has to be altered by hand.
    request.arguments.insert("startHm", "13:30");
    QCOMPARE(moveDirectly(b, request), QStringLiteral("Neispravno vrijeme premještanja."));

    // The desk's load of a reservation that is gone.
    QCOMPARE(failureOf(loadOnly(repo, OwnerBackend::kBusinessPath, day, "2099-01-01_10-00A")),
             QStringLiteral("Bad state: Rezervacija više ne postoji."));
}

// The desk writes its bookings' keys and local fields on its own clock (this test runs in
// Europe/Sarajevo, +01:00 in March); a server that reads them in another zone (a rented machine
// set to UTC) stored a 10:00-11:00 booking with the lock 540-600 and then refused the free
// 11:00-12:00. Its locks must agree with the keys, or it stores nothing and names both zones.
void TestBookingFunctions::serverOnAnotherZone_data() {
    // Only the server's zone changes between the rows; the desk's side writes the same two
    // bookings each time.
    QTest::addColumn<QString>("serverZone");
    QTest::addColumn<bool>("stored");
    QTest::newRow("server in UTC") << "UTC" << false;
    QTest::newRow("server on the business's zone") << "Europe/Sarajevo" << true;
    QTest::newRow("server on the system's zone") << "" << true;
}

// Two bookings that touch at 11:00 are sent to servers in different zones. Either both are stored
// with locks that match the desk's clock, or both are refused and no document is made.
void TestBookingFunctions::serverOnAnotherZone() {
    QFETCH(QString, serverZone);
    QFETCH(bool, stored);
    OwnerBackend b(QStringLiteral("vlasnik@salon.ba"), true, serverZone);
    const ReservationPayload ten = payload(at(10, 0), at(11, 0));
    const ReservationPayload eleven = payload(at(11, 0), at(12, 0));
    // The expected text holds the desk's offset, so the test needs a system zone that is at +01:00
    // on 10 March 2025.
    const QString zones = QString::fromUtf8(
        "Vrijeme rezervacije je zapisano u zoni UTC+01:00, a server ga čita u zoni "
        "UTC (UTC+00:00). Serveru treba podesiti vremensku zonu salona "
        "(serve --time-zone).");
    if (!stored) {
        QCOMPARE(failureOf(create(ten)), refusal(zones));
        QCOMPARE(failureOf(create(eleven)), refusal(zones));
        QVERIFY(!b.fields(b.reservationPath(ten.reservationId())));
        // Not even an empty document for the day may be left behind.
        QVERIFY(!b.fields(b.usedSlotsPath(kBookingDay)));
        // A move is read the same way: refused by both zones, the reservation left as it was.
        b.seedReservation("R9", "confirmed", "A", QTime(9, 0), 30);
        // R9 is seeded straight into the store, past the check of zones, so there is a reservation
        // to move.
        const QVariantMap before = *b.fields(b.reservationPath("R9"));
        const auto request =
            OwnerReservationServerMutations::moveRequest({{"A", "A"}}, OwnerBackend::kBusinessPath, "R9", at(13, 0));
        // The direct call does not pass through the server with its configured zone, so the zone
        // is handed to the context here.
        QCOMPARE(moveDirectly(b, request, QTimeZone("UTC")), zones);
        QCOMPARE(*b.fields(b.reservationPath("R9")), before);
        return;
    }
    QCOMPARE(failureOf(create(ten)), QString());
    QCOMPARE(failureOf(create(eleven)), QString());
    // The first booking ends at minute 660 and the second starts there; touching ends do not
    // collide.
    QCOMPARE(locksIn(b.fields(b.usedSlotsPath(kBookingDay))),
             (Locks{{ten.reservationId(), "A", 600, 660}, {eleven.reservationId(), "A", 660, 720}}));
}

ZD_REGISTER_TEST(TestBookingFunctions)
#include "shared/base/business_path.h"
#include "tst_booking_functions.moc"
