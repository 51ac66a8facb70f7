// The owner's segment edits against the real backend: what the reservation and its used-slots
// document hold after the batch, and that a refused edit leaves both untouched.

#include "owner_backend.h"
#include "shared/base/app_error.h"
#include "shared/booking/owner_edit_employee_models.h"
#include "shared/booking/used_slot_month_data.h"

#include "features/calendar/common/employee_range_rules.h"
#include "features/calendar/common/owner_segment_edits_repo.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/segment_duration_edit.h"
#include "features/calendar/details/reservation_details_readers.h"
#include "features/calendar/details/segment_plan_editor.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using booking::Employee;
using slottests::failureOf;
using slottests::OwnerBackend;
using slottests::shownSegment;
using testsupport::await;

namespace {

// The weekday matters: employeesList() opens only "mon", so another day would make the duration
// edits fail on working hours. The string is both the id of the used-slots document and the middle
// part of each slot key. tsWrites() takes its date from OwnerBackend::at(), so the two have to
// name the same day.
const QString kWritesDay = QStringLiteral("2025-03-10");  // a Monday
// Has to equal the address of the user behind b.auth(), since the edits stamp it into
// "editedByEmail" and "lastOwnerEdit".
const QString kEmail = QStringLiteral("vlasnik@salon.ba");

// Times go into the fixtures as Timestamp values, the form the edits write back, so that a whole
// stored map can be compared with ==.
QVariant tsWrites(int h, int m) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(OwnerBackend::at(QTime(h, m))));
}
// The value must hold a timestamp: the result of asTimestamp() is dereferenced without a check, so
// an entry that lacks one of its times cannot be passed here.
QString hmOf(const QVariant &v) { return docs::asTimestamp(v)->toDateTime().toString("HH:mm"); }

// One key stands for one 15-minute slot and names its start: keys("A", {"09:30"}) gives
// "A|2025-03-10|09:30". The order of `times` is kept, so pass them ascending where the result is
// compared with the sorted keys of a map.
QStringList keys(const QString &employee, const QStringList &times) {
    QStringList out;
    for (const QString &t : times) out << employee + "|" + kWritesDay + "|" + t;
    return out;
}

// The used-slots document holds its keys as map entries with the value true, not as a list, so a
// key added twice is still one entry.
QVariantMap keyMap(const QStringList &list) {
    QVariantMap out;
    for (const QString &k : list) out.insert(k, true);
    return out;
}

// `s` and `e` are minutes since midnight, the end exclusive: 09:30 to 09:45 is 570 to 585. "r"
// names the reservation that owns the lock, and an edit releases locks by it, whatever id the
// entry is stored under.
QVariantMap lock(const QString &employee, int s, int e, const QString &r) {
    return {{"i", employee}, {"d", kWritesDay}, {"s", s}, {"e", e}, {"r", r}};
}

QVariantMap segmentWrites(const QString &kind, const QString &employee, const QString &name, int h1, int m1, int h2,
                          int m2) {
    QVariantMap m{{"kind", kind}, {"segmentName", name}, {"startAt", tsWrites(h1, m1)}, {"endAt", tsWrites(h2, m2)}};
    // A passive segment is passed with an empty employee and then has neither field, rather than
    // empty strings. The comma keeps both inserts under the one if.
    if (!employee.isEmpty()) m.insert("employeeId", employee), m.insert("employeeName", "Radnik " + employee);
    return m;
}

// [start, end) of every lock of `employee` on the day, as "s-e", sorted.
QStringList locksOf(const QVariantMap &usedSlots, const QString &employee) {
    QStringList out;
    // Read through the app's own parser, so the checks see the locks as the calendar does. The ids
    // of the entries are dropped; a test that cares about an id looks into "l" itself.
    for (const auto &l : booking::UsedSlotMonthData::fromStoredMap(usedSlots).employeeLocks) {
        if (l.employeeId == employee) out << QStringLiteral("%1-%2").arg(l.startMinute).arg(l.endMinute);
    }
    return out;
}

// QVariantMap is ordered by key, so the list comes out ascending without a sort and can be
// compared with the result of plus().
QStringList sortedKeys(const QVariant &map) { return map.toMap().keys(); }

// Joins two key lists into the order in which a map returns its keys. Duplicates are kept, so
// lists that overlap would not equal the keys of a map.
QStringList plus(QStringList a, const QStringList &b) {
    a += b;
    std::sort(a.begin(), a.end());
    return a;
}

// Employees A, B and C work Mondays 08:00-17:00.
QVariantMap employeesList() {
    // Only Monday has an entry, 08:00 to 17:00, which is minute 480 to 1020. The "past the shift"
    // row of durationRefusals depends on that end.
    const QVariantMap availability{
        {"days", QVariantMap{{"mon", QVariantMap{{"enabled", true}, {"start", "08:00"}, {"end", "17:00"}}}}}};
    QVariantMap emps;
    for (const QString id : {"A", "B", "C"})
        emps.insert(id, QVariantMap{{"displayName", "Radnik " + id}, {"availability", availability}});
    return {{"emps", emps}};
}

// A business with segment editing on, its employees, and another reservation R2 of B from
// 12:00 to 12:30 in the day's used-slots document (which the edits must leave alone).
class Salon {
public:
    // Writes the business and its employees at once, but `usedSlots` only in memory: the day's
    // document does not exist until seed() stores it. A test can therefore change the template
    // first, or seed R1 without the document. "sg" under "ft" is the switch for segment editing.
    Salon() {
        b.cloud().seedAll({{OwnerBackend::kBusinessPath, {{"name", "Salon Ana"}, {"ft", QVariantMap{{"sg", true}}}}},
                           {OwnerBackend::kBusinessPath + "/employees/list", employeesList()}});
        usedSlots = {{"keys", keyMap(keys("B", {"12:00", "12:15"}))},
                     {"k", QVariantMap{{"res_fen_0|2025-03-10|12:00", true}}},
                     {"l", QVariantMap{{"R2_B_720_750", lock("B", 720, 750, "R2")}}}};
    }

