// The owner's client-side status edits on the real backend: deleting a time block with its slot
// entries in one batch, reopening a reservation finished today in a transaction, and the plain
// status and details-entry updates that never create a reservation.

#include "owner_backend.h"
#include "shared/base/app_error.h"
#include "shared/booking/used_slot_month_data.h"

#include "features/calendar/common/owner_reservations_repo.h"
#include "features/settings/services/reservation_inventory_entry.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;
using slottests::failureOf;
using slottests::OwnerBackend;
using testsupport::await;

namespace {

// Runs the owner's edits through the repository against a fresh OwnerBackend for each row, then
// compares the stored reservation and the day's used-slots document with what was there before.
// Rows choose the seeded status, the fields stripped from it and the expected failure text, where
// an empty text means success. Refused edits must leave the stored data as it was, and successful
// ones may change only what the edit is about. Lock owners are read through the stored month data
// and sorted, so the comparison does not hang on the order of the locks.
QStringList lockOwners(const QVariantMap &usedSlots) {
    QStringList owners;
    for (const auto &lock : booking::UsedSlotMonthData::fromStoredMap(usedSlots).employeeLocks) {
        owners << lock.reservationId;
    }
    owners.sort();
    return owners;
}

// Every seeded reservation falls on this day, so they share one used-slots document, and the
// pinned clock makes it today.
const QString kOwnerDay = QStringLiteral("2025-03-10");

// Deletes the fields themselves instead of storing null, so the code under test meets a document
// that lacks them. An empty list returns early and commits nothing.
void removeFields(OwnerBackend &b, const QString &id, const QStringList &fields) {
    if (fields.isEmpty()) return;
    QVariantMap update;
    for (const QString &f : fields) update.insert(f, docs::FieldValue::deleteField());
    b.cloud().commit({docs::WriteBuilder::update(b.reservationPath(id), update)});
}

}  // namespace

class TestOwnerEdits : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row. With the time pinned to 15:00, the reservation from 09:00 to
    // 09:30 is already over and "today" does not depend on the machine's date.
    void init() {
        platform::Clock::setNowForTesting([] { return OwnerBackend::at(QTime(15, 0)); });
    }
    // Clears the pinned time, so it cannot leak into a test that runs later in the same process.
    void cleanup() { platform::Clock::setNowForTesting({}); }
    void deleteBlock_data();
    void deleteBlock();
    void reopen_data();
    void reopen();
    void plainUpdates_data();
    void plainUpdates();
};

void TestOwnerEdits::deleteBlock_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("removedFields");
    QTest::addColumn<bool>("usedSlotsGone");
    QTest::addColumn<QString>("failure");
    // The stored status is matched without regard to case or surrounding blanks.
    QTest::newRow("block with blanks") << " Block " << QStringList{} << false << "";
    QTest::newRow("blocked, path read from the caller")
        << "blocked" << QStringList{"citySlug", "businessId"} << false << "";
    QTest::newRow("used slots already gone") << "blocked" << QStringList{} << true << "";
    // All three fields go together, leaving nothing in the block that tells which day's document
    // holds its locks.
    QTest::newRow("no used-slots document named")
        << "blocked" << QStringList{"usedSlotsDocId", "dateYmd", "startAt"} << false << "";
    QTest::newRow("a reservation") << "confirmed" << QStringList{} << false
                                   << "Bad state: Dokument nije blok (status: confirmed).";
    // An empty status means the block is never seeded.
    QTest::newRow("missing") << "" << QStringList{} << false << "Bad state: Blok ne postoji.";
}

void TestOwnerEdits::deleteBlock() {
    QFETCH(QString, status);
    QFETCH(QStringList, removedFields);
    QFETCH(bool, usedSlotsGone);
    QFETCH(QString, failure);
    OwnerBackend b;
    if (!status.isEmpty()) b.seedReservation("BL", status, "A", QTime(12, 0), 60);
    // A second reservation of the same employee on the same day shows that releasing the block's
    // locks leaves the neighbours' locks alone.
    b.seedReservation("R2", "confirmed", "A", QTime(9, 0), 30);
    removeFields(b, "BL", removedFields);
    if (usedSlotsGone) b.cloud().commit({docs::WriteBuilder::remove(b.usedSlotsPath(kOwnerDay))});
    // Read after the removals above, so it is the state the edit itself starts from; it is empty
    // when the used-slots document was removed.
    const auto usedBefore = b.fields(b.usedSlotsPath(kOwnerDay));

    QCOMPARE(failureOf(b.repo().deleteBlockedReservation(OwnerBackend::kBusiness, "BL")), failure);
    if (!failure.isEmpty()) {
        // After a refusal the document exists exactly if it was seeded: the confirmed reservation
        // stays, and the missing block is not created.
        QCOMPARE(b.fields(b.reservationPath("BL")).has_value(), !status.isEmpty());
        QCOMPARE(b.fields(b.usedSlotsPath(kOwnerDay)), usedBefore);
        return;
    }
    QVERIFY(!b.fields(b.reservationPath("BL")));
    if (usedSlotsGone) {
        QVERIFY(!b.fields(b.usedSlotsPath(kOwnerDay)));  // not brought back by the release
        return;
    }
    const QVariantMap used = *b.fields(b.usedSlotsPath(kOwnerDay));
    if (removedFields.contains("usedSlotsDocId")) {
        QCOMPARE(used, *usedBefore);  // nothing names the document: only the block goes
        return;
    }
    QCOMPARE(lockOwners(used), QStringList{"R2"});
    // Keys are employee, day and quarter hour. The 30 minutes from 09:00 give 09:00 and 09:15,
    // while those of the block from 12:00 must be gone. A QVariantMap keeps its keys sorted, so
    // the order is fixed.
    QCOMPARE(used.value("keys").toMap().keys(), (QStringList{"A|2025-03-10|09:00", "A|2025-03-10|09:15"}));
    QVERIFY(docs::isTimestamp(used.value("updatedAt")));
}

