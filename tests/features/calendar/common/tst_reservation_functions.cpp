// The reservation functions end to end: the desk's repository and mutations call the backend's
// functions, and the stored documents show what they did.

#include "owner_backend.h"
#include "shared/base/app_error.h"
#include "shared/booking/used_slot_month_data.h"

#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/common/used_slots_repo.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace calendar;
using slottests::failureOf;
using slottests::OwnerBackend;
using testsupport::await;

namespace {

// Whether employee `employee` has a lock over [start, end) on the day.
bool locked(const QVariantMap &usedSlots, const QString &employee, int start, int end) {
    // The loop reads a data member of a temporary, whose life the range-for extends. If
    // employeeLocks became a function returning a reference, the temporary could be gone before
    // the first pass.
    for (const auto &lock : booking::UsedSlotMonthData::fromStoredMap(usedSlots).employeeLocks) {
        // Both ranges are half open, so touching is not overlapping: a lock of 540 to 570 does not
        // count for a query of 570 to 600, because 570 < 570 is false.
        if (lock.employeeId == employee && lock.startMinute < end && start < lock.endMinute) return true;
    }
    return false;
}

// Seeding takes no date, so this must stay the day on which OwnerBackend places its reservations.
// With another day the used-slots lookups would miss them.
const QString kFunctionsDay = QStringLiteral("2025-03-10");

}  // namespace

// Each test builds its own OwnerBackend, seeds reservations and waits for the call to finish
// before it reads the documents back. The tests share no stored data. Refusals are compared as the
// text the repository or the mutations report, which wraps the function's own message and leaves
// out its error code.
class TestReservationFunctions : public QObject {
    Q_OBJECT
private slots:
    void cancelReleasesTheTime();
    void cancelledTimeIsFreeForTheCalendar();
    void denyAndRefusals();
    void approvals();
    void workAllocations();
    void callerWithoutAccessChangesNothing();
};

void TestReservationFunctions::cancelReleasesTheTime() {
    OwnerBackend b;
    // Both reservations start at 09:00 but with different employees, so the release has to tell
    // them apart by more than the time. 9 x 60 = 540, and 30 minutes later is 570.
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    b.seedReservation("R2", "pending", "B", QTime(9, 0), 30);
    // Without this check the later test for a freed time would also pass if seeding had never
    // created the lock.
    QVERIFY(locked(*b.fields(b.usedSlotsPath(kFunctionsDay)), "A", 540, 570));

    await(b.repo().cancelReservation(OwnerBackend::kBusiness, "Nedostupan radnik", "R1"));

    const QVariantMap r1 = *b.fields(b.reservationPath("R1"));
    QCOMPARE(r1.value("status").toString(), QStringLiteral("cancelled"));
    QCOMPARE(r1.value("cancelReason").toString(), QStringLiteral("Nedostupan radnik"));
    // The sentinel that the plan carries has become a real timestamp in the stored document.
    QVERIFY(docs::isTimestamp(r1.value("updatedAt")));
    const QVariantMap used = *b.fields(b.usedSlotsPath(kFunctionsDay));
    QVERIFY(!locked(used, "A", 540, 570));  // the time is free for a new booking
    QVERIFY(locked(used, "B", 540, 570));   // the other reservation keeps its own
    // The seeded keys run in steps of 15 minutes, so B's half hour gives 09:00 and 09:15. A's two
    // keys are gone from the same map.
    QCOMPARE(used.value("keys").toMap().keys(), (QStringList{"B|2025-03-10|09:00", "B|2025-03-10|09:15"}));
    QVERIFY(docs::isTimestamp(used.value("updatedAt")));
}