    // R1 as stored, with its keys added to the used-slots document under `lockEntries`.
    void seed(const QVariantMap &reservation, const QVariantMap &lockEntries, bool withUsedSlots = true) {
        QList<QPair<QString, QVariantMap>> docs{{b.reservationPath("R1"), reservation}};
        // Built from the `usedSlots` template and not from what is stored, so a second seed()
        // starts afresh: locks passed to an earlier call are not carried over. Several tests rely
        // on this to reset the day between two edits.
        if (withUsedSlots) docs.append({b.usedSlotsPath(kWritesDay), holding(usedSlots, reservation, lockEntries)});
        b.cloud().seedAll(docs);
    }
    // Another reservation `id` beside R1, its keys and `lockEntries` added to the day's document.
    void seedAnother(const QString &id, const QVariantMap &reservation, const QVariantMap &lockEntries) {
        // Starts from the stored document, unlike seed(), so R1's keys and locks stay beside the
        // new ones. Call it after seed(), which would build the day without this reservation.
        const QVariantMap day = holding(used().value_or(QVariantMap()), reservation, lockEntries);
        b.cloud().seedAll({{b.reservationPath(id), reservation}, {b.usedSlotsPath(kWritesDay), day}});
    }
    // `used` is a copy, so the template passed by seed() stays unchanged. The slot keys come from
    // the flat "usedSlotKeys" list alone: a test that changes only "usedSlotKeysByEmployee" leaves
    // the day's keys as they were.
    static QVariantMap holding(QVariantMap used, const QVariantMap &reservation, const QVariantMap &lockEntries) {
        QVariantMap k = used.value("keys").toMap();
        for (const QVariant &key : reservation.value("usedSlotKeys").toList()) k.insert(key.toString(), true);
        used.insert("keys", k);
        QVariantMap l = used.value("l").toMap();
        for (auto it = lockEntries.cbegin(); it != lockEntries.cend(); ++it) l.insert(it.key(), it.value());
        used.insert("l", l);
        return used;
    }
    // R1 must have been seeded, as the optional is dereferenced unchecked. used() hands the
    // optional on instead, because a missing day document is a case under test.
    QVariantMap reservation() { return *b.fields(b.reservationPath("R1")); }
    std::optional<QVariantMap> used() { return b.fields(b.usedSlotsPath(kWritesDay)); }

    // The block of R1's segment named `name`, as the calendar cuts it from the stored document.
    ReservationBlock block(const QString &name) {
        // Cut anew from the stored document on each call, so after an edit the block names the
        // segment's new employee. A caller that wants the view of a desk that has not reloaded
        // must keep an earlier block.
        for (const auto &block : ReservationBlock::fromDocMany("R1", reservation())) {
            if (block.segmentName == name) return block;
        }
        return {};
    }

    // Must stay declared before `repo`: members are initialised in this order, and the repository
    // is built from this backend's Firestore client and auth.
    OwnerBackend b;
    OwnerSegmentEditsRepo repo{b.cloud().firestore(), b.auth()};
    QVariantMap usedSlots;
};

// "Pranje" 09:30-09:45 and "Boja" 10:00-10:30, both of A; A holds 09:30, 10:00, 10:15 and 10:30.
QVariantMap twoSegmentReservation() {
    // The 10:30 key lies outside both active segments: "Boja" covers [10:00, 10:30), which is the
    // keys 10:00 and 10:15. Moving "Boja" must therefore leave 10:30 with A, along with the 09:30
    // key of "Pranje".
    const QStringList a = keys("A", {"09:30", "10:00", "10:15", "10:30"});
    return {{"reservationId", "R1"},
            {"status", "confirmed"},
            {"segmentedservices", true},
            {"dateYmd", kWritesDay},
            {"usedSlotsDocId", kWritesDay},
            {"employeeId", "A"},
            {"employeeName", "Radnik A"},
            {"primaryEmployeeId", "A"},
            {"startAt", tsWrites(9, 30)},
            {"endAt", tsWrites(10, 45)},
            {"snapMinutes", 15},
            {"segmentPlan", QVariantList{segmentWrites("active", "A", "Pranje", 9, 30, 9, 45),
                                         segmentWrites("active", "A", "Boja", 10, 0, 10, 30),
                                         segmentWrites("passive", "", "Sušenje", 10, 30, 10, 45)}},
            {"usedSlotKeysByEmployee", QVariantMap{{"A", QVariant(a).toList()}}},
            {"usedSlotKeys", QVariant(a).toList()}};
}

// A 09:00-09:30 (active, A), B 09:30-10:00 (passive), C 10:00-10:30 (active, B).
QVariantMap threeSegmentReservationWrites() {
    // The segments are named A, B and C, but C is done by employee B, and segment B is passive
    // with neither an employee nor keys. "editCount" starts at 2 so that an edit has to raise the
    // stored value to 3, and "durationMin" 90 is the whole span from 09:00 to 10:30.
    const QStringList a = keys("A", {"09:00", "09:15"}), bk = keys("B", {"10:00", "10:15"});
    return {{"reservationId", "R1"},
            {"status", "pending"},
            {"segmentedservices", true},
            {"dateYmd", kWritesDay},
            {"usedSlotsDocId", kWritesDay},
            {"editCount", 2},
            {"startAt", tsWrites(9, 0)},
            {"endAt", tsWrites(10, 30)},
            {"segmentPlan", QVariantList{segmentWrites("active", "A", "A", 9, 0, 9, 30),
                                         segmentWrites("passive", "", "B", 9, 30, 10, 0),
                                         segmentWrites("active", "B", "C", 10, 0, 10, 30)}},
            {"usedSlotKeysByEmployee", QVariantMap{{"A", QVariant(a).toList()}, {"B", QVariant(bk).toList()}}},
            {"usedSlotKeys", QVariant(a + bk).toList()},
            {"services", QVariantList{QVariantMap{{"id", "s1"}, {"segmentedEnabled", true}, {"durationMin", 90}}}}};
}

// The first two ids have the form the edits write themselves, reservation_employee_start_end,
// while "srv-1" does not. An edit that looked for its old locks by id alone would leave that one
// behind.
QVariantMap threeSegmentLocks() {
    // The second lock is how another writer stored the same time: released by its "r".
    return {{"R1_A_540_570", lock("A", 540, 570, "R1")},
            {"R1_B_600_630", lock("B", 600, 630, "R1")},
            {"srv-1", lock("B", 600, 615, "R1")}};
}

// R3: one active segment "Boja" of `employee` 10:00-10:30, as a second booking of the morning.
QVariantMap oneSegmentReservation(const QString &employee) {
    // At the same time as R1's "Boja" but on a lane of its own, so both reservations can be stored
    // without a clash until one of them is dragged.
    const QStringList k = keys(employee, {"10:00", "10:15"});
    return {{"reservationId", "R3"},
            {"status", "confirmed"},
            {"segmentedservices", true},
            {"dateYmd", kWritesDay},
            {"usedSlotsDocId", kWritesDay},
            {"employeeId", employee},
            {"employeeName", "Radnik " + employee},
            {"startAt", tsWrites(10, 0)},
            {"endAt", tsWrites(10, 30)},
            {"snapMinutes", 15},
            {"segmentPlan", QVariantList{segmentWrites("active", employee, "Boja", 10, 0, 10, 30)}},
            {"usedSlotKeysByEmployee", QVariantMap{{employee, QVariant(k).toList()}}},
            {"usedSlotKeys", QVariant(k).toList()}};
}

