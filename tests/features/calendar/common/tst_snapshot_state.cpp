// The listener's snapshot bookkeeping: documents and blocks kept sorted across snapshots of
// added, modified and removed documents, in bulk and one by one.

#include "features/calendar/common/reservation_snapshot_state.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {

// The apply calls in these tests pass this date as the start day, and tsSnapshot counts its day
// offsets from it. An offset of -1 therefore puts a document before the window.
const QDate kSnapshotDay(2025, 3, 10);

QVariant tsSnapshot(int dayOffset, int h, int m) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(kSnapshotDay.addDays(dayOffset), QTime(h, m))));
}

// Document i: a plain reservation, every third one a segmented one with two blocks.
QVariantMap doc(int i, const QString &status = "confirmed", int hour = -1) {
    // Without an explicit hour, i % 9 gives 8 to 16 and i % 3 the day. Documents nine apart share
    // a start: 0 and 9 both begin on day 0 at 8:00, so their order rests on the id.
    const int h = hour >= 0 ? hour : 8 + i % 9;
    QVariantMap m{{"employeeId", "A"},
                  {"status", status},
                  {"startAt", tsSnapshot(i % 3, h, 0)},
                  {"endAt", tsSnapshot(i % 3, h, 45)}};
    if (i % 3 == 0) {
        // The two segments start together and differ in employee and end, so one document yields
        // two blocks with the same start and docId.
        m.insert("segmentPlan", QVariantList{QVariantMap{{"kind", "active"},
                                                         {"employeeId", "A"},
                                                         {"startAt", tsSnapshot(i % 3, h, 0)},
                                                         {"endAt", tsSnapshot(i % 3, h, 15)}},
                                             QVariantMap{{"kind", "active"},
                                                         {"employeeId", "B"},
                                                         {"startAt", tsSnapshot(i % 3, h, 0)},
                                                         {"endAt", tsSnapshot(i % 3, h, 45)}}});
    }
    return m;
}

// The number is padded to three digits so that ids sort as text in numeric order, d009 before
// d010. An empty map becomes nullopt, which is how a removal or a change without data is built.
ReservationDocChange change(ReservationDocChange::Type type, int i, const QVariantMap &data = {}) {
    return {type, QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')),
            data.isEmpty() ? std::nullopt : std::optional(data)};
}

// The lists are sorted and agree with each other.
void checkConsistent(const ReservationSnapshotState &s) {
    for (qsizetype i = 1; i < s.allDocs().size(); ++i) {
        const auto &a = s.allDocs()[i - 1], &b = s.allDocs()[i];
        // The comparison is strict, so the same document listed twice in a row fails too.
        QVERIFY(a.sortAt < b.sortAt || (a.sortAt == b.sortAt && a.id < b.id));
    }
    for (qsizetype i = 1; i < s.blocks().size(); ++i) {
        const auto &a = s.blocks()[i - 1], &b = s.blocks()[i];
        // Equal docIds are allowed here because both blocks of a segmented document have the same
        // start.
        QVERIFY(a.start < b.start || (a.start == b.start && a.docId <= b.docId));
    }
    qsizetype expectedBlocks = 0;
    for (const auto &d : s.activeDocs()) {
        QVERIFY(s.activeDataById().contains(d.id));
        // The expected number is worked out afresh from the active documents, so blocks left
        // behind by an earlier version of a document show up as a surplus.
        expectedBlocks += ReservationBlock::fromDocMany(d.id, d.data).size();
    }
    QCOMPARE(s.activeDataById().size(), s.activeDocs().size());
    QCOMPARE(s.blocks().size(), expectedBlocks);
}

}  // namespace

class TestSnapshotState : public QObject {
    Q_OBJECT
private slots:
    void snapshotsInBulkAndOneByOne_data();
    void snapshotsInBulkAndOneByOne();
    void readersKeepTheirLists();
};

