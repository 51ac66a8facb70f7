// A server on a shared PostgreSQL database holds the businesses its requests and live views
// name, not the whole database: each is loaded when first named, as of one commit and brought
// forward from the log (nothing missed, nothing twice), and let go again when idle or over the
// memory budget, never while a live view covers it.

#include "cloud/store/commit_scope.h"
#include "cloud/store/document_store.h"
#include "cloud/store/pg_connection.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <atomic>
#include <memory>

using testsupport::TestCloud;

namespace {

std::function<void(cloud::CloudOptions &)> onSharedDatabase(const QString &url) {
    return [url](cloud::CloudOptions &o) { o.storeUrl = url; };
}

docs::Write setFields(const QString &path, const QVariantMap &fields) {
    docs::Write w;
    w.path = path;
    w.fields = fields;
    return w;
}

// Both servers have applied every commit the first one made.
bool caughtUp(cloud::DocumentStore &follower, const cloud::DocumentStore &leader) {
    return testsupport::waitFor([&] { return follower.lastCommitTime() == leader.lastCommitTime(); }, 10000);
}

const QString kCounter = QStringLiteral("business_sa/x/counter/c");

}  // namespace

class TstHeldBusinesses : public QObject {
    Q_OBJECT
private slots:
    // The database keeps the same business key as the store, so that one business is one
    // indexed query.
    void theDatabaseKeysEachDocumentByItsBusiness_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("business");
        QTest::newRow("owner record") << "owners/a@example.com"
                                      << "";
        QTest::newRow("config") << "config/app_update"
                                << "";
        QTest::newRow("business document") << "business_sa/b1"
                                           << "business_sa/b1";
        QTest::newRow("below a business") << "business_sa/b1/services/list"
                                          << "business_sa/b1";
        QTest::newRow("deeper") << "business_sa/b1/reservations/r1/chat/m1"
                                << "business_sa/b1";
        QTest::newRow("bare prefix") << "business_/b1/services/list"
                                     << "";
        QTest::newRow("other collection") << "businesses/b1/services/list"
                                          << "";
        QTest::newRow("letters of every script") << "business_čđž/šć/x/y"
                                                 << "business_čđž/šć";
    }
    void theDatabaseKeysEachDocumentByItsBusiness() {
        QFETCH(QString, path);
        QFETCH(QString, business);
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        QTemporaryDir dir;
        cloud::DocumentStore store(dir.path(), url);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        store.commit(cloud::Caller::system(), {setFields(path, {{QStringLiteral("n"), 1}})});
        QCOMPARE(cloud::CommitScope::of(path), business);
        cloud::PgConnection db(url);
        const cloud::PgResult row =
            db.exec("SELECT business FROM zd_documents WHERE path = $1", {cloud::PgParam::text(path)});
        QCOMPARE(row.rows(), 1);
        QCOMPARE(row.text(0, 0), business);
    }

    // A database made before the business key gets it on the first start of a newer server,
    // its documents keyed and read as before.
    void anOlderDatabaseGetsTheBusinessKeyOnStart() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        QTemporaryDir dir;
        {
            cloud::DocumentStore store(dir.path(), url);
            QString error;
            QVERIFY2(store.open(&error), qPrintable(error));
            store.commit(cloud::Caller::system(), {setFields(kCounter, {{QStringLiteral("n"), 7}}),
                                                   setFields(QStringLiteral("owners/o@example.com"), {})});
        }
        cloud::PgConnection(url).run("ALTER TABLE zd_documents DROP COLUMN business; UPDATE zd_schema SET version = 2");
        cloud::DocumentStore store(dir.path(), url);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        cloud::PgConnection db(url);
        QCOMPARE(db.exec("SELECT version FROM zd_schema").integer(0, 0), 3);
        QCOMPARE(
            db.exec("SELECT business FROM zd_documents WHERE path = $1", {cloud::PgParam::text(kCounter)}).text(0, 0),
            QStringLiteral("business_sa/x"));
        QCOMPARE(db.exec("SELECT count(*) FROM pg_indexes WHERE indexname = 'zd_documents_business'").integer(0, 0), 1);
        QCOMPARE(store.get(cloud::Caller::system(), kCounter)->fields.value(QStringLiteral("n")).toLongLong(), 7);
    }

    // A server starts with the documents of no business; a business comes in when first read,
    // with what the other server committed to it while this one did not hold it.
    void aBusinessNotHeldIsReadAsTheOtherServerLeftIt() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onSharedDatabase(postgres->newDatabase()));
        a.commit({setFields(QStringLiteral("owners/o@example.com"), {}), setFields(kCounter, {{"n", 1}}),
                  setFields(QStringLiteral("business_sa/y/counter/c"), {{"n", 1}})});
        TestCloud b(TestCloud::Access::Open, a);
        QCOMPARE(b.store().heldBusinesses(), QStringList());
        const qsizetype atStart = b.store().documentCount();  // the owner record, nothing of x or y
        QVERIFY(b.store().get(cloud::Caller::system(), QStringLiteral("owners/o@example.com")));
        QCOMPARE(b.store().heldBusinesses(), QStringList());
        QCOMPARE(b.read(kCounter)->fields.value("n").toLongLong(), 1);
        QCOMPARE(b.store().heldBusinesses(), QStringList{QStringLiteral("business_sa/x")});

        // Commits to a business B does not hold pass it by: nothing of it comes into memory.
        for (int n = 2; n <= 5; ++n)
            a.commit({setFields(QStringLiteral("business_sa/y/counter/c"), {{"n", n}}),
                      setFields(QStringLiteral("business_sa/y/items/%1").arg(n), {})});
        // Heard after them (one follower, commit order): B has passed them by when it has this.
        a.commit({setFields(kCounter, {{"n", 2}})});
        QVERIFY(caughtUp(b.store(), a.store()));
        QCOMPARE(b.store().heldBusinesses(), QStringList{QStringLiteral("business_sa/x")});
        QCOMPARE(b.store().documentCount(), atStart + 1);
        // B's first read of it is what A committed, to the update time; a query too.
        const auto onB = b.read(QStringLiteral("business_sa/y/counter/c"));
        const auto onA = a.read(QStringLiteral("business_sa/y/counter/c"));
        QCOMPARE(onB->fields.value("n").toLongLong(), 5);
        QCOMPARE(onB->updateTime, onA->updateTime);
        docs::StructuredQuery items;
        items.parent = QStringLiteral("business_sa/y");
        items.collectionId = QStringLiteral("items");
        QCOMPARE(b.store().query(cloud::Caller::system(), items).size(), 4);
        QCOMPARE(b.store().businessLoads(), 2);

        // A city's collection lists every business document, held or not, loading none.
        a.commit({setFields(QStringLiteral("business_sa/x"), {{"name", "X"}}),
                  setFields(QStringLiteral("business_sa/z"), {{"name", "Z"}})});
        docs::StructuredQuery city;
        city.collectionId = QStringLiteral("business_sa");
        QList<QString> names;
        for (const docs::Document &d : b.store().query(cloud::Caller::system(), city))
            names << d.fields.value("name").toString();
        QCOMPARE(names, QList<QString>({QStringLiteral("X"), QStringLiteral("Z")}));
        QCOMPARE(b.store().businessLoads(), 2);
    }

    // A commit through B to a business it does not hold checks its conditions and transforms
    // against what A committed.
    void aCommitToABusinessNotHeldSeesTheOthersCommits() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onSharedDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        a.commit({setFields(kCounter, {{"n", 41}})});
        docs::Write increment;
        increment.path = kCounter;
        increment.mask = QList<docs::FieldPath>{};
        increment.transforms = {
            {docs::FieldPath{QStringLiteral("n")}, docs::FieldTransform::Kind::Increment, qint64(1)}};
        increment.precondition = docs::Precondition::mustExist(true);
        b.commit({increment});
        QCOMPARE(b.store().heldBusinesses(), QStringList{QStringLiteral("business_sa/x")});
        QCOMPARE(a.read(kCounter)->fields.value("n").toLongLong(), 42);
        QCOMPARE(b.read(kCounter)->fields.value("n").toLongLong(), 42);
    }

    // B loads a business while A commits to it without pause: B's documents end as A's, and
    // B tells its observers of every commit after its read of it exactly once, in order, as
    // the live-updates channel relies on.
    void aBusinessLoadedWhileTheOtherCommitsMissesNothingAndDoublesNothing() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        QTemporaryDir dirA, dirB;
        cloud::DocumentStore a(dirA.path(), url), b(dirB.path(), url);
        QString error;
        QVERIFY2(a.open(&error), qPrintable(error));
        QVERIFY2(b.open(&error), qPrintable(error));
        constexpr int kCommits = 300;
        std::atomic<int> committed{0};
        std::unique_ptr<QThread> writer(QThread::create([&] {
            for (int n = 1; n <= kCommits; ++n) {
                a.commit(cloud::Caller::system(), {setFields(kCounter, {{"n", n}}),
                                                   setFields(QStringLiteral("business_sa/x/items/%1").arg(n), {})});
                committed = n;
            }
        }));
        QObject context;
        QList<std::pair<docs::Timestamp, qint64>> heard;
        b.addObserver(&context, [&heard](const cloud::CommitEvent &event) {
            for (const cloud::CommitEvent::Change &c : event.changes)
                if (c.path == kCounter && c.after)
                    heard.push_back({event.commitTime, c.after->fields.value("n").toLongLong()});
        });
        writer->start();
        QVERIFY(testsupport::waitFor([&] { return committed >= 20; }, 30000));
        docs::Timestamp readTime;
        const auto first = b.getStored(cloud::Caller::system(), kCounter, &readTime);
        QVERIFY(first);
        const qint64 seen = first->decode().fields.value("n").toLongLong();
        QVERIFY(writer->wait(120000));
        QVERIFY(testsupport::waitFor([&] { return !heard.isEmpty() && heard.last().second == kCommits; }, 20000));
        // After the read: each later commit once, none skipped.
        QList<qint64> after;
        for (const auto &[time, n] : heard)
            if (readTime < time) after << n;
        QList<qint64> expected;
        for (qint64 n = seen + 1; n <= kCommits; ++n) expected << n;
        QCOMPARE(after, expected);
        // And whatever was heard at all is in order and once.
        for (qsizetype k = 1; k < heard.size(); ++k) QCOMPARE(heard[k].second, heard[k - 1].second + 1);
        docs::StructuredQuery items;
        items.parent = QStringLiteral("business_sa/x");
        items.collectionId = QStringLiteral("items");
        const QList<docs::Document> onB = b.query(cloud::Caller::system(), items);
        const QList<docs::Document> onA = a.query(cloud::Caller::system(), items);
        QCOMPARE(onB.size(), kCommits);
        for (qsizetype k = 0; k < onA.size(); ++k) QCOMPARE(onB[k].updateTime, onA[k].updateTime);
    }

    // Idle businesses go, the one a live view covers stays (and goes on hearing the other
    // server's commits); once the view is gone it goes too, and loaded again it answers as
    // before.
    void aLiveViewKeepsItsBusinessHeld() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onSharedDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        a.commit({setFields(kCounter, {{"n", 1}}), setFields(QStringLiteral("business_sa/y/counter/c"), {{"n", 1}})});
        auto throughB = b.newClient();
        QList<qint64> heard;
        auto registration = std::make_unique<docs::ListenerRegistration>(
            throughB->doc(kCounter).addSnapshotListener([&heard](const docs::DocumentSnapshot &s) {
                if (s.exists() && !s.metadata().hasPendingWrites) heard << s.get(QStringLiteral("n")).toLongLong();
            }));
        QVERIFY(testsupport::waitFor([&] { return !heard.isEmpty(); }, 10000));
        const qsizetype ofNoBusiness = b.store().documentCount() - 1;
        QVERIFY(b.read(QStringLiteral("business_sa/y/counter/c")));
        QCOMPARE(b.store().heldBusinesses(),
                 QStringList({QStringLiteral("business_sa/x"), QStringLiteral("business_sa/y")}));

        b.store().setHoldLimits({0, qint64(1) << 40});
        b.store().letGoIdleBusinesses();
        QCOMPARE(b.store().heldBusinesses(), QStringList{QStringLiteral("business_sa/x")});
        a.commit({setFields(kCounter, {{"n", 2}})});
        QVERIFY(testsupport::waitFor([&] { return heard.last() == 2; }, 10000));

        registration.reset();
        QVERIFY(testsupport::waitFor(
            [&] {
                b.store().letGoIdleBusinesses();
                return b.store().heldBusinesses().isEmpty();
            },
            10000));
        QCOMPARE(b.store().documentCount(), ofNoBusiness);
        a.commit({setFields(kCounter, {{"n", 3}})});
        const auto again = b.read(kCounter);
        QCOMPARE(again->fields.value("n").toLongLong(), 3);
        QCOMPARE(again->updateTime, a.read(kCounter)->updateTime);
    }

    // A caller the rules refuse loads nothing: a stranger cannot fill a server's memory.
    void aRefusedReadLoadsNothing() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        QTemporaryDir dirA, dirB;
        cloud::DocumentStore a(dirA.path(), url), b(dirB.path(), url);
        QString error;
        QVERIFY2(a.open(&error), qPrintable(error));
        QVERIFY2(b.open(&error), qPrintable(error));
        a.commit(cloud::Caller::system(), {setFields(kCounter, {{"n", 1}})});
        b.setAccessPolicy([](const cloud::Caller &, const cloud::AccessRequest &request) -> std::optional<QString> {
            if (request.path.startsWith(QLatin1String("business_sa/x"))) return QStringLiteral("not yours");
            return std::nullopt;
        });
        const cloud::Caller stranger = cloud::Caller::user(QStringLiteral("u1"), QStringLiteral("s@example.com"), true);
        docs::StructuredQuery counters;
        counters.parent = QStringLiteral("business_sa/x");
        counters.collectionId = QStringLiteral("counter");
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0) b.get(stranger, kCounter);
                else b.query(stranger, counters);
                QFAIL("a refused read was answered");
            } catch (const docs::DocsError &e) {
                QCOMPARE(e.code(), QStringLiteral("permission-denied"));
            }
        }
        QCOMPARE(b.heldBusinesses(), QStringList());
        QCOMPARE(b.businessLoads(), 0);
    }

    // Over the memory budget the least recently used business goes first, the one just
    // loaded never.
    void theLeastRecentlyUsedBusinessGoesFirst() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onSharedDatabase(postgres->newDatabase()));
        const QString text(1000, QLatin1Char('t'));
        const QStringList names{QStringLiteral("business_sa/p"), QStringLiteral("business_sa/q"),
                                QStringLiteral("business_sa/r")};
        for (const QString &business : names) a.commit({setFields(business + QStringLiteral("/doc/d"), {{"t", text}})});
        TestCloud b(TestCloud::Access::Open, a);
        const qint64 ofNoBusiness = b.store().dataBytes();
        QVERIFY(b.read(names[0] + QStringLiteral("/doc/d")));
        const qint64 one = b.store().dataBytes() - ofNoBusiness;
        b.store().setHoldLimits({qint64(1) << 40, one * 5 / 2});
        const auto use = [&](int k) { QVERIFY(b.read(names[k] + QStringLiteral("/doc/d"))); };
        use(1);
        use(0);  // p now used after q
        use(2);
        QCOMPARE(b.store().heldBusinesses(), QStringList({names[0], names[2]}));
        use(1);
        QCOMPARE(b.store().heldBusinesses(), QStringList({names[1], names[2]}));
        QCOMPARE(b.store().businessLoads(), 4);
    }
};

ZD_REGISTER_TEST(TstHeldBusinesses)
#include "tst_held_businesses.moc"