// "HH:mm-HH:mm" of each entry of a stored plan, in stored order.
QStringList storedTimes(const QVariant &plan) {
    // Each entry needs both times, see hmOf(). The order is left as stored, because the tests
    // compare it with the order of the plan.
    QStringList out;
    for (const QVariant &e : plan.toList())
        out << hmOf(e.toMap().value("startAt")) + "-" + hmOf(e.toMap().value("endAt"));
    return out;
}

}  // namespace

// Apart from dateOverrides, which calls the range rule directly, each test builds its own Salon,
// so no state passes between rows. The pattern is the same in most: seed R1 and the day, run one
// edit through the repository, then read both documents back. Refused edits are compared with a
// snapshot taken just before the call.
class TestSegmentEditWrites : public QObject {
    Q_OBJECT
private slots:
    void segmentMoveWritesBothDocuments();
    void segmentMoveRefusals_data();
    void segmentMoveRefusals();
    void oneSlotSegmentLocksTheWholeSlot();
    void segmentMoveCreatesMissingUsedSlots();
    void wholeMoveToOneEmployee();
    void segmentMovesOfTwoDesks_data();
    void segmentMovesOfTwoDesks();

    void durationEditWritesBothDocuments();
    void durationChecksBeforeAnyRead_data();
    void durationChecksBeforeAnyRead();
    void durationRefusals_data();
    void durationRefusals();
    void durationWithoutStoredReservationId();
    void durationAllocatesAFreeEquipmentUnit();
    void durationSavesWhatThePreviewShowed_data();
    void durationSavesWhatThePreviewShowed();
    void durationOfAChangedPlanIsRefused();

    void dateOverrides_data();
    void dateOverrides();
};

