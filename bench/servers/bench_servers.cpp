// Several servers on one PostgreSQL database beside one server on LevelDB, in the same run, on
// loopback, as the backend runs: access rules on, every request signed in. The load is spread
// over 25 businesses (50 clients, two per business, each signed in as its business's owner):
// the round trip of one commit, commits per second with the 50 clients (each writing its own
// document, one commit after another) for 1, 2 and 3 PostgreSQL servers, signed-in reads per
// second on one server, and the delivery of a commit made through server A to a live listener on
// server B. The database is a throw-away cluster made for the run (as the tests make theirs),
// with its durable settings: every commit is on disk when answered, as LevelDB's are. The
// clients run on threads of their own; beside each load's throughput: the servers' CPU time per
// operation (this process's but the clients', not the database's), the busiest client thread's
// CPU share (near 100 % the clients would cap the figure) and the machine's load. All
// configurations run side by side for the whole bench and their loads take turns, three runs
// each; the table gives the medians.
//
//   bench_servers            full run
//   bench_servers --smoke    a short run that only shows that everything works
//   bench_servers --waits    also samples what the database's sessions wait for during the commits
//   bench_servers --reads    only the reads (to profile them)
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/document_store.h"
#include "cloud/store/documents_service.h"
#include "cloud/store/pg_connection.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtCore/QThread>

#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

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

// Context switches of this process's threads (given up and taken away).
double processSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
}

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The machine's load (the 1-minute average) as the kernel gives it.
double machineLoad() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readLine().split(' ').value(0).toDouble();
}

QString ms(double us) { return QString::number(us / 1000.0, 'f', 2) + QStringLiteral(" ms"); }

// The clients run on threads of their own, so that they never are what limits a load: each
// thread drives every kClientThreads-th client on its own event loop.
constexpr int kClientThreads = 4;

struct LoadSpec {
    std::vector<QUrl> urls;
    std::vector<QString> tokens;
    int clients = 0;
    int each = 0;
    bool reads = false;
};

struct ClientShare {
    int first = 0;
    std::vector<bench::Samples> samples;
    double cpuSeconds = 0;
};

void driveClients(const LoadSpec *spec, ClientShare *share, std::barrier<> *ready) {
    std::vector<std::unique_ptr<docs::Firestore>> dbs;
    std::vector<int> mine;
    for (int c = share->first; c < spec->clients; c += kClientThreads) {
        mine.push_back(c);
        dbs.push_back(std::make_unique<docs::Firestore>(spec->urls[static_cast<size_t>(c) % spec->urls.size()]));
        dbs.back()->setIdToken(spec->tokens[static_cast<size_t>(c % kBusinesses)]);
    }
    share->samples.resize(mine.size());
    if (spec->reads) {
        // Every document there to read first.
        bench::Samples ignored;
        for (size_t i = 0; i < mine.size(); ++i) {
            auto seed = commitLoop(dbs[i].get(), documentOf(mine[i]), 1, &ignored);
            testsupport::await(std::move(seed), 600000);
        }
    }
    ready->arrive_and_wait();
    const double cpuBefore = threadCpuSeconds();
    std::vector<QCoro::Task<void>> loops;
    for (size_t i = 0; i < mine.size(); ++i)
        loops.push_back(spec->reads ? readLoop(dbs[i].get(), documentOf(mine[i]), spec->each, &share->samples[i])
                                    : commitLoop(dbs[i].get(), documentOf(mine[i]), spec->each, &share->samples[i]));
    for (auto &loop : loops) testsupport::await(std::move(loop), 600000);
    share->cpuSeconds = threadCpuSeconds() - cpuBefore;
}

// What the database's sessions of one database were doing, sampled while a load runs:
// "state wait" (a session without a wait event is on a CPU or ready for one) → samples.
class WaitSampler {
public:
    explicit WaitSampler(const QString &database) : m_database(database) {
        if (!m_database.isEmpty()) m_thread = std::thread(&WaitSampler::run, this);
    }
    ~WaitSampler() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // "what: sessions on average" of the commonest, after stop().
    QString summary() const {
        std::vector<std::pair<qint64, QString>> sorted;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) sorted.emplace_back(it.value(), it.key());
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QStringList parts;
        for (size_t i = 0; i < std::min<size_t>(sorted.size(), 8); ++i)
            parts.push_back(QStringLiteral("%1 %2")
                                .arg(sorted[i].second)
                                .arg(static_cast<double>(sorted[i].first) / std::max(1, m_samples), 0, 'f', 1));
        return QStringLiteral("%1 samples; sessions on average: ").arg(m_samples) + parts.join(QStringLiteral(", "));
    }

