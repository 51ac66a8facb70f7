// What a server on a shared PostgreSQL database costs when it holds only the businesses it is
// asked for: its start over 100 businesses of 1,000 documents, the first request to a business
// not held, the memory after 10 of them were used, and a business let go and loaded again.
//
//   bench_held_businesses            full run (100 businesses x 1,000 documents of about 3 KB)
//   bench_held_businesses --smoke    a short run that only shows that everything works
#include "../bench_table.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/document_blob.h"
#include "cloud/store/documents_service.h"
#include "cloud/store/pg_connection.h"
#include "platform/docs/firestore.h"
#include "support/await_task.h"
#include "support/test_postgres.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

// About 3 KB, the size of the desk's reservations.
QByteArray reservationBlob(int n) {
    // The 2800-character note makes up nearly all of the size; the other fields only vary with n.
    // Reservation 8 starts at 1767225600 + 8 * 3600 = 1767254400 and has an editCount of 8 % 7 =
    // 1.
    QVariantMap fields{{QStringLiteral("status"), QStringLiteral("confirmed")},
                       {QStringLiteral("clientName"), QStringLiteral("Klijent Prezimenović %1").arg(n)},
                       {QStringLiteral("note"), QString(2800, QLatin1Char('n'))},
                       {QStringLiteral("startAt"), QVariant::fromValue(docs::Timestamp(1767225600 + n * 3600, 0))},
                       {QStringLiteral("editCount"), qint64(n % 7)}};
    return cloud::DocumentBlob::encode(fields);
}

// Seeding and the timed requests both build their paths here, so a request for b3 meets the
// documents seeded under b3.
QString businessPath(int b) { return QStringLiteral("business_bench/b%1").arg(b); }

// Returns null after printing the reason when the server does not start; otherwise the caller owns
// the running thread. Port 0 lets the system pick a free port, so clients must take the address
// from baseUrl().
std::unique_ptr<cloud::CloudThread> startServer(const QString &dataDir, const QString &storeUrl) {
    cloud::CloudOptions options;
    options.dataDir = dataDir;
    options.storeUrl = storeUrl;
    // With the data folder at <work>/server this resolves to <work>/signing.key, which main writes
    // before the first start.
    options.signingKeyFile = dataDir + QStringLiteral("/../signing.key");
    options.accessRules = false;  // the documents' cost alone
    auto thread = std::make_unique<cloud::CloudThread>(options);
    QString error;
    if (!thread->start(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << "bench_held_businesses: the server did not start: " << error << "\n";
        return nullptr;
    }
    return thread;
}

QString goal(bool met) { return met ? QStringLiteral("(met)") : QStringLiteral("(MISSED)"); }

}  // namespace

