// The app-wide reservation listener on the real backend: what it keeps after each change of the
// stored documents, and how attaching and detaching move its state and version.

#include "owner_backend.h"

#include "features/calendar/common/slot_global_listener.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

using namespace calendar;
using slottests::OwnerBackend;
using testsupport::await;
using testsupport::waitFor;

namespace {

QVariant tsListener(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

QStringList idsOf(const QList<GlobalReservationDoc> &docs) {
    QStringList ids;
    for (const auto &d : docs) ids << d.id;
    return ids;
}

QStringList blockDocIds(const QList<ReservationBlock> &blocks) {
    QStringList ids;
    for (const auto &b : blocks) ids << b.docId;
    return ids;
}

const QDateTime kStartDay = OwnerBackend::at(QTime(12, 0));

// Waits until the listener has applied a snapshot after `version`.
bool snapshotAfter(const SlotGlobalListener &l, qint64 version) {
    return waitFor([&] { return l.version() > version && !l.loading(); });
}

}  // namespace

class TestSlotListener : public QObject {
    Q_OBJECT
private slots:
    void snapshotsKeepActiveSetAndBlocks();
    void reattachingEmptiesAndKeepsCounting();
    void refusedQueryIsKeptAsError();
};

void TestSlotListener::snapshotsKeepActiveSetAndBlocks() {
    OwnerBackend b;
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    b.seedReservation("R2", "  No-Show ", "B", QTime(10, 0), 15);
    b.seedReservation("R3", "block", "A", QTime(11, 0), 15);
    // Starts the day before the watched day: never part of the listener's lists.
    b.cloud().seed(b.reservationPath("R0"), {{"status", "confirmed"},
                                             {"employeeId", "A"},
                                             {"startAt", tsListener(kStartDay.addDays(-1))},
                                             {"endAt", tsListener(kStartDay.addDays(-1).addSecs(900))}});

    SlotGlobalListener listener(b.cloud().firestore());
    int notifications = 0;
    connect(&listener, &SlotGlobalListener::changed, this, [&] { ++notifications; });
    listener.attach(OwnerBackend::kBusiness, kStartDay);
    QVERIFY(listener.isSubscribed());
    QVERIFY(snapshotAfter(listener, 0));
    QCOMPARE(listener.business()->businessId(), OwnerBackend::kBusinessId);
    QCOMPARE(*listener.startDay(), kStartDay.date());

    QCOMPARE(idsOf(listener.allDocs()), (QStringList{"R1", "R2", "R3"}));
    QCOMPARE(idsOf(listener.activeDocs()), (QStringList{"R1", "R2"}));
    QCOMPARE(listener.activeDocs()[1].status, QStringLiteral("no_show"));
    QCOMPARE(listener.dataById("R2")->value("status").toString(), QStringLiteral("no_show"));
    QCOMPARE(blockDocIds(listener.blocks()), (QStringList{"R1", "R2"}));
    QVERIFY(!listener.dataById("R3"));
    // The stored document keeps what was written; only the listener's copy is normalised.
    QCOMPARE(b.fields(b.reservationPath("R2"))->value("status").toString(), QStringLiteral("  No-Show "));

    // Cancelled: leaves the active set and the blocks, stays among all documents of its day.
    const QList<ReservationBlock> blocksBefore = listener.blocks();
    qint64 version = listener.version();
    b.cloud().commit({docs::WriteBuilder::update(b.reservationPath("R1"), {{"status", "cancelled"}})});
    QVERIFY(snapshotAfter(listener, version));
    QCOMPARE(idsOf(listener.activeDocs()), (QStringList{"R2"}));
    QCOMPARE(blockDocIds(listener.blocks()), (QStringList{"R2"}));
    QVERIFY(!listener.activeDataById().contains("R1"));
    QCOMPARE(idsOf(listener.dashboardItemsForDay(kStartDay)), (QStringList{"R1", "R2", "R3"}));
    QVERIFY(listener.dashboardItemsForDay(kStartDay.addDays(1)).isEmpty());
    QCOMPARE(blockDocIds(blocksBefore), (QStringList{"R1", "R2"}));  // a reader's copy stays as it was

    // Moved before the start day: arrives as a removal and leaves every list.
    version = listener.version();
    b.cloud().commit(
        {docs::WriteBuilder::update(b.reservationPath("R2"), {{"startAt", tsListener(kStartDay.addDays(-2))}})});
    QVERIFY(snapshotAfter(listener, version));
    QCOMPARE(idsOf(listener.allDocs()), (QStringList{"R1", "R3"}));
    QVERIFY(listener.activeDocs().isEmpty());
    QVERIFY(listener.blocks().isEmpty());

    // A new reservation arrives active, with its blocks.
    version = listener.version();
    b.seedReservation("R4", "pending", "C", QTime(8, 0), 15);
    QVERIFY(snapshotAfter(listener, version));
    QCOMPARE(idsOf(listener.allDocs()), (QStringList{"R4", "R1", "R3"}));
    QCOMPARE(blockDocIds(listener.blocks()), (QStringList{"R4"}));
    QCOMPARE(listener.blocks()[0].employeeId, QStringLiteral("C"));
    QVERIFY(notifications >= 5);  // attach, first snapshot and one per change
}

void TestSlotListener::reattachingEmptiesAndKeepsCounting() {
    OwnerBackend b;
    b.seedReservation("R1", "confirmed", "A", QTime(9, 0), 30);
    SlotGlobalListener listener(b.cloud().firestore());

    // A second attach to the same business and day keeps the one query.
    listener.attach(OwnerBackend::kBusiness, kStartDay);
    QVERIFY(snapshotAfter(listener, 0));
    int notifications = 0;
    connect(&listener, &SlotGlobalListener::changed, this, [&] { ++notifications; });
    listener.attach(OwnerBackend::kBusiness, kStartDay.addSecs(3600));
    QCOMPARE(notifications, 0);
    QCOMPARE(listener.allDocs().size(), 1);

    // A later day re-attaches: listeners first see the empty, loading state.
    bool sawEmptyLoading = false;
    connect(&listener, &SlotGlobalListener::changed, this, [&] {
        if (listener.loading() && listener.allDocs().isEmpty() && listener.blocks().isEmpty()) sawEmptyLoading = true;
    });
    const qint64 beforeReattach = listener.version();
    listener.attach(OwnerBackend::kBusiness, kStartDay.addDays(1));
    QVERIFY(sawEmptyLoading);
    QVERIFY(snapshotAfter(listener, beforeReattach));
    QVERIFY(listener.allDocs().isEmpty());  // R1 is before the new start day

    // Two attaches in a row leave one subscription: every change counts once.
    listener.attach(OwnerBackend::kBusiness, kStartDay.addDays(-3));
    listener.attach(OwnerBackend::kBusiness, kStartDay);
    QVERIFY(waitFor([&] { return !listener.loading() && listener.allDocs().size() == 1; }));
    const qint64 settled = listener.version();
    b.cloud().commit({docs::WriteBuilder::update(b.reservationPath("R1"), {{"clientName", "Lea"}})});
    QVERIFY(waitFor([&] { return listener.dataById("R1")->value("clientName") == QStringLiteral("Lea"); }));
    b.cloud().commit({docs::WriteBuilder::update(b.reservationPath("R1"), {{"clientName", "Iva"}})});
    QVERIFY(waitFor([&] { return listener.dataById("R1")->value("clientName") == QStringLiteral("Iva"); }));
    QCOMPARE(listener.version(), settled + 2);

    // Detach without notifying clears everything; the version keeps rising across attachments.
    notifications = 0;
    listener.detach(false);
    QCOMPARE(notifications, 0);
    QVERIFY(!listener.isSubscribed());
    QVERIFY(!listener.business() && !listener.startDay());
    QVERIFY(listener.allDocs().isEmpty() && listener.activeDataById().isEmpty());
    QCOMPARE(listener.version(), settled + 2);
    listener.attach(OwnerBackend::kBusiness, kStartDay);
    QVERIFY(snapshotAfter(listener, settled + 2));
    QCOMPARE(listener.version(), settled + 3);
    listener.detach();
    QCOMPARE(notifications, 3);  // attach, its snapshot, detach
}

void TestSlotListener::refusedQueryIsKeptAsError() {
    // The backend as it runs, asked by a client that is not signed in.
    testsupport::TestCloud cloud(testsupport::TestCloud::Access::Rules);
    SlotGlobalListener listener(cloud.firestore());
    listener.attach(OwnerBackend::kBusiness, kStartDay);
    QVERIFY(waitFor([&] { return listener.error().has_value(); }));
    QVERIFY(!listener.loading());
    QVERIFY(listener.allDocs().isEmpty());
    QCOMPARE(listener.version(), 0);
}

ZD_REGISTER_TEST(TestSlotListener)
#include "tst_slot_listener.moc"