void TestSegmentEditWrites::segmentMoveWritesBothDocuments() {
    Salon s;
    // A single lock spans all of R1, 570 to 645, under an id that doesn't name its time. Moving
    // 600 to 630 to B has to release it whole and lock A's remaining keys again, or A would be
    // shown as free at 09:30.
    s.seed(twoSegmentReservation(), {{"srv-1", lock("A", 570, 645, "R1")}});
    await(s.repo.moveReservationSegmentToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", "B", "Radnik B"));

    const QVariantMap r = s.reservation();
    // Only the keys inside 10:00 to 10:30 change hands. A keeps 09:30 and 10:30, and the flat
    // "usedSlotKeys" list checked next must be rebuilt to match this map.
    QCOMPARE(r.value("usedSlotKeysByEmployee").toMap(),
             (QVariantMap{{"A", QVariant(keys("A", {"09:30", "10:30"})).toList()},
                          {"B", QVariant(keys("B", {"10:00", "10:15"})).toList()}}));
    QCOMPARE(r.value("usedSlotKeys").toStringList(),
             plus(keys("A", {"09:30", "10:30"}), keys("B", {"10:00", "10:15"})));
    const QVariantList plan = r.value("segmentPlan").toList();
    QCOMPARE(plan[0].toMap().value("employeeId").toString(), QStringLiteral("A"));
    QCOMPARE(plan[1].toMap().value("employeeId").toString(), QStringLiteral("B"));
    QCOMPARE(plan[1].toMap().value("employeeName").toString(), QStringLiteral("Radnik B"));
    QCOMPARE(r.value("employeeId").toString(), QStringLiteral("A"));  // the reservation's own employee stays
    QCOMPARE(r.value("editedBy").toString(), QStringLiteral("owner"));
    QCOMPARE(r.value("editedByEmail").toString(), kEmail);
    QVERIFY(!r.value("editedByUid").toString().isEmpty());
    // The fixture stores no "editCount", so a missing count is taken as 0 and the first edit
    // writes 1.
    QCOMPARE(r.value("editCount").toLongLong(), qint64(1));
    QVERIFY(docs::isTimestamp(r.value("editedAt")));
    const QVariantMap record = r.value("lastOwnerEdit").toMap();
    QCOMPARE(record.value("type").toString(), QStringLiteral("segment_reassign"));
    QCOMPARE(record.value("fromEmployeeId").toString(), QStringLiteral("A"));
    QCOMPARE(record.value("toEmployeeId").toString(), QStringLiteral("B"));
    QCOMPARE(record.value("segmentName").toString(), QStringLiteral("Boja"));
    QCOMPARE(hmOf(record.value("startAt")) + "-" + hmOf(record.value("endAt")), QStringLiteral("10:00-10:30"));
    QCOMPARE(record.value("ownerEmail").toString(), kEmail);

    const QVariantMap used = *s.used();
    QCOMPARE(sortedKeys(used.value("keys")),
             plus(plus(keys("A", {"09:30", "10:30"}), keys("B", {"10:00", "10:15"})), keys("B", {"12:00", "12:15"})));
    // The lock stored under another id is gone; B holds the moved time, R2 keeps its own.
    QVERIFY(!used.value("l").toMap().contains("srv-1"));
    // 600-630 is the moved "Boja" and 720-750 is R2's lock at 12:00, which belongs to B as well
    // but to another reservation.
    QCOMPARE(locksOf(used, "B"), (QStringList{"600-630", "720-750"}));
    QVERIFY(!locksOf(used, "A").isEmpty());
    QCOMPARE(sortedKeys(used.value("k")), QStringList{"res_fen_0|2025-03-10|12:00"});

    // A second edit raises the count.
    await(s.repo.moveReservationSegmentToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", "C", "Radnik C"));
    QCOMPARE(s.reservation().value("editCount").toLongLong(), qint64(2));
    QVERIFY(!s.reservation().value("usedSlotKeysByEmployee").toMap().contains("B"));  // its only keys moved on
    QCOMPARE(locksOf(*s.used(), "B"), QStringList{"720-750"});
}

void TestSegmentEditWrites::segmentMoveRefusals_data() {
    QTest::addColumn<QVariantMap>("reservation");
    QTest::addColumn<QVariantMap>("otherLocks");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");  // empty: nothing happens at all
    const QVariantMap base = twoSegmentReservation();
    // Copies the base and replaces one field, so that each row has a single reason to be refused.
    auto with = [&](const QString &k, const QVariant &v) {
        QVariantMap m = base;
        m.insert(k, v);
        return m;
    };
    // failureOf() gives an empty string when the task succeeds. The comparison with the snapshots
    // then shows that such a drop writes nothing, not even the edit stamp or the count.
    QTest::newRow("dropped on its own employee") << base << QVariantMap{} << "A"
                                                 << "";
    // The other lock, 615 to 645, shares only 615 to 630 with "Boja" at 600 to 630. A partial
    // overlap is enough for a refusal.
    QTest::newRow("another reservation holds the target")
        << base << QVariantMap{{"R3_B_615_645", lock("B", 615, 645, "R3")}} << "B"
        << "Bad state: Ciljani zaposlenik više nema slobodan termin u tom rasponu.";
    // Here the clash is inside R1 itself: B already has its 10:15 key, so the message differs from
    // the one for another reservation's lock.
    QTest::newRow("the target already has the time")
        << with("usedSlotKeysByEmployee", QVariantMap{{"A", QVariant(keys("A", {"10:00", "10:15"})).toList()},
                                                      {"B", QVariant(keys("B", {"10:15"})).toList()}})
        << QVariantMap{} << "B"
        << "Bad state: Ciljani zaposlenik već ima segment na tom vremenu.";
    QTest::newRow("finished") << with("status", "done") << QVariantMap{} << "B"
                              << "Bad state: Možeš premještati samo pending ili confirmed rezervacije.";
    QTest::newRow("not segmented") << with("segmentedservices", false) << QVariantMap{} << "B"
                                   << "Bad state: Rezervacija nema segmentirani plan.";
    // The id becomes part of a document path, where slashes would address a document deeper down,
    // so it is refused before it is used.
    QTest::newRow("used-slots id is a path") << with("usedSlotsDocId", "2025-03-10/x/y") << QVariantMap{} << "B"
                                             << "Bad state: Rezervacija nema validne slot podatke.";
}

void TestSegmentEditWrites::segmentMoveRefusals() {
    QFETCH(QVariantMap, reservation);
    QFETCH(QVariantMap, otherLocks);
    QFETCH(QString, target);
    QFETCH(QString, message);
    Salon s;
    // Seeded twice on purpose. The block is cut from the intact reservation, as a desk would have
    // it on screen, and only then is the row's variant stored. Cut from the variant, the block
    // might not exist at all, as with the row that is not segmented.
    s.seed(twoSegmentReservation(), otherLocks);
    const ReservationBlock boja = s.block("Boja");
    s.seed(reservation, otherLocks);
    const QVariantMap before = s.reservation();
    const QVariantMap usedBefore = *s.used();
    QCOMPARE(failureOf(s.repo.moveReservationSegmentToEmployee(boja, OwnerBackend::kBusiness, "R1", target,
                                                               "Radnik " + target)),
             message);
    QCOMPARE(s.reservation(), before);
    QCOMPARE(*s.used(), usedBefore);
}

void TestSegmentEditWrites::oneSlotSegmentLocksTheWholeSlot() {
    // "Pranje" has one key (09:30). Moved to B, its lock covers the whole slot: another
    // reservation of B from 09:40 stands in the way, and B is busy until 09:45 afterwards.
    Salon s;
    // The one key gives 570 to 585 with the 15-minute slot, and R3's lock starts at 580. The two
    // share only the last five minutes, so a lock made for the start time alone would miss the
    // clash.
    s.seed(twoSegmentReservation(), {{"R3_B_580_600", lock("B", 580, 600, "R3")}});
    QCOMPARE(failureOf(s.repo.moveReservationSegmentToEmployee(s.block("Pranje"), OwnerBackend::kBusiness, "R1", "B",
                                                               "Radnik B")),
             QStringLiteral("Bad state: Ciljani zaposlenik više nema slobodan termin u tom rasponu."));

    // Seeding again without R3's lock clears B's morning, so the same move now goes through.
    s.seed(twoSegmentReservation(), {});
    await(s.repo.moveReservationSegmentToEmployee(s.block("Pranje"), OwnerBackend::kBusiness, "R1", "B", "Radnik B"));
    QCOMPARE(locksOf(*s.used(), "B"), (QStringList{"570-585", "720-750"}));
}

void TestSegmentEditWrites::segmentMoveCreatesMissingUsedSlots() {
    Salon s;
    QVariantMap r = twoSegmentReservation();
    // A holds nothing but the two keys of "Boja" here, so after the move B is the only employee
    // left in the map, and the new document has B's keys and a single lock.
    const QStringList a = keys("A", {"10:00", "10:15"});
    r.insert("usedSlotKeysByEmployee", QVariantMap{{"A", QVariant(a).toList()}});
    s.seed(r, {}, false);
    QVERIFY(!s.used());
    await(s.repo.moveReservationSegmentToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", "B", "Radnik B"));
    const QVariantMap used = *s.used();
    QCOMPARE(sortedKeys(used.value("keys")), keys("B", {"10:00", "10:15"}));
    QCOMPARE(sortedKeys(used.value("l")), QStringList{"R1_B_600_630"});
    QVERIFY(docs::isTimestamp(used.value("updatedAt")));
    QCOMPARE(s.reservation().value("usedSlotKeysByEmployee").toMap().keys(), QStringList{"B"});

    // A used-slots document that cannot be read stops the edit before anything is written.
    s.b.cloud().seed(s.b.usedSlotsPath(kWritesDay), {{"l", "broken"}});
    const QVariantMap before = s.reservation();
    QCOMPARE(failureOf(s.repo.moveReservationSegmentToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", "A",
                                                               "Radnik A")),
             QStringLiteral("Bad state: Neispravan dokument zauzetih termina: polje \"l\" nije mapa."));
    QCOMPARE(s.reservation(), before);
}

void TestSegmentEditWrites::wholeMoveToOneEmployee() {
    // The keys lie on A and C; everything goes to B, in one lock per run of keys.
    Salon s;
    // The keys are split between A and C although the plan names A for both active segments. The
    // expected result has everything on B in the keys, the locks and the plan alike.
    QVariantMap r = twoSegmentReservation();
    r.insert("usedSlotKeysByEmployee", QVariantMap{{"A", QVariant(keys("A", {"09:30"})).toList()},
                                                   {"C", QVariant(keys("C", {"10:00", "10:15"})).toList()}});
    r.insert("usedSlotKeys", QVariant(plus(keys("A", {"09:30"}), keys("C", {"10:00", "10:15"}))).toList());
    // The blanks around the key are deliberate: the edit trims it, and the checks below expect the
    // bare key both here and in the flat "usedSlotKeys" list.
    r.insert("usedEquipmentKeys", QVariantList{" res_fen_0|2025-03-10|10:00 "});
    s.seed(r, {{"R1_A_570_585", lock("A", 570, 585, "R1")}, {"R1_C_600_630", lock("C", 600, 630, "R1")}});
    await(s.repo.moveWholeSegmentedReservationToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", 0xFF00AA00,
                                                         "B", "Radnik B"));

    const QVariantMap stored = s.reservation();
    const QStringList bKeys = keys("B", {"09:30", "10:00", "10:15"});
    QCOMPARE(stored.value("usedSlotKeysByEmployee").toMap(), (QVariantMap{{"B", QVariant(bKeys).toList()}}));
    QCOMPARE(stored.value("usedSlotKeys").toStringList(), plus(bKeys, {"res_fen_0|2025-03-10|10:00"}));
    QCOMPARE(stored.value("usedEquipmentKeys").toStringList(), QStringList{"res_fen_0|2025-03-10|10:00"});
    for (const char *field : {"employeeId", "primaryEmployeeId"})
        QCOMPARE(stored.value(field).toString(), QStringLiteral("B"));
    QCOMPARE(stored.value("primaryEmployeeName").toString(), QStringLiteral("Radnik B"));
    // Compared as a 64-bit number, because 0xFF00AA00 is 4278233600 and does not fit a signed
    // 32-bit int.
    QCOMPARE(stored.value("employeeColor").toLongLong(), qint64(0xFF00AA00));
    const QVariantList plan = stored.value("segmentPlan").toList();
    QCOMPARE(plan[0].toMap().value("employeeId").toString(), QStringLiteral("B"));
    QCOMPARE(plan[1].toMap().value("employeeId").toString(), QStringLiteral("B"));
    QVERIFY(!plan[2].toMap().contains("employeeId"));  // the passive segment has none
    QCOMPARE(stored.value("lastOwnerEdit").toMap().value("type").toString(),
             QStringLiteral("whole_segmented_reassign"));
    QVERIFY(!stored.value("lastOwnerEdit").toMap().contains("segmentName"));

    const QVariantMap used = *s.used();
    QVERIFY(locksOf(used, "A").isEmpty());
    QVERIFY(locksOf(used, "C").isEmpty());
    // The keys 09:30, 10:00 and 10:15 form two runs, as 09:45 is missing. That gives 570-585 and
    // 600-630 rather than one lock over the gap, so B stays free from 09:45 to 10:00.
    QCOMPARE(locksOf(used, "B"), (QStringList{"570-585", "600-630", "720-750"}));
    // The equipment key is in the reservation's "usedSlotKeys" but is not added to the day's
    // "keys" by this move, which changes employees and not equipment.
    QCOMPARE(sortedKeys(used.value("keys")), plus(bKeys, keys("B", {"12:00", "12:15"})));
    QCOMPARE(sortedKeys(used.value("k")), QStringList{"res_fen_0|2025-03-10|12:00"});  // equipment entries stay

    // Again to B, who now holds everything: the same keys and locks, and the edit is stamped.
    await(s.repo.moveWholeSegmentedReservationToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", 0xFF00AA00,
                                                         "B", "Radnik B"));
    // Unlike a single segment dropped on its own employee, which writes nothing, this repeated
    // move counts as an edit.
    QCOMPARE(s.reservation().value("editCount").toLongLong(), qint64(2));
    QCOMPARE(locksOf(*s.used(), "B"), (QStringList{"570-585", "600-630", "720-750"}));
}

