// The documents client against a real backend: write semantics end to end, local writes and
// their confirmation or rollback, queries, batches, transactions, listeners and reconnection.
#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/rest_codec.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "write_cases.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

using namespace docs;
using testsupport::await;
using testsupport::TestCloud;
using testsupport::waitFor;

namespace {

// Runs f and gives the code of the DocsError it throws, or an empty string if it throws none.
// Other exceptions pass through. As await() rethrows a task's error, this serves calls that throw
// at once and tasks that fail later.
QString codeOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const DocsError &e) {
        return e.code();
    }
    return {};
}

// Gives a value as one line of JSON in its encoded form, for failure messages.
QString show(const QVariant &v) {
    return QString::fromUtf8(QJsonDocument(RestCodec::encodeValue(v)).toJson(QJsonDocument::Compact));
}

// Holds the number as a 64-bit integer, where a plain literal would make a QVariant of int.
QVariant i(qint64 n) { return QVariant::fromValue<qint64>(n); }

// Turns a table entry into the matching client call. The parameters are taken by value because a
// coroutine copies those into its frame, while references could dangle after the first suspension.
// A refusal passes out through co_await to whoever awaits the task.
QCoro::Task<> applyCase(DocumentReference ref, writecases::Case c) {
    switch (c.op) {
    case writecases::Op::Set: co_await ref.set(c.data); break;
    case writecases::Op::Merge: co_await ref.set(c.data, SetOptions{true}); break;
    case writecases::Op::UpdateDotted: co_await ref.update(c.data); break;
    case writecases::Op::UpdatePaths: co_await ref.update(c.paths); break;
    case writecases::Op::Remove: co_await ref.remove(); break;
    }
}

// Keeps what one document listener delivers, in order. The callbacks hold this, so a recorder must
// stay where it is once listen() was called. The registration is declared last and is therefore
// destroyed before the lists the callbacks write to.
struct DocRecorder {
    QList<DocumentSnapshot> snaps;
    QList<DocsError> errors;
    ListenerRegistration registration;
    // With Include a snapshot also arrives when only its metadata changed, such as pending writes
    // being confirmed. Tests that wait for such a flag have to ask for it.
    void listen(const DocumentReference &ref, MetadataChanges m = MetadataChanges::Exclude) {
        registration = ref.addSnapshotListener([this](const DocumentSnapshot &s) { snaps << s; },
                                               [this](const DocsError &e) { errors << e; }, m);
    }
};

// The counterpart for queries, under the same rule about staying in place. It also reduces
// snapshots to short strings that can be compared as lists.
struct QueryRecorder {
    QList<QuerySnapshot> snaps;
    QList<DocsError> errors;
    ListenerRegistration registration;
    void listen(const Query &q, MetadataChanges m = MetadataChanges::Exclude) {
        registration = q.addSnapshotListener([this](const QuerySnapshot &s) { snaps << s; },
                                             [this](const DocsError &e) { errors << e; }, m);
    }
    // A negative n means the latest snapshot. At least one must have arrived, so tests wait for it
    // before calling this.
    QStringList ids(int n = -1) const {
        QStringList out;
        for (const auto &d : (n < 0 ? snaps.last() : snaps.at(n)).docs()) out << d.id();
        return out;
    }
    // "type:id:old:new" per change of snapshot n.
    QStringList changes(int n) const {
        QStringList out;
        // An index of -1 means "not in the list": added:a:-1:0 entered at position 0,
        // removed:b:1:-1 left position 1, and modified:a:0:2 moved from 0 to 2.
        for (const auto &c : snaps.at(n).docChanges()) {
            const char *t = c.type == DocumentChange::Type::Added      ? "added"
                            : c.type == DocumentChange::Type::Modified ? "modified"
                                                                       : "removed";
            out << QStringLiteral("%1:%2:%3:%4").arg(t, c.doc.id()).arg(c.oldIndex).arg(c.newIndex);
        }
        return out;
    }
};

// A timestamp of whole seconds, so the tests can order documents by small numbers.
QVariant ts(qint64 s) { return QVariant::fromValue(Timestamp(s, 0)); }

}  // namespace

