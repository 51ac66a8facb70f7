// Several servers on one PostgreSQL database: what one acknowledges, every other reads and
// tells its listeners, in commit order and once; commits keep their checks across servers; a
// server killed outright loses nothing it acknowledged.

#include "cloud/auth/account_store.h"
#include "cloud/auth/accounts.h"
#include "cloud/store/commit_notifier.h"
#include "cloud/store/document_blob.h"
#include "cloud/store/document_store.h"
#include "cloud/store/pg_connection.h"
#include "cloud/store/postgres_schema.h"
#include "cloud/store/store_database.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/backend_addresses.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <csignal>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

using testsupport::TestCloud;

namespace {

using CommitWords = QList<QPair<QString, qint64>>;

// The URL is copied into the returned setter, so the temporary string that newDatabase() hands
// over may be gone by the time the options are filled in. Only storeUrl is changed; whatever else
// the options hold stays as it was.
std::function<void(cloud::CloudOptions &)> onDatabase(const QString &url) {
    return [url](cloud::CloudOptions &o) { o.storeUrl = url; };
}

// One booker's try at the slot: it is taken when somebody holds it already.
QCoro::Task<bool> bookSlot(docs::Transaction &tx, docs::DocumentReference slot, QString who) {
    // Read through the transaction and not through a plain get(): the commit is then checked
    // against what was seen here. Two bookers may both find the slot free, but only one of them
    // can commit on that reading.
    const docs::DocumentSnapshot s = co_await tx.get(slot);
    // A missing document and one with an empty bookedBy both count as a free slot. Returning here
    // leaves the transaction without a write.
    if (s.exists() && !s.get(QStringLiteral("bookedBy")).toString().isEmpty()) co_return false;
    tx.set(slot, QVariantMap{{QStringLiteral("bookedBy"), who}});
    co_return true;
}

// One buyer's try at the warehouse's stock.
QCoro::Task<bool> sellOne(docs::Transaction &tx, docs::DocumentReference item, QString who) {
    const docs::DocumentSnapshot s = co_await tx.get(item);
    const qint64 stock = s.get(QStringLiteral("stock")).toLongLong();
    if (stock < 1) co_return false;
    // The new stock is worked out from the value read in the same transaction. With one piece left
    // the winner stores 0, and a racer whose body runs after that reads 0 and gives up above.
    // soldTo goes into the same write, so the record names the buyer who took the piece.
    tx.update(item, QVariantMap{{QStringLiteral("stock"), stock - 1}, {QStringLiteral("soldTo"), who}});
    co_return true;
}

// The strings are taken by value because this is a coroutine: the caller's temporaries, such as
// the racer's name, are gone while it is suspended. The client is held by a bare pointer, so it
// has to outlive the task.
QCoro::Task<bool> tryOnce(docs::Firestore *db, QString path, QString who, bool sale) {
    const docs::DocumentReference ref = db->doc(path);
    std::function<QCoro::Task<bool>(docs::Transaction &)> body;
    // The lambdas are plain functions that pass on the task of sellOne or bookSlot. The reference
    // and the name are copied into that coroutine's own frame, so a suspended attempt does not
    // lean on the lambda's captures, and a repeated one starts from the same values.
    if (sale) body = [ref, who](docs::Transaction &tx) { return sellOne(tx, ref, who); };
    else body = [ref, who](docs::Transaction &tx) { return bookSlot(tx, ref, who); };
    try {
        const bool won = co_await db->runTransaction(std::move(body));
        co_return won;
    } catch (const docs::DocsError &) {
        co_return false;  // lost the race for good ("aborted"): not booked either
    }
}

// Lets a test see whether a write has been answered without awaiting it. The flag is set after the
// await, so a write that throws leaves it false. The flag must outlive the task, because only its
// address is kept.
QCoro::Task<void> setAndTell(docs::Firestore *db, QString path, qint64 value, bool *done) {
    auto write = db->doc(path).set(QVariantMap{{QStringLiteral("v"), value}});
    co_await write;
    *done = true;
}

// One HTTP request to a test backend, served while it waits (the backend runs on this thread).
struct RawReply {
    // Stays 0 when no HTTP answer came, since the reply then has no status attribute. A broken
    // connection is thus told apart from every real status code.
    int status = 0;
    // Empty when the answer is not a JSON object; the raw bytes beside it still hold the text for
    // a failure message.
    QJsonObject body;
    QByteArray bytes;
};
// Replaces the path of the base address, so the path has to start with a slash. An empty bearer
// sends no Authorization header at all, which is how the tests make a request that is not signed
// in.
RawReply request(const QUrl &base, const QByteArray &method, const QString &path, const QByteArray &body,
                 const QByteArray &contentType, const QString &bearer = {}) {
    QNetworkAccessManager network;
    QUrl url = base;
    url.setPath(path);
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!bearer.isEmpty()) r.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
    // The verb is passed on as given, so GET and POST share this one route; a GET simply comes
    // with an empty body.
    QNetworkReply *reply = network.sendCustomRequest(r, method, body);
    testsupport::waitFor([reply] { return reply->isFinished(); }, 60000);
    RawReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.bytes = reply->readAll();
    out.body = QJsonDocument::fromJson(out.bytes).object();
    // The network manager is the reply's parent and lives on this stack frame. Deleting the reply
    // first takes it off the parent's list, so it is not freed a second time when the manager
    // goes.
    delete reply;
    return out;
}

// The owner's sign-in, as a desk sends it.
RawReply signInOwner(const QUrl &base) {
    // The JSON is put together by hand, which holds as long as the two constants contain no quotes
    // or backslashes. The answer carries the ID token and the refresh token that the callers pick
    // out of its body.
    const QByteArray signIn = "{\"email\":\"" + testsupport::kOwner.toUtf8() + "\",\"password\":\"" +
                              testsupport::kPassword.toUtf8() + "\",\"returnSecureToken\":true}";
    return request(base, "POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"),
                   signIn, "application/json");
}

// The limits of the connections to the database made while it lives: by default shorter waits
// for the database (a paused one is given up on sooner).
struct DatabaseLimits {
    // Even one after the other the two limits come to 1800 ms. That is far below the 20 and 30
    // seconds the tests wait on a paused database, so several attempts in a row can run out before
    // a test gives up.
    static void shorterWaits(cloud::PgLimits &limits) {
        limits.statementMs = 1500;
        limits.answerGraceMs = 300;
    }
    // Saved by the member initializer, before the constructor's body changes anything, so the
    // destructor has the earlier limits to put back. The limits are static to PgConnection and so
    // hold for the whole process, not for one server.
    cloud::PgLimits usual = cloud::PgConnection::limits();
    // The change is applied to a copy of the present limits, so the fields it does not touch keep
    // their values. It is a plain function pointer: a lambda can be passed if it captures nothing.
    explicit DatabaseLimits(void (*change)(cloud::PgLimits &) = shorterWaits) {
        cloud::PgLimits changed = usual;
        change(changed);
        cloud::PgConnection::setLimits(changed);
    }
    ~DatabaseLimits() { cloud::PgConnection::setLimits(usual); }
    // A copy would put the limits back a second time at the end of its own life, possibly in the
    // middle of another object's scope.
    DatabaseLimits(const DatabaseLimits &) = delete;
    DatabaseLimits &operator=(const DatabaseLimits &) = delete;
};

// The tests' database stopped for one scope, as an outage or a restart would, and started
// again whatever the test did.
struct DatabaseAway {
    // Doubles as the state: null once the database has been started again.
    testsupport::TestPostgres *postgres;
    explicit DatabaseAway(testsupport::TestPostgres *p) : postgres(p) { postgres->stopServer(); }
    // Runs on an early return too, and a failed QVERIFY is one. Without it a single failing test
    // would leave the database stopped for those after it.
    ~DatabaseAway() { back(); }
    void back() {
        // A second call does nothing, so a test may bring the database back in mid-scope and leave
        // the destructor to find nothing to do.
        if (!postgres) return;
        postgres->startServer();
        postgres = nullptr;
    }
};

}  // namespace

// The slots that use PostgreSQL take a database of their own with newDatabase(), so documents,
// sequences and accounts do not leak from one test into the next. The first server gets its
// address through onDatabase(); a second is built from the first and so works on the same store.
// These servers run inside the test process, while some slots start the built binary as a process
// of its own.
class TstSeveralServers : public QObject {
    Q_OBJECT
private slots:
    void aWriteThroughOneIsReadAndHeardThroughTheOther() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        auto throughA = a.newClient();
        auto throughB = b.newClient();

