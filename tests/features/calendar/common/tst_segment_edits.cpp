// The owner's segment edits as computed from the documents: reassignment of one segment or of
// the whole reservation, and the duration edit with its checks, keys, locks and equipment.

#include "owner_backend.h"

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/segment_duration_edit.h"
#include "features/calendar/common/segment_reassignment.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/booking/used_slot_lock_rules.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;

namespace {

// The weekday matters: employeesListEdits() opens only Mondays, so moving this date to another
// weekday would make the edits fail on working hours.
const QDate kEditsDay(2025, 3, 10);  // Monday
// Has to name the same day as kEditsDay. Keys and locks are built from this text while the plan's
// times come from the date, so the two must change together.
const QString kDayText = QStringLiteral("2025-03-10");

QDateTime atEdits(int h, int m) { return QDateTime(kEditsDay, QTime(h, m)); }
QVariant tsEdits(int h, int m) { return QVariant::fromValue(docs::Timestamp::fromDateTime(atEdits(h, m))); }

// An empty employee leaves "employeeId" out of the map altogether instead of storing an empty
// string, which is how the passive segments are written.
QVariantMap segment(const QString &kind, const QString &employee, const QString &name, int h1, int m1, int h2, int m2) {
    QVariantMap m{{"kind", kind}, {"segmentName", name}, {"startAt", tsEdits(h1, m1)}, {"endAt", tsEdits(h2, m2)}};
    if (!employee.isEmpty()) m.insert("employeeId", employee);
    return m;
}

// Builds keys such as "A|2025-03-10|09:15". The order of `times` is kept and the comparisons with
// the result depend on it, so expected keys must be listed in ascending time.
QVariantList keysEdits(const QString &employee, const QStringList &times) {
    QVariantList out;
    for (const QString &t : times) out << employee + "|" + kDayText + "|" + t;
    return out;
}

// `s` and `e` are minutes after midnight: 540 and 570 stand for 09:00 and 09:30. `r` names the
// reservation that holds the lock, and `i` the employee.
QVariantMap lockEdits(const QString &employee, int s, int e, const QString &r) {
    return {{"i", employee}, {"d", kDayText}, {"s", s}, {"e", e}, {"r", r}};
}

// An empty result means that nothing was thrown, so comparing with QString() or "" asserts
// success. Exceptions other than base::AppError pass through and fail the test.
QString messageOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const base::AppError &e) {
        return e.message();
    }
    return {};
}

// Expects a value that holds a timestamp. Reducing it to "HH:mm" lets the tests compare times
// without building timestamps, but it drops the date.
QString hmOfEdits(const QVariant &v) { return docs::asTimestamp(v)->toDateTime().toString("HH:mm"); }

// Gives one "start-end" string per plan entry in plan order, so a single comparison checks the
// number of segments, their order and both ends.
QStringList planTimes(const QVariant &plan) {
    QStringList out;
    for (const QVariant &e : plan.toList()) {
        out << hmOfEdits(e.toMap().value("startAt")) + "-" + hmOfEdits(e.toMap().value("endAt"));
    }
    return out;
}

// Being a sentinel is not enough, because the updates carry others too, such as the one
// durationLonger() expects in "editCount". The kind has to be Delete.
bool isDelete(const QVariant &v) {
    const auto s = docs::asSentinel(v);
    return s && s->kind == docs::FieldValue::Kind::Delete;
}

// Employees A and B work Mondays 08:00-17:00.
QVariantMap employeesListEdits() {
    // Only "mon" is listed. durationAvailability() relies on this to have the same hours refused
    // on a Sunday.
    const QVariantMap availability{
        {"days", QVariantMap{{"mon", QVariantMap{{"enabled", true}, {"start", "08:00"}, {"end", "17:00"}}}}}};
    return {{"emps", QVariantMap{{"A", QVariantMap{{"displayName", "Ana"}, {"availability", availability}}},
                                 {"B", QVariantMap{{"displayName", "Bea"}, {"availability", availability}}}}}};
}

// A 09:00-09:30 (active, Ana), B 09:30-10:00 (passive), C 10:00-10:30 (active, Bea).
QVariantMap threeSegmentReservation() {
    // The three segments run back to back for 90 minutes, which is also the first service's
    // "durationMin". The passive segment has no employee and therefore no slot keys. The second
    // service and the stray "x" are there to show which entries of "services" an edit changes,
    // keeps or drops.
    return {
        {"reservationId", "R1"},
        {"status", "confirmed"},
        {"segmentedservices", true},
        {"dateYmd", kDayText},
        {"segmentPlan",
         QVariantList{segment("active", "A", "A", 9, 0, 9, 30), segment("passive", "", "B", 9, 30, 10, 0),
                      segment("active", "B", "C", 10, 0, 10, 30)}},
        {"usedSlotKeysByEmployee",
         QVariantMap{{"A", keysEdits("A", {"09:00", "09:15"})}, {"B", keysEdits("B", {"10:00", "10:15"})}}},
        {"usedSlotKeys", keysEdits("A", {"09:00", "09:15"}) + keysEdits("B", {"10:00", "10:15"})},
        {"services", QVariantList{QVariantMap{{"id", "s1"}, {"segmentedEnabled", true}, {"durationMin", 90}},
                                  QVariantMap{{"id", "s2"}, {"segmentedEnabled", true}, {"durationMin", 10}}, "x"}}};
}