// What the owner sees: the calendar drops the cancelled reservation, and the same time can be
// booked again.
void TestReservationFunctions::cancelledTimeIsFreeForTheCalendar() {
    OwnerBackend b;
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    SlotGlobalListener listener(b.cloud().firestore());
    listener.attach(OwnerBackend::kBusiness, OwnerBackend::at(QTime(0, 0)));
    // The listener fills asynchronously. Waiting for the first block proves that it has the
    // reservation; without it the emptiness checks after the cancellation could pass before any
    // data had arrived.
    QVERIFY(testsupport::waitFor([&] { return listener.blocks().size() == 1; }));

    await(b.repo().cancelReservation(OwnerBackend::kBusiness, "Dupla rezervacija", "R1"));
    QVERIFY(testsupport::waitFor([&] { return listener.activeDocs().isEmpty(); }));
    QVERIFY(listener.blocks().isEmpty());
    // The cancelled reservation stays in allDocs while activeDocs and blocks drop it. value(0)
    // returns a default entry if there is none, so a missing document fails the comparison and
    // does not crash the test.
    QCOMPARE(listener.allDocs().value(0).status, QStringLiteral("cancelled"));

    // A second reader of the same day: the listener shows reservations, while this fetch shows
    // whether the used slots themselves were released.
    const booking::UsedSlotMonthData month =
        await(calendar::UsedSlotsRepo(b.cloud().firestore())
                  .fetchMonthData(base::BusinessPath::fromParts("sarajevo", OwnerBackend::kBusinessId), kFunctionsDay));
    QVERIFY(!month.usedKeys.contains("A|2025-03-10|09:00"));
    QVERIFY(month.employeeLocks.isEmpty());
    // The same employee and time under a new id. The block must then belong to R3, not to a
    // revived R1.
    b.seedReservation("R3", "confirmed", "A", QTime(9, 0), 30);
    QVERIFY(testsupport::waitFor([&] { return listener.blocks().size() == 1; }));
    QCOMPARE(listener.blocks()[0].docId, QStringLiteral("R3"));
    QVERIFY(locked(*b.fields(b.usedSlotsPath(kFunctionsDay)), "A", 540, 570));
}

void TestReservationFunctions::denyAndRefusals() {
    OwnerBackend b;
    b.seedReservation("R1", "pending");
    await(b.repo().denyReservation(OwnerBackend::kBusiness, "R1"));
    const QVariantMap r1 = *b.fields(b.reservationPath("R1"));
    QCOMPARE(r1.value("status").toString(), QStringLiteral("denied"));
    // Denying takes no reason from the caller; this fixed text is what ends up stored.
    QCOMPARE(r1.value("cancelReason").toString(), QStringLiteral("owner_denied"));

    // R1 was denied just above, so a later cancellation is refused as well.
    QCOMPARE(failureOf(b.repo().cancelReservation(OwnerBackend::kBusiness, "Drugo", "R1")),
             QStringLiteral(
                 "Bad state: Serverska izmjena nije uspjela: Exception: Rezervacija je već otkazana ili odbijena."));
    QCOMPARE(failureOf(b.repo().cancelReservation(OwnerBackend::kBusiness, "Drugo", "R9")),
             QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: Rezervacija ne postoji."));
    // The id is refused for its form before a document is looked up, so the message names the
    // field and does not say that the reservation is missing.
    QCOMPARE(failureOf(b.repo().cancelReservation(OwnerBackend::kBusiness, "Drugo", "../R1")),
             QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: Neispravan zahtjev: polje "
                            "\"reservationId\" nije ispravno."));
}

