// Several servers on one PostgreSQL database beside one server on LevelDB, in the same run, on
// loopback, as the backend runs: access rules on, every request signed in. The load is spread
// over 25 businesses (50 clients, two per business, each signed in as its business's owner):
// the round trip of one commit, commits per second with the 50 clients (each writing its own
// document, one commit after another) for 1, 2 and 3 PostgreSQL servers, signed-in reads per
// second on one server, and the delivery of a commit made through server A to a live listener on
// server B. The database is a throw-away cluster made for the run (as the tests make theirs),
// with its durable settings: every commit is on disk when answered, as LevelDB's are. Beside
// each load's throughput: the CPU time of this process (clients and servers, not the database)
// per operation.
//
//   bench_servers            full run
//   bench_servers --smoke    a short run that only shows that everything works
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/document_store.h"
#include "cloud/store/documents_service.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

std::unique_ptr<cloud::CloudThread> startServer(const QString &dataDir, const QString &storeUrl,
                                                const QString &keyFile) {
    cloud::CloudOptions options;
    options.dataDir = dataDir;
    options.storeUrl = storeUrl;
    options.signingKeyFile = keyFile;
    options.accessRules = true;
    options.weakPasswordHashing = true;  // the accounts are made by the bench, not signed in
    auto thread = std::make_unique<cloud::CloudThread>(options);
    QString error;
    if (!thread->start(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << "bench_servers: a server did not start: " << error << "\n";
        return nullptr;
    }
    return thread;
}

constexpr int kBusinesses = 25;

QString businessOf(int client) { return QStringLiteral("business_bench/b%1").arg(client % kBusinesses); }

// One owner per business with access to it, and a token for each (signed with the shared key,
// so that every server of the database takes it).
std::vector<QString> ownersOf(cloud::CloudThread &server) {
    std::vector<QString> tokens;
    server.runOnThread([&tokens](cloud::CloudServer &s) {
        cloud::Accounts &accounts = s.part<cloud::AuthPart>()->accounts();
        cloud::DocumentStore &store = s.part<cloud::DocumentsService>()->store();
        for (int b = 0; b < kBusinesses; ++b) {
            const QString email = QStringLiteral("owner%1@bench.ba").arg(b);
            const std::optional<cloud::Account> known = accounts.findByEmail(email);
            const cloud::Account account =
                known ? *known : accounts.createAccount(email, QStringLiteral("lozinka1"), true);
            if (!known) {
                const QVariantMap entry{{QStringLiteral("businessPath"), businessOf(b)},
                                        {QStringLiteral("role"), QStringLiteral("owner")},
                                        {QStringLiteral("flow"), QStringLiteral("slots")}};
                store.commit(cloud::Caller::system(),
                             {docs::WriteBuilder::set(QStringLiteral("owners/") + email,
                                                      {{QStringLiteral("email"), email},
                                                       {QStringLiteral("active"), true},
                                                       {QStringLiteral("accessLevels"), QVariantList{entry}}}),
                              docs::WriteBuilder::set(businessOf(b), {{QStringLiteral("name"), email}})});
            }
            tokens.push_back(accounts.issueIdToken(account, accounts.nowMs() / 1000));
        }
    });
    return tokens;
}

QString documentOf(int client) { return businessOf(client) + QStringLiteral("/bench/c%1").arg(client); }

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

QCoro::Task<void> readLoop(docs::Firestore *db, QString path, int count, bench::Samples *samples) {
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        auto read = db->doc(path).get(docs::Source::Server);
        co_await read;
        samples->add(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
}

// CPU time of this process (the clients and the servers; not the database's), in seconds.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString ms(double us) { return QString::number(us / 1000.0, 'f', 2) + QStringLiteral(" ms"); }

// 50 signed-in clients at once spread over the servers, each writing (or reading) its own
// document of its business; returns the operations per second.
double measureLoad(bench::Table &table, const QString &label, const std::vector<QUrl> &urls,
                   const std::vector<QString> &tokens, int clients, int each, bool reads) {
    std::vector<std::unique_ptr<docs::Firestore>> dbs;
    std::vector<bench::Samples> samples(static_cast<size_t>(clients));
    std::vector<QCoro::Task<void>> loops;
    for (int c = 0; c < clients; ++c) {
        dbs.push_back(std::make_unique<docs::Firestore>(urls[static_cast<size_t>(c) % urls.size()]));
        dbs.back()->setIdToken(tokens[static_cast<size_t>(c % kBusinesses)]);
    }
    if (reads) {
        // Every document there to read first.
        std::vector<QCoro::Task<void>> seeds;
        for (int c = 0; c < clients; ++c)
            seeds.push_back(commitLoop(dbs[static_cast<size_t>(c)].get(), documentOf(c), 1, &samples[0]));
        for (auto &seed : seeds) testsupport::await(std::move(seed), 600000);
        samples[0].us.clear();
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const double cpuBefore = processCpuSeconds();
    for (int c = 0; c < clients; ++c) {
        docs::Firestore *db = dbs[static_cast<size_t>(c)].get();
        bench::Samples *mine = &samples[static_cast<size_t>(c)];
        loops.push_back(reads ? readLoop(db, documentOf(c), each, mine) : commitLoop(db, documentOf(c), each, mine));
    }
    for (auto &loop : loops) testsupport::await(std::move(loop), 600000);
    const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    const double cpuPerOperation = (processCpuSeconds() - cpuBefore) * 1e6 / (static_cast<double>(clients) * each);
    bench::Samples all;
    for (const auto &s : samples)
        for (double us : s.us) all.add(us);
    const double rate = static_cast<double>(clients) * each / seconds;
    table.add(
        {label + (reads ? QStringLiteral(": signed-in reads, %1 clients") : QStringLiteral(": commits, %1 clients"))
                     .arg(clients),
         ms(all.median()), ms(all.percentile(0.99)),
         QString::number(rate, 'f', 0) + (reads ? QStringLiteral(" reads/s") : QStringLiteral(" commits/s")) +
             QStringLiteral(", CPU %1 us/op").arg(cpuPerOperation, 0, 'f', 0)});
    return rate;
}

// The round trip of one signed-in client alone.
void measureRoundTrip(bench::Table &table, const QString &label, const QUrl &url, const QString &token, int rounds) {
    docs::Firestore db(url);
    db.setIdToken(token);
    bench::Samples samples;
    auto loop = commitLoop(&db, businessOf(0) + QStringLiteral("/bench/alone"), rounds, &samples);
    testsupport::await(std::move(loop), 600000);
    table.add({label + QStringLiteral(": commit round trip, 1 client"), ms(samples.median()),
               ms(samples.percentile(0.99)), QString()});
}

QString goal(bool met) { return met ? QStringLiteral("(met)") : QStringLiteral("(missed)"); }

// From a commit sent through A to the listener on B hearing it.
void measureDelivery(bench::Table &table, const QUrl &a, const QUrl &b, const QString &token, int rounds) {
    docs::Firestore writer(a), reader(b);
    writer.setIdToken(token);
    reader.setIdToken(token);
    const QString path = businessOf(0) + QStringLiteral("/bench/live");
    qint64 heard = -1;
    QElapsedTimer clock;
    clock.start();
    qint64 heardAt = 0;
    docs::ListenerRegistration registration =
        reader.doc(path).addSnapshotListener([&heard, &heardAt, &clock](const docs::DocumentSnapshot &s) {
            if (!s.exists()) return;
            heard = s.get(QStringLiteral("n")).toLongLong();
            heardAt = clock.nsecsElapsed();
        });
    bench::Samples samples;
    for (int i = 0; i <= rounds; ++i) {
        const qint64 sentAt = clock.nsecsElapsed();
        const QVariantMap fields{{QStringLiteral("n"), qint64(i)}};
        auto write = writer.doc(path).set(fields);
        testsupport::await(std::move(write), 60000);
        if (!testsupport::waitFor([&heard, i] { return heard == i; }, 10000)) {
            QTextStream(stderr) << "bench_servers: the listener on B did not hear commit " << i << "\n";
            return;
        }
        if (i > 0) samples.add(static_cast<double>(heardAt - sentAt) / 1000.0);  // the first one adds the target
    }
    const double median = samples.median() / 1000.0;
    table.add({QStringLiteral("commit on A heard on B (from sending it)"),
               QString::number(median, 'f', 2) + QStringLiteral(" ms"), ms(samples.percentile(0.99)),
               QStringLiteral("< 20 ms ") + goal(median < 20)});
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 20 : 500;
    const int clients = 50;
    const int each = smoke ? 4 : 100;
    const int reads = smoke ? 4 : 200;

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
        {QStringLiteral("what"), QStringLiteral("p50"), QStringLiteral("p99"), QStringLiteral("throughput / goal")});
    double levelCommits = 0, levelReads = 0, pgReads = 0;
    std::vector<double> pgCommits;
    {
        auto level = startServer(work.filePath(QStringLiteral("leveldb")), QString(), QString());
        if (!level) return 1;
        const std::vector<QString> tokens = ownersOf(*level);
        measureRoundTrip(table, QStringLiteral("LevelDB, 1 server"), level->baseUrl(), tokens[0], rounds);
        levelCommits =
            measureLoad(table, QStringLiteral("LevelDB, 1 server"), {level->baseUrl()}, tokens, clients, each, false);
        levelReads =
            measureLoad(table, QStringLiteral("LevelDB, 1 server"), {level->baseUrl()}, tokens, clients, reads, true);
    }
    for (int servers = 1; servers <= 3; ++servers) {
        const QString database = postgres->newDatabase();
        std::vector<std::unique_ptr<cloud::CloudThread>> running;
        std::vector<QUrl> urls;
        for (int n = 0; n < servers; ++n) {
            running.push_back(
                startServer(work.filePath(QStringLiteral("pg%1-%2").arg(servers).arg(n)), database, keyFile));
            if (!running.back()) return 1;
            urls.push_back(running.back()->baseUrl());
        }
        const std::vector<QString> tokens = ownersOf(*running.front());
        const QString label =
            QStringLiteral("PostgreSQL, %1 server%2").arg(servers).arg(servers > 1 ? QStringLiteral("s") : QString());
        if (servers == 1) measureRoundTrip(table, label, urls.front(), tokens[0], rounds);
        pgCommits.push_back(measureLoad(table, label, urls, tokens, clients, each, false));
        if (servers == 1) pgReads = measureLoad(table, label, urls, tokens, clients, reads, true);
        if (servers == 2) measureDelivery(table, urls[0], urls[1], tokens[0], rounds);
    }
    table.add({QStringLiteral("goal: 2 PostgreSQL servers >= 1 LevelDB server"), QString(), QString(),
               QStringLiteral("%1 vs %2 %3")
                   .arg(pgCommits[1], 0, 'f', 0)
                   .arg(levelCommits, 0, 'f', 0)
                   .arg(goal(pgCommits[1] >= levelCommits))});
    table.add({QStringLiteral("goal: 3 PostgreSQL servers > 2"), QString(), QString(),
               QStringLiteral("%1 vs %2 %3")
                   .arg(pgCommits[2], 0, 'f', 0)
                   .arg(pgCommits[1], 0, 'f', 0)
                   .arg(goal(pgCommits[2] > pgCommits[1]))});
    table.add({QStringLiteral("goal: signed-in reads on 1 PostgreSQL server >= 0.8 x LevelDB"), QString(), QString(),
               QStringLiteral("%1 vs %2 %3")
                   .arg(pgReads, 0, 'f', 0)
                   .arg(levelReads, 0, 'f', 0)
                   .arg(goal(pgReads >= 0.8 * levelReads))});
    table.print();
    return 0;
}