QVariantMap threeSegmentUsedSlots() {
    // Lock ids follow reservation_employee_start_end. "server-made" breaks that pattern and pads
    // its reservation id with spaces, so it can be recognised as R1's only through a trimmed `r`,
    // not through its id.
    return {{"keys", QVariantMap{{"A|2025-03-10|09:00", true},
                                 {"A|2025-03-10|09:15", true},
                                 {"B|2025-03-10|10:00", true},
                                 {"B|2025-03-10|10:15", true}}},
            {"l", QVariantMap{{"R1_A_540_570", lockEdits("A", 540, 570, "R1")},
                              {"R1_B_600_630", lockEdits("B", 600, 630, "R1")},
                              {"server-made", lockEdits("B", 600, 630, " R1 ")}}}};
}

// `index` is a position in "segmentPlan" and `newLength` is in minutes. The defaults fit
// threeSegmentReservation(), whose keys lie 15 minutes apart.
SegmentedDurationEditComputed edit(const QVariantMap &reservation, int index, int newLength, const QVariantMap &used,
                                   const QString &docId = "R1", int slotPeriod = 15) {
    // A refused edit leaves this call as an AppError, which is why the failure tests wrap edit()
    // in messageOf().
    return buildSegmentedDurationEdit(employeesListEdits(), newLength, "owner@example.com", "uid1", slotPeriod,
                                      reservation, slottests::shownSegment(reservation, index), used, docId);
}

// Two 30-minute single-slot segments of one reservation, 09:00 on `first` and 10:00 on
// `second`, with the passive wait between them.
QVariantMap twoSingleSlotSegments(const QString &first, const QString &second, const QVariant &snapMinutes) {
    QVariantMap byEmployee;
    byEmployee.insert(first, keysEdits(first, {"09:00"}));
    // Appends to what is already stored, because `first` and `second` may be the same employee.
    // With "A" twice the list becomes 09:00 and 10:00; a plain insert would lose the 09:00 key.
    byEmployee.insert(second, byEmployee.value(second).toList() + keysEdits(second, {"10:00"}));
    QVariantMap r{{"reservationId", "R1"},
                  {"status", "confirmed"},
                  {"segmentedservices", true},
                  {"dateYmd", kDayText},
                  {"segmentPlan", QVariantList{segment("active", first, "Pranje", 9, 0, 9, 30),
                                               segment("passive", "", "Čekanje", 9, 30, 10, 0),
                                               segment("active", second, "Boja", 10, 0, 10, 30)}},
                  {"usedSlotKeysByEmployee", byEmployee}};
    // An invalid QVariant leaves "snapMinutes" out, so the code under test has to manage without a
    // stored slot length.
    if (snapMinutes.isValid()) r.insert("snapMinutes", snapMinutes);
    return r;
}

// Segment "Boja" 10:00-10:30 of A with A's keys 09:30, 10:00, 10:15, 10:30.
QVariantMap reassignReservation() {
    // Deliberately untidy input: a padded, capitalised status, a flag spelled "segmentedServices"
    // and set to "yes", two identical "Boja" segments, a plan entry that is no map, and one
    // equipment key stored twice with different spacing. The 10:30 key lies just past the end of
    // "Boja", so it shows whether the end of a range counts as inside.
    return {{"reservationId", "R1"},
            {"employeeId", "A"},
            {"status", " Pending "},
            {"segmentedServices", "yes"},
            {"dateYmd", kDayText},
            {"snapMinutes", 15},
            {"segmentPlan",
             QVariantList{segment("active", "A", "Pranje", 9, 30, 9, 45), segment("active", "A", "Boja", 10, 0, 10, 30),
                          segment("active", "A", "Boja", 10, 0, 10, 30), "not a map"}},
            {"usedSlotKeysByEmployee", QVariantMap{{"A", keysEdits("A", {"09:30", "10:00", "10:15", "10:30"})}}},
            {"usedEquipmentKeys", QVariantList{" res_fen_0|2025-03-10|10:00 ", "res_fen_0|2025-03-10|10:00"}}};
}

// Index 1 is the first of the two identical "Boja" entries in the plan, and segmentMove() checks
// that this one moves and the one at index 2 does not.
ReservationBlock bojaBlock() { return ReservationBlock::fromDocMany("R1", reassignReservation()).value(1); }

SegmentMoveInput moveTo(const QString &target) {
    // The source is the block from reassignReservation() even when a test passes a changed
    // reservation to the prepare step. segmentMoveChecks() uses this to make the block and the
    // stored plan or keys disagree.
    return {bojaBlock(), "R1", target, target == "B" ? "Bea" : target, 0xFF00FF00, "uid1", "owner@example.com"};
}

}  // namespace

// The duration tests get their result from one call, buildSegmentedDurationEdit(). The move tests
// take two steps: prepare works from the reservation alone, and finish takes that result together
// with the used-slots document, where other reservations' locks become visible. Both produce an
// update for the reservation and one for the used slots, and the tests check that the two agree.
class TestSegmentEdits : public QObject {
    Q_OBJECT
private slots:
    void durationLonger();
    void durationOfPassiveSegment();
    // Qt Test calls this before durationChecks() and then runs that slot once per row, pairing the
    // two by the "_data" suffix.
    void durationChecks_data();
    void durationChecks();
    void durationAvailability();
    void durationEquipment();
    void durationLocks();
    void durationLocksKeepToTheSegments();
    void durationKeepsTheMonthDocument();

    void segmentMove();
    void segmentMoveChecks();
    void segmentMoveIntoMissingDocument();
    void wholeMove();
    void moveLockLengths_data();
    void moveLockLengths();
};