// The client under test is cloud.firestore(), while cloud.newClient() plays another device whose
// writes reach the first client only through the backend. cloud.read() shows what was really
// stored. Slots that need this backend build a TestCloud of their own, so no documents carry over
// from one to the next.
class TstDocsClient : public QObject {
    Q_OBJECT
private slots:
    void writeSemanticsThroughTheClient_data() {
        QTest::addColumn<int>("index");
        const auto all = writecases::cases();
        // A row carries only the index, and the test fetches the case again by it, so cases() has
        // to return the same order on each call.
        for (int n = 0; n < all.size(); ++n) QTest::newRow(all[n].name) << n;
    }
    // Each case: the local write shows at once (pending server times read as null), and after
    // the backend has answered the stored document is what the table says.
    void writeSemanticsThroughTheClient() {
        QFETCH(int, index);
        const writecases::Case c = writecases::cases().at(index);
        TestCloud cloud;
        const QString path = "cases/c1";
        if (c.before) cloud.seed(path, *c.before);
        DocumentReference ref = cloud.firestore().doc(path);
        DocRecorder rec;
        // The confirmation of a write may change nothing but the pending flag, so metadata changes
        // have to be included for the waits below to end.
        rec.listen(ref, MetadataChanges::Include);
        // Waiting for the first snapshot gives a known starting point: what follows is caused by
        // the write.
        QVERIFY(waitFor([&] { return !rec.snaps.isEmpty(); }));
        QCOMPARE(rec.snaps.first().exists(), c.before.has_value());

        // Stays empty when nothing is thrown, which matches the empty error of a case that is
        // meant to succeed.
        QString code;
        try {
            const qsizetype before = rec.snaps.size();
            // The write begins here and not at the await further down, which is why its local
            // effect can be looked for in between.
            QCoro::Task<> task = applyCase(ref, c);
            // A case that is meant to fail makes no promise about the local view in between, so
            // only its final state is checked.
            if (c.error.isEmpty()) {
                // Shown before the backend answers (the answer may follow in the same turn of
                // the event loop, so look at every snapshot since the write).
                auto pendingAt = [&] {
                    for (qsizetype i = before; i < rec.snaps.size(); ++i)
                        if (rec.snaps.at(i).metadata().hasPendingWrites) return i;
                    return qsizetype(-1);
                };
                QVERIFY(waitFor([&] { return pendingAt() >= 0; }));
                const DocumentSnapshot local = rec.snaps.at(pendingAt());
                QCOMPARE(local.exists(), c.after.has_value());
                if (c.after) {
                    // The same expected document is resolved twice: here with null in place of
                    // server times, later with the time the backend stored.
                    const QVariant expected = writecases::resolve(*c.after, nullValue());
                    QVERIFY2(identicalValues(local.data(), expected),
                             qPrintable(show(local.data()) + " != " + show(expected)));
                }
            }
            // A refusal by the backend is thrown here and lands in the catch below.
            await(std::move(task));
        } catch (const DocsError &e) {
            code = e.code();
        }
        QCOMPARE(code, c.error);
        const auto stored = cloud.read(path);
        if (!c.error.isEmpty()) {
            // A failed write must leave the stored document as it was, including its absence if
            // there was none.
            QCOMPARE(stored.has_value(), c.before.has_value());
            if (stored) QVERIFY(identicalMaps(stored->fields, *c.before));
            // Whatever the listener showed meanwhile, it ends at the backend's state.
            QVERIFY(waitFor([&] { return !rec.snaps.last().metadata().hasPendingWrites; }));
            QCOMPARE(rec.snaps.last().exists(), c.before.has_value());
            return;
        }
        QCOMPARE(stored.has_value(), c.after.has_value());
        if (c.after) {
            // A server time in the case has to equal the document's own update time, so the stored
            // value supplies the expectation.
            const QVariant expected = writecases::resolve(*c.after, QVariant::fromValue(stored->updateTime));
            QVERIFY2(identicalValues(stored->fields, expected),
                     qPrintable(show(stored->fields) + " != " + show(expected)));
            // Asked of the server explicitly, since with the listener active a default read could
            // be answered from the cache.
            const DocumentSnapshot server = await(ref.get(Source::Server));
            QVERIFY(identicalMaps(server.data(), stored->fields));
            QCOMPARE(server.updateTime(), stored->updateTime);
        }
        // The listener is confirmed with the backend's state.
        QVERIFY(waitFor([&] { return !rec.snaps.last().metadata().hasPendingWrites; }));
        QCOMPARE(rec.snaps.last().exists(), c.after.has_value());
        if (stored) QVERIFY(identicalMaps(rec.snaps.last().data(), stored->fields));
    }

    void readsFromCacheOnlyWhileListening() {
        TestCloud cloud;
        cloud.seed("a/b", {{"n", 1}});
        DocumentReference ref = cloud.firestore().doc("a/b");
        // Nothing listens yet, so there is no cached copy, and a read restricted to the cache
        // fails instead of asking the backend.
        QCOMPARE(codeOf([&] { await(ref.get(Source::Cache)); }), QStringLiteral("unavailable"));
        QVERIFY(!await(ref.get()).metadata().isFromCache);
        DocRecorder rec;
        rec.listen(ref);
        QVERIFY(waitFor([&] { return !rec.snaps.isEmpty(); }));
        // The same default read as before now comes from the cache, because the listener keeps the
        // document current. Source::Server still goes past it.
        const DocumentSnapshot cached = await(ref.get());
        QVERIFY(cached.metadata().isFromCache);
        QCOMPARE(cached.get("n"), i(1));
        QVERIFY(!await(ref.get(Source::Server)).metadata().isFromCache);
        // A missing document is an ordinary answer with exists() false, not an error.
        QVERIFY(!await(cloud.firestore().doc("a/none").get()).exists());
    }