// Two desks drop a segment at once, each from what it read: R1's "Boja" (from A) and R3's
// (from C) both onto B's lane at 10:00, or R1's "Boja" onto two lanes. One move lands; the other
// runs again on what is stored then and is refused, so that no lane holds the time twice and
// no lock is left behind on a lane the plan no longer names.
void TestSegmentEditWrites::segmentMovesOfTwoDesks_data() {
    QTest::addColumn<QString>("second");  // the reservation the second desk drags
    QTest::addColumn<QString>("secondTarget");
    QTest::addColumn<QString>("refusal");  // of the move that lands last
    QTest::newRow("two segments onto one lane") << "R3"
                                                << "B"
                                                << "Ciljani zaposlenik više nema slobodan termin u tom rasponu.";
    // Both desks drag the segment away from A. Once the first move has landed, A no longer holds
    // the 10:00 and 10:15 keys, so the later one finds nothing to move from the employee its block
    // names.
    QTest::newRow("one segment onto two lanes") << "R1"
                                                << "C"
                                                << "Ne mogu pronaći slot lockove za izabrani segment.";
}

void TestSegmentEditWrites::segmentMovesOfTwoDesks() {
    QFETCH(QString, second);
    QFETCH(QString, secondTarget);
    QFETCH(QString, refusal);
    Salon s;
    s.seed(twoSegmentReservation(),
           {{"R1_A_570_585", lock("A", 570, 585, "R1")}, {"R1_A_600_630", lock("A", 600, 630, "R1")}});
    QStringList reservations{"R1"};
    ReservationBlock secondBlock = s.block("Boja");
    if (second == "R3") {
        const QVariantMap r3 = oneSegmentReservation("C");
        s.seedAnother("R3", r3, {{"R3_C_600_630", lock("C", 600, 630, "R3")}});
        // value(0) gives a default block if nothing could be cut, and the check on the segment
        // name below catches that before any move is started.
        secondBlock = ReservationBlock::fromDocMany("R3", r3).value(0);
        reservations << "R3";
    }
    QCOMPARE(secondBlock.segmentName.value_or(QString()), QStringLiteral("Boja"));
    // A client of its own for the second desk, so that the two moves meet only in the backend. It
    // has to outlive both `otherRepo` and the move started through it.
    const std::unique_ptr<docs::Firestore> otherDesk = s.b.cloud().newClient();
    const OwnerSegmentEditsRepo otherRepo(*otherDesk, s.b.auth());

    // A QCoro task runs from the call up to its first suspension, so both moves are under way
    // before either is awaited. Awaiting the first before starting the second would remove the
    // race this test is about.
    QCoro::Task<void> first =
        s.repo.moveReservationSegmentToEmployee(s.block("Boja"), OwnerBackend::kBusiness, "R1", "B", "Radnik B");
    QCoro::Task<void> then = otherRepo.moveReservationSegmentToEmployee(secondBlock, OwnerBackend::kBusiness, second,
                                                                        secondTarget, "Radnik " + secondTarget);
    const QStringList failures{failureOf(std::move(first)), failureOf(std::move(then))};
    // Either desk may win, so the check asks for one refusal and one success without saying which
    // is which.
    QVERIFY2(failures.filter("Bad state: " + refusal).size() == 1 && failures.contains(QString()),
             qPrintable(failures.join(" | ")));

    // The 10:00-10:30 locks are exactly those of the stored plans: one per "Boja", on its employee.
    QStringList expected, held;
    // The expected locks come from the stored plans, because the winner is not known beforehand.
    // With R1 and R3 the result is "B:R1" and "C:R3" if R1's move lands, or "A:R1" and "B:R3" if
    // the other does.
    for (const QString &id : reservations) {
        for (const QVariant &e : s.b.fields(s.b.reservationPath(id))->value("segmentPlan").toList()) {
            if (e.toMap().value("segmentName") == "Boja")
                expected << e.toMap().value("employeeId").toString() + ":" + id;
        }
    }
    // Taken over all employees, so a lock left behind on a lane that the plan has given up appears
    // as an extra entry. Both lists are sorted before the comparison, since their sources have
    // different orders.
    for (const auto &l : booking::UsedSlotMonthData::fromStoredMap(*s.used()).employeeLocks) {
        if (l.startMinute == 600 && l.endMinute == 630) held << l.employeeId + ":" + l.reservationId;
    }
    expected.sort();
    held.sort();
    QCOMPARE(held, expected);
}