void TestSnapshotState::snapshotsInBulkAndOneByOne_data() {
    QTest::addColumn<int>("count");
    // The count is the size of the first snapshot. The later changes touch ids 3 to 8, so both
    // sizes must stay above 8.
    QTest::newRow("first snapshot one by one") << 20;
    QTest::newRow("first snapshot in bulk") << 200;
}

void TestSnapshotState::snapshotsInBulkAndOneByOne() {
    QFETCH(int, count);
    ReservationSnapshotState s;
    QList<ReservationDocChange> first;
    for (int i = 0; i < count; ++i) first.append(change(ReservationDocChange::Type::Added, i, doc(i)));
    s.apply(first, kSnapshotDay);
    checkConsistent(s);
    QCOMPARE(s.allDocs().size(), count);

    // A segmented document moves to another hour, a plain one is cancelled, one is removed,
    // one moves before the start day, one arrives without data.
    s.apply({change(ReservationDocChange::Type::Modified, 3, doc(3, "pending", 20)),
             change(ReservationDocChange::Type::Modified, 4, doc(4, "cancelled")),
             change(ReservationDocChange::Type::Removed, 5),
             change(ReservationDocChange::Type::Modified, 7,
                    QVariantMap{{"employeeId", "A"}, {"status", "pending"}, {"startAt", tsSnapshot(-1, 9, 0)}}),
             change(ReservationDocChange::Type::Modified, 8)},
            kSnapshotDay);
    checkConsistent(s);
    // Three documents go: d005 is removed, d007 moves before the start day and d008 has no data.
    // From 20 that leaves 17.
    QCOMPARE(s.allDocs().size(), count - 3);
    // The cancelled d004 is missing here as well, so 20 leaves 16.
    QCOMPARE(s.activeDocs().size(), count - 4);
    const auto ids = [](const QList<GlobalReservationDoc> &docs) {
        QStringList out;
        for (const auto &d : docs) out << d.id;
        return out;
    };
    QVERIFY(ids(s.allDocs()).contains("d004"));
    QVERIFY(!ids(s.activeDocs()).contains("d004"));
    QVERIFY(!ids(s.allDocs()).contains("d005"));
    QVERIFY(!ids(s.allDocs()).contains("d007"));
    QVERIFY(!ids(s.allDocs()).contains("d008"));
    QCOMPARE(s.activeDataById().value("d003").value("status").toString(), QStringLiteral("pending"));

    // Modifying the same document again and again leaves one copy of its blocks.
    for (int round = 0; round < 3; ++round) {
        // Document 6 is segmented and stays active in all three rounds, going confirmed, pending,
        // confirmed. Old blocks that were not taken out first would break the block count checked
        // below.
        s.apply({change(ReservationDocChange::Type::Modified, 6, doc(6, round % 2 ? "pending" : "confirmed"))},
                kSnapshotDay);
    }
    checkConsistent(s);
}

void TestSnapshotState::readersKeepTheirLists() {
    ReservationSnapshotState s;
    s.apply(
        {change(ReservationDocChange::Type::Added, 1, doc(1)), change(ReservationDocChange::Type::Added, 2, doc(2))},
        kSnapshotDay);
    // QList copies share their data until one side changes. These copies stand for a reader
    // holding the lists while the next snapshot is applied.
    const QList<ReservationBlock> held = s.blocks();
    const QList<GlobalReservationDoc> heldAll = s.allDocs();
    s.apply({change(ReservationDocChange::Type::Modified, 1, doc(1, "cancelled"))}, kSnapshotDay);
    QCOMPARE(held.size(), 2);
    // Documents 1 and 2 are plain, with one block apiece. Cancelling document 1 takes its block
    // from the state but not from the held copy.
    QCOMPARE(s.blocks().size(), 1);
    QVERIFY(!held.isSharedWith(s.blocks()));
    QVERIFY(heldAll.isSharedWith(s.allDocs()) == false);
    QCOMPARE(heldAll.size(), 2);
}

ZD_REGISTER_TEST(TestSnapshotState)
#include "tst_snapshot_state.moc"