private:
    void run() {
        try {
            cloud::PgConnection connection(m_database);
            while (!m_stop) {
                const cloud::PgResult rows = connection.exec(
                    "SELECT state || ' ' || coalesce(wait_event_type || ':' || wait_event, 'CPU'), count(*) "
                    "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                    "AND state <> 'idle' GROUP BY 1");
                for (int r = 0; r < rows.rows(); ++r) m_counts[rows.text(r, 0)] += rows.integer(r, 1);
                ++m_samples;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (const cloud::PgError &e) {
            QTextStream(stderr) << "bench_servers: sampling the database's sessions stopped: " << e.what() << "\n";
        }
    }

    QString m_database;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    QHash<QString, qint64> m_counts;
    int m_samples = 0;
};

struct LoadRun {
    double rate = 0;
    double busiestClient = 0;          // the busiest client thread's CPU over the run's wall time
    double serverCpuPerOperation = 0;  // us: this process's CPU beside the clients'
    double switchesPerOperation = 0;   // this process's, clients' included
    double load = 0;
    bench::Samples samples;
};

// `spec.clients` signed-in clients at once spread over the servers, each writing (or reading) its
// own document of its business.
LoadRun measureLoad(const LoadSpec &spec, const QString &sampledDatabase, QString *waits) {
    std::vector<ClientShare> shares(kClientThreads);
    std::barrier ready(kClientThreads + 1);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kClientThreads; ++t) {
        shares[static_cast<size_t>(t)].first = t;
        threads.emplace_back(QThread::create(driveClients, &spec, &shares[static_cast<size_t>(t)], &ready));
        threads.back()->start();
    }
    LoadRun run;
    run.load = machineLoad();
    ready.arrive_and_wait();
    WaitSampler sampler(sampledDatabase);
    QElapsedTimer elapsed;
    elapsed.start();
    const double cpuBefore = processCpuSeconds();
    const double switchesBefore = processSwitches();
    for (auto &thread : threads) thread->wait();
    const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    const double switches = processSwitches() - switchesBefore;
    sampler.stop();
    if (waits && !sampledDatabase.isEmpty()) *waits = sampler.summary();
    const double operations = static_cast<double>(spec.clients) * spec.each;
    double clientCpu = 0;
    for (const ClientShare &share : shares) {
        clientCpu += share.cpuSeconds;
        run.busiestClient = std::max(run.busiestClient, share.cpuSeconds / seconds);
        for (const bench::Samples &s : share.samples)
            for (double us : s.us) run.samples.add(us);
    }
    run.rate = operations / seconds;
    run.serverCpuPerOperation = (cpu - clientCpu) * 1e6 / operations;
    run.switchesPerOperation = switches / operations;
    return run;
}

// One configuration's runs, alternated with the others': the median throughput and its range,
// every run's latencies together.
struct Measured {
    QString label;
    bool reads = false;
    std::vector<LoadRun> runs;

    double medianRate() const {
        bench::Samples rates;
        for (const LoadRun &r : runs) rates.add(r.rate);
        return rates.median();
    }
    void addTo(bench::Table &table, int clients) const {
        bench::Samples all, rates, server, switches;
        double busiest = 0, loadLow = 1e9, loadHigh = 0;
        for (const LoadRun &r : runs) {
            for (double us : r.samples.us) all.add(us);
            rates.add(r.rate);
            server.add(r.serverCpuPerOperation);
            switches.add(r.switchesPerOperation);
            busiest = std::max(busiest, r.busiestClient);
            loadLow = std::min(loadLow, r.load);
            loadHigh = std::max(loadHigh, r.load);
        }
        const QString unit = reads ? QStringLiteral(" reads/s") : QStringLiteral(" commits/s");
        table.add(
            {label + (reads ? QStringLiteral(": signed-in reads, %1 clients") : QStringLiteral(": commits, %1 clients"))
                         .arg(clients),
             ms(all.median()), ms(all.percentile(0.99)),
             QString::number(rates.median(), 'f', 0) + unit +
                 QStringLiteral(" (%1-%2 in %3 runs), server CPU %4 us/op, %5 switches/op, busiest client thread %6 %, "
                                "load %7-%8")
                     .arg(rates.percentile(0), 0, 'f', 0)
                     .arg(rates.percentile(1), 0, 'f', 0)
                     .arg(runs.size())
                     .arg(server.median(), 0, 'f', 0)
                     .arg(switches.median(), 0, 'f', 1)
                     .arg(busiest * 100, 0, 'f', 0)
                     .arg(loadLow, 0, 'f', 1)
                     .arg(loadHigh, 0, 'f', 1)});
    }
};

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
    const int repeats = smoke ? 1 : 3;
    // What the database's sessions wait for during the commit loads (a sampling connection of its own).
    const bool sampleWaits = app.arguments().contains(QStringLiteral("--waits"));
    // Only the reads (to profile them).
    const bool readsOnly = app.arguments().contains(QStringLiteral("--reads"));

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

    // Every configuration runs for the whole bench, and the loads go round them in turn: each
    // configuration meets the machine's changing load as the others do.
    struct Configuration {
        QString label;
        QString database;  // empty: LevelDB
        std::vector<std::unique_ptr<cloud::CloudThread>> servers;
        std::vector<QUrl> urls;
        std::vector<QString> tokens;
        Measured commits, reads;
        QString waits;
    };
    std::vector<Configuration> configurations(4);
    for (int n = 0; n < 4; ++n) {
        Configuration &c = configurations[static_cast<size_t>(n)];
        const int servers = n == 0 ? 1 : n;
        c.label = n == 0
                      ? QStringLiteral("LevelDB, 1 server")
                      : QStringLiteral("PostgreSQL, %1 server%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString());
        if (n > 0) c.database = postgres->newDatabase();
        for (int s = 0; s < servers; ++s) {
            c.servers.push_back(startServer(work.filePath(QStringLiteral("c%1-%2").arg(n).arg(s)), c.database,
                                            n == 0 ? QString() : keyFile));
            if (!c.servers.back()) return 1;
            c.urls.push_back(c.servers.back()->baseUrl());
        }
        c.tokens = ownersOf(*c.servers.front());
        c.commits.label = c.reads.label = c.label;
        c.reads.reads = true;
    }

    bench::Table table(
        {QStringLiteral("what"), QStringLiteral("p50"), QStringLiteral("p99"), QStringLiteral("throughput / goal")});
    const double loadAtStart = machineLoad();
    measureRoundTrip(table, configurations[0].label, configurations[0].urls.front(), configurations[0].tokens[0],
                     rounds);
    measureRoundTrip(table, configurations[1].label, configurations[1].urls.front(), configurations[1].tokens[0],
                     rounds);
    for (int round = 0; round < repeats; ++round) {
        for (Configuration &c : configurations) {
            if (readsOnly) break;
            const LoadSpec spec{c.urls, c.tokens, clients, each, false};
            c.commits.runs.push_back(measureLoad(spec, sampleWaits ? c.database : QString(), &c.waits));
        }
        for (size_t n = 0; n < 2; ++n) {
            Configuration &c = configurations[n];
            const LoadSpec spec{c.urls, c.tokens, clients, reads, true};
            c.reads.runs.push_back(measureLoad(spec, QString(), nullptr));
        }
    }
    for (const Configuration &c : configurations)
        if (!readsOnly) c.commits.addTo(table, clients);
    for (size_t n = 0; n < 2; ++n) configurations[n].reads.addTo(table, clients);
    measureDelivery(table, configurations[2].urls[0], configurations[2].urls[1], configurations[2].tokens[0], rounds);
    if (readsOnly) {
        table.print();
        return 0;
    }
    const double levelCommits = configurations[0].commits.medianRate();
    const double levelReads = configurations[0].reads.medianRate();
    const double pgReads = configurations[1].reads.medianRate();
    const std::vector<double> pgCommits{configurations[1].commits.medianRate(), configurations[2].commits.medianRate(),
                                        configurations[3].commits.medianRate()};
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
    QTextStream out(stdout);
    out << "medians of " << repeats << " runs each, " << kClientThreads << " client threads; load "
        << QString::number(loadAtStart, 'f', 1) << " at the start, " << QString::number(machineLoad(), 'f', 1)
        << " at the end\n";
    for (const Configuration &c : configurations)
        if (!c.waits.isEmpty()) out << c.label << " (the last commit run's database sessions): " << c.waits << "\n";
    return 0;
}