void TestSegmentEdits::durationLonger() {
    // Fifteen minutes more on the first segment push the later two back by fifteen: B starts at
    // 09:45 and C at 10:15, so the reservation ends at 10:45 instead of 10:30.
    const auto out = edit(threeSegmentReservation(), 0, 45, threeSegmentUsedSlots());
    const QVariantMap &r = out.reservationUpdate;
    QCOMPARE(planTimes(r.value("segmentPlan")), (QStringList{"09:00-09:45", "09:45-10:15", "10:15-10:45"}));
    QCOMPARE(hmOfEdits(r.value("startAt")), QStringLiteral("09:00"));
    QCOMPARE(hmOfEdits(r.value("endAt")), QStringLiteral("10:45"));
    // The slot entry spans the whole reservation, wait included: 09:00 to 10:45 is 105 minutes,
    // not the 45 of the edited segment.
    const QVariantMap slot = r.value("slots").toList().value(0).toMap();
    QCOMPARE(slot.value("durationMin").toInt(), 105);
    QCOMPARE(slot.value("startHm").toString(), QStringLiteral("09:00"));
    QCOMPARE(slot.value("endHm").toString(), QStringLiteral("10:45"));
    // Keys follow the shifted segments at 15-minute steps: 45 minutes for A give three keys, and C
    // at 10:15-10:45 gives two. The passive wait still contributes none.
    QCOMPARE(r.value("usedSlotKeysByEmployee").toMap(), (QVariantMap{{"A", keysEdits("A", {"09:00", "09:15", "09:30"})},
                                                                     {"B", keysEdits("B", {"10:15", "10:30"})}}));
    // The reservation names no used-slots document, so the day's text is taken.
    // durationKeepsTheMonthDocument() covers the case where one is already named.
    QCOMPARE(r.value("usedSlotsDocId").toString(), kDayText);
    // Only the first segmented service takes the new duration; non-maps are dropped.
    const QVariantList services = r.value("services").toList();
    QCOMPARE(services.size(), 2);
    QCOMPARE(services[0].toMap().value("durationMin").toInt(), 105);
    QCOMPARE(services[1].toMap().value("durationMin").toInt(), 10);
    const QVariantMap record = r.value("lastOwnerEdit").toMap();
    QCOMPARE(record.value("type").toString(), QStringLiteral("segment_duration_edit"));
    QCOMPARE(record.value("segmentName").toString(), QStringLiteral("A"));
    // The edit record holds the length of the edited segment, 30 to 45, whereas the services above
    // hold the total for the reservation.
    QCOMPARE(record.value("oldDurationMin").toInt(), 30);
    QCOMPARE(record.value("newDurationMin").toInt(), 45);
    QCOMPARE(r.value("editedByEmail").toString(), QStringLiteral("owner@example.com"));
    QVERIFY(docs::asSentinel(r.value("editCount")));

    // Keys no longer used are deleted, keys still used stay set.
    const FieldPathUpdate &u = out.usedSlotsUpdate;
    // C used to start at 10:00 and now starts at 10:15, which frees this key. The 10:15 key
    // belongs to both the old and the new set, so its final entry must be the value and not the
    // delete.
    QVERIFY(isDelete(u.value({"keys", "B|2025-03-10|10:00"})));
    QCOMPARE(u.value({"keys", "B|2025-03-10|10:15"}), QVariant(true));
    QCOMPARE(u.value({"keys", "A|2025-03-10|09:30"}), QVariant(true));
}

void TestSegmentEdits::durationOfPassiveSegment() {
    // The wait has no employee and can still be edited. Cutting it from 30 to 15 minutes pulls C
    // forward to 09:45, while A, which comes before it, stays where it was.
    const auto out = edit(threeSegmentReservation(), 1, 15, threeSegmentUsedSlots());
    QCOMPARE(planTimes(out.reservationUpdate.value("segmentPlan")),
             (QStringList{"09:00-09:30", "09:30-09:45", "09:45-10:15"}));
}