void TestOwnerEdits::reopen_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QStringList>("removedFields");
    QTest::addColumn<QString>("failure");
    const QString today = "Bad state: Možeš ponovo otvoriti samo današnju završenu rezervaciju.";
    // The capital letter checks that the finished status is matched without regard to case.
    QTest::newRow("done today") << "Done" << QVariantMap{} << QStringList{} << "";
    QTest::newRow("day from dateYmd, no start") << "done" << QVariantMap{} << QStringList{"startAt"} << "";
    QTest::newRow("day from the start") << "done" << QVariantMap{} << QStringList{"dateYmd"} << "";
    // The start still lies on today, so the refusal shows that dateYmd wins over startAt when both
    // are present.
    QTest::newRow("yesterday") << "done" << QVariantMap{{"dateYmd", "2025-03-09"}} << QStringList{} << today;
    QTest::newRow("no day at all") << "done" << QVariantMap{} << QStringList{"dateYmd", "startAt"} << today;
    // The text names today, yet only a real timestamp counts as a start, so without dateYmd the
    // day stays unknown and reopening is refused.
    QTest::newRow("start as text only") << "done" << QVariantMap{{"startAt", "2025-03-10T09:00:00"}}
                                        << QStringList{"dateYmd"} << today;
    QTest::newRow("not finished") << "confirmed" << QVariantMap{} << QStringList{}
                                  << "Bad state: Možeš ponovo otvoriti samo završenu rezervaciju.";
}

void TestOwnerEdits::reopen() {
    QFETCH(QString, status);
    QFETCH(QVariantMap, extra);
    QFETCH(QStringList, removedFields);
    QFETCH(QString, failure);
    OwnerBackend b;
    b.seedReservation("R1", status, "A", QTime(9, 0), 30, extra);
    removeFields(b, "R1", removedFields);
    const QVariantMap before = *b.fields(b.reservationPath("R1"));
    const QVariantMap usedBefore = *b.fields(b.usedSlotsPath(kOwnerDay));

    QCOMPARE(failureOf(b.repo().reopenTodayFinishedReservation(OwnerBackend::kBusiness, "R1")), failure);
    const QVariantMap after = *b.fields(b.reservationPath("R1"));
    QCOMPARE(*b.fields(b.usedSlotsPath(kOwnerDay)), usedBefore);  // locks are never touched
    if (!failure.isEmpty()) {
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(after.value("status").toString(), QStringLiteral("confirmed"));
    QVERIFY(docs::isTimestamp(after.value("updatedAt")));
    // Compares everything but the two fields the edit writes. Only status is taken out of the
    // earlier copy, so the seeded reservation must not carry updatedAt, or the maps would differ.
    QVariantMap rest = after;
    rest.remove("status");
    rest.remove("updatedAt");
    QVariantMap restBefore = before;
    restBefore.remove("status");
    QCOMPARE(rest, restBefore);
}

void TestOwnerEdits::plainUpdates_data() {
    // Picks the call under test: true saves the details entries, false changes the status.
    QTest::addColumn<bool>("inventory");
    QTest::addColumn<bool>("exists");
    QTest::newRow("status") << false << true;
    QTest::newRow("status of a missing reservation") << false << false;
    QTest::newRow("details entries") << true << true;
    QTest::newRow("details entries of a missing reservation") << true << false;
}

void TestOwnerEdits::plainUpdates() {
    QFETCH(bool, inventory);
    QFETCH(bool, exists);
    OwnerBackend b;
    if (exists) b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    settings::ReservationInventoryFieldValue field;
    field.id = QStringLiteral("f1");
    field.label = QStringLiteral("Boja");
    field.textValue = QStringLiteral("plava");
    const QList<settings::ReservationInventoryEntry> entries{
        {QStringLiteral("s1"), QStringLiteral("Šišanje"), {field}}};
    // The status change also passes the status the caller believes is stored, here the seeded
    // "confirmed".
    const QString failure =
        inventory ? failureOf(b.repo().saveReservationInventory(OwnerBackend::kBusiness, "R1", entries))
                  : failureOf(b.repo().setReservationStatus(OwnerBackend::kBusiness, "R1", "confirmed", "done"));
    const std::optional<QVariantMap> stored = b.fields(b.reservationPath("R1"));
    if (!exists) {
        // An update needs an existing document, whereas a plain set would create a reservation
        // holding only the edited fields.
        QVERIFY2(!failure.isEmpty(), "an update of a missing reservation fails");
        QVERIFY2(!stored, "and creates nothing");
        return;
    }
    QCOMPARE(failure, QString());
    QVERIFY(stored);
    QVERIFY(stored->contains("updatedAt"));
    // The employee was not part of either edit, so finding it shows that the write merged into the
    // document and did not replace it.
    QCOMPARE(stored->value("employeeId").toString(), QStringLiteral("A"));
    QCOMPARE(stored->value("status").toString(), inventory ? QStringLiteral("confirmed") : QStringLiteral("done"));
    // Reads the entries back through the settings parser, so saving and parsing must agree on the
    // stored format.
    if (inventory) QCOMPARE(settings::storedReservationInventory(*stored), std::optional(entries));
}

ZD_REGISTER_TEST(TestOwnerEdits)
#include "tst_owner_edits.moc"