        // Declared before the registration and so destroyed after it: the listener appends to this
        // list by reference.
        QList<qint64> heard;
        docs::ListenerRegistration registration =
            throughB->doc(QStringLiteral("c/counter")).addSnapshotListener([&heard](const docs::DocumentSnapshot &s) {
                // The listener may start before the document exists, and that first snapshot
                // carries no value. Values still pending in a client are left out too, so the list
                // holds only what the server confirmed.
                if (s.exists() && !s.metadata().hasPendingWrites) heard << s.get(QStringLiteral("n")).toLongLong();
            });
        for (qint64 n = 1; n <= 20; ++n) {
            auto write = throughA->doc(QStringLiteral("c/counter")).set(QVariantMap{{QStringLiteral("n"), n}});
            testsupport::await(std::move(write));
            // Acknowledged by A: B reads it at once, before any word from the database.
            auto read = throughB->doc(QStringLiteral("c/counter")).get(docs::Source::Server);
            // Asking for the server as the source keeps the reading client's own cache out of it.
            // The value compared below is therefore the one B gave, not one its listener happened
            // to bring earlier.
            const docs::DocumentSnapshot s = testsupport::await(std::move(read));
            QCOMPARE(s.get(QStringLiteral("n")).toLongLong(), n);
        }
        // Only the last value is waited for, because a listener may be given the newest state and
        // skip some in between. 1, 2, 5, 20 would pass the check below; 1, 2, 2 or 3, 2 would not.
        QVERIFY(testsupport::waitFor([&heard] { return !heard.isEmpty() && heard.last() == 20; }, 10000));
        // In commit order, each commit once.
        for (qsizetype k = 1; k < heard.size(); ++k)
            QVERIFY2(heard[k] > heard[k - 1], qPrintable(QString::number(heard[k])));
        // The same document, times included, on both.
        QCOMPARE(b.read(QStringLiteral("c/counter"))->updateTime, a.read(QStringLiteral("c/counter"))->updateTime);
    }

    // Many reads waiting at once on one server share its questions to the database, and each
    // one still sees every commit acknowledged before it began: none stale, none left waiting
    // (read from the store on threads of their own, so that no client's retry hides a failure).
    void readsWaitingTogetherEachSeeWhatCameBefore() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        auto throughA = a.newClient();
        // Two businesses in different cities, so the readers who wait together ask about two
        // separate scopes and must each get the answer for their own.
        const QStringList paths{QStringLiteral("business_sarajevo/one/c/n"), QStringLiteral("business_tuzla/two/c/n")};
        constexpr int kReaders = 24;
        for (qint64 n = 1; n <= 8; ++n) {
            for (const QString &path : paths) {
                auto write = throughA->doc(path).set(QVariantMap{{QStringLiteral("n"), n}});
                testsupport::await(std::move(write));
            }
            // Sized in full before any thread starts. Each thread writes only its own element, so
            // the results need no lock and no element moves while another is being written.
            std::vector<QString> seen(kReaders);
            std::vector<std::thread> readers;
            // Holds every reader until the last one has arrived, so that the reads overlap.
            // Threads started one after another might otherwise each finish before the next began,
            // with nothing left to share.
            std::latch together(kReaders);
            for (int r = 0; r < kReaders; ++r)
                readers.emplace_back([&b, &seen, &paths, &together, r] {
                    together.arrive_and_wait();
                    // An exception that leaves a thread's function ends the whole process. Its
                    // text is stored in the place of the value, so the comparison fails and shows
                    // what went wrong.
                    try {
                        const auto document = b.store().get(cloud::Caller::system(), paths[r % 2]);
                        seen[static_cast<size_t>(r)] =
                            document ? document->fields.value(QStringLiteral("n")).toString() : QStringLiteral("none");
                    } catch (const std::exception &e) {
                        seen[static_cast<size_t>(r)] = QString::fromUtf8(e.what());
                    }
                });
            // The join comes before any comparison, since a failed QCOMPARE returns and destroying
            // a thread that is still joinable ends the process. It also blocks the thread on which
            // B runs, so the reads have to finish without B's event loop.
            for (std::thread &reader : readers) reader.join();
            for (const QString &value : seen) QCOMPARE(value, QString::number(n));
        }
    }

    // While the database is away no account request is answered as if the account did not
    // exist: every one is 503, and the first after it is back is answered as usual (on a
    // connection made again). The desk keeps its session meanwhile.
    void anAbsentDatabaseIsAWaitNotASignOut_data() {
        // Each row is one request that needs the database. The placeholders in the bodies stand
        // for tokens that exist only after the test has signed in.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");  // $TOKEN, $REFRESH replaced
        QTest::addColumn<bool>("bearer");
        const QString kit = QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:");
        const QByteArray sign = "{\"email\":\"" + testsupport::kOwner.toUtf8() + "\",\"password\":\"" +
                                testsupport::kPassword.toUtf8() + "\",\"returnSecureToken\":true}";
        QTest::newRow("sign-in, the right password")
            << QByteArray("POST") << kit + "signInWithPassword" << sign << false;
        QTest::newRow("sign-up") << QByteArray("POST") << kit + "signUp"
                                 << QByteArray("{\"email\":\"new@salon.ba\",\"password\":\"lozinka2\"}") << false;
        QTest::newRow("lookup") << QByteArray("POST") << kit + "lookup" << QByteArray("{\"idToken\":\"$TOKEN\"}")
                                << false;
        QTest::newRow("token refresh") << QByteArray("POST") << QStringLiteral("/securetoken.googleapis.com/v1/token")
                                       << QByteArray(
                                              "{\"grant_type\":\"refresh_token\",\"refresh_token\":\"$REFRESH\"}")
                                       << false;
        QTest::newRow("verification mail")
            << QByteArray("POST") << kit + "sendOobCode"
            << QByteArray("{\"requestType\":\"VERIFY_EMAIL\",\"idToken\":\"$TOKEN\"}") << false;
        QTest::newRow("signed-in document read")
            << QByteArray("GET")
            << QStringLiteral("/v1/projects/zentavo-local/databases/(default)/documents/") + testsupport::kAlpha
            << QByteArray() << true;
        QTest::newRow("signed-in function call")
            << QByteArray("POST") << QStringLiteral("/zentavo-local/europe-west3/reportsSlotsMegaCached")
            << QByteArray("{\"data\":{}}") << true;
        QTest::newRow("picture upload address")
            << QByteArray("POST") << QStringLiteral("/worker/presign/business")
            << QByteArray("{\"businessPath\":\"") + testsupport::kAlpha.toUtf8() + "\"}" << true;
    }
    void anAbsentDatabaseIsAWaitNotASignOut() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, bearer);
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        // The account is made and signed in while the database is still up, so that every token
        // sent later is a valid one. Any refusal then comes from the outage and not from the
        // token.
        testsupport::addOwner(a, testsupport::kOwner,
                              {testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
        const RawReply session = signInOwner(a.baseUrl());
        QCOMPARE(session.status, 200);
        const QString token = session.body.value(QStringLiteral("idToken")).toString();
        // The fetched body is this run's own copy. A row without the placeholders goes through
        // both replacements unchanged.
        body.replace("$TOKEN", token.toUtf8());
        body.replace("$REFRESH", session.body.value(QStringLiteral("refreshToken")).toString().toUtf8());
        const QString bearerToken = bearer ? token : QString();

        DatabaseAway away(postgres);
        const RawReply during = request(a.baseUrl(), method, path, body, "application/json", bearerToken);
        // 503 tells the client to try again later. A 400, 401 or 404 here would read as a verdict
        // on the account, and a desk could take it as a reason to sign out.
        QVERIFY2(during.status == 503, qPrintable(QString::number(during.status) + QLatin1Char(' ') + during.bytes));
        // Brought back by hand because the same request has to succeed within this scope; the
        // destructor then has nothing left to do.
        away.back();
        const RawReply after = request(a.baseUrl(), method, path, body, "application/json", bearerToken);
        // The usual answers differ from row to row, so no single status is asked for. What is
        // excluded is being treated as signed out and every server error, of which 503 is the one
        // seen during the outage.
        QVERIFY2(after.status != 503 && after.status != 401 && after.status < 500,
                 qPrintable(QString::number(after.status) + QLatin1Char(' ') + after.bytes));
    }

    void theDeskKeepsItsSessionWhileTheDatabaseIsAway() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        testsupport::addOwner(a, testsupport::kOwner,
                              {testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
        auto desk = testsupport::signedInClient(a.baseUrl(), testsupport::kOwner, testsupport::kPassword);
        QVERIFY(desk->currentUser());
        {
            DatabaseAway away(postgres);
            // Asking for a forced refresh makes the client go to the server. Without it the token
            // it already holds would be returned and the outage would not be met.
            auto refresh = desk->getIdToken(true);
            QString code;
            try {
                // If the refresh went through after all, the code would stay empty and the
                // comparison below would fail, so success needs no check of its own.
                testsupport::await(std::move(refresh));
            } catch (const platform::AuthException &e) {
                code = e.code();
            }
            // The account client must report a passing network trouble here, and the check after
            // it makes sure that the session survived that error.
            QCOMPARE(code, QStringLiteral("network-request-failed"));
            QVERIFY2(desk->currentUser(), "the desk signed out");
        }
        // The database has been started again at the end of the scope above. The same session now
        // has to get a token without a new sign-in.
        auto again = desk->getIdToken(true);
        QVERIFY(!testsupport::await(std::move(again)).isEmpty());
        QVERIFY(desk->currentUser());
    }

    // A server frozen while it holds the commit order (SIGSTOP, a hung machine): its connection
    // goes idle inside the transaction, the database ends it, and the others commit again.
    void aFrozenHolderOfTheCommitOrderStopsNoOther() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        // The frozen one is ended sooner than the servers' own connections would be.
        std::optional<cloud::PgConnection> made;
        {
            // The limits count when a connection is made, so this one is made inside the scope and
            // kept in the optional outside it. After the scope ends, new connections get the usual
            // limits again, and only the frozen one has 1000 ms.
            const DatabaseLimits sooner([](cloud::PgLimits &limits) { limits.idleInTransactionMs = 1000; });
            made.emplace(a.options().storeUrl);
        }
        cloud::PgConnection &frozen = *made;
        cloud::PgTransaction held(frozen);
        // Takes the row lock and then sends nothing more. The connection now sits idle inside an
        // open transaction, which is exactly the state that the short limit ends.
        frozen.exec("SELECT seq FROM zd_scopes WHERE scope = '' FOR UPDATE");
        auto client = a.newClient();
        auto write = client->doc(QStringLiteral("c/after")).set(QVariantMap{{QStringLiteral("v"), 1}});
        // The write can be answered only after the database has ended the frozen session and with
        // it released the lock. That this returns at all is the point of the test.
        testsupport::await(std::move(write));
        QVERIFY(a.read(QStringLiteral("c/after")));
        // Shows how the lock came free: the session was ended by the database, so its next
        // statement fails. Had the statement gone through, the write would not have been waiting
        // for a frozen holder.
        QVERIFY_THROWS_EXCEPTION(cloud::PgError, frozen.exec("SELECT 1"));
    }

    // Businesses commit side by side: one whose commit order is held (a server frozen in the
    // middle of a commit there) holds up no other business and no top-level record. The holder
    // is kept by the database this time: a commit waiting for it would end in the lock limit.
    void aHeldBusinessHoldsUpNoOther() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        const QString held = QStringLiteral("business_sarajevo/held/days/d1");
        // The first commit to the business creates its row in zd_scopes. Without it the query
        // below would find no row and lock nothing.
        a.seed(held, {{QStringLiteral("v"), 0}});
        cloud::PgConnection holder(a.options().storeUrl);
        // Turns off the limit that the test before this one relies on. Were the holder ended
        // half-way, the lock would be gone and the other commits would pass without proving
        // anything.
        holder.run("SET idle_in_transaction_session_timeout = 0");
        {
            cloud::PgTransaction holding(holder);
            // One row means that the lock is really held, since FOR UPDATE over no rows succeeds
            // as well and holds nothing.
            QCOMPARE(holder
                         .exec("SELECT seq FROM zd_scopes WHERE scope = $1 FOR UPDATE",
                               {cloud::PgParam::text(QStringLiteral("business_sarajevo/held"))})
                         .rows(),
                     1);
            // Another business of the same city, a business with the same last part in another
            // city, and a top-level record. If the order were kept by city alone or by the last
            // part alone, one of these would wait for the holder.
            for (const QString &path :
                 {QStringLiteral("business_sarajevo/free/days/d1"), QStringLiteral("business_mostar/held/days/d1"),
                  QStringLiteral("owners/x@y.ba")})
                a.seed(path, {{QStringLiteral("v"), 1}});
            QCOMPARE(
                a.read(QStringLiteral("business_mostar/held/days/d1"))->fields.value(QStringLiteral("v")).toLongLong(),
                1);
        }
        // The holder's transaction ended with the scope above, so the business that was held takes
        // commits again.
        a.seed(held, {{QStringLiteral("v"), 2}});
        QCOMPARE(a.read(held)->fields.value(QStringLiteral("v")).toLongLong(), 2);
    }

    // Inside one server too: a desk's commit waiting for its business (another server frozen in
    // the middle of a commit there) holds up no commit of another business or of a top-level
    // record sent through the same server meanwhile; a later one to its business waits its turn.
    void aWaitingCommitHoldsUpNoOtherOnItsServer() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        const QString held = QStringLiteral("business_sarajevo/held/days/d1");
        a.seed(held, {{QStringLiteral("v"), 0}});
        cloud::PgConnection holder(a.options().storeUrl);
        holder.run("SET idle_in_transaction_session_timeout = 0");
        // The waiting write gets a client of its own. Sent through one shared client, the other
        // writes might wait behind it there, and the test would say nothing about the server.
        auto waiting = a.newClient();
        auto others = a.newClient();
        // In an optional so that the transaction, and the lock with it, can be ended by reset() at
        // a chosen point and not at the end of a scope.
        std::optional<cloud::PgTransaction> holding(std::in_place, holder);
        holder.exec("SELECT seq FROM zd_scopes WHERE scope = $1 FOR UPDATE",
                    {cloud::PgParam::text(QStringLiteral("business_sarajevo/held"))});
        bool done = false, secondDone = false;
        // The task starts running at once but is not awaited: it is meant to hang on the lock
        // while the test goes on, and the flag tells when it is through.
        auto first = setAndTell(waiting.get(), held, 1, &done);
        cloud::PgConnection watch(a.options().storeUrl);
        // Looks from a third connection until some session waits for a lock. Only then has the
        // first commit reached the database; sending the others earlier could let them pass ahead
        // of it and prove nothing.
        QVERIFY(testsupport::waitFor(
            [&] { return watch.exec("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock'").rows() > 0; },
            20000));
        for (const QString &path :
             {QStringLiteral("business_sarajevo/free/days/d1"), QStringLiteral("owners/x@y.ba")}) {
            auto write = others->doc(path).set(QVariantMap{{QStringLiteral("v"), 1}});
            testsupport::await(std::move(write), 20000);
            // The first commit must still be waiting after each of the others. If it were done,
            // the lock had not been held and these writes would have had nothing to get past.
            QVERIFY2(!done, qPrintable(path));
        }
        auto later = a.newClient();
        auto second = setAndTell(later.get(), held, 2, &secondDone);
        // Here running out of time is the success: for 300 ms the second commit to the held
        // business must not be answered.
        QVERIFY(!testsupport::waitFor([&] { return secondDone; }, 300));
        holding.reset();
        testsupport::await(std::move(first), 20000);
        testsupport::await(std::move(second), 20000);
        QVERIFY(done);
        // Both writes set the same field, so the value tells their order: 2 means that the later
        // commit went after the one already waiting, and 1 would mean that it had overtaken it.
        QCOMPARE(a.read(held)->fields.value(QStringLiteral("v")).toLongLong(), 2);
    }

    // One commit to several scopes (two businesses and a top-level record), made through
    // either server between single commits of the other: every part is read at once through
    // the other server, and each listener there hears its document once per change, in order.
    void aCommitToSeveralScopesIsReadWholeAndHeardInOrder() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        const QStringList paths{QStringLiteral("business_sarajevo/one/c/n"), QStringLiteral("business_tuzla/two/c/n"),
                                QStringLiteral("config/n")};
        auto listening = b.newClient();
        // One list for each path, filled by reference from the listeners. It is declared before
        // the registrations so that it is still there while they are being taken down.
        QHash<QString, QList<qint64>> heard;
        std::vector<docs::ListenerRegistration> registrations;
        for (const QString &path : paths)
            registrations.push_back(
                listening->doc(path).addSnapshotListener([&heard, path](const docs::DocumentSnapshot &s) {
                    if (s.exists() && !s.metadata().hasPendingWrites)
                        heard[path] << s.get(QStringLiteral("n")).toLongLong();
                }));
        // An even number of rounds, so each server is the writer six times and the one catching up
        // six times.
        constexpr qint64 kRounds = 12;
        for (qint64 n = 1; n <= kRounds; ++n) {
            // The two change places every round: A writes in rounds 1, 3, 5 and so on, B in the
            // even ones. Each has to take in the other's commits before adding to the same
            // sequences itself.
            TestCloud &writer = n % 2 ? a : b;
            TestCloud &other = n % 2 ? b : a;
            // The other server moves one business's sequence on its own meanwhile.
            other.seed(QStringLiteral("business_sarajevo/one/c/alone"), {{QStringLiteral("n"), n}});
            QList<QPair<QString, QVariantMap>> all;
            for (const QString &path : paths) all.push_back({path, {{QStringLiteral("n"), n}}});
            // Sends the three documents as one commit, although each lies in a scope with a
            // sequence of its own.
            writer.seedAll(all);
            // Read straight after the acknowledgement, with no wait. A server that had caught up
            // in one scope and not in another would show the previous round's number here.
            for (const QString &path : paths)
                QCOMPARE(other.read(path)->fields.value(QStringLiteral("n")).toLongLong(), n);
            // The same check the other way round: the writer sees the lone commit the other server
            // made just before, which moved the sequence of one of the businesses the writer then
            // committed to.
            QCOMPARE(writer.read(QStringLiteral("business_sarajevo/one/c/alone"))
                         ->fields.value(QStringLiteral("n"))
                         .toLongLong(),
                     n);
        }
        QVERIFY(testsupport::waitFor(
            [&] {
                // value() gives an empty list for a path not heard yet and adds nothing to the
                // hash, so the wait can ask about every path from the start.
                for (const QString &path : paths)
                    if (heard.value(path).isEmpty() || heard.value(path).last() != kRounds) return false;
                return true;
            },
            20000));
        for (const QString &path : paths) {
            const QList<qint64> &values = heard[path];
            // Strictly rising numbers rule out a change heard twice as well as one heard out of
            // order. Gaps are allowed, since a listener may get only the newest state.
            for (qsizetype k = 1; k < values.size(); ++k)
                QVERIFY2(values[k] > values[k - 1], qPrintable(path + QLatin1Char(' ') + QString::number(values[k])));
        }
    }

    // The words that tell the other servers of commits, several to a notification: each reads
    // back as it was sent, whatever its scope holds, and no notification is over the limit.
    void commitWordsReadBack_data() {
        QTest::addColumn<CommitWords>("words");
        // How many notifications the words of the row must be packed into.
        QTest::addColumn<int>("payloads");
        QTest::newRow("one") << CommitWords{{QStringLiteral("business_sarajevo/one"), 7}} << 1;
        QTest::newRow("several scopes, the top one too")
            << CommitWords{{QStringLiteral("business_sarajevo/one"), 7}, {QString(), 3}, {QStringLiteral("b/two"), 12}}
            << 1;
        // The first scope holds a backslash followed by the letter n, the second a real line end
        // and a backslash as its last character, the third two backslashes. An escaping that
        // leaves backslashes as they are would turn the first into something with a line end when
        // it is read back.
        QTest::newRow("line ends and backslashes in a scope") << CommitWords{{QStringLiteral("b/a\\nb"), 1},
                                                                             {QStringLiteral("b/x\ny\\"), 2},
                                                                             {QStringLiteral("b/\\\\"), 3}}
                                                              << 1;
        CommitWords many;
        // With a seven-digit number and a scope of 18 to 20 characters a word takes about 27
        // bytes, so the 600 come to some 17,000. PostgreSQL by default takes a notification of
        // less than 8000 bytes, so two cannot hold them and three can.
        for (int n = 0; n < 600; ++n) many.push_back({QStringLiteral("business_tuzla/id%1").arg(n), 1000000 + n});
        QTest::newRow("more than one notification holds") << many << 3;
    }
    void commitWordsReadBack() {
        QFETCH(CommitWords, words);
        QFETCH(int, payloads);
        const QStringList sent = cloud::CommitNotifier::payloads(words);
        QCOMPARE(sent.size(), payloads);
        CommitWords heard;
        for (const QString &payload : sent) {
            // The limit counts bytes and not characters, so the text is measured in UTF-8, where a
            // letter outside ASCII takes two bytes or more.
            QVERIFY(payload.toUtf8().size() <= cloud::CommitNotifier::kMostBytes);
            const auto read = cloud::CommitNotifier::wordsOf(payload);
            QVERIFY2(read, qPrintable(payload));
            heard += *read;
        }
        // Comparing the joined lists checks three things at once: no word lost at the border
        // between two notifications, none doubled, and the order kept.
        QCOMPARE(heard, words);
        // What a server of the earlier version sends, and what nobody should.
        QCOMPARE(cloud::CommitNotifier::wordsOf(QStringLiteral("42 business_sarajevo/one")),
                 (CommitWords{{QStringLiteral("business_sarajevo/one"), 42}}));
        // In turn: a sequence that is no number, a number without a scope, an unknown escape, a
        // backslash with nothing after it, and a line end followed by an empty word. Each has to
        // be refused as a whole, not read as far as it goes.
        for (const char *unreadable : {"x b/one", "12", "5 b/a\\q", "5 b/a\\", "5 b/one\n"})
            QVERIFY2(!cloud::CommitNotifier::wordsOf(QString::fromLatin1(unreadable)), unreadable);
    }

    // A database of the first layout (one clock for every commit) is brought up to the current
    // one when a server starts: its documents kept, the old clock's tables gone (a server of the
    // old layout still running fails its commits instead of committing out of order), and new
    // commits later than any before.
    void aDatabaseOfTheFirstLayoutIsBroughtUp() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        const qint64 lastSeconds = QDateTime::currentSecsSinceEpoch() + 3600;  // a clock ahead of this one
        {
            // In a block of its own, so that the connection which plays the old server is closed
            // before the store opens the database.
            cloud::PgConnection old(url);
            // run() takes the several statements in one text, while the values that need
            // parameters go through exec() below. Version 1 in zd_schema is what tells the store
            // which layout it finds.
            old.run(
                "CREATE TABLE zd_documents (path text PRIMARY KEY, create_s bigint NOT NULL, "
                "create_ns bigint NOT NULL, update_s bigint NOT NULL, update_ns bigint NOT NULL, "
                "blob bytea NOT NULL);"
                "CREATE TABLE zd_clock (id int PRIMARY KEY, seq bigint NOT NULL, commit_s bigint NOT NULL, "
                "commit_ns bigint NOT NULL);"
                "CREATE TABLE zd_commits (seq bigint PRIMARY KEY, commit_s bigint NOT NULL, "
                "commit_ns bigint NOT NULL, at_ms bigint NOT NULL, data bytea NOT NULL);"
                "CREATE TABLE zd_schema (one boolean PRIMARY KEY DEFAULT true CHECK (one), version integer NOT NULL);"
                "INSERT INTO zd_schema (version) VALUES (1)");
            old.exec("INSERT INTO zd_clock VALUES (1, 7, $1, 5000)", {cloud::PgParam::number(lastSeconds)});
            // The blob is written with the present encoder. Only the tables are of the old layout,
            // so the document must be readable once they have been brought up.
            old.exec("INSERT INTO zd_documents VALUES ('business_sarajevo/b1/c/d', $1, 0, $1, 0, $2)",
                     {cloud::PgParam::number(lastSeconds),
                      cloud::PgParam::bytes(cloud::DocumentBlob::encode({{QStringLiteral("v"), 7}}))});
        }
        QTemporaryDir dir;
        cloud::DocumentStore store(dir.path(), url);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        const auto kept = store.get(cloud::Caller::system(), QStringLiteral("business_sarajevo/b1/c/d"));
        QVERIFY(kept);
        QCOMPARE(kept->fields.value(QStringLiteral("v")).toLongLong(), 7);
        for (const QString &path : {QStringLiteral("business_sarajevo/b1/c/d"), QStringLiteral("owners/x@y.ba")}) {
            const cloud::CommitResult done =
                store.commit(cloud::Caller::system(), {docs::WriteBuilder::set(path, {{QStringLiteral("v"), 8}})});
            // This machine's clock is an hour behind lastSeconds, so a time taken from it alone
            // would fail. The time can only be late enough if the old clock was carried over, and
            // for both paths: the business that had a document before, and a top-level record that
            // had none.
            QVERIFY2(done.commitTime.seconds >= lastSeconds, qPrintable(path));
        }
        cloud::PgConnection check(url);
        QCOMPARE(check.exec("SELECT version FROM zd_schema").integer(0, 0), cloud::PostgresSchema::kVersion);
        // to_regclass() gives NULL for a table that does not exist, where naming the table in a
        // query would be an error.
        QVERIFY(
            check.exec("SELECT to_regclass('zd_clock') IS NULL AND to_regclass('zd_commits') IS NULL").boolean(0, 0));
        store.close();
        // Opens the same database a second time, now already in the current layout. The step up
        // must not be repeated or disturb what has been written since.
        cloud::DocumentStore again(dir.path(), url);
        QVERIFY2(again.open(&error), qPrintable(error));
        QCOMPARE(again.get(cloud::Caller::system(), QStringLiteral("owners/x@y.ba"))
                     ->fields.value(QStringLiteral("v"))
                     .toLongLong(),
                 8);
    }

    // The database stored a commit and its answer was lost on the way: the commit is answered
    // as stored (the log says so), read as stored through every server.
    void aCommitWhoseAnswerWasLostIsAnsweredAsStored() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Open, onDatabase(postgres->newDatabase()));
        TestCloud b(TestCloud::Access::Open, a);
        // The switch is static, so it hits the next commit of whichever connection in this process
        // comes first. It is set directly before the one write it is meant for.
        cloud::PgConnection::loseNextCommitAnswerForTesting();
        a.seed(QStringLiteral("c/lost"), {{QStringLiteral("v"), 1}});
        QVERIFY(a.read(QStringLiteral("c/lost")));
        QCOMPARE(b.read(QStringLiteral("c/lost"))->fields.value(QStringLiteral("v")).toLongLong(), 1);
        // An ordinary commit afterwards shows that the lost answer did not leave the store stuck:
        // its connection and its place in the sequence are usable again, and B follows.
        a.seed(QStringLiteral("c/next"), {{QStringLiteral("v"), 2}});
        QVERIFY(b.read(QStringLiteral("c/next")));
    }

    // Another server's commits that the log no longer holds in full (it was far behind): the
    // business is read again, whether the commit or the catching up meets the gap first, and
    // nothing those commits wrote is missed.
    void commitsNoLongerAllInTheLogLoadTheBusinessAgain() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        QTemporaryDir dir;
        cloud::DocumentStore store(dir.path(), url);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        const QString scope = QStringLiteral("business_sarajevo/b1");
        const QString first = scope + QStringLiteral("/c/first"), last = scope + QStringLiteral("/c/last");
        store.commit(cloud::Caller::system(), {docs::WriteBuilder::set(first, {{QStringLiteral("v"), 1}})});
        // Makes sure that the store has the business in use, at the value 1, before the other
        // server moves it on. What follows is then about noticing stale data and not about a first
        // load.
        QVERIFY(store.get(cloud::Caller::system(), first));
        // As another server: three commits, of which the log keeps the last only; no word sent.
        cloud::PgConnection other(url);
        // The sequence number after the store's own commit, from which the other server's three
        // are counted.
        const qint64 at =
            other.exec("SELECT seq FROM zd_scopes WHERE scope = $1", {cloud::PgParam::text(scope)}).integer(0, 0);
        // A minute ahead of the clock, so these commits are later than the one the store has just
        // made.
        const docs::Timestamp time(QDateTime::currentSecsSinceEpoch() + 60, 0);
        // Writes the document's row directly, past the store, and returns what was written so that
        // a log entry can carry the same row. For a path that exists already the creation time is
        // left alone.
        const auto write = [&](const QString &path, qint64 v) {
            cloud::StoredRow row{cloud::DocumentBlob::encode({{QStringLiteral("v"), v}}), time, time};
            other.exec(
                "INSERT INTO zd_documents (path, create_s, create_ns, update_s, update_ns, blob) "
                "VALUES ($1, $2, 0, $2, 0, $3) ON CONFLICT (path) DO UPDATE SET update_s = EXCLUDED.update_s, "
                "blob = EXCLUDED.blob",
                {cloud::PgParam::text(path), cloud::PgParam::number(time.seconds), cloud::PgParam::bytes(row.blob)});
            return row;
        };
        // Changes the first document without any trace in the log. Following the log alone could
        // therefore not reveal this value.
        write(first, 2);
        cloud::StoredCommit kept;
        kept.scope = scope;
        // Jumps over two numbers. If the store's commit was number 1, the log goes on with 4 while
        // 2 and 3 are absent, and that gap is what the store has to notice.
        kept.sequence = at + 3;
        kept.commitTime = time;
        kept.changes.push_back({last, write(last, 3)});
        kept.written.push_back(last);
        other.exec(
            "INSERT INTO zd_scope_commits (scope, seq, commit_s, commit_ns, at_ms, data) VALUES ($1, $2, $3, 0, "
            "0, $4)",
            {cloud::PgParam::text(scope), cloud::PgParam::number(kept.sequence), cloud::PgParam::number(time.seconds),
             cloud::PgParam::bytes(kept.encode())});
        other.exec(
            "UPDATE zd_scopes SET seq = $2, commit_s = $3 WHERE scope = $1",
            {cloud::PgParam::text(scope), cloud::PgParam::number(kept.sequence), cloud::PgParam::number(time.seconds)});
        // Here a commit meets the gap before any read does. It has to load the business again
        // first, or it would build on a state three commits old.
        store.commit(cloud::Caller::system(),
                     {docs::WriteBuilder::set(scope + QStringLiteral("/c/mine"), {{QStringLiteral("v"), 4}})});
        // The value 2 of the first document is the real proof, as only a fresh load of the
        // business can show it. The value 3 of the last one could also have come from the log
        // entry.
        for (const auto &[path, v] : {std::pair{first, 2}, std::pair{last, 3}}) {
            const auto read = store.get(cloud::Caller::system(), path);
            QVERIFY2(read, qPrintable(path));
            QCOMPARE(read->fields.value(QStringLiteral("v")).toLongLong(), v);
        }
        // The store's commit took the number right after the other server's last, so no number was
        // used twice and none was skipped: at + 3 became at + 4.
        QCOMPARE(other.exec("SELECT seq FROM zd_scopes WHERE scope = $1", {cloud::PgParam::text(scope)}).integer(0, 0),
                 kept.sequence + 1);
    }

    // An account's deletion whose answer was lost after the database stored it is answered as
    // done, its account and refresh tokens gone for every server.
    void anAccountDeletionWhoseAnswerWasLostIsAnsweredAsDone() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        cloud::AccountStore store;
        QString error;
        QVERIFY2(store.openShared(url, &error), qPrintable(error));
        cloud::Account account;
        account.uid = QStringLiteral("lost-uid");
        account.email = QStringLiteral("lost@answer.ba");
        QVERIFY(store.put(account));
        // A refresh token that belongs to the account, so that the deletion has something besides
        // the account itself to take along.
        QVERIFY(store.addRefreshToken(QStringLiteral("digest"), {account.uid, 1}));
        cloud::PgConnection::loseNextCommitAnswerForTesting();
        // The store reports success although the answer to its commit did not arrive. Reporting a
        // failure would be wrong, as the account is already gone in the database.
        QVERIFY(store.remove(account.uid));
        // Opened after the deletion, so it can only know what the database holds and not what the
        // first store remembers.
        cloud::AccountStore other;
        QVERIFY2(other.openShared(url, &error), qPrintable(error));
        QVERIFY(!other.byUid(account.uid));
        QVERIFY(!other.refreshGrant(QStringLiteral("digest")));
        QVERIFY(!store.byUid(account.uid));  // the connection serves on
    }

    // Servers of one database must share one signing secret: a server that would sign with its
    // own does not start.
    void aServerWithoutTheSharedSecretDoesNotStart_data() {
        // The arguments are added at the end of an otherwise complete command line, so the key is
        // the only thing that differs from a server that starts.
        QTest::addColumn<QStringList>("keyArguments");
        QTest::newRow("no key file") << QStringList{};
        QTest::newRow("an empty name") << QStringList{QStringLiteral("--signing-key-file"), QString()};
        QTest::newRow("a missing file") << QStringList{QStringLiteral("--signing-key-file"),
                                                       QStringLiteral("/nonexistent/signing.key")};
    }
    void aServerWithoutTheSharedSecretDoesNotStart() {
        QFETCH(QStringList, keyArguments);
        ZD_REQUIRE_POSTGRES(postgres);
        QTemporaryDir data;
        QProcess server;
        // Error output and ordinary output end up in one stream, so the message is found wherever
        // the server printed it.
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(
            QStringLiteral(ZD_CLOUD_BINARY),
            QStringList{QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--data"), data.path(), QStringLiteral("--store"), postgres->newDatabase()} +
                keyArguments);
        QVERIFY(server.waitForStarted(10000));
        // The server is expected to end by itself. If it still runs after 30 seconds it is killed
        // before the test fails, since QFAIL returns at once and the process should not be left
        // behind.
        if (!server.waitForFinished(30000)) {
            server.kill();
            server.waitForFinished();
            QFAIL("the server started");
        }
        const QString output = QString::fromUtf8(server.readAll());
        // A failing exit code is not enough: the server must not have been listening even for a
        // moment, as it could have signed tokens with a key of its own in that time.
        QVERIFY2(server.exitCode() != 0 && !output.contains(QLatin1String("listening on")), qPrintable(output));
        // The output has to name the cause. Otherwise a server that failed for another reason,
        // such as a database it could not reach, would pass as well.
        QVERIFY2(output.contains(QLatin1String("signing")) || output.contains(QLatin1String("key")),
                 qPrintable(output));
    }

    // What the database says of a failure is kept: a refusal of ours is not taken for a
    // database that is away; integers of every width read as they are.
    void databaseAnswersKeepTheirKind() {
        ZD_REQUIRE_POSTGRES(postgres);
        cloud::PgConnection connection(postgres->newDatabase());
        // The values fit their own width and not the next smaller one: -70000 needs more than 16
        // bits and 5000000000 more than 32. A value read at the wrong width would come out as
        // another number.
        const cloud::PgResult widths = connection.exec("SELECT 7::smallint, -70000::integer, 5000000000::bigint");
        QCOMPARE(widths.integer(0, 0), 7);
        QCOMPARE(widths.integer(0, 1), -70000);
        QCOMPARE(widths.integer(0, 2), 5000000000LL);
        // A column of text asked for as an integer must throw. A quiet 0 could be taken for a real
        // sequence number or count.
        QVERIFY_THROWS_EXCEPTION(cloud::PgError, connection.exec("SELECT 'seven'::text").integer(0, 0));
        connection.run("CREATE TABLE once (k int PRIMARY KEY)");
        connection.run("INSERT INTO once VALUES (1)");
        try {
            connection.run("INSERT INTO once VALUES (1)");
            QFAIL("a second row of one key was stored");
        } catch (const cloud::PgError &e) {
            // The three answers lead callers different ways: a broken rule is final, while an
            // unavailable database or a lost connection is worth another try. A refusal that
            // looked like an outage would be repeated for nothing.
            QVERIFY(e.isUniqueViolation());
            QVERIFY(!e.isUnavailable());
            QVERIFY(!e.connectionLost());
        }
    }

    // A commit's statements and its COMMIT go out together: a statement the database refuses
    // keeps its kind and stores none of the others, and the connection serves on; an answer
    // lost on the way is told as lost (the database did commit), never as a refusal.
    void aCommitSentInOneGoTellsWhatBecameOfIt() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        cloud::PgConnection connection(url);
        connection.run("CREATE TABLE once (k int PRIMARY KEY)");
        connection.run("INSERT INTO once VALUES (1)");
        const auto insert = [](qint64 k) {
            return cloud::PgStatement{"INSERT INTO once VALUES ($1)", {cloud::PgParam::number(k)}};
        };
        const auto rows = [](cloud::PgConnection &c) { return c.exec("SELECT count(*) FROM once").integer(0, 0); };
        try {
            cloud::PgTransaction refused(connection);
            // The good statement comes before the refused one on purpose: the count below shows
            // whether the row 2 was undone together with the failure or left behind.
            refused.commitAfter({insert(2), insert(1)});
            QFAIL("a second row of one key was stored");
        } catch (const cloud::PgError &e) {
            QVERIFY(e.isUniqueViolation());
            QVERIFY(!e.connectionLost());
        }
        QCOMPARE(rows(connection), 1);
        {
            cloud::PgTransaction stored(connection);
            stored.commitAfter({insert(2), insert(3)});
        }
        // One row from the start and the two just stored. This also shows that the connection took
        // a new transaction after the refused one.
        QCOMPARE(rows(connection), 3);
        cloud::PgConnection::loseNextCommitAnswerForTesting();
        try {
            cloud::PgTransaction unanswered(connection);
            // The statement itself is fine, so the error can only come from the answer that is
            // dropped.
            unanswered.commitAfter({insert(4)});
            QFAIL("an answer that never came was taken for one");
        } catch (const cloud::PgError &e) {
            QVERIFY(e.connectionLost());
        }
        cloud::PgConnection other(url);
        // Counted through a second connection, which has no part in the lost answer. Four rows
        // mean that the database kept the commit although its sender was told only that the
        // connection was lost.
        QVERIFY(testsupport::waitFor([&] { return rows(other) == 4; }, 10000));
        QCOMPARE(rows(connection), 4);  // made again, outside a transaction
    }

    // A server does not use tables of a layout newer than it knows (made by a newer server).
    void aDatabaseOfANewerLayoutIsRefused() {
        ZD_REQUIRE_POSTGRES(postgres);
        const QString url = postgres->newDatabase();
        QTemporaryDir dir;
        {
            // The first opening creates the tables in the current layout. The store is gone at the
            // end of the block, so only the version number differs when the second one opens them.
            cloud::DocumentStore store(dir.path(), url);
            QString error;
            QVERIFY2(store.open(&error), qPrintable(error));
        }
        cloud::PgConnection(url).run("UPDATE zd_schema SET version = version + 1");
        cloud::DocumentStore newer(dir.path(), url);
        QString error;
        // The refusal has to come back as false with a message and not as an exception, and the
        // message has to tell the reader that the layout is the reason.
        QVERIFY(!newer.open(&error));
        QVERIFY2(error.contains(QLatin1String("newer layout")), qPrintable(error));
    }

    // A database that stops answering (frozen, not gone): /healthz answers at once and says so,
    // and a request that needs the database is answered 503 within its limit instead of never.
    void aPausedDatabaseIsTold() {
        ZD_REQUIRE_POSTGRES(postgres);
        // Made before the servers so that their connections get the shorter limits, and therefore
        // destroyed after them.
        const DatabaseLimits shorter;
        TestCloud a(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        testsupport::addOwner(a, testsupport::kOwner,
                              {testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
        a.seed(testsupport::kAlpha, {{QStringLiteral("name"), QStringLiteral("Alpha")}});
        const RawReply session = signInOwner(a.baseUrl());
        QCOMPARE(session.status, 200);
        const QString token = session.body.value(QStringLiteral("idToken")).toString();
        const QString document =
            QStringLiteral("/v1/projects/zentavo-local/databases/(default)/documents/") + testsupport::kAlpha;
        // Taken while the database still answers: the document is there, the token is good and the
        // server is ready. Every 503 further down is then due to the pause alone.
        QCOMPARE(request(a.baseUrl(), "GET", document, {}, {}, token).status, 200);
        QCOMPARE(request(a.baseUrl(), "GET", QStringLiteral("/readyz"), {}, {}).status, 200);
        // A server that has not read the account yet.
        TestCloud b(TestCloud::Access::Rules, a);

        postgres->pauseServer();
        // Wakes the database on every way out of the test. Being declared after both servers, it
        // is destroyed before them, so they shut down against a database that answers again.
        struct Thaw {
            testsupport::TestPostgres *postgres;
            ~Thaw() { postgres->resumeServer(); }
        } thaw{postgres};
        // Asked again and again, because a paused database does not refuse anything. The server
        // can notice only when one of its own questions runs out of time.
        QVERIFY(testsupport::waitFor(
            [&] { return request(a.baseUrl(), "GET", QStringLiteral("/readyz"), {}, {}).status == 503; }, 20000));
        // The two addresses answer different questions: /healthz stays 200 as long as the process
        // itself serves and only names the database's state, while /readyz turns to 503 when
        // requests cannot be answered.
        const RawReply health = request(a.baseUrl(), "GET", QStringLiteral("/healthz"), {}, {});
        QCOMPARE(health.status, 200);
        QCOMPARE(health.body.value(QStringLiteral("database")).toString(), QStringLiteral("unavailable"));
        const RawReply read = request(a.baseUrl(), "GET", document, {}, {}, token);
        QVERIFY2(read.status == 503, qPrintable(QString::number(read.status) + QLatin1Char(' ') + read.bytes));

        // On B the token's account must be read from the database first: the request waits for
        // it, the server's thread (which also serves this test) does not.
        QNetworkAccessManager network;
        QUrl url = b.baseUrl();
        url.setPath(document);
        QNetworkRequest waiting(url);
        waiting.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // Declared after the manager and so freed before it, which would otherwise delete the
        // reply as its child.
        std::unique_ptr<QNetworkReply> stranger(network.get(waiting));
        const RawReply meanwhile = request(b.baseUrl(), "GET", QStringLiteral("/healthz"), {}, {});
        QCOMPARE(meanwhile.status, 200);
        // The order is the proof. Had the server's thread been blocked by this request, /healthz
        // would have been answered only after it had ended, and it would be finished by now.
        QVERIFY(!stranger->isFinished());
        QVERIFY(testsupport::waitFor([&] { return stranger->isFinished(); }, 30000));
        QCOMPARE(stranger->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    }

    // The account requests and the media worker's need the database to answer on a server that
    // has not read the account: they wait for it on a worker, so that the server's thread (and
    // with it /healthz and a public file's request) goes on, and end 503, never an account answer.
    void accountRequestsWaitOffTheServersThread_data() {
        // The bodies use numbered marks for values that exist only once the test has signed in; a
        // row uses just those it needs.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");  // %1: the ID token, %2: the refresh token, %3: the e-mail
        QTest::addColumn<bool>("bearer");
        QTest::newRow("lookup") << QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:lookup")
                                << QStringLiteral("{\"idToken\":\"%1\"}") << false;
        QTest::newRow("token refresh") << QStringLiteral("/securetoken.googleapis.com/v1/token")
                                       << QStringLiteral("{\"grant_type\":\"refresh_token\",\"refresh_token\":\"%2\"}")
                                       << false;
        QTest::newRow("sign-in") << QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword")
                                 << QStringLiteral("{\"email\":\"%3\",\"password\":\"") + testsupport::kPassword +
                                        QStringLiteral("\",\"returnSecureToken\":true}")
                                 << false;
        QTest::newRow("media presign") << QStringLiteral("/worker/presign/business-media-put")
                                       << QStringLiteral("{\"businessPath\":\"") + testsupport::kAlpha +
                                              QStringLiteral("\",\"folder\":\"gallery\",\"filename\":\"a.jpg\"}")
                                       << true;
    }
    void accountRequestsWaitOffTheServersThread() {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(bool, bearer);
        ZD_REQUIRE_POSTGRES(postgres);
        const DatabaseLimits shorter;
        TestCloud a(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        testsupport::addOwner(a, testsupport::kOwner,
                              {testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
        const RawReply session = signInOwner(a.baseUrl());
        QCOMPARE(session.status, 200);
        const QString token = session.body.value(QStringLiteral("idToken")).toString();
        const QString refresh = session.body.value(QStringLiteral("refreshToken")).toString();
        // The session was made through A, so B has not met this account and must ask the database
        // about it. On A the answer might come from what it already knows.
        TestCloud b(TestCloud::Access::Rules, a);

        postgres->pauseServer();
        // Declared after the servers, so the database is awake again before they are taken down.
        struct Thaw {
            testsupport::TestPostgres *postgres;
            ~Thaw() { postgres->resumeServer(); }
        } thaw{postgres};
        QNetworkAccessManager network;
        QUrl url = b.baseUrl();
        url.setPath(path);
        QNetworkRequest waiting(url);
        waiting.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (bearer) waiting.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // Each mark is replaced by name. arg() would fill the lowest number present, and in the
        // refresh row, which has only %2, the ID token would land in the refresh token's place.
        body.replace(QLatin1String("%1"), token)
            .replace(QLatin1String("%2"), refresh)
            .replace(QLatin1String("%3"), testsupport::kOwner);
        std::unique_ptr<QNetworkReply> reply(network.post(waiting, body.toUtf8()));
        const RawReply meanwhile = request(b.baseUrl(), "GET", QStringLiteral("/healthz"), {}, {});
        QCOMPARE(meanwhile.status, 200);
        // A file that is not there gives a plain 404. The request for it was thus settled while
        // the database was silent and the account request was still open.
        QCOMPARE(request(b.baseUrl(), "GET", QStringLiteral("/media/none/a.jpg"), {}, {}).status, 404);
        QVERIFY(!reply->isFinished());
        QVERIFY(testsupport::waitFor([&] { return reply->isFinished(); }, 30000));
        const QByteArray answer = reply->readAll();
        // The same status for all rows, whatever they ask: no answer about the account can be
        // given, so none may be, not even to a sign-in with the right password.
        QVERIFY2(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 503, answer.constData());
    }

    // Owners deleting different clients of one business at once through two servers: every
    // deletion writes the business's clients index, and none is refused because another client's
    // deletion changed the index meanwhile.
    void deletionsOfDifferentClientsThroughTwoServersAllWin() {
        ZD_REQUIRE_POSTGRES(postgres);
        TestCloud a(TestCloud::Access::Rules, onDatabase(postgres->newDatabase()));
        testsupport::addOwner(a, testsupport::kOwner,
                              {testsupport::accessEntry(testsupport::kAlpha, QStringLiteral("owner"))});
        constexpr int kClients = 32;
        QList<QPair<QString, QVariantMap>> seeds;
        QVariantMap entries;
        // Every client is seeded twice, as a document of its own and as an entry in the map of the
        // index. A deletion has to remove both.
        for (int i = 0; i < kClients; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            seeds.push_back({testsupport::kAlpha + QStringLiteral("/clients/") + id, {{QStringLiteral("name"), id}}});
            entries.insert(id, QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), id}});
        }
        // One document that all 32 deletions have to change. It is where they collide, although
        // each of them is about another client.
        seeds.push_back(
            {testsupport::kAlpha + QStringLiteral("/meta/clients_index"), {{QStringLiteral("clients"), entries}}});
        a.seedAll(seeds);
        TestCloud b(TestCloud::Access::Rules, a);
        auto session = testsupport::signedInClient(a.baseUrl(), testsupport::kOwner, testsupport::kPassword);
        // One token serves for both servers, since they share the accounts and the signing secret.
        const QString token = testsupport::await(session->getIdToken());
        QNetworkAccessManager network;
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < kClients; ++i) {
            // Even numbers go to A and odd ones to B. All requests are handed over before the
            // event loop runs again, so deletions through the two servers overlap.
            QUrl url = (i % 2 ? b : a).baseUrl();
            url.setPath(QStringLiteral("/%1/europe-west3/ownerDeleteClient").arg(a.projectId()));
            QNetworkRequest call(url);
            call.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            call.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            // The city and the business named here have to be those of kAlpha, under which the
            // clients were seeded.
            const QByteArray body = "{\"data\":{\"citySlug\":\"banja_luka\",\"businessId\":\"alpha\",\"clientId\":\"c" +
                                    QByteArray::number(i) + "\"}}";
            replies.emplace_back(network.post(call, body));
        }
        QVERIFY(testsupport::waitFor(
            [&] { return std::all_of(replies.begin(), replies.end(), [](const auto &r) { return r->isFinished(); }); },
            120000));
        // Collects the answer of every refused deletion before judging, so a failure shows all of
        // them and not just the first.
        QStringList refused;
        for (const auto &reply : replies)
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                refused << QString::fromUtf8(reply->readAll());
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QStringLiteral("; "))));
        for (TestCloud *server : {&a, &b}) {
            QVERIFY(!server->read(testsupport::kAlpha + QStringLiteral("/clients/c0")));
            const auto index = server->read(testsupport::kAlpha + QStringLiteral("/meta/clients_index"));
            QVERIFY(index);
            // An empty map is the strict check. If one deletion had written the index from an old
            // reading, it would have put back an entry that another had just removed.
            QVERIFY(index->fields.value(QStringLiteral("clients")).toMap().isEmpty());
        }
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
        // Only the sale needs something to start from. The slot's document does not exist at
        // first, which bookSlot takes as free.
        if (sale) a.seed(path, {{QStringLiteral("stock"), 1}});
        constexpr int kRacers = 8;
        // Declared before the tasks and so destroyed after them, as they hold bare pointers to the
        // clients. The unique_ptr keeps each client in its place while the vector grows.
        std::vector<std::unique_ptr<docs::Firestore>> clients;
        std::vector<QCoro::Task<bool>> tries;
        for (int r = 0; r < kRacers; ++r) {
            clients.push_back((r % 2 ? b : a).newClient());
            // Every try starts running here and none is awaited until all eight are under way, so
            // the racers meet on the same document, four through each server.
            tries.push_back(tryOnce(clients.back().get(), path, QStringLiteral("racer%1").arg(r), sale));
        }
        QStringList winners;
        for (int r = 0; r < kRacers; ++r)
            if (testsupport::await(std::move(tries[static_cast<size_t>(r)])))
                winners << QStringLiteral("racer%1").arg(r);
        QCOMPARE(winners.size(), 1);
        const auto stored = b.read(path);
        QVERIFY(stored);
        // The stored name must be that of the racer who was told he had won. One told so while
        // another's name was stored would pass the count above and fail here.
        QCOMPARE(stored->fields.value(sale ? QStringLiteral("soldTo") : QStringLiteral("bookedBy")).toString(),
                 winners.first());
        // Exactly 0: a second sale that slipped through would have left -1.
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
        // The process gets the same database and the same signing key file as B. Port 0 lets the
        // system choose a free port, so the real address is known only from the server's own
        // output.
        server.start(QStringLiteral(ZD_CLOUD_BINARY),
                     {QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                      data.path(), QStringLiteral("--store"), b.options().storeUrl,
                      QStringLiteral("--signing-key-file"), b.options().signingKeyFile});
        QVERIFY(server.waitForStarted(10000));
        QString line;
        testsupport::waitFor(
            [&] {
                // Takes one line at a time and keeps the latest. The wait ends as well when the
                // process has stopped, so a server that fails to start is reported at once and not
                // after 20 seconds.
                if (server.canReadLine()) line = QString::fromUtf8(server.readLine()).trimmed();
                return line.startsWith(QLatin1String("listening on")) || server.state() == QProcess::NotRunning;
            },
            20000);
        QVERIFY2(line.startsWith(QLatin1String("listening on")),
                 qPrintable(line + QString::fromUtf8(server.readAllStandardError())));
        // The address is the last word of the line, so whatever stands between it and the start of
        // the line does not matter.
        const QUrl a(line.section(QLatin1Char(' '), -1));

        // Signed in through the process: the accounts and the signing secret are shared.
        auto auth = testsupport::signedInClient(a, testsupport::kOwner, testsupport::kPassword);
        auto tokenTask = auth->getIdToken();
        const QString token = testsupport::await(std::move(tokenTask));
        QVERIFY(!token.isEmpty());
        docs::Firestore db(a);
        db.setIdToken(token);
        int acknowledged = 0;
        // Keeps the one commit that is cut off alive beyond the loop, so that it can be awaited
        // after the process has ended.
        std::optional<QCoro::Task<>> inFlight;
        for (int n = 0; n < 200; ++n) {
            docs::WriteBatch batch = db.batch();
            // Two documents with the same number in one batch. A commit stored by half would show
            // as one of the pair without the other.
            batch.set(db.doc(testsupport::kAlpha + QStringLiteral("/a/%1").arg(n)), {{QStringLiteral("n"), n}})
                .set(db.doc(testsupport::kAlpha + QStringLiteral("/b/%1").arg(n)), {{QStringLiteral("n"), n}});
            QCoro::Task<> commit = batch.commit();
            // The commit has been started but not awaited when the process is killed. SIGKILL
            // cannot be caught, so the server gets no chance to finish or write out anything. The
            // commits 0 to 119 are acknowledged by then, and the fate of number 120 is open.
            if (n == 120) {
                ::kill(static_cast<pid_t>(server.processId()), SIGKILL);
                inFlight.emplace(std::move(commit));
                break;
            }
            testsupport::await(std::move(commit));
            // One more than the number of the commit, as counting starts at 0: after commit 119 it
            // stands at 120.
            acknowledged = n + 1;
        }
        QVERIFY(server.waitForFinished(10000));
        // Both outcomes are allowed for the commit that was cut off. It may fail, and that error
        // is expected and dropped; what matters is only that it is whole, which is checked at the
        // end.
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
        // Compares only whether the two exist: both or neither is right for a commit that got no
        // answer.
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
        // Declared before the client, which is given a pointer to it and so must be gone first.
        // The order of the list counts: A is the address in use, B the one to move to.
        platform::BackendAddresses addresses({a.baseUrl(), b.baseUrl()});
        docs::Firestore desk(a.baseUrl());
        desk.setAddresses(&addresses);
        QSignalSpy moved(&addresses, &platform::BackendAddresses::moved);

        qint64 heard = 0;
        docs::ListenerRegistration registration =
            desk.doc(QStringLiteral("c/doc")).addSnapshotListener([&heard](const docs::DocumentSnapshot &s) {
                heard = s.get(QStringLiteral("v")).toLongLong();
            });
        // Waits until the listener is live on A. Stopping A earlier would test a first connection
        // and not a listener that has to move.
        QVERIFY(testsupport::waitFor([&heard] { return heard == 1; }, 10000));

        a.stop();
        // The write comes from another client on purpose. The desk itself asks for nothing, so it
        // has to move because its listening broke off and not because of a request of its own.
        auto other = b.newClient();
        auto write = other->doc(QStringLiteral("c/doc")).set(QVariantMap{{QStringLiteral("v"), 2}});
        testsupport::await(std::move(write));
        QVERIFY2(testsupport::waitFor([&heard] { return heard == 2; }, 10000),
                 "the listener was not added again on the other server");
        // One outage is one move. A second signal would mean that the desk had moved on again
        // after reaching B.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(addresses.current(), b.baseUrl());
        // Reads and writes follow the move as well and not only the listener: the read has to find
        // what was written on B, and the update after it has to arrive there.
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
        // Stopped before the desk has asked anything, so its very first request runs into the dead
        // address.
        a.stop();
        auto read = desk.doc(QStringLiteral("c/doc")).get(docs::Source::Server);
        // The value arrives without an error reaching the caller, and the address in use has
        // changed as a result of this one read.
        QCOMPARE(testsupport::await(std::move(read)).get(QStringLiteral("v")).toLongLong(), 7);
        QCOMPARE(addresses.current(), b.baseUrl());
    }

    void backendAddressesParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");  // -1: refused
        QTest::newRow("one") << QStringLiteral("http://127.0.0.1:8787") << 1;
        QTest::newRow("two with spaces") << QStringLiteral(" https://a.lan:8443 , https://b.lan:8443 ") << 2;
        // Counted once, because moving from a stopped server to the next address would otherwise
        // lead straight back to it.
        QTest::newRow("the same twice") << QStringLiteral("https://a.lan:8443,https://a.lan:8443") << 1;
        // One bad address refuses the whole text. Dropping just that one would leave a desk
        // running with fewer addresses than were set, and nobody told.
        QTest::newRow("a bad one among good ones") << QStringLiteral("https://a.lan:8443,ftp://b.lan") << -1;
        QTest::newRow("no host") << QStringLiteral("https://") << -1;
        QTest::newRow("empty") << QStringLiteral("") << -1;
    }
    void backendAddressesParse() {
        QFETCH(QString, text);
        QFETCH(int, count);
        const auto parsed = platform::BackendAddresses::parse(text);
        // A list cannot have a negative size, so -1 can stand for the refusal beside the real
        // counts.
        QCOMPARE(parsed ? int(parsed->size()) : -1, count);
    }

    // From the embedded store to PostgreSQL and back: the same documents, times included, the
    // same count and checksum on every side; a second import into the same store is refused.
    void exportAndImportMoveTheDataBothWays() {
        ZD_REQUIRE_POSTGRES(postgres);
        QTemporaryDir work;
        const QString embedded = work.filePath(QStringLiteral("embedded"));
        // Kept outside the block, because it is compared with the imported document long after the
        // source server has gone.
        docs::Timestamp created;
        {
            // The server lives only in this block. Its data directory is released before the
            // command-line export opens it.
            TestCloud source(TestCloud::Access::Open, [&embedded](cloud::CloudOptions &o) {
                o.dataDir = embedded;
                o.storeUrl.clear();
            });
            source.seed(testsupport::kAlpha, {{QStringLiteral("name"), QStringLiteral("Alpha")}});
            source.seed(testsupport::kAlpha + QStringLiteral("/services/s1"), {{QStringLiteral("price"), 12.5}});
            source.seed(testsupport::kBeta, {{QStringLiteral("name"), QStringLiteral("Beta")}});
            // Remembered because an import that simply wrote the documents anew would give them a
            // new creation time.
            created = source.read(testsupport::kAlpha)->createTime;
        }
        // True only for a process that ended by itself with code 0, so a crash counts as a failure
        // too. The output is filled in either case, so that a failed step can show what the
        // program said.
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
        // The business and its one service make two. The other business is in the same store and
        // must not be counted.
        QVERIFY2(exported.startsWith(QLatin1String("exported 2 documents, checksum ")), qPrintable(exported));
        QVERIFY2(cli({QStringLiteral("import"), QStringLiteral("--store"), database, QStringLiteral("--file"), file1},
                     &imported),
                 qPrintable(imported));
        // Cuts off everything up to the first comma, as the lines begin with different words. From
        // "exported 2 documents, checksum ..." the part from " checksum" on is left, and that has
        // to be the same on both sides.
        QCOMPARE(imported.section(QLatin1Char(','), 1), exported.section(QLatin1Char(','), 1));
        QVERIFY(!cli({QStringLiteral("import"), QStringLiteral("--store"), database, QStringLiteral("--file"), file1},
                     &refused));
        // The refusal has to say that the data is there already, so a failure for some other
        // reason does not pass for it.
        QVERIFY2(refused.contains(QLatin1String("already")), qPrintable(refused));

        QVERIFY2(cli({QStringLiteral("export"), QStringLiteral("--store"), database, QStringLiteral("--file"), file2},
                     &again),
                 qPrintable(again));
        // This export names no business and takes the whole store. That the complete line is
        // equal, count and checksum included, shows that the import brought in the two documents
        // and nothing else.
        QCOMPARE(again, exported);
        const QString home = work.filePath(QStringLiteral("home"));
        QVERIFY2(
            cli({QStringLiteral("import"), QStringLiteral("--data"), home, QStringLiteral("--file"), file2}, &back),
            qPrintable(back));
        QCOMPARE(back.section(QLatin1Char(','), 1), exported.section(QLatin1Char(','), 1));

        TestCloud server(TestCloud::Access::Open, onDatabase(database));
        const auto alpha = server.read(testsupport::kAlpha);
        QVERIFY(alpha);
        // The creation time from the embedded store, carried through the file into PostgreSQL
        // without a change.
        QCOMPARE(alpha->createTime, created);
        QCOMPARE(alpha->fields.value(QStringLiteral("name")).toString(), QStringLiteral("Alpha"));
        // The second business was left out by the export of the first and so must not turn up
        // here.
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
            // A gets tries 1, 3 and 5 and B gets 2 and 4. Neither has seen five wrong passwords by
            // itself, so only a common count reaches five.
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
        // The right password, through the server that has met just two of the wrong ones. A
        // refusal can therefore come only from the count and not from the password.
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

// Makes the class known to the test program. The generated file has to be included after it
// because a class with Q_OBJECT is defined here in a source file and not in a header.
ZD_REGISTER_TEST(TstSeveralServers)
#include "tst_several_servers.moc"