// Rows start from a reservation that can be edited and spoil it, or pass an index or length that
// must be refused, so the expected message identifies the check that stopped the edit.
void TestSegmentEdits::durationChecks_data() {
    QTest::addColumn<QVariantMap>("reservation");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    const QVariantMap base = threeSegmentReservation();
    // Works on a copy of `base`, so a change made for one row does not leak into the next.
    auto changed = [&](const QString &k, const QVariant &v) {
        QVariantMap m = base;
        if (v.isValid()) m.insert(k, v);
        else m.remove(k);
        return m;
    };
    QTest::newRow("done") << changed("status", "done") << 0 << 45
                          << "Možeš urediti samo pending ili confirmed rezervacije.";
    // Both the flag and the plan have to go for this message; the rows below that keep the flag
    // reach later checks.
    QVariantMap noPlan = changed("segmentedservices", false);
    noPlan.remove("segmentPlan");
    QTest::newRow("not segmented, no plan list") << noPlan << 0 << 45 << "Rezervacija nema segmentirani plan.";
    // A blank day counts as missing and gives the plan message. A day that is present but
    // malformed gets a message of its own, checked in durationAvailability().
    QTest::newRow("no day") << changed("dateYmd", " ") << 0 << 45 << "Rezervacija nema validan segment plan.";
    // A segment without an end cannot be read, and neither can the "x" next to it. The list is not
    // empty, yet no usable segment remains, which is a different error from having no plan.
    QVariantMap noEnd = segment("active", "A", "A", 9, 30, 9, 0);
    noEnd.remove("endAt");
    QTest::newRow("unreadable entries") << changed("segmentPlan", QVariantList{noEnd, "x"}) << 0 << 45
                                        << "Rezervacija nema parsabilne segmente.";
    // Valid positions are 0 to 2 for the three segments, so -1 and 3 test both sides of the range.
    QTest::newRow("index -1") << base << -1 << 45 << "Traženi segment ne postoji.";
    QTest::newRow("index past the end") << base << 3 << 45 << "Traženi segment ne postoji.";
    QTest::newRow("same length") << base << 0 << 30 << "Trajanje segmenta je već isto.";
    // 23:00 plus 60 minutes is exactly 00:00 of the next day, so an end right at midnight is
    // already refused.
    QTest::newRow("past midnight") << changed("segmentPlan", QVariantList{segment("active", "A", "A", 23, 0, 23, 30)})
                                   << 0 << 60 << "Segment ne može preći u drugi dan.";
    QTest::newRow("active without employee")
        << changed("segmentPlan", QVariantList{segment("active", "", "A", 9, 0, 9, 30)}) << 0 << 45
        << "Aktivni segment nema zaposlenog.";
    // "Z" is named in the plan but absent from employeesListEdits(), which is told apart from a
    // segment that names nobody.
    QTest::newRow("unknown employee") << changed("segmentPlan", QVariantList{segment("active", "Z", "A", 9, 0, 9, 30)})
                                      << 0 << 45 << "Zaposleni za segment nije pronađen.";
}

void TestSegmentEdits::durationChecks() {
    QFETCH(QVariantMap, reservation);
    QFETCH(int, index);
    QFETCH(int, length);
    QFETCH(QString, message);
    // All rows expect a non-empty message, so an edit that wrongly succeeds shows up as an empty
    // string here.
    QCOMPARE(messageOf([&] { edit(reservation, index, length, threeSegmentUsedSlots()); }), message);
}

void TestSegmentEdits::durationAvailability() {
    // Another reservation holds Bea from 10:30: pushing C to 10:15-10:45 collides.
    QVariantMap used = threeSegmentUsedSlots();
    // The nested map is a copy, so it has to be changed and put back into `used`.
    QVariantMap l = used.value("l").toMap();
    l.insert("R9_B_630_660", lockEdits("B", 630, 660, "R9"));
    used.insert("l", l);
    // The edited segment is A, but the message names C: the segments pushed along are checked too.
    // C would run 615-645, which overlaps the other reservation's 630-660.
    QCOMPARE(messageOf([&] { edit(threeSegmentReservation(), 0, 45, used); }),
             QStringLiteral("Nema slobodnog rasporeda za segment \"C\" u tom vremenu."));

    // Without "reservationId" the reservation's own locks still never block it.
    QVariantMap noId = threeSegmentReservation();
    // The document id passed to edit() is then what identifies the reservation. A's new time
    // 09:00-09:45 overlaps its own lock 540-570, which would block the edit if it were taken for
    // someone else's.
    noId.remove("reservationId");
    const auto out = edit(noId, 0, 45, threeSegmentUsedSlots(), "R1");
    QVERIFY(out.reservationUpdate.value("usedSlotKeysByEmployee").toMap().contains("A"));

    // A segment outside working hours (a day off for Sunday's date) is refused.
    QVariantMap sunday = threeSegmentReservation();
    // Only the day's text changes; the plan's timestamps remain on Monday, when Ana works. The
    // refusal therefore shows that working hours are looked up by "dateYmd".
    sunday.insert("dateYmd", "2025-03-09");
    QCOMPARE(messageOf([&] { edit(sunday, 0, 45, {}); }),
             QStringLiteral("Nema slobodnog rasporeda za segment \"A\" u tom vremenu."));
    sunday.insert("dateYmd", "2025/03/09");
    QCOMPARE(messageOf([&] { edit(sunday, 0, 45, {}); }), QStringLiteral("Neispravan dateYmd: 2025/03/09"));
}

void TestSegmentEdits::durationEquipment() {
    QVariantMap reservation = threeSegmentReservation();
    // With "fen" at 2 there are units 0 and 1 to choose from, and one of them is taken for the
    // whole time. The blank name and the zero amount must add no keys.
    reservation.insert("equipmentRequirements", QVariantMap{{"fen", 2}, {" ", 1}, {"x", 0}});
    reservation.insert("usedEquipmentKeys", QVariantList{"res_fen_0|2025-03-10|09:00"});
    // Another reservation holds unit 0 at 10:00 (stored off the grid: its projection counts).
    QVariantMap used = threeSegmentUsedSlots();
    // Unit 0 is ruled out by the 10:05 key, which counts for the 10:00 slot. The 09:00 key is
    // listed in the reservation's own "usedEquipmentKeys", so it does not block and is released
    // when the edit switches to unit 1.
    used.insert("k", QVariantMap{{"res_fen_0|2025-03-10|10:05", true}, {"res_fen_0|2025-03-10|09:00", true}});
    const auto out = edit(reservation, 0, 45, used);
    const QStringList equipment = out.reservationUpdate.value("usedEquipmentKeys").toStringList();
    // Equipment is held through the passive wait as well: 105 minutes in steps of 15 make seven
    // keys for the one unit.
    QCOMPARE(equipment.size(), 7);  // 09:00 .. 10:30 in steps of 15
    QVERIFY(equipment.first().startsWith("res_fen_1|"));
    QVERIFY(isDelete(out.usedSlotsUpdate.value({"k", "res_fen_0|2025-03-10|09:00"})));
    QCOMPARE(out.usedSlotsUpdate.value({"k", "res_fen_1|2025-03-10|10:30"}), QVariant(true));
    // The merge data carries the new keys and no deletes, hence seven entries although the update
    // also removes the old 09:00 key.
    QCOMPARE(out.usedSlotsSetMerge.value("k").toMap().size(), 7);

    // Each unit is busy in just one slot, unit 0 at 10:00 and unit 1 at 09:15. One unit must be
    // free for the entire reservation, so alternating between the two is not accepted.
    used.insert("k", QVariantMap{{"res_fen_0|2025-03-10|10:00", true}, {"res_fen_1|2025-03-10|09:15", true}});
    QCOMPARE(messageOf([&] { edit(reservation, 0, 45, used); }),
             QStringLiteral("Nema slobodnog pribora za novo trajanje rezervacije."));
}