void TestSegmentEditWrites::durationEditWritesBothDocuments() {
    // Entries without readable times are not shown by the editor and are left out.
    Salon s;
    QVariantMap stored = threeSegmentReservationWrites();
    QVariantList plan = stored.value("segmentPlan").toList();
    // This entry has a start but no end, and the "x" appended below is not a map at all.
    // Prepending it moves segment A to stored index 1, which is why shownSegment() is asked for 1
    // and not 0.
    plan.prepend(QVariantMap{
        {"kind", "active"}, {"employeeId", "A"}, {"segmentName", "bez vremena"}, {"startAt", tsWrites(9, 0)}});
    plan.append("x");
    stored.insert("segmentPlan", plan);
    s.seed(stored, threeSegmentLocks());
    await(
        s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, 45, 15, "R1", shownSegment(stored, 1)));

    const QVariantMap r = s.reservation();
    QStringList times;
    for (const QVariant &e : r.value("segmentPlan").toList()) {
        times << hmOf(e.toMap().value("startAt")) + "-" + hmOf(e.toMap().value("endAt"));
    }
    // Only the three timed entries remain. A grows from 30 to 45 minutes, and both later segments
    // move by the same 15 while keeping their own length.
    QCOMPARE(times, (QStringList{"09:00-09:45", "09:45-10:15", "10:15-10:45"}));
    QCOMPARE(hmOf(r.value("startAt")) + "-" + hmOf(r.value("endAt")), QStringLiteral("09:00-10:45"));
    // The span is now 09:00 to 10:45, which is 105 minutes. The fixture has no "slots" field, so
    // the edit writes one, whereas the entry in "services" is raised from 90.
    QCOMPARE(r.value("slots").toList().value(0).toMap().value("durationMin").toLongLong(), qint64(105));
    QCOMPARE(r.value("services").toList().value(0).toMap().value("durationMin").toLongLong(), qint64(105));
    QCOMPARE(r.value("usedSlotKeysByEmployee").toMap(),
             (QVariantMap{{"A", QVariant(keys("A", {"09:00", "09:15", "09:30"})).toList()},
                          {"B", QVariant(keys("B", {"10:15", "10:30"})).toList()}}));
    QCOMPARE(r.value("editCount").toLongLong(), qint64(3));
    const QVariantMap record = r.value("lastOwnerEdit").toMap();
    QCOMPARE(record.value("type").toString(), QStringLiteral("segment_duration_edit"));
    QCOMPARE(record.value("oldDurationMin").toLongLong(), qint64(30));
    QCOMPARE(record.value("newDurationMin").toLongLong(), qint64(45));
    QCOMPARE(r.value("editedByEmail").toString(), kEmail);

    const QVariantMap used = *s.used();
    // B's old 10:00 key must be gone from the day as well: C now starts at 10:15, and a key left
    // behind would block a free slot.
    QCOMPARE(sortedKeys(used.value("keys")),
             plus(plus(keys("A", {"09:00", "09:15", "09:30"}), keys("B", {"10:15", "10:30"})),
                  keys("B", {"12:00", "12:15"})));
    QCOMPARE(locksOf(used, "A"), QStringList{"540-585"});
    QCOMPARE(locksOf(used, "B"), (QStringList{"615-645", "720-750"}));  // "srv-1" released by its "r"
}

void TestSegmentEditWrites::durationChecksBeforeAnyRead_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("message");
    // Both values are invalid here, and the message about the length shows that it is checked
    // before the period.
    QTest::newRow("zero length") << 0 << 0 << "Bad state: Novo trajanje segmenta mora biti veće od 0.";
    QTest::newRow("zero period") << 45 << 0 << "Bad state: Neispravan period slota.";
    // 50 is not a multiple of 15, so the segment would end between two slots and its keys could
    // not describe it.
    QTest::newRow("off the period") << 50 << 15 << "Bad state: Trajanje segmenta mora pratiti period slota.";
    // The contrast to the rows above: with 45 and 15 all checks on the arguments pass, and the
    // first failure comes from the missing reservation.
    QTest::newRow("then the read") << 45 << 15 << "Bad state: Rezervacija ne postoji.";
}

void TestSegmentEditWrites::durationChecksBeforeAnyRead() {
    QFETCH(int, length);
    QFETCH(int, period);
    QFETCH(QString, message);
    Salon s;  // no reservation R7: a read would fail with "Rezervacija ne postoji."
    QCOMPARE(failureOf(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, length, period, "R7",
                                                                      calendar::SegmentAddress())),
             message);
}

