// Several servers on one PostgreSQL database: what one acknowledges, every other reads and
// tells its listeners, in commit order and once; commits keep their checks across servers; a
// server killed outright loses nothing it acknowledged.

#include "cloud/auth/accounts.h"
#include "cloud/store/pg_connection.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/firestore.h"
#include "platform/net/backend_addresses.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <csignal>
#include <memory>

using testsupport::TestCloud;

namespace {

std::function<void(cloud::CloudOptions &)> onDatabase(const QString &url) {
    return [url](cloud::CloudOptions &o) { o.storeUrl = url; };
}

// One booker's try at the slot: it is taken when somebody holds it already.
QCoro::Task<bool> bookSlot(docs::Transaction &tx, docs::DocumentReference slot, QString who) {
    const docs::DocumentSnapshot s = co_await tx.get(slot);
    if (s.exists() && !s.get(QStringLiteral("bookedBy")).toString().isEmpty()) co_return false;
    tx.set(slot, QVariantMap{{QStringLiteral("bookedBy"), who}});
    co_return true;
}

// One buyer's try at the warehouse's stock.
QCoro::Task<bool> sellOne(docs::Transaction &tx, docs::DocumentReference item, QString who) {
    const docs::DocumentSnapshot s = co_await tx.get(item);
    const qint64 stock = s.get(QStringLiteral("stock")).toLongLong();
    if (stock < 1) co_return false;
    tx.update(item, QVariantMap{{QStringLiteral("stock"), stock - 1}, {QStringLiteral("soldTo"), who}});
    co_return true;
}

QCoro::Task<bool> tryOnce(docs::Firestore *db, QString path, QString who, bool sale) {
    const docs::DocumentReference ref = db->doc(path);
    std::function<QCoro::Task<bool>(docs::Transaction &)> body;
    if (sale) body = [ref, who](docs::Transaction &tx) { return sellOne(tx, ref, who); };
    else body = [ref, who](docs::Transaction &tx) { return bookSlot(tx, ref, who); };
    try {
        const bool won = co_await db->runTransaction(std::move(body));
        co_return won;
    } catch (const docs::DocsError &) {
        co_return false;  // lost the race for good ("aborted"): not booked either
    }
}

}  // namespace

class TstSeveralServers : public QObject {
    Q_OBJECT
private slots:
    void aWriteThroughOneIsReadAndHeardThroughTheOther() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        auto throughA = a.newClient();
        auto throughB = b.newClient();