void TestReservationFunctions::approvals() {
    OwnerBackend b;
    const QVariantMap waiting{{"approvalRequirements", QVariantList{"consultation", "health_card"}},
                              {"approvalReviews", QVariantMap{{"consultation", QVariantMap{{"status", "pending"}}},
                                                              {"health_card", QVariantMap{{"status", "pending"}}}}}};
    // R1 holds 600 to 630 and R2 holds 660 to 675, for different employees, so the lock checks
    // below cannot mistake one for the other.
    b.seedReservation("R1", "approval_pending", "A", QTime(10, 0), 30, waiting);
    b.seedReservation("R2", "approval_pending", "B", QTime(11, 0), 15, waiting);
    const OwnerReservationServerMutations mutations;

    await(mutations.reviewBookingApproval(true, OwnerBackend::kBusiness, "", "consultation", "R1"));
    QVariantMap r1 = *b.fields(b.reservationPath("R1"));
    QCOMPARE(r1.value("status").toString(), QStringLiteral("approval_pending"));
    QCOMPARE(r1.value("approvalReviews").toMap().value("consultation").toMap().value("status").toString(),
             QStringLiteral("approved"));
    // Blanks and capitals in the kind are tolerated: it still reaches the stored health_card
    // review, which was the last one open.
    await(mutations.reviewBookingApproval(true, OwnerBackend::kBusiness, "", " Health_Card ", "R1"));
    r1 = *b.fields(b.reservationPath("R1"));
    QCOMPARE(r1.value("status").toString(), QStringLiteral("confirmed"));
    // Confirming must keep the time held; only the rejection of R2 below frees its slot.
    QVERIFY(locked(*b.fields(b.usedSlotsPath(kFunctionsDay)), "A", 600, 630));

    await(mutations.reviewBookingApproval(false, OwnerBackend::kBusiness, " Nepotpun karton ", "health_card", "R2"));
    const QVariantMap r2 = *b.fields(b.reservationPath("R2"));
    QCOMPARE(r2.value("status").toString(), QStringLiteral("denied"));
    QCOMPARE(r2.value("approvalReviews").toMap().value("health_card").toMap().value("reason").toString(),
             QStringLiteral("Nepotpun karton"));
    QVERIFY(!locked(*b.fields(b.usedSlotsPath(kFunctionsDay)), "B", 660, 675));

    // The consultation of R2 was never decided, but the reservation is already denied, and its
    // status settles the matter.
    QCOMPARE(failureOf(mutations.reviewBookingApproval(true, OwnerBackend::kBusiness, "", "consultation", "R2")),
             QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: Rezervacija ne čeka odobrenje."));
}

void TestReservationFunctions::workAllocations() {
    OwnerBackend b;
    // There is one service, so 0 is the only valid service index.
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30,
                      {{"services", QVariantList{QVariantMap{{"id", "s1"}, {"name", "Boja"}, {"price", qint64(40)}}}}});
    const QList<QVariantMap> allocations{{{"employeeId", "B"},
                                          {"employeeName", "Ana"},
                                          {"amount", 12.5},
                                          {"serviceIndex", 0},
                                          {"serviceId", "s1"},
                                          {"componentType", "service"}}};
    // The indexes are plain int here, while the plan tests use qint64 and double, so this also
    // shows that the call carries them through.
    await(OwnerReservationServerMutations().setWorkAllocations(OwnerBackend::kBusiness, "R1", allocations));
    const QVariantList stored = b.fields(b.reservationPath("R1"))->value("workAllocations").toList();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].toMap().value("amount").toDouble(), 12.5);
    QCOMPARE(stored[0].toMap().value("employeeName").toString(), QStringLiteral("Ana"));

    // A part of a service the reservation does not have is refused, and the stored list stays.
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    QList<QVariantMap> bad = allocations;
    // The first part of the list is still valid. The refusal must cover the whole list, not store
    // the good part and drop this one.
    bad << QVariantMap{{"employeeId", "B"}, {"amount", 5.0}, {"serviceIndex", 3}, {"componentType", "service"}};
    QCOMPARE(failureOf(OwnerReservationServerMutations().setWorkAllocations(OwnerBackend::kBusiness, "R1", bad)),
             QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: Podjela rada nije ispravna: usluga "
                            "ne postoji na rezervaciji."));
    // The whole document is compared, so a changed updatedAt would fail as well.
    QCOMPARE(*b.fields(b.reservationPath("R1")), before);
}

void TestReservationFunctions::callerWithoutAccessChangesNothing() {
    // Seeding works the same for this caller, so the documents exist and the refusal comes from
    // the missing access to the business.
    OwnerBackend b(QStringLiteral("drugi@salon.ba"), false);
    b.seedReservation("R1", "confirmed");
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    const QVariantMap usedBefore = *b.fields(b.usedSlotsPath(kFunctionsDay));
    QCOMPARE(failureOf(b.repo().cancelReservation(OwnerBackend::kBusiness, "Drugo", "R1")),
             QStringLiteral("Bad state: Serverska izmjena nije uspjela: Exception: Nemate pristup ovom salonu."));
    // A cancellation writes to the reservation and to the used slots, so both documents have to be
    // compared to show that nothing was half done.
    QCOMPARE(*b.fields(b.reservationPath("R1")), before);
    QCOMPARE(*b.fields(b.usedSlotsPath(kFunctionsDay)), usedBefore);
}

ZD_REGISTER_TEST(TestReservationFunctions)
#include "shared/base/business_path.h"
#include "tst_reservation_functions.moc"