    void queriesFilterOrderAndShowLocalWrites() {
        TestCloud cloud;
        cloud.seedAll({{"biz/b1/res/r1", {{"startAt", ts(100)}, {"emp", "e1"}}},
                       {"biz/b1/res/r2", {{"startAt", ts(300)}, {"emp", "e2"}}},
                       {"biz/b1/res/r3", {{"startAt", ts(200)}, {"emp", "e1"}}},
                       {"biz/b1/res/r4", {{"emp", "e1"}}},
                       {"biz/b2/res/r5", {{"startAt", ts(250)}, {"emp", "e1"}}}});
        Firestore &db = cloud.firestore();
        // Of the five documents, r1 (100) lies below the bound of 150, r4 has no startAt and r5
        // belongs to another parent. That leaves r3 (200) and r2 (300), in this order.
        const Query q =
            db.collection("biz/b1/res").where("startAt", ">=", QDateTime::fromSecsSinceEpoch(150)).orderBy("startAt");
        QuerySnapshot s = await(q.get());
        QStringList ids;
        for (const auto &d : s.docs()) ids << d.id();
        QCOMPARE(ids, (QStringList{"r3", "r2"}));
        // Descending with a limit of one gives the latest e1 entry. r4 also belongs to e1 but
        // lacks the ordering field, so r3 (200) wins over r1 (100).
        QCOMPARE(await(db.collection("biz/b1/res").where("emp", "==", "e1").orderBy("startAt", true).limit(1).get())
                     .docs()
                     .first()
                     .id(),
                 "r3");
        QCOMPARE(await(db.collection("biz/b1/res").where("emp", "in", QVariantList{"e2", "e9"}).get()).size(), 1);
        // The unknown operator is refused while the query is being built: nothing is awaited here.
        QCOMPARE(codeOf([&] { db.collection("biz/b1/res").where("emp", "~=", "x"); }),
                 QStringLiteral("invalid-argument"));
        // A local write that is not confirmed yet is part of the result.
        // The write's values and reference are named: the task runs after this statement.
        const QVariantMap r0{{"startAt", ts(160)}, {"emp", "e3"}};
        const DocumentReference r0Ref = db.doc("biz/b1/res/r0");
        // Started and left unawaited, so the query below runs while the write may still be on its
        // way. With 160 the new document passes the bound of 150 and sorts before r3.
        QCoro::Task<> pending = r0Ref.set(r0);
        ids.clear();
        const QuerySnapshot withPending = await(q.get());
        for (const auto &d : withPending.docs()) ids << d.id();
        QCOMPARE(ids, (QStringList{"r0", "r3", "r2"}));
        await(std::move(pending));
    }

    // An answer of over a megabyte (read in parts) comes in the query's order with every value;
    // the last copy of so large a result frees its documents aside, and what was copied out of it
    // stays whole.
    void aLargeAnswerReadsWholeAndWhatIsKeptOutlivesIt() {
        TestCloud cloud;
        // 600 documents of 2000 characters each make about 1.2 million characters, enough to pass
        // a megabyte.
        const QString filler = QString(2000, QLatin1Char('x'));
        QList<QPair<QString, QVariantMap>> seed;
        // The value runs against the id: r0 holds 599 and r599 holds 0. Ordered by n, position k
        // must therefore be document r(599-k), so an answer left in id order would be noticed.
        for (int n = 0; n < 600; ++n)
            seed.push_back({QStringLiteral("biz/b1/res/r%1").arg(n),
                            {{"n", i(599 - n)}, {"note", filler}, {"at", QVariantMap{{"s", QString::number(n)}}}}});
        cloud.seedAll(seed);
        Firestore &db = cloud.firestore();
        // Held in an optional so that this one copy can be dropped on its own later.
        std::optional<QuerySnapshot> s = await(db.collection("biz/b1/res").orderBy("n").get());
        QCOMPARE(s->size(), 600);
        for (int k = 0; k < 600; ++k) {
            const DocumentSnapshot &d = s->docs().at(k);
            QCOMPARE(d.get("n"), i(k));
            QCOMPARE(d.id(), QStringLiteral("r%1").arg(599 - k));
            QCOMPARE(d.get("at.s").toString(), QString::number(599 - k));
        }
        QCOMPARE(s->docs().at(3).get("note").toString(), filler);
        // Taken out of the result before it is released: position 7 is document r592. The field
        // map below comes from a change record, and in a first result those follow the documents,
        // so entry 400 has n = 400.
        const DocumentSnapshot kept = s->docs().at(7);
        const QVariantMap fields = s->docChanges().at(400).doc.data();
        QuerySnapshot copy = *s;
        s.reset();  // not the last copy: nothing freed
        QCOMPARE(copy.docs().at(5).get("at.s").toString(), QStringLiteral("594"));
        // Overwriting copy lets go of the last holder of the large result.
        copy = QuerySnapshot();
        // The documents are freed on the global thread pool. Waiting for it puts the checks below
        // after the freeing, where a kept value that still leaned on the result would show.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(kept.get("at.s").toString(), QStringLiteral("592"));
        QCOMPARE(fields.value("n"), i(400));
        QCOMPARE(fields.value("note").toString(), filler);
    }