void TestSegmentEditWrites::durationRefusals_data() {
    QTest::addColumn<QVariantMap>("reservation");
    QTest::addColumn<QVariantMap>("business");  // empty: segment editing on
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    const QVariantMap base = threeSegmentReservationWrites();
    QVariantMap late = base;
    // Lengthening the first segment to 45 minutes pushes the second to 23:45-24:00. Its end is
    // 00:00 of the next day, so ending exactly at midnight is already refused.
    late.insert("segmentPlan", QVariantList{segmentWrites("active", "A", "A", 23, 0, 23, 30),
                                            segmentWrites("passive", "", "B", 23, 30, 23, 45)});
    QTest::newRow("pushed past midnight")
        << late << QVariantMap{} << 0 << 45 << "Bad state: Segment ne može preći u drugi dan.";
    QTest::newRow("segment editing off") << base
                                         << QVariantMap{{"name", "Salon Ana"}, {"ft", QVariantMap{{"sg", false}}}} << 0
                                         << 45 << "Bad state: Uređivanje segmenata nije uključeno za ovaj salon.";
    // The plan has the indexes 0 to 2, so 3 is the first one past its end.
    QTest::newRow("no such segment") << base << QVariantMap{} << 3 << 45 << "Bad state: Traženi segment ne postoji.";
    // C starts at 10:00, and 150 minutes take it to 12:30, over R2's lock on B from 720 to 750.
    QTest::newRow("into another reservation's lock")
        << base << QVariantMap{} << 2 << 150 << "Bad state: Nema slobodnog rasporeda za segment \"C\" u tom vremenu.";
    // 09:00 plus 495 minutes is 17:15, a quarter of an hour after the shift ends. 495 is 33 slots
    // of 15, so the check on the period lets it through.
    QTest::newRow("past the shift") << base << QVariantMap{} << 0 << 495
                                    << "Bad state: Nema slobodnog rasporeda za segment \"A\" u tom vremenu.";
}

void TestSegmentEditWrites::durationRefusals() {
    QFETCH(QVariantMap, reservation);
    QFETCH(QVariantMap, business);
    QFETCH(int, index);
    QFETCH(int, length);
    QFETCH(QString, message);
    Salon s;
    // Salon has already stored a business with segment editing on, so only a row that brings its
    // own replaces it.
    if (!business.isEmpty()) s.b.cloud().seed(OwnerBackend::kBusinessPath, business);
    s.seed(reservation, threeSegmentLocks());
    const QVariantMap before = s.reservation();
    const QVariantMap usedBefore = *s.used();
    QCOMPARE(failureOf(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, length, 15, "R1",
                                                                      shownSegment(reservation, index))),
             message);
    // Both documents are compared whole, so a half-written edit or a stray stamp would show up,
    // not just a changed time.
    QCOMPARE(s.reservation(), before);
    QCOMPARE(*s.used(), usedBefore);
}

void TestSegmentEditWrites::durationWithoutStoredReservationId() {
    // Without "reservationId" the document id names the reservation's locks: its own locks
    // never block the edit, and the new ones carry that id. Another reservation's lock does.
    Salon s;
    QVariantMap r = threeSegmentReservationWrites();
    r.remove("reservationId");
    s.seed(r, threeSegmentLocks());
    await(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, 15, 15, "R1", shownSegment(r, 2)));
    const QVariantMap used = *s.used();
    QCOMPARE(locksOf(used, "B"), (QStringList{"600-615", "720-750"}));
    QCOMPARE(used.value("l").toMap().value("R1_B_600_615").toMap().value("r").toString(), QStringLiteral("R1"));

    s.seed(r, threeSegmentLocks());
    QVariantMap l = s.used()->value("l").toMap();
    l.insert("R9_B_630_660", lock("B", 630, 660, "R9"));
    // Adds R9's lock to the day that has just been seeded, keeping the keys and the other locks. A
    // grown to 45 minutes moves C to 615-645, which meets R9 at 630. The message names C, the
    // segment that no longer fits, and not the edited one.
    s.b.cloud().seed(s.b.usedSlotsPath(kWritesDay), {{"keys", s.used()->value("keys")}, {"l", l}});
    QCOMPARE(failureOf(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, 45, 15, "R1",
                                                                      shownSegment(r, 0))),
             QStringLiteral("Bad state: Nema slobodnog rasporeda za segment \"C\" u tom vremenu."));
}

void TestSegmentEditWrites::durationAllocatesAFreeEquipmentUnit() {
    // Two hair dryers; R2 holds unit 0 at 10:00 (and stored off the grid), so the longer
    // reservation gets unit 1; its own old unit-0 keys are released.
    Salon s;
    QVariantMap r = threeSegmentReservationWrites();
    const QStringList own{"res_fen_0|2025-03-10|09:00", "res_fen_0|2025-03-10|09:15"};
    r.insert("equipmentRequirements", QVariantMap{{"fen", 2}});
    r.insert("usedEquipmentKeys", QVariant(own).toList());
    // The equipment keys are put into the flat list too, from where seed() copies them into the
    // day's "keys". They are then stored under both "k" and "keys", and the checks below make sure
    // that they are released from both.
    r.insert("usedSlotKeys", QVariant(r.value("usedSlotKeys").toStringList() + own).toList());
    // Replaces the template's "k" before seed() writes it. The key at 10:05 matches no slot start,
    // yet it falls within the slot from 10:00 to 10:15, so comparing keys for equality alone would
    // take unit 0 for free.
    s.usedSlots.insert("k", keyMap(own + QStringList{"res_fen_0|2025-03-10|10:05"}));
    s.seed(r, threeSegmentLocks());
    await(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, 45, 15, "R1", shownSegment(r, 0)));

    const QStringList equipment = s.reservation().value("usedEquipmentKeys").toStringList();
    QCOMPARE(equipment.size(), 7);  // 09:00 to 10:30 by 15 minutes
    QCOMPARE(equipment.first(), QStringLiteral("res_fen_1|2025-03-10|09:00"));
    const QVariantMap used = *s.used();
    QVERIFY(!used.value("k").toMap().contains(own.first()));
    QVERIFY(used.value("k").toMap().contains("res_fen_1|2025-03-10|10:30"));
    QVERIFY(used.value("keys").toMap().contains("res_fen_1|2025-03-10|10:30"));
    QVERIFY(!used.value("keys").toMap().contains(own.first()));

    // Both units taken at 10:15: no allocation, nothing written.
    s.usedSlots.insert("k", keyMap({"res_fen_0|2025-03-10|10:00", "res_fen_1|2025-03-10|10:15"}));
    QVariantMap withEquipment = threeSegmentReservationWrites();
    withEquipment.insert("equipmentRequirements", QVariantMap{{"fen", 2}});
    s.seed(withEquipment, threeSegmentLocks());
    const QVariantMap before = s.reservation();
    QCOMPARE(failureOf(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, 45, 15, "R1",
                                                                      shownSegment(withEquipment, 0))),
             QStringLiteral("Bad state: Nema slobodnog pribora za novo trajanje rezervacije."));
    QCOMPARE(s.reservation(), before);
}

