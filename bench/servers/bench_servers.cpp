// Several servers on one PostgreSQL database beside one server on LevelDB, in the same run, on
// loopback: the round trip of one commit, commits per second with 50 clients (each writing its
// own document, one commit after another), and the delivery of a commit made through server A
// to a live listener on server B. The database is a throw-away cluster made for the run (as
// the tests make theirs), with its durable settings: every commit is on disk when answered,
// as LevelDB's are.
//
//   bench_servers            full run
//   bench_servers --smoke    a short run that only shows that everything works
#include "../bench_table.h"
#include "cloud/http/cloud_thread.h"
#include "platform/docs/firestore.h"
#include "support/await_task.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<cloud::CloudThread> startServer(const QString &dataDir, const QString &storeUrl,
                                                const QString &keyFile) {
    cloud::CloudOptions options;
    options.dataDir = dataDir;
    options.storeUrl = storeUrl;
    options.signingKeyFile = keyFile;
    options.accessRules = false;  // the store's figures, not the rules'
    auto thread = std::make_unique<cloud::CloudThread>(options);
    QString error;
    if (!thread->start(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << "bench_servers: a server did not start: " << error << "\n";
        return nullptr;
    }
    return thread;
}

QCoro::Task<void> commitLoop(docs::Firestore *db, QString path, int count, bench::Samples *samples) {
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        const QVariantMap fields{{QStringLiteral("n"), qint64(i)},
                                 {QStringLiteral("note"), QString(200, QLatin1Char('x'))}};
        auto write = db->doc(path).set(fields);
        co_await write;
        samples->add(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
}

// The round trip of one client alone, then 50 clients at once spread over the servers.
void measureCommits(bench::Table &table, const QString &label, const std::vector<QUrl> &urls, int rounds, int clients,
                    int each) {
    {
        docs::Firestore db(urls.front());
        bench::Samples samples;
        auto loop = commitLoop(&db, QStringLiteral("bench/alone"), rounds, &samples);
        testsupport::await(std::move(loop), 600000);
        table.add({label + QStringLiteral(": commit round trip, 1 client"),
                   QString::number(samples.median() / 1000.0, 'f', 2) + QStringLiteral(" ms"),
                   QString::number(samples.percentile(0.9) / 1000.0, 'f', 2) + QStringLiteral(" ms"), QString()});
    }
    std::vector<std::unique_ptr<docs::Firestore>> dbs;
    std::vector<bench::Samples> samples(static_cast<size_t>(clients));
    std::vector<QCoro::Task<void>> loops;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int c = 0; c < clients; ++c) {
        dbs.push_back(std::make_unique<docs::Firestore>(urls[static_cast<size_t>(c) % urls.size()]));
        loops.push_back(
            commitLoop(dbs.back().get(), QStringLiteral("bench/c%1").arg(c), each, &samples[static_cast<size_t>(c)]));
    }
    for (auto &loop : loops) testsupport::await(std::move(loop), 600000);
    const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    bench::Samples all;
    for (const auto &s : samples)
        for (double us : s.us) all.add(us);
    table.add({label + QStringLiteral(": %1 clients").arg(clients),
               QString::number(all.median() / 1000.0, 'f', 2) + QStringLiteral(" ms"),
               QString::number(all.percentile(0.9) / 1000.0, 'f', 2) + QStringLiteral(" ms"),
               QString::number(static_cast<double>(clients) * each / seconds, 'f', 0) + QStringLiteral(" commits/s")});
}

// From a commit sent through A to the listener on B hearing it.
void measureDelivery(bench::Table &table, const QUrl &a, const QUrl &b, int rounds) {
    docs::Firestore writer(a), reader(b);
    qint64 heard = -1;
    QElapsedTimer clock;
    clock.start();
    qint64 heardAt = 0;
    docs::ListenerRegistration registration =
        reader.doc(QStringLiteral("bench/live"))
            .addSnapshotListener([&heard, &heardAt, &clock](const docs::DocumentSnapshot &s) {
                if (!s.exists()) return;
                heard = s.get(QStringLiteral("n")).toLongLong();
                heardAt = clock.nsecsElapsed();
            });
    bench::Samples samples;
    for (int i = 0; i <= rounds; ++i) {
        const qint64 sentAt = clock.nsecsElapsed();
        const QVariantMap fields{{QStringLiteral("n"), qint64(i)}};
        auto write = writer.doc(QStringLiteral("bench/live")).set(fields);
        testsupport::await(std::move(write), 60000);
        if (!testsupport::waitFor([&heard, i] { return heard == i; }, 10000)) {
            QTextStream(stderr) << "bench_servers: the listener on B did not hear commit " << i << "\n";
            return;
        }
        if (i > 0) samples.add(static_cast<double>(heardAt - sentAt) / 1000.0);  // the first one adds the target
    }
    const double median = samples.median() / 1000.0;
    table.add({QStringLiteral("commit on A heard on B (from sending it)"),
               QString::number(median, 'f', 2) + QStringLiteral(" ms"),
               QString::number(samples.percentile(0.9) / 1000.0, 'f', 2) + QStringLiteral(" ms"),
               QStringLiteral("< 20 ms %1").arg(median < 20 ? QStringLiteral("(met)") : QStringLiteral("(missed)"))});
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 20 : 500;
    const int clients = 50;
    const int each = smoke ? 4 : 100;

    testsupport::TestPostgres::setDurable(!smoke);
    QString why;
    testsupport::TestPostgres *postgres = testsupport::TestPostgres::instance(&why);
    if (!postgres) {
        QTextStream(stderr) << "bench_servers: " << why << "\n";
        return testsupport::TestPostgres::mustRun() ? 1 : 0;
    }
    QTemporaryDir work;
    const QString keyFile = work.filePath(QStringLiteral("signing.key"));
    {
        QFile key(keyFile);
        if (!key.open(QIODevice::WriteOnly) || key.write(QByteArray(64, 's')) != 64) return 1;
        key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    bench::Table table(
        {QStringLiteral("what"), QStringLiteral("median"), QStringLiteral("p90"), QStringLiteral("throughput / goal")});
    {
        auto level = startServer(work.filePath(QStringLiteral("leveldb")), QString(), QString());
        if (!level) return 1;
        measureCommits(table, QStringLiteral("LevelDB, 1 server"), {level->baseUrl()}, rounds, clients, each);
    }
    {
        auto one = startServer(work.filePath(QStringLiteral("pg1")), postgres->newDatabase(), keyFile);
        if (!one) return 1;
        measureCommits(table, QStringLiteral("PostgreSQL, 1 server"), {one->baseUrl()}, rounds, clients, each);
    }
    {
        const QString database = postgres->newDatabase();
        auto a = startServer(work.filePath(QStringLiteral("pgA")), database, keyFile);
        auto b = startServer(work.filePath(QStringLiteral("pgB")), database, keyFile);
        if (!a || !b) return 1;
        measureCommits(table, QStringLiteral("PostgreSQL, 2 servers"), {a->baseUrl(), b->baseUrl()}, rounds, clients,
                       each);
        measureDelivery(table, a->baseUrl(), b->baseUrl(), rounds);
    }
    table.print();
    return 0;
}