        QList<qint64> heard;
        docs::ListenerRegistration registration =
            throughB->doc(QStringLiteral("c/counter")).addSnapshotListener([&heard](const docs::DocumentSnapshot &s) {
                if (s.exists() && !s.metadata().hasPendingWrites) heard << s.get(QStringLiteral("n")).toLongLong();
            });
        for (qint64 n = 1; n <= 20; ++n) {
            auto write = throughA->doc(QStringLiteral("c/counter")).set(QVariantMap{{QStringLiteral("n"), n}});
            testsupport::await(std::move(write));
            // Acknowledged by A: B reads it at once, before any word from the database.
            auto read = throughB->doc(QStringLiteral("c/counter")).get(docs::Source::Server);
            const docs::DocumentSnapshot s = testsupport::await(std::move(read));
            QCOMPARE(s.get(QStringLiteral("n")).toLongLong(), n);
        }
        QVERIFY(testsupport::waitFor([&heard] { return !heard.isEmpty() && heard.last() == 20; }, 10000));
        // In commit order, each commit once.
        for (qsizetype k = 1; k < heard.size(); ++k)
            QVERIFY2(heard[k] > heard[k - 1], qPrintable(QString::number(heard[k])));
        // The same document, times included, on both.
        QCOMPARE(b.read(QStringLiteral("c/counter"))->updateTime, a.read(QStringLiteral("c/counter"))->updateTime);
    }

    void racersThroughTwoServersWinOnce_data() {
        QTest::addColumn<bool>("sale");
        QTest::newRow("one slot, many bookers") << false;
        QTest::newRow("the last piece, many buyers") << true;
    }
    void racersThroughTwoServersWinOnce() {
        QFETCH(bool, sale);
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        const QString path = sale ? QStringLiteral("w/item") : QStringLiteral("s/slot");
        if (sale) a.seed(path, {{QStringLiteral("stock"), 1}});
        constexpr int kRacers = 8;
        std::vector<std::unique_ptr<docs::Firestore>> clients;
        std::vector<QCoro::Task<bool>> tries;
        for (int r = 0; r < kRacers; ++r) {
            clients.push_back((r % 2 ? b : a).newClient());
            tries.push_back(tryOnce(clients.back().get(), path, QStringLiteral("racer%1").arg(r), sale));
        }
        QStringList winners;
        for (int r = 0; r < kRacers; ++r)
            if (testsupport::await(std::move(tries[static_cast<size_t>(r)])))
                winners << QStringLiteral("racer%1").arg(r);
        QCOMPARE(winners.size(), 1);
        const auto stored = b.read(path);
        QVERIFY(stored);
        QCOMPARE(stored->fields.value(sale ? QStringLiteral("soldTo") : QStringLiteral("bookedBy")).toString(),
                 winners.first());
        if (sale) QCOMPARE(stored->fields.value(QStringLiteral("stock")).toLongLong(), 0);
    }

    // A server process killed outright in the middle of a stream of commits: every commit it
    // acknowledged is read through the other server, each whole.
    void aKilledServerLosesNoAcknowledgedWrite() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud b(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        testsupport::addOwner(b, testsupport::kOwner,
                              {testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
        QTemporaryDir data;
        QProcess server;
        server.start(QStringLiteral(ZD_CLOUD_BINARY),
                     {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                      data.path(), QStringLiteral("--store"), b.options().storeUrl,
                      QStringLiteral("--signing-key-file"), b.options().signingKeyFile});
        QVERIFY(server.waitForStarted(10000));
        QString line;
        testsupport::waitFor(
            [&] {
                if (server.canReadLine()) line = QString::fromUtf8(server.readLine()).trimmed();
                return line.startsWith(QLatin1String("listening on")) || server.state() == QProcess::NotRunning;
            },
            20000);
        QVERIFY2(line.startsWith(QLatin1String("listening on")),
                 qPrintable(line + QString::fromUtf8(server.readAllStandardError())));
        const QUrl a(line.section(QLatin1Char(' '), -1));

        // Signed in through the process: the accounts and the signing secret are shared.
        auto auth = testsupport::signedInClient(a, testsupport::kOwner, testsupport::kPassword);
        auto tokenTask = auth->getIdToken();
        const QString token = testsupport::await(std::move(tokenTask));
        QVERIFY(!token.isEmpty());
        docs::Firestore db(a);
        db.setIdToken(token);
        int acknowledged = 0;
        std::optional<QCoro::Task<>> inFlight;
        for (int n = 0; n < 200; ++n) {
            docs::WriteBatch batch = db.batch();
            batch.set(db.doc(testsupport::kAlpha + QStringLiteral("/a/%1").arg(n)), {{QStringLiteral("n"), n}})
                .set(db.doc(testsupport::kAlpha + QStringLiteral("/b/%1").arg(n)), {{QStringLiteral("n"), n}});
            QCoro::Task<> commit = batch.commit();
            if (n == 120) {
                ::kill(static_cast<pid_t>(server.processId()), SIGKILL);
                inFlight.emplace(std::move(commit));
                break;
            }
            testsupport::await(std::move(commit));
            acknowledged = n + 1;
        }
        QVERIFY(server.waitForFinished(10000));
        try {
            testsupport::await(std::move(*inFlight));
        } catch (const docs::DocsError &) {
        }
        QCOMPARE(acknowledged, 120);
        for (int n = 0; n < acknowledged; ++n) {
            const auto doc = b.read(testsupport::kAlpha + QStringLiteral("/a/%1").arg(n));
            QVERIFY2(doc && doc->fields.value(QStringLiteral("n")).toLongLong() == n,
                     qPrintable(QStringLiteral("commit %1 lost").arg(n)));
            QVERIFY(b.read(testsupport::kAlpha + QStringLiteral("/b/%1").arg(n)));
        }
        QCOMPARE(b.read(testsupport::kAlpha + QStringLiteral("/a/120")).has_value(),
                 b.read(testsupport::kAlpha + QStringLiteral("/b/120")).has_value());
    }

    // The desk's documents client with two addresses: when its server stops, reads go to the
    // other one and its live targets are added there again, hearing what is written there.
    void theDeskMovesFromAStoppedServerToTheOther() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        a.seed(QStringLiteral("c/doc"), {{QStringLiteral("v"), 1}});
        platform::BackendAddresses addresses({a.baseUrl(), b.baseUrl()});
        docs::Firestore desk(a.baseUrl());
        desk.setAddresses(&addresses);
        QSignalSpy moved(&addresses, &platform::BackendAddresses::moved);

        qint64 heard = 0;
        docs::ListenerRegistration registration =
            desk.doc(QStringLiteral("c/doc")).addSnapshotListener([&heard](const docs::DocumentSnapshot &s) {
                heard = s.get(QStringLiteral("v")).toLongLong();
            });
        QVERIFY(testsupport::waitFor([&heard] { return heard == 1; }));

        a.stop();
        auto other = b.newClient();
        auto write = other->doc(QStringLiteral("c/doc")).set(QVariantMap{{QStringLiteral("v"), 2}});
        testsupport::await(std::move(write));
        QVERIFY2(testsupport::waitFor([&heard] { return heard == 2; }, 10000),
                 "the listener was not added again on the other server");
        QCOMPARE(moved.count(), 1);
        QCOMPARE(addresses.current(), b.baseUrl());
        auto read = desk.doc(QStringLiteral("c/doc")).get(docs::Source::Server);
        QCOMPARE(testsupport::await(std::move(read)).get(QStringLiteral("v")).toLongLong(), 2);
        auto commit = desk.doc(QStringLiteral("c/doc")).update(QVariantMap{{QStringLiteral("v"), 3}});
        testsupport::await(std::move(commit));
        QCOMPARE(b.read(QStringLiteral("c/doc"))->fields.value(QStringLiteral("v")).toLongLong(), 3);
    }

    // A read that meets a stopped server is answered by the next one, not failed.
    void aReadMeetingAStoppedServerGoesToTheNext() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        b.seed(QStringLiteral("c/doc"), {{QStringLiteral("v"), 7}});
        platform::BackendAddresses addresses({a.baseUrl(), b.baseUrl()});
        docs::Firestore desk(a.baseUrl());
        desk.setAddresses(&addresses);
        a.stop();
        auto read = desk.doc(QStringLiteral("c/doc")).get(docs::Source::Server);
        QCOMPARE(testsupport::await(std::move(read)).get(QStringLiteral("v")).toLongLong(), 7);
        QCOMPARE(addresses.current(), b.baseUrl());
    }

    void backendAddressesParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");  // -1: refused
        QTest::newRow("one") << QStringLiteral("http://127.0.0.1:8787") << 1;
        QTest::newRow("two with spaces") << QStringLiteral(" https://a.lan:8443 , https://b.lan:8443 ") << 2;
        QTest::newRow("the same twice") << QStringLiteral("https://a.lan:8443,https://a.lan:8443") << 1;
        QTest::newRow("a bad one among good ones") << QStringLiteral("https://a.lan:8443,ftp://b.lan") << -1;
        QTest::newRow("no host") << QStringLiteral("https://") << -1;
        QTest::newRow("empty") << QStringLiteral("") << -1;
    }
    void backendAddressesParse() {
        QFETCH(QString, text);
        QFETCH(int, count);
        const auto parsed = platform::BackendAddresses::parse(text);
        QCOMPARE(parsed ? int(parsed->size()) : -1, count);
    }

    // From the embedded store to PostgreSQL and back: the same documents, times included, the
    // same count and checksum on every side; a second import into the same store is refused.
    void exportAndImportMoveTheDataBothWays() {
        ZD_REQUIRE_POSTGRES(postgres);
        QTemporaryDir work;
        const QString embedded = work.filePath(QStringLiteral("embedded"));
        docs::Timestamp created;
        {
            TestCloud source(TestCloud::Access::Open, [&embedded](cloud::CloudOptions &o) {
                o.dataDir = embedded;
                o.storeUrl.clear();
            });
            source.seed(testsupport::kAlpha, {{QStringLiteral("name"), QStringLiteral("Alpha")}});
            source.seed(testsupport::kAlpha + QStringLiteral("/services/s1"), {{QStringLiteral("price"), 12.5}});
            source.seed(testsupport::kBeta, {{QStringLiteral("name"), QStringLiteral("Beta")}});
            created = source.read(testsupport::kAlpha)->createTime;
        }
        auto cli = [](const QStringList &args, QString *output) {
            QProcess p;
            p.start(QStringLiteral(ZD_CLOUD_BINARY), args);
            p.waitForFinished(60000);
            *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
                      QString::fromUtf8(p.readAllStandardError()).trimmed();
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        const QString database = postgres->newDatabase();
        const QString file1 = work.filePath(QStringLiteral("alpha.export")),
                      file2 = work.filePath(QStringLiteral("back.export"));
        QString exported, imported, again, back, refused;
        QVERIFY2(cli({QStringLiteral("export"), QStringLiteral("--data"), embedded, QStringLiteral("--business"),
                      testsupport::kAlpha, QStringLiteral("--file"), file1},
                     &exported),
                 qPrintable(exported));
        QVERIFY2(exported.startsWith(QLatin1String("exported 2 documents, checksum ")), qPrintable(exported));
        QVERIFY2(cli({QStringLiteral("import"), QStringLiteral("--store"), database, QStringLiteral("--file"), file1},
                     &imported),
                 qPrintable(imported));
        QCOMPARE(imported.section(QLatin1Char(','), 1), exported.section(QLatin1Char(','), 1));
        QVERIFY(!cli({QStringLiteral("import"), QStringLiteral("--store"), database, QStringLiteral("--file"), file1},
                     &refused));
        QVERIFY2(refused.contains(QLatin1String("already")), qPrintable(refused));

        QVERIFY2(cli({QStringLiteral("export"), QStringLiteral("--store"), database, QStringLiteral("--file"), file2},
                     &again),
                 qPrintable(again));
        QCOMPARE(again, exported);
        const QString home = work.filePath(QStringLiteral("home"));
        QVERIFY2(
            cli({QStringLiteral("import"), QStringLiteral("--data"), home, QStringLiteral("--file"), file2}, &back),
            qPrintable(back));
        QCOMPARE(back.section(QLatin1Char(','), 1), exported.section(QLatin1Char(','), 1));

        TestCloud server(TestCloud::Access::Open, onDatabase(database));
        const auto alpha = server.read(testsupport::kAlpha);
        QVERIFY(alpha);
        QCOMPARE(alpha->createTime, created);
        QCOMPARE(alpha->fields.value(QStringLiteral("name")).toString(), QStringLiteral("Alpha"));
        QVERIFY(!server.read(testsupport::kBeta));
        // A commit after the import is ordered after the imported times.
        server.seed(QStringLiteral("c/after"), {});
        QVERIFY(server.read(QStringLiteral("c/after"))->updateTime > alpha->updateTime);
    }

    // What one server counts of wrong passwords, the other refuses too.
    void signInCountsAreShared() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Rules, a);
        testsupport::createAccount(a.server(), testsupport::kOwner, testsupport::kPassword);
        const QString wrong = QStringLiteral("wrong-password");
        for (int k = 0; k < 5; ++k) {
            TestCloud &via = k % 2 ? b : a;
            platform::AuthClient client(platform::AuthClientOptions{via.baseUrl(), {}, {}});
            auto attempt = client.signInWithEmailAndPassword(testsupport::kOwner, wrong);
            try {
                testsupport::await(std::move(attempt));
                QFAIL("a wrong password signed in");
            } catch (const std::exception &) {
            }
        }
        platform::AuthClient client(platform::AuthClientOptions{b.baseUrl(), {}, {}});
        auto right = client.signInWithEmailAndPassword(testsupport::kOwner, testsupport::kPassword);
        QString refusal;
        try {
            testsupport::await(std::move(right));
        } catch (const std::exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        QVERIFY2(!refusal.isEmpty(), "the sixth try through the other server was let through");
    }
};

ZD_REGISTER_TEST(TstSeveralServers)
#include "tst_several_servers.moc"