void TestSegmentEdits::durationLocks() {
    // C shrinks to one 15-minute slot: its new lock covers the slot, not one minute; the lock
    // stored under another id for this reservation is released too.
    const auto out = edit(threeSegmentReservation(), 2, 15, threeSegmentUsedSlots());
    const FieldPathUpdate &u = out.usedSlotsUpdate;
    // The new id ends in 615 because 10:00 plus 15 minutes is 10:15. Comparing the whole map also
    // rules out extra or missing fields.
    QCOMPARE(u.value({"l", "R1_B_600_615"}).toMap(),
             (QVariantMap{{"i", "B"}, {"d", kDayText}, {"s", qint64(600)}, {"e", qint64(615)}, {"r", "R1"}}));
    // The end time is part of the id, so a changed length means a new entry and the old one has to
    // be deleted explicitly. Otherwise B would stay held until 10:30.
    QVERIFY(isDelete(u.value({"l", "R1_B_600_630"})));
    QVERIFY(isDelete(u.value({"l", "server-made"})));
    QVERIFY(u.value({"l", "R1_A_540_570"}).typeId() == QMetaType::QVariantMap);  // old and new: ends as the lock
    // QMap returns its keys sorted, so the expected ids must be listed in that order. The released
    // locks must not appear in the merge data.
    QCOMPARE(out.usedSlotsSetMerge.value("l").toMap().keys(), (QStringList{"R1_A_540_570", "R1_B_600_615"}));

    QVariantMap noServices = threeSegmentReservation();
    noServices.remove("services");
    // A reservation without services must not be given the field by the edit.
    QVERIFY(!edit(noServices, 2, 15, {}).reservationUpdate.contains("services"));
}

void TestSegmentEdits::durationLocksKeepToTheSegments() {
    // A 09:00-09:30 and C 10:00-11:00 both Ana's, the passive wait between; slots of 30 minutes.
    // C shortened to 30 minutes: Ana is held 09:00-09:30 and 10:00-10:30, free in the wait and
    // after the reservation's end.
    QVariantMap r = twoSingleSlotSegments("A", "A", QVariant());
    // Replaces the helper's plan with one whose last segment lasts an hour, so there is something
    // to shorten.
    r.insert("segmentPlan",
             QVariantList{segment("active", "A", "A", 9, 0, 9, 30), segment("passive", "", "B", 9, 30, 10, 0),
                          segment("active", "A", "C", 10, 0, 11, 0)});
    r.insert("usedSlotKeysByEmployee", QVariantMap{{"A", keysEdits("A", {"09:00", "10:00", "10:30"})}});
    // Two locks, 540-570 and 600-630, are expected. A single lock from the first key to the last
    // would also hold Ana from 09:30 to 10:00, when others could book her.
    auto out = edit(r, 2, 30, {}, "R1", 30);
    QCOMPARE(out.usedSlotsSetMerge.value("l").toMap().keys(), (QStringList{"R1_A_540_570", "R1_A_600_630"}));

    // A segment whose length is not a whole number of slots is locked to its own end: 09:00-09:20
    // with 15-minute slots holds Ana until 09:20, not 09:30.
    r.insert("segmentPlan",
             QVariantList{segment("active", "A", "A", 9, 0, 9, 20), segment("active", "B", "C", 9, 20, 9, 50)});
    // B starts at 09:20, minute 560, and 45 minutes later it is 10:05, minute 605. Rounding A's
    // lock up to 09:30 would overlap B's start.
    out = edit(r, 1, 45, {}, "R1", 15);
    QCOMPARE(out.usedSlotsSetMerge.value("l").toMap().keys(), (QStringList{"R1_A_540_560", "R1_B_560_605"}));
}

void TestSegmentEdits::durationKeepsTheMonthDocument() {
    // Kept in the older per-month document: the edit writes there, and the reservation must go on
    // naming it so that a cancel releases the entries where they are.
    QVariantMap r = threeSegmentReservation();
    r.insert("usedSlotsDocId", "2025-03");
    const auto out = edit(r, 0, 45, threeSegmentUsedSlots());
    QCOMPARE(out.reservationUpdate.value("usedSlotsDocId").toString(), QStringLiteral("2025-03"));
    // Lays the update over the stored reservation, as saving it would, and asks the shared rule
    // which document it now points to. This checks the outcome for later readers and not just the
    // written field.
    QVariantMap after = r;
    after.insert(out.reservationUpdate);
    QCOMPARE(booking::resolveUsedSlotsDocId(after), QStringLiteral("2025-03"));
}