// The editor lists the plan as the reservation screens read it (an entry of no length too,
// ordered by start) and previews the change; what is stored afterwards is that preview, entry
// for entry, whatever the stored order and wherever an entry of no length stands.
void TestSegmentEditWrites::durationSavesWhatThePreviewShowed_data() {
    QTest::addColumn<QVariantList>("plan");
    QTest::addColumn<int>("position");  // of the edited entry in the stored plan
    QTest::addColumn<int>("length");
    const QVariantMap a = segmentWrites("active", "A", "A", 9, 0, 9, 30),
                      b = segmentWrites("passive", "", "B", 9, 30, 10, 0),
                      c = segmentWrites("active", "B", "C", 10, 0, 10, 30);
    // "Priprema" starts and ends at 09:00, together with A. Position 1 is A in the stored plan,
    // and the edit must not hit the empty entry that has the same start.
    QTest::newRow("an entry of no length first")
        << QVariantList{segmentWrites("passive", "", "Priprema", 9, 0, 9, 0), a, b, c} << 1 << 45;
    QTest::newRow("an entry of no length between")
        << QVariantList{a, segmentWrites("passive", "", "Oznaka", 9, 30, 9, 30), b, c} << 3 << 15;
    // The editor shows A first because it orders by start, but A is at index 1 in the stored plan.
    // Mixing up the two positions would lengthen another segment.
    QTest::newRow("stored out of order") << QVariantList{c, a, b} << 1 << 45;
}

void TestSegmentEditWrites::durationSavesWhatThePreviewShowed() {
    QFETCH(QVariantList, plan);
    QFETCH(int, position);
    QFETCH(int, length);
    Salon s;
    QVariantMap r = threeSegmentReservationWrites();
    r.insert("segmentPlan", plan);
    s.seed(r, threeSegmentLocks());

    QList<SegmentPlanEditorItem> items;
    // v.index is the entry's place in the stored plan and travels with the item, so an item still
    // finds its entry after sorting.
    for (const ReservationSegmentViewItem &v : parseReservationSegmentPlan(s.reservation()))
        items.append({v.index, v.segmentName, v.serviceName, v.employeeName, v.kind, v.start, v.end, v.segmentId});
    const SegmentDurationEditRequest request{position, length};
    const QList<SegmentPlanEditorItem> preview = previewSegmentDurationChange(items, length, position);
    await(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, length, 15, "R1",
                                                         segmentAddressOf(items, request)));

    const QVariantList stored = s.reservation().value("segmentPlan").toList();
    // An entry of no length is kept, unlike one without readable times, which the edit drops.
    QCOMPARE(stored.size(), plan.size());
    QStringList shown, saved;
    for (const SegmentPlanEditorItem &p : preview) {
        shown << p.title() + " " + p.start.toString("HH:mm") + "-" + p.end.toString("HH:mm");
        // Looked up by stored index and not by the order of the preview. The comparison therefore
        // also fails if the edit rearranges the plan as it saves it.
        const QVariantMap e = stored.value(p.index).toMap();
        saved << e.value("segmentName").toString() + " " + storedTimes(QVariantList{e}).join(QString());
    }
    QCOMPARE(saved, shown);
}

// An entry changed by another desk since the editor read it is not edited: nothing is written.
void TestSegmentEditWrites::durationOfAChangedPlanIsRefused() {
    Salon s;
    const QVariantMap shown = threeSegmentReservationWrites();
    s.seed(shown, threeSegmentLocks());
    QVariantMap changed = shown;
    QVariantList plan = changed.value("segmentPlan").toList();
    // Same name, employee and start; only the end differs, 09:15 instead of 09:30. That is enough
    // for the segment not to count as the one the editor showed.
    plan[0] = segmentWrites("active", "A", "A", 9, 0, 9, 15);
    changed.insert("segmentPlan", plan);
    s.seed(changed, threeSegmentLocks());
    const QVariantMap before = s.reservation();
    // The address is made from `shown`, the plan as it was before the change, while the repository
    // reads `changed`.
    QCOMPARE(failureOf(s.repo.editSegmentedReservationSegmentDuration(OwnerBackend::kBusiness, 45, 15, "R1",
                                                                      shownSegment(shown, 0))),
             "Bad state: " + detail::segmentPlanChangedMessage());
    QCOMPARE(s.reservation(), before);
}

void TestSegmentEditWrites::dateOverrides_data() {
    QTest::addColumn<QVariantMap>("overrides");
    QTest::addColumn<bool>("can");
    const QVariantMap open{{"enabled", true}, {"shift", QVariantMap{{"start", "09:00"}, {"end", "12:00"}}}};
    QTest::newRow("no override: the weekday's day off") << QVariantMap{} << false;
    QTest::newRow("an override opens the date") << QVariantMap{{"2025-03-09", open}} << true;
    // 16 March is a Sunday as well: an override counts for its own date, not for its weekday.
    QTest::newRow("an override of another date") << QVariantMap{{"2025-03-16", open}} << false;
    // Keys are matched as text in the yyyy-MM-dd form, so a date written without its leading zeros
    // is not found.
    QTest::newRow("an override keyed by another spelling") << QVariantMap{{"2025-3-9", open}} << false;
    // Ends at 09:30 while the range asked for runs until 10:00, so opening the day is not enough.
    QTest::newRow("an override too short")
        << QVariantMap{{"2025-03-09", QVariantMap{{"enabled", true}, {"start", "09:00"}, {"end", "09:30"}}}} << false;
}

void TestSegmentEditWrites::dateOverrides() {
    // Sunday 9 March 2025, 09:00-10:00; the employee does not work Sundays.
    QFETCH(QVariantMap, overrides);
    QFETCH(bool, can);
    // "days" is empty, so the weekday gives no hours and the answer depends on the override alone.
    const Employee e =
        Employee::fromMap("A", {{"availability", QVariantMap{{"days", QVariantMap{}}, {"dateOverrides", overrides}}}});
    const QDate sunday(2025, 3, 9);
    QCOMPARE(detail::employeeCanTakeRange("2025-03-09", "sun", e, QDateTime(sunday, QTime(9, 0)),
                                          QDateTime(sunday, QTime(10, 0)), {}, 15),
             can);
}

ZD_REGISTER_TEST(TestSegmentEditWrites)
#include "tst_segment_edit_writes.moc"