    // Follows one listener through adding, moving, leaving and a mixed batch, and checks the exact
    // indexes of each step. Every write is awaited and its snapshot waited for, so that two steps
    // do not merge into one snapshot.
    void queryListenerChangeSequence() {
        TestCloud cloud;
        cloud.seedAll({{"biz/b1/res/a", {{"startAt", ts(100)}}}, {"biz/b1/res/b", {{"startAt", ts(200)}}}});
        auto other = cloud.newClient();  // another desk's writes arrive only from the backend
        QueryRecorder rec;
        rec.listen(cloud.firestore().collection("biz/b1/res").where("startAt", ">=", ts(50)).orderBy("startAt"));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 1; }));
        QCOMPARE(rec.changes(0), (QStringList{"added:a:-1:0", "added:b:-1:1"}));

        await(other->doc("biz/b1/res/c").set({{"startAt", ts(150)}}));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 2; }));
        // At 150 it falls between a (100) and b (200), so it enters at position 1.
        QCOMPARE(rec.changes(1), (QStringList{"added:c:-1:1"}));

        await(other->doc("biz/b1/res/a").update(QVariantMap{{"startAt", ts(300)}}));  // moves to the end
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 3; }));
        // The new index counts after the document was taken out of its old place: c (150), b
        // (200), a (300) puts a at 2.
        QCOMPARE(rec.changes(2), (QStringList{"modified:a:0:2"}));

        await(other->doc("biz/b1/res/b").update(QVariantMap{{"startAt", ts(10)}}));  // leaves the query
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 4; }));
        // The document still exists, but 10 is below the bound of 50. For a listener, leaving the
        // query looks the same as a deletion.
        QCOMPARE(rec.changes(3), (QStringList{"removed:b:1:-1"}));
        QCOMPARE(rec.ids(), (QStringList{"c", "a"}));

        WriteBatch batch = other->batch();
        // Both writes commit together and must arrive as one snapshot with two changes.
        batch.remove(other->doc("biz/b1/res/c")).set(other->doc("biz/b1/res/d"), {{"startAt", ts(400)}});
        await(batch.commit());
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 5; }));
        // The changes apply one after the other: once c has left position 0 only a remains, so d
        // (400) enters at 1.
        QCOMPARE(rec.changes(4), (QStringList{"removed:c:0:-1", "added:d:-1:1"}));
        // Writes elsewhere do not disturb the listener.
        await(other->doc("biz/b2/res/x").set({{"startAt", ts(100)}}));
        await(other->doc("biz/b1/res/d").set({{"startAt", ts(400)}}));  // the same data again
        // Changes reach a listener in commit order: once a later change that does concern it
        // has arrived, anything the two writes above caused would have arrived before it.
        await(other->doc("biz/b1/res/e").set({{"startAt", ts(500)}}));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 6; }));
        // The exact count matters: a seventh snapshot, or a sixth with another content, would mean
        // that one of the two earlier writes had disturbed the listener.
        QCOMPARE(rec.snaps.size(), 6);
        QCOMPARE(rec.changes(5), (QStringList{"added:e:-1:2"}));
    }

    // Listeners of one query share what the backend sends, each with its own change history.
    void listenersOfOneQueryEachSeeTheirOwnChanges() {
        TestCloud cloud;
        cloud.seedAll({{"s/a", {{"n", 1}}}, {"s/b", {{"n", 2}}}});
        auto other = cloud.newClient();
        const Query q = cloud.firestore().collection("s").orderBy("n");
        QueryRecorder first;
        first.listen(q);
        QVERIFY(waitFor([&] { return first.snaps.size() >= 1; }));
        await(other->doc("s/c").set({{"n", 3}}));
        QVERIFY(waitFor([&] { return first.snaps.size() >= 2; }));
        // Joins after c was added. Its first snapshot must report all three documents as added,
        // although the first listener saw c arrive as a single change.
        QueryRecorder second;
        second.listen(q);
        QVERIFY(waitFor([&] { return second.snaps.size() >= 1; }));
        QCOMPARE(second.changes(0), (QStringList{"added:a:-1:0", "added:b:-1:1", "added:c:-1:2"}));
        await(other->doc("s/a").update(QVariantMap{{"n", 4}}));
        QVERIFY(waitFor([&] { return first.snaps.size() >= 3 && second.snaps.size() >= 2; }));
        // The same move of a is snapshot 2 for the first listener and snapshot 1 for the second,
        // because each counts from its own start.
        QCOMPARE(first.changes(1), (QStringList{"added:c:-1:2"}));
        QCOMPARE(first.changes(2), (QStringList{"modified:a:0:2"}));
        QCOMPARE(second.changes(1), (QStringList{"modified:a:0:2"}));
        QCOMPARE(first.ids(), (QStringList{"b", "c", "a"}));
        QCOMPARE(second.ids(), first.ids());
        QCOMPARE(second.snaps.last().docs().last().get("n"), i(4));
    }

    // A listener's view is kept between deliveries and only the touched documents are looked
    // at again: after every step it must equal a view made afresh from the cache (id and data),
    // and replaying every snapshot's changes must give its document list.
    void keptViewAgreesWithAFreshOneThroughLocalAndRemoteChanges() {
        // Mixes pending local writes, writes from another client, a failed batch and a removal,
        // and compares the listener's list with a fresh cache query after the steps have settled.
        // At the end all recorded changes are replayed.
        TestCloud cloud;
        cloud.seedAll({{"k/a", {{"n", 10}}}, {"k/b", {{"n", 20}}}, {"k/c", {{"n", 30}}}, {"k/d", {{"n", 40}}}});
        auto other = cloud.newClient();
        Firestore &db = cloud.firestore();
        const Query q = db.collection("k").where("n", ">=", 0).orderBy("n");
        QueryRecorder rec;
        rec.listen(q, MetadataChanges::Include);
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 1; }));
        // Reduces a snapshot to id=value entries, so one comparison covers order, membership and
        // data.
        auto shown = [](const QuerySnapshot &s) {
            QStringList out;
            for (const auto &d : s.docs()) out << d.id() + "=" + QString::number(d.get("n").toLongLong());
            return out;
        };
        // Compares the latest snapshot with a query answered from the cache. It polls because a
        // change may reach the two at different moments.
        auto agrees = [&] {
            return waitFor([&] { return shown(rec.snaps.last()) == shown(await(q.get(Source::Cache))); });
        };
        // Both writes are left pending together. 35 moves a between c (30) and d (40), and e (5)
        // enters at the front.
        QCoro::Task<> moveA = db.doc("k/a").update(QVariantMap{{"n", 35}});
        QCoro::Task<> addE = db.doc("k/e").set({{"n", 5}});
        QVERIFY(waitFor([&] {
            return shown(rec.snaps.last()) == QStringList({"e=5", "b=20", "c=30", "a=35", "d=40"});
        }));
        await(std::move(moveA));
        await(std::move(addE));
        QVERIFY(agrees());
        // Three effects of remote writes: b (50) moves to the end, f (-1) does not meet the bound
        // of 0 and must not appear, and c (-5) drops out.
        await(other->doc("k/b").update(QVariantMap{{"n", 50}}));
        await(other->doc("k/f").set({{"n", -1}}));
        await(other->doc("k/c").update(QVariantMap{{"n", -5}}));
        QVERIFY(waitFor([&] { return shown(rec.snaps.last()) == QStringList({"e=5", "a=35", "d=40", "b=50"}); }));
        QVERIFY(agrees());
        WriteBatch batch = db.batch();
        // The update names a document that does not exist, so the whole batch fails, and g, which
        // would sort at 25, must not stay in the view.
        batch.set(db.doc("k/g"), {{"n", 25}}).update(db.doc("k/missing"), QVariantMap{{"n", 1}});
        QCOMPARE(codeOf([&] { await(batch.commit()); }), QStringLiteral("not-found"));
        await(db.doc("k/d").remove());
        QVERIFY(waitFor([&] { return shown(rec.snaps.last()) == QStringList({"e=5", "a=35", "b=50"}); }));
        QVERIFY(agrees());
        // No trace of the failed batch may remain, including its pending flag.
        QVERIFY(!rec.snaps.last().metadata().hasPendingWrites);

        QStringList replay;
        for (const QuerySnapshot &s : rec.snaps) {
            for (const DocumentChange &c : s.docChanges()) {
                const QString item = c.doc.id() + "=" + QString::number(c.doc.get("n").toLongLong());
                // Taking out comes before putting in, since the new index is counted in the list
                // without the old entry. A move from 0 to 2 is thus a removal at 0 and an
                // insertion at 2.
                if (c.oldIndex >= 0) replay.removeAt(c.oldIndex);
                if (c.newIndex >= 0) replay.insert(c.newIndex, item);
            }
            // Checked after each snapshot and not only at the end, so the first wrong index is
            // reported where it happens.
            QCOMPARE(replay, shown(s));
        }
    }

    void limitQueryPullsInTheNextDocument() {
        TestCloud cloud;
        cloud.seedAll({{"q/a", {{"n", 1}}}, {"q/b", {{"n", 2}}}, {"q/c", {{"n", 3}}}});
        auto other = cloud.newClient();
        QueryRecorder rec;
        // The limit keeps c outside the result until a place becomes free.
        rec.listen(cloud.firestore().collection("q").orderBy("n").limit(2));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 1; }));
        QCOMPARE(rec.ids(), (QStringList{"a", "b"}));
        await(other->doc("q/a").remove());
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 2; }));
        QCOMPARE(rec.ids(), (QStringList{"b", "c"}));
        // The removal is reported first, so b has already moved up to 0 when c enters at 1.
        QCOMPARE(rec.changes(1), (QStringList{"removed:a:0:-1", "added:c:-1:1"}));
    }

    void localWriteIsConfirmedOrRolledBack() {
        TestCloud cloud;
        cloud.seed("w/doc", {{"n", 1}});
        Firestore &db = cloud.firestore();
        QueryRecorder rec;
        // Metadata changes are not asked for. The snapshots below still arrive, because the field
        // itself changes each time: first to null, then to the backend's time.
        rec.listen(db.collection("w"));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 1; }));

        // Confirmed: at once with pending writes and a null server time, then the backend's time.
        QCoro::Task<> ok = db.doc("w/doc").update(QVariantMap{{"at", FieldValue::serverTimestamp()}});
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 2; }));
        QVERIFY(rec.snaps[1].metadata().hasPendingWrites);
        QVERIFY(isNull(rec.snaps[1].docs().first().get("at")));
        await(std::move(ok));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 3; }));
        QVERIFY(!rec.snaps[2].metadata().hasPendingWrites);
        QVERIFY(isTimestamp(rec.snaps[2].docs().first().get("at")));

        // Refused: a batch whose second write fails shows its first write, then takes it back.
        WriteBatch batch = db.batch();
        batch.set(db.doc("w/new"), {{"n", 2}}).update(db.doc("w/missing"), QVariantMap{{"n", 3}});
        QCoro::Task<> refused = batch.commit();
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 4; }));
        // With no ordering given the documents come by id, so "doc" stands before "new".
        QCOMPARE(rec.ids(3), (QStringList{"doc", "new"}));
        QCOMPARE(codeOf([&] { await(std::move(refused)); }), QStringLiteral("not-found"));
        QVERIFY(waitFor([&] { return rec.snaps.size() >= 5; }));
        // To the listener, taking the refused write back is an ordinary removal from position 1.
        QCOMPARE(rec.changes(4), (QStringList{"removed:new:1:-1"}));
        QVERIFY(!cloud.read("w/new"));
        // A batch is used up by commit(), even one that failed. The refusal comes from set()
        // itself, before any further commit.
        QCOMPARE(codeOf([&] { batch.set(db.doc("w/x"), {}); }), QStringLiteral("failed-precondition"));
    }

    void writesKeepTheirOrder() {
        TestCloud cloud;
        Firestore &db = cloud.firestore();
        DocumentReference ref = db.doc("o/d");
        // Made without waiting: the second must not overtake the first.
        QCoro::Task<> first = ref.set({{"n", 1}, {"log", QVariantList{"a"}}});
        // This depends on the first write twice over: an update needs the document to exist, and
        // the increment needs the 1 to arrive at 2.
        QCoro::Task<> second =
            ref.update(QVariantMap{{"n", FieldValue::increment(qint64(1))}, {"log", FieldValue::arrayUnion({"b"})}});
        // Awaited in reverse, so the order can only come from when the writes were made and not
        // from when they are waited for.
        await(std::move(second));
        await(std::move(first));
        QCOMPARE(cloud.read("o/d")->fields.value("n"), i(2));
        QCOMPARE(cloud.read("o/d")->fields.value("log").toList(), (QVariantList{"a", "b"}));
    }

    void transactionsRetryOnConflictThenAbort() {
        TestCloud cloud;
        cloud.seed("t/counter", {{QStringLiteral("n"), 0}});
        Firestore &db = cloud.firestore();
        auto other = cloud.newClient();
        DocumentReference counter = db.doc("t/counter");

        // Another writer changes the document between the read and the commit, once.
        int attempts = 0;
        // The function may run several times, so whatever it does outside tx is repeated, as the
        // counter shows. Its captures by reference hold because await() returns only when the
        // transaction is over.
        const qint64 result = await(db.runTransaction([&](Transaction &tx) -> QCoro::Task<qint64> {
            ++attempts;
            const DocumentSnapshot s = co_await tx.get(counter);
            // (A braced list inside a co_await expression trips GCC 12: build it first.)
            const QVariantMap bump{{QStringLiteral("n"), FieldValue::increment(qint64(10))}};
            // The interference happens in the first attempt only. That attempt read 0, the other
            // client makes it 10, and the commit is refused. The second attempt reads 10 and
            // stores 11.
            if (attempts == 1) co_await other->doc("t/counter").update(bump);
            const qint64 next = s.get("n").toLongLong() + 1;
            tx.update(counter, QVariantMap{{QStringLiteral("n"), next}});
            co_return next;
        }));
        QCOMPARE(attempts, 2);
        QCOMPARE(result, 11);
        QCOMPARE(cloud.read("t/counter")->fields.value("n"), i(11));

        // A document only read is checked too; endless contention ends in "aborted".
        attempts = 0;
        // Now each attempt is disturbed after its read, so no commit can succeed. The document
        // written is a different one, which shows that the read alone is enough for a conflict.
        const QString code = codeOf([&] {
            await(db.runTransaction([&](Transaction &tx) -> QCoro::Task<> {
                ++attempts;
                co_await tx.get(counter);
                const QVariantMap bump{{QStringLiteral("n"), FieldValue::increment(qint64(1))}};
                co_await other->doc("t/counter").update(bump);
                tx.set(db.doc("t/log"), {{QStringLiteral("attempt"), attempts}});
            }));
        });
        QCOMPARE(code, QStringLiteral("aborted"));
        // Five attempts are the limit before the client gives up.
        QCOMPARE(attempts, 5);
        // The log document was set in each attempt, yet nothing of a refused transaction may be
        // stored.
        QVERIFY(!cloud.read("t/log"));

        // Rules of use: reads before writes; an update of a document read as missing.
        QCOMPARE(codeOf([&] {
                     // Reading after a buffered write is refused as a misuse, and the error comes
                     // out of the transaction to the caller.
                     await(db.runTransaction([&](Transaction &tx) -> QCoro::Task<> {
                         tx.set(db.doc("t/x"), {});
                         co_await tx.get(counter);
                     }));
                 }),
                 QStringLiteral("invalid-argument"));
        QCOMPARE(codeOf([&] {
                     // The transaction has itself seen that the document is missing, so an update
                     // of it ends in not-found.
                     await(db.runTransaction([&](Transaction &tx) -> QCoro::Task<> {
                         co_await tx.get(db.doc("t/none"));
                         tx.update(db.doc("t/none"), QVariantMap{{QStringLiteral("a"), 1}});
                     }));
                 }),
                 QStringLiteral("not-found"));
    }

    void racingTransactionsBothCount() {
        TestCloud cloud;
        cloud.seed("t/slot", {{QStringLiteral("taken"), 0}});
        auto a = cloud.newClient();
        auto b = cloud.newClient();
        // Writes the value it read plus one instead of using FieldValue::increment, so a lost
        // update would show as 1 at the end. The inner function captures db by value, since the
        // parameter is gone once this lambda has returned.
        auto increment = [](Firestore *db) {
            return db->runTransaction([db](Transaction &tx) -> QCoro::Task<> {
                const DocumentSnapshot s = co_await tx.get(db->doc("t/slot"));
                tx.update(db->doc("t/slot"), QVariantMap{{QStringLiteral("taken"), s.get("taken").toLongLong() + 1}});
            });
        };
        // Both are started before either is awaited, on separate clients, so their reads and
        // commits can overlap.
        QCoro::Task<> first = increment(a.get());
        QCoro::Task<> second = increment(b.get());
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(cloud.read("t/slot")->fields.value("taken"), i(2));
    }

    void listenersReconnectAndWritesFailWhileDown() {
        TestCloud cloud;
        cloud.seed("r/d", {{"n", 1}});
        Firestore &db = cloud.firestore();
        DocRecorder rec;
        // Going offline and coming back change only the metadata, so the listener has to ask for
        // metadata changes.
        rec.listen(db.doc("r/d"), MetadataChanges::Include);
        QVERIFY(waitFor([&] { return !rec.snaps.isEmpty(); }));

        cloud.stop();
        // The snapshot is marked as coming from the cache once the client has noticed the lost
        // connection. The last known data stays available.
        QVERIFY(waitFor([&] { return rec.snaps.last().metadata().isFromCache; }));
        // While the backend is down a write fails with unavailable. It is not kept for later, so
        // the value 99 must not turn up after the restart.
        QCOMPARE(codeOf([&] { await(db.doc("r/d").set({{"n", 99}})); }), QStringLiteral("unavailable"));
        QCOMPARE(codeOf([&] { await(db.doc("r/d").get(Source::Server)); }), QStringLiteral("unavailable"));
        QCOMPARE(rec.snaps.last().get("n"), i(1));  // the refused write was taken back

        // While the listener waits to reconnect, the document changes on the backend.
        cloud.start();
        cloud.seed("r/d", {{"n", 2}});
        // Asks for the new value and for a server-confirmed snapshot together. The longer limit
        // leaves room for the pause before the client reconnects.
        QVERIFY(waitFor([&] { return rec.snaps.last().get("n") == i(2) && !rec.snaps.last().metadata().isFromCache; },
                        10000));
        // An outage is not an error to the listener: it stays registered and continues by itself,
        // unlike a refused one.
        QVERIFY(rec.errors.isEmpty());
        QVERIFY(rec.registration.isActive());
    }

    void aBackendThatDoesNotAnswerIsDeadlineExceeded() {
        // Takes the connection, never answers.
        QTcpServer silent;
        // Port 0 lets the system choose a free port, which serverPort() then reports.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        Firestore db(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
        // Shortens the wait, as both calls below have to run into it.
        db.setRequestTimeout(std::chrono::milliseconds(200));
        // Told apart from unavailable, the answer when the backend is down: here the connection is
        // made and only the reply is missing.
        QCOMPARE(codeOf([&] { await(db.doc("a/b").get()); }), QStringLiteral("deadline-exceeded"));
        QCOMPARE(codeOf([&] { await(db.doc("a/b").set({{"n", 1}})); }), QStringLiteral("deadline-exceeded"));
    }

    void refusedListenReportsAndStops() {
        TestCloud cloud;
        // A returned text refuses the request and becomes the reason, while nullopt lets it pass.
        // Only paths that start with "secret" are refused, which covers the document and its
        // collection.
        cloud.store().setAccessPolicy(
            [](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
                if (r.path.startsWith("secret")) return QStringLiteral("Missing or insufficient permissions.");
                return std::nullopt;
            });
        cloud.seed("secret/s", {{"a", 1}});
        DocRecorder doc;
        doc.listen(cloud.firestore().doc("secret/s"));
        QueryRecorder query;
        query.listen(cloud.firestore().collection("secret"));
        // Both listeners have to have failed before the checks, as they report independently.
        QVERIFY(waitFor([&] { return !doc.errors.isEmpty() && !query.errors.isEmpty(); }));
        QCOMPARE(doc.errors.first().code(), QStringLiteral("permission-denied"));
        QCOMPARE(query.errors.first().code(), QStringLiteral("permission-denied"));
        QVERIFY(doc.snaps.isEmpty() && query.snaps.isEmpty());
        // A refusal ends the listener for good, where a lost connection only makes it try again.
        QVERIFY(!doc.registration.isActive());
        QCOMPARE(codeOf([&] { await(cloud.firestore().doc("secret/s").get()); }), QStringLiteral("permission-denied"));
    }

    void everyRequestCarriesTheIdToken() {
        TestCloud cloud;
        QStringList tokens;
        // Notes the token of each request the backend resolves and accepts them all as the same
        // user, so the test looks only at what was sent.
        cloud.server().context().setCallerResolver([&](const QString &token, bool) {
            tokens << token;
            return cloud::CallerResolution{cloud::Caller::user("u1", "a@b.c", true), {}};
        });
        Firestore &db = cloud.firestore();
        // This fixed token serves the write and the listener's connection, which makes the two
        // uses counted at the end.
        db.setIdToken("t-1");
        await(db.doc("k/d").set({{"a", 1}}));
        DocRecorder rec;
        rec.listen(db.doc("k/d"));
        QVERIFY(waitFor([&] { return !rec.snaps.isEmpty(); }));
        // From here on the token comes from the provider. The open channel must take it up as
        // well, not only new requests.
        db.setIdTokenProvider([]() -> QCoro::Task<QString> { co_return QStringLiteral("t-2"); });
        await(db.doc("k/d").get(Source::Server));
        QVERIFY(waitFor([&] { return tokens.count("t-2") >= 2; }));  // the request and the live channel
        QVERIFY(tokens.count("t-1") >= 2);
        // No request may go out without a token, not even around the change from the fixed one to
        // the provider.
        QVERIFY(!tokens.contains(QString()));
    }

    void referencesAndGeneratedIds() {
        TestCloud cloud;
        Firestore &db = cloud.firestore();
        // The id is made by the client without asking the backend: nothing is awaited, and nothing
        // is stored until a write.
        const DocumentReference a = db.collection("biz/b1/items").doc();
        const DocumentReference b = db.collection("biz/b1/items").doc();
        QCOMPARE(a.id().size(), 20);
        QVERIFY(a.id() != b.id());
        QCOMPARE(a.parent().path(), QStringLiteral("biz/b1/items"));
        // The parent of a collection is the document that holds it, so two steps lead from
        // items/<id> back to biz/b1.
        QCOMPARE(a.parent().parent().path(), QStringLiteral("biz/b1"));
        // Document paths have an even number of segments and collection paths an odd one, and no
        // segment may be empty. The check happens when the reference is made.
        QCOMPARE(codeOf([&] { db.doc("only-a-collection"); }), QStringLiteral("invalid-argument"));
        QCOMPARE(codeOf([&] { db.collection("a/b"); }), QStringLiteral("invalid-argument"));
        QCOMPARE(codeOf([&] { db.doc("a//b"); }), QStringLiteral("invalid-argument"));
        // Ids with characters that mean something in an address.
        const DocumentReference odd = db.doc("owners/ana.b+1@x.com:?#%");
        // Left unescaped in a request address, ?, # and % would end the path or be decoded.
        // Reading the document back under its plain path shows that the id arrived whole.
        await(odd.set({{"ok", true}}));
        QVERIFY(cloud.read("owners/ana.b+1@x.com:?#%"));
        QVERIFY(await(odd.get()).exists());
        // add() generates the id and gives the reference only after the write, so the document can
        // be read from the backend at once.
        const DocumentReference added = await(db.collection("biz/b1/items").add({{"n", 1}}));
        QVERIFY(cloud.read(added.path()));
    }
};

ZD_REGISTER_TEST(TstDocsClient)
#include "tst_docs_client.moc"