void TestSegmentEdits::segmentMove() {
    // "odd-id" belongs to R1 through `r` although its id says nothing. "B-other" ends at 600,
    // exactly where the moved segment starts, so touching ranges must not count as a collision.
    const QVariantMap used{{"keys", QVariantMap{{"A|2025-03-10|10:00", true}}},
                           {"l", QVariantMap{{"R1_A_570_585", lockEdits("A", 570, 585, "R1")},
                                             {"odd-id", lockEdits("A", 600, 660, "R1")},
                                             {"B-other", lockEdits("B", 540, 600, "R7")}}}};
    // The source range is 10:00 up to but not including 10:30. Of A's four keys only 10:00 and
    // 10:15 fall inside it; the 10:30 key stays with A.
    const auto prepared = prepareSegmentMove(moveTo("B"), reassignReservation());
    QCOMPARE(prepared.movedKeys, (QStringList{"A|2025-03-10|10:00", "A|2025-03-10|10:15"}));
    const auto w = finishSegmentMove(prepared, used);
    const QVariantMap &r = w.reservationUpdate;
    QCOMPARE(r.value("usedSlotKeysByEmployee").toMap(),
             (QVariantMap{{"A", keysEdits("A", {"09:30", "10:30"})}, {"B", keysEdits("B", {"10:00", "10:15"})}}));
    // Equipment is not tied to an employee, so its key survives the move unchanged. The two stored
    // copies become one once the spaces are trimmed.
    QCOMPARE(r.value("usedEquipmentKeys").toStringList(), QStringList{"res_fen_0|2025-03-10|10:00"});
    // Two keys left with A, two now with B and the one equipment key add up to five.
    QCOMPARE(r.value("usedSlotKeys").toStringList().size(), 5);
    const QVariantList plan = r.value("segmentPlan").toList();
    QCOMPARE(plan[1].toMap().value("employeeId").toString(), QStringLiteral("B"));
    QCOMPARE(plan[1].toMap().value("employeeName").toString(), QStringLiteral("Bea"));
    QCOMPARE(plan[2].toMap().value("employeeId").toString(), QStringLiteral("A"));  // the identical twin stays
    // The unreadable entry becomes an empty map instead of being dropped, so the other entries
    // keep their positions in the plan.
    QCOMPARE(plan[3].toMap(), QVariantMap());
    const QVariantMap record = r.value("lastOwnerEdit").toMap();
    QCOMPARE(record.value("type").toString(), QStringLiteral("segment_reassign"));
    QCOMPARE(record.value("segmentName").toString(), QStringLiteral("Boja"));
    QCOMPARE(hmOfEdits(record.value("startAt")), QStringLiteral("10:00"));
    // Moving one segment leaves the reservation's own employee alone, since A still has other
    // segments in it.
    QVERIFY(!r.contains("employeeId"));

    const FieldPathUpdate &u = w.usedSlots.update;
    // The used-slots document exists here, so single field paths are updated.
    // segmentMoveIntoMissingDocument() covers the other branch.
    QVERIFY(!w.usedSlots.createWithMerge);
    QVERIFY(isDelete(u.value({"keys", "A|2025-03-10|10:00"})));
    QCOMPARE(u.value({"keys", "B|2025-03-10|10:15"}), QVariant(true));
    QVERIFY(isDelete(u.value({"l", "odd-id"})));
    // Another reservation's lock must not be mentioned in the update at all, neither deleted nor
    // rewritten.
    QVERIFY(!u.contains({"l", "B-other"}));
    QCOMPARE(u.value({"l", "R1_B_600_630"}).toMap().value("e").toInt(), 630);
    // A keeps 09:30 (its segment "Pranje", 09:30-09:45) and 10:30, which lies in none of A's
    // segments and gets one slot of "snapMinutes": two locks, nothing bridged between them.
    QCOMPARE(u.value({"l", "R1_A_570_585"}).toMap().value("e").toInt(), 585);
    QCOMPARE(u.value({"l", "R1_A_630_645"}).toMap().value("s").toInt(), 630);
    // Such a lock would hold A from 09:30 to 11:30, including the time just handed to B.
    QVERIFY(!u.contains({"l", "R1_A_570_690"}));
}