// Seeds a database, times a plain read of everything, then starts the server five times and sends
// requests to the last one. A missed goal only shows in the table; the exit code is 1 when a step
// fails or the reloaded business answers differently.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    // In a smoke run `used` equals the number of businesses, so nothing stays untouched and the 15
    // % memory goal has no meaning there. The requests below read r7 and r8, so perBusiness has to
    // stay above 8.
    const int businesses = smoke ? 10 : 100;
    const int perBusiness = smoke ? 50 : 1000;
    const int used = 10;

    testsupport::TestPostgres::setDurable(!smoke);
    QString why;
    testsupport::TestPostgres *postgres = testsupport::TestPostgres::instance(&why);
    // No PostgreSQL counts as a skipped run with exit code 0, unless mustRun() demands it.
    if (!postgres) {
        QTextStream(stderr) << "bench_held_businesses: " << why << "\n";
        return testsupport::TestPostgres::mustRun() ? 1 : 0;
    }
    QTemporaryDir work;
    {
        // The block closes the file, and so flushes the key to disk, before a server is started
        // with it.
        QFile key(work.filePath(QStringLiteral("signing.key")));
        if (!key.open(QIODevice::WriteOnly) || key.write(QByteArray(64, 's')) != 64) return 1;
        key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString database = postgres->newDatabase();
    {
        // Seeded as an import would: one commit per business.
        cloud::DocumentStore seeder(work.filePath(QStringLiteral("seed")), database);
        // The seeder lives only in this block, so its store is gone before anything is timed.
        QString error;
        if (!seeder.open(&error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        const docs::Timestamp at(1767225600, 0);
        for (int b = 0; b < businesses; ++b) {
            QList<cloud::StoredDocument> documents;
            // The business document comes on top of its reservations: a full run stores 100 *
            // 1,001 = 100,100 rows, a smoke run 10 * 51 = 510.
            documents.push_back({businessPath(b), cloud::DocumentBlob::encode({{QStringLiteral("name"), b}}), at, at});
            for (int n = 0; n < perBusiness; ++n)
                documents.push_back(
                    {businessPath(b) + QStringLiteral("/reservations/r%1").arg(n), reservationBlob(n), at, at});
            seeder.restore(documents);
        }
    }
    cloud::PgConnection db(database);
    // Gives the planner statistics for the freshly loaded table and does the clean-up now, so that
    // neither falls into the timings. PostgreSQL refuses VACUUM inside a transaction block, so
    // this has to run outside one.
    db.run("VACUUM ANALYZE zd_documents");
    // The divisor of the memory share below: the lengths of the encoded documents, not the table's
    // size on disk.
    const qint64 allBytes = db.exec("SELECT sum(length(blob))::bigint FROM zd_documents").integer(0, 0);
    const qint64 allRows = db.exec("SELECT count(*) FROM zd_documents").integer(0, 0);

    bench::Table table(
        {QStringLiteral("what"), QStringLiteral("median"), QStringLiteral("worst"), QStringLiteral("figure / goal")});
    // What the start cost when it loaded everything: every row, read as one snapshot.
    {
        // Started before the store is constructed, so opening it counts as well as reading the
        // rows.
        QElapsedTimer t;
        t.start();
        cloud::DocumentStore everything(work.filePath(QStringLiteral("all")), database);
        QString error;
        if (!everything.open(&error)) return 1;
        qint64 rows = 0;
        everything.forEachStored([&rows](const cloud::StoredDocument &) { ++rows; });
        table.add({QStringLiteral("reading all %1 documents (what every start did)").arg(allRows),
                   bench::ms(t.nsecsElapsed() / 1000.0), QString(),
                   QStringLiteral("%1 rows, %2 MB of documents").arg(rows).arg(allBytes / (1024 * 1024))});
    }
    bench::Samples starts;
    std::unique_ptr<cloud::CloudThread> server;
    for (int round = 0; round < 5; ++round) {
        // The previous server is gone before the clock starts; its shutdown is not timed and two
        // servers do not share the data folder. The last round's server stays up for the requests
        // below.
        server.reset();
        QElapsedTimer t;
        t.start();
        server = startServer(work.filePath(QStringLiteral("server")), database);
        if (!server) return 1;
        starts.add(t.nsecsElapsed() / 1000.0);
    }
    // The goal is held against the slowest of the five starts. Samples are in microseconds, so
    // 200000 stands for 200 ms.
    table.add({QStringLiteral("server start, %1 businesses x %2 documents").arg(businesses).arg(perBusiness),
               bench::ms(starts.median()), bench::ms(starts.percentile(1.0)),
               QStringLiteral("< 200 ms %1").arg(goal(starts.percentile(1.0) < 200000))});

    cloud::DocumentStore *store = nullptr;
    // The pointer belongs to the server and is valid only while `server` lives. The next line uses
    // it, which relies on runOnThread having run the lambda by the time it returns.
    server->runOnThread([&store](cloud::CloudServer &s) { store = &s.part<cloud::DocumentsService>()->store(); });
    const qint64 heldAtStart = store->dataBytes();
    docs::Firestore desk(server->baseUrl());
    bench::Samples cold, warm;
    for (int b = 0; b < used; ++b) {
        QElapsedTimer t;
        t.start();
        // Source::Server asks for a round trip instead of an answer from the client's cache.
        auto first = desk.doc(businessPath(b) + QStringLiteral("/reservations/r7")).get(docs::Source::Server);
        const docs::DocumentSnapshot s = testsupport::await(std::move(first));
        cold.add(t.nsecsElapsed() / 1000.0);
        if (!s.exists()) return 1;
        t.restart();
        // Another document of the same business: the business is loaded by now, while the client
        // has not read r8 yet.
        auto again = desk.doc(businessPath(b) + QStringLiteral("/reservations/r8")).get(docs::Source::Server);
        testsupport::await(std::move(again));
        warm.add(t.nsecsElapsed() / 1000.0);
    }
    table.add({QStringLiteral("first request to a business not held (%1 documents)").arg(perBusiness),
               bench::ms(cold.median()), bench::ms(cold.percentile(1.0)),
               QStringLiteral("< 50 ms %1").arg(goal(cold.percentile(1.0) < 50000))});
    table.add({QStringLiteral("the next request to it"), bench::ms(warm.median()), bench::ms(warm.percentile(1.0)),
               QString()});
    // With 10 of 100 businesses used, about 10 % of the bytes should be held, which leaves some
    // room below the goal of 15 %.
    const double share = 100.0 * static_cast<double>(store->dataBytes()) / static_cast<double>(allBytes);
    table.add({QStringLiteral("memory after %1 of %2 businesses were used").arg(used).arg(businesses), QString(),
               QString(),
               QStringLiteral("%1 of %2 MB (%3 %, at start %4 KB) < 15 % %5")
                   .arg(store->dataBytes() / (1024.0 * 1024.0), 0, 'f', 1)
                   .arg(allBytes / (1024.0 * 1024.0), 0, 'f', 1)
                   .arg(share, 0, 'f', 1)
                   .arg(heldAtStart / 1024)
                   .arg(goal(share < 15.0))});

    // Let go and loaded again: the same answer.
    auto before = desk.doc(businessPath(0) + QStringLiteral("/reservations/r7")).get(docs::Source::Server);
    // Read before anything is let go, as the reference for the comparison below.
    const docs::DocumentSnapshot held = testsupport::await(std::move(before));
    // The cast is needed: 1 << 40 does not fit a 32-bit int.
    store->setHoldLimits({0, qint64(1) << 40});
    store->letGoIdleBusinesses();
    // Proof that the next read has to load the business again. If anything were still held, `same`
    // would be false even with equal data.
    const bool letGo = store->heldBusinesses().isEmpty();
    QElapsedTimer t;
    t.start();
    auto reloaded = desk.doc(businessPath(0) + QStringLiteral("/reservations/r7")).get(docs::Source::Server);
    const docs::DocumentSnapshot after = testsupport::await(std::move(reloaded));
    const bool same = letGo && after.exists() && after.data() == held.data();
    table.add({QStringLiteral("a business let go and loaded again"), bench::ms(t.nsecsElapsed() / 1000.0), QString(),
               same ? QStringLiteral("answers as before (met)") : QStringLiteral("differs (MISSED)")});
    table.print();
    return same ? 0 : 1;
}