void TestSegmentEdits::segmentMoveChecks() {
    QVariantMap r = reassignReservation();
    r.insert("usedSlotKeysByEmployee",
             QVariantMap{{"A", keysEdits("A", {"10:00", "10:15"})}, {"B", keysEdits("B", {"10:15"})}});
    // The clash lies within the reservation itself: B already holds 10:15, one of the keys to be
    // moved. The prepare step can therefore detect it without the used-slots document.
    QCOMPARE(messageOf([&] { prepareSegmentMove(moveTo("B"), r); }),
             QStringLiteral("Ciljani zaposlenik već ima segment na tom vremenu."));
    QCOMPARE(messageOf([&] { prepareSegmentMove(moveTo("C"), r); }), QString());

    // R2 holds C from 615 to 645, which cuts into the moved 600-630. The second lock belongs to R1
    // itself and must not be the reason for the refusal, as the next check shows by leaving it
    // alone in the map.
    const QVariantMap foreign{
        {"l", QVariantMap{{"x", lockEdits("C", 615, 645, "R2")}, {"own", lockEdits("C", 600, 630, "R1")}}}};
    QCOMPARE(messageOf([&] { finishSegmentMove(prepareSegmentMove(moveTo("C"), r), foreign); }),
             QStringLiteral("Ciljani zaposlenik više nema slobodan termin u tom rasponu."));
    const QVariantMap ownOnly{{"l", QVariantMap{{"own", lockEdits("C", 600, 630, "R1")}}}};
    QCOMPARE(messageOf([&] { finishSegmentMove(prepareSegmentMove(moveTo("C"), r), ownOnly); }), QString());

    // A has keys, but 09:30 lies outside 10:00-10:30. If the employee has no entry at all, as in
    // the following case, the message is a different one.
    QVariantMap noKeys = reassignReservation();
    noKeys.insert("usedSlotKeysByEmployee", QVariantMap{{"A", keysEdits("A", {"09:30"})}});
    QCOMPARE(messageOf([&] { prepareSegmentMove(moveTo("B"), noKeys); }),
             QStringLiteral("Ne mogu pronaći slot lockove za izabrani segment."));
    noKeys.insert("usedSlotKeysByEmployee", QVariantMap{{"B", keysEdits("B", {"10:00"})}});
    QCOMPARE(messageOf([&] { prepareSegmentMove(moveTo("B"), noKeys); }),
             QStringLiteral("Segment nema zaključane slotove na izvornom zaposlenom."));
    // A key whose time cannot be read stops the move with an error; it is not skipped as though it
    // lay outside the range.
    QVariantMap badTime = reassignReservation();
    badTime.insert("usedSlotKeysByEmployee", QVariantMap{{"A", QVariantList{"A|2025-03-10|10h00"}}});
    QCOMPARE(messageOf([&] { prepareSegmentMove(moveTo("B"), badTime); }), QStringLiteral("Neispravan HH:mm: 10h00"));
    QVariantMap done = reassignReservation();
    done.insert("status", "done");
    QCOMPARE(messageOf([&] { prepareSegmentMove(moveTo("B"), done); }),
             QStringLiteral("Možeš premještati samo pending ili confirmed rezervacije."));
    QVariantMap noPlan = reassignReservation();
    noPlan.insert("segmentPlan", "x");
    QCOMPARE(messageOf([&] { finishSegmentMove(prepareSegmentMove(moveTo("B"), noPlan), {}); }),
             QStringLiteral("Rezervacija nema validan segment plan."));
    // The keys for 10:00-10:30 are still found, but the plan's segment now ends at 10:45 while the
    // block ends at 10:30. A segment has to match in its end as well, so nothing is reassigned.
    QVariantMap otherTimes = reassignReservation();
    otherTimes.insert("segmentPlan", QVariantList{segment("active", "A", "Boja", 10, 0, 10, 45)});
    QCOMPARE(messageOf([&] { finishSegmentMove(prepareSegmentMove(moveTo("B"), otherTimes), {}); }),
             QStringLiteral("Nisam pronašao segment koji treba premjestiti."));
}

void TestSegmentEdits::segmentMoveIntoMissingDocument() {
    QVariantMap r = reassignReservation();
    r.insert("usedSlotKeysByEmployee", QVariantMap{{"A", keysEdits("A", {"10:00", "10:15"})}});
    // std::nullopt stands for a used-slots document that does not exist. There is nothing to
    // release in it, so the result is data to create it with.
    const auto w = finishSegmentMove(prepareSegmentMove(moveTo("B"), r), std::nullopt);
    QVERIFY(w.usedSlots.createWithMerge);
    QCOMPARE(w.usedSlots.mergeData.value("keys").toMap().keys(),
             (QStringList{"B|2025-03-10|10:00", "B|2025-03-10|10:15"}));
    // The plan still lists segments of A, but A has no keys left and therefore gets no lock.
    QCOMPARE(w.usedSlots.mergeData.value("l").toMap().keys(), QStringList{"R1_B_600_630"});
    // An employee whose last key has moved is removed from the map, not kept with an empty list.
    QVERIFY(!w.reservationUpdate.value("usedSlotKeysByEmployee").toMap().contains("A"));
}

void TestSegmentEdits::wholeMove() {
    QVariantMap r = reassignReservation();
    // Keys are spread over two employees, and C does not even appear in the plan. A whole move
    // must collect both sets under B.
    r.insert("usedSlotKeysByEmployee",
             QVariantMap{{"A", keysEdits("A", {"09:30", "10:00"})}, {"C", keysEdits("C", {"10:15", "10:30"})}});
    r.insert("segmentPlan",
             QVariantList{segment("active", "A", "x", 9, 30, 10, 15), segment("passive", "", "p", 10, 15, 10, 30)});
    const QVariantMap used{{"keys", QVariantMap{{"A|2025-03-10|09:30", true}}},
                           {"l", QVariantMap{{"R1_A_570_585", lockEdits("A", 570, 585, "R1")}}}};
    // With "snapMinutes" 15 the ranges are 570-615 for the active segment, 615-630 for the 10:15
    // key and 630-645 for the 10:30 key, which join into 570-645.
    const auto w = finishWholeSegmentedMove(prepareWholeSegmentedMove(moveTo("B"), r), used);
    const QVariantMap &u = w.reservationUpdate;
    QCOMPARE(u.value("usedSlotKeysByEmployee").toMap(),
             (QVariantMap{{"B", keysEdits("B", {"09:30", "10:00", "10:15", "10:30"})}}));
    // Read as a 64-bit number because 0xFF00FF00 is larger than a signed 32-bit int can hold.
    QCOMPARE(u.value("employeeColor").toLongLong(), qint64(0xFF00FF00));
    QCOMPARE(u.value("primaryEmployeeName").toString(), QStringLiteral("Bea"));
    const QVariantList plan = u.value("segmentPlan").toList();
    QCOMPARE(plan[0].toMap().value("employeeId").toString(), QStringLiteral("B"));
    // The passive segment must not receive an employee just because everything around it moves.
    QVERIFY(!plan[1].toMap().contains("employeeId"));
    QCOMPARE(u.value("lastOwnerEdit").toMap().value("type").toString(), QStringLiteral("whole_segmented_reassign"));
    // The active segment 09:30-10:15 is locked as a whole; the keys 10:15 and 10:30 outside it
    // hold one slot each, and the touching ranges make one lock.
    QCOMPARE(w.usedSlots.update.value({"l", "R1_B_570_645"}).toMap().value("e").toInt(), 645);
    // This key is not in `used`. The delete comes from the keys stored in the reservation,
    // whatever the document currently shows.
    QVERIFY(isDelete(w.usedSlots.update.value({"keys", "C|2025-03-10|10:30"})));

    // Moving to the employee who already holds every key writes the same keys again.
    QVariantMap same = reassignReservation();
    // Every key is both released and claimed here. The claim has to win, or the reservation would
    // lose its own slots; the action still counts as an edit.
    const auto again = finishWholeSegmentedMove(prepareWholeSegmentedMove(moveTo("A"), same), used);
    QCOMPARE(again.usedSlots.update.value({"keys", "A|2025-03-10|09:30"}), QVariant(true));
    QVERIFY(again.reservationUpdate.contains("editCount"));

    QVariantMap none = reassignReservation();
    none.remove("usedSlotKeysByEmployee");
    // Without stored keys there is nothing to move, so the prepare step already refuses.
    QCOMPARE(messageOf([&] { prepareWholeSegmentedMove(moveTo("B"), none); }),
             QStringLiteral("Rezervacija nema zaključane segment slotove."));
}

// The target's new lock is the moved work's own time, whatever the gaps between the keys say:
// the booking of another reservation on Bea either collides with it or it does not.
void TestSegmentEdits::moveLockLengths_data() {
    // `busyFrom` and `busyTo` are minutes after midnight for another reservation's lock on Bea. An
    // empty message marks a row where the move must go through.
    QTest::addColumn<QVariantMap>("reservation");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("busyFrom");
    QTest::addColumn<int>("busyTo");
    QTest::addColumn<QString>("message");
    const QString taken = QStringLiteral("Ciljani zaposlenik više nema slobodan termin u tom rasponu.");
    // Single keys, no "snapMinutes": the segment 10:00-10:30 overlaps Bea's 10:15-10:45.
    QTest::newRow("single keys, overlap")
        << twoSingleSlotSegments("A", "C", QVariant()) << false << 615 << 645 << taken;
    // The whole move needs the same care as the single one: the lone 10:00 key does not tell how
    // long the segment lasts. A lock of only 15 minutes would end at 615 and miss the clash with
    // 615-645.
    QTest::newRow("whole, single keys, overlap")
        << twoSingleSlotSegments("A", "C", QVariant()) << true << 615 << 645 << taken;
    // Keys an hour apart, "snapMinutes" 30: Bea's 10:30-11:00 and the wait 09:30-10:00 stay free.
    QTest::newRow("segment ends where Bea starts") << twoSingleSlotSegments("A", "A", 30) << false << 630 << 660 << "";
    // Bea is busy 570-600, exactly during the wait. The move fits between her other work only if
    // 540-570 and 600-630 are locked separately.
    QTest::newRow("whole, Bea busy in the wait") << twoSingleSlotSegments("A", "A", 30) << true << 570 << 600 << "";
    // 620-640 begins inside the last segment, 600-630, so keeping the wait free must not lose the
    // end of the second range.
    QTest::newRow("whole, Bea busy at the end") << twoSingleSlotSegments("A", "A", 30) << true << 620 << 640 << taken;
}

void TestSegmentEdits::moveLockLengths() {
    QFETCH(QVariantMap, reservation);
    QFETCH(bool, whole);
    QFETCH(int, busyFrom);
    QFETCH(int, busyTo);
    QFETCH(QString, message);
    // The foreign booking exists only as a lock, without slot keys, so a collision can be found
    // through the lock ranges alone.
    const QVariantMap used{{"l", QVariantMap{{"R9_B", lockEdits("B", busyFrom, busyTo, "R9")}}}};
    ReservationBlock boja;
    boja.isSegment = true;
    // The source differs by row, A or C, so it is read from plan entry 2, which is "Boja" in
    // twoSingleSlotSegments(). Name, start and end below must equal that entry for the segment to
    // be found.
    boja.employeeId = reservation.value("segmentPlan").toList().value(2).toMap().value("employeeId").toString();
    boja.start = atEdits(10, 0);
    boja.end = atEdits(10, 30);
    boja.segmentName = QStringLiteral("Boja");
    const SegmentMoveInput input{boja, "R1", "B", "Bea", 0, "uid1", ""};
    // Both steps run inside the lambda, so a refusal from either prepare or finish ends up in the
    // compared message.
    QCOMPARE(messageOf([&] {
                 if (whole) finishWholeSegmentedMove(prepareWholeSegmentedMove(input, reservation), used);
                 else finishSegmentMove(prepareSegmentMove(input, reservation), used);
             }),
             message);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included after it, where
// the full definition is visible.
ZD_REGISTER_TEST(TestSegmentEdits)
#include "tst_segment_edits.moc"
