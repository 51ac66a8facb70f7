// The document store's figures on loopback, with the backend on its own thread as the desk
// runs it: commit round trips, a two-week reservations query in a large store, listener
// delivery, the backend's start time and memory with the whole store loaded, and how long the
// desk's UI thread is held while its own backend starts over that store.
//
//   bench_docstore            full run (100,000 documents of about 3 KB)
//   bench_docstore --smoke    a short run that only shows that everything works
//   bench_docstore --only commit|query|listen   one group of rows (for profiling)
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/cli/grant_command.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/documents_service.h"
#include "cloud/store/huge_page_heap.h"
#include "host/embedded_backend.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/query_answer_reader.h"
#include "platform/docs/model/rest_codec.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <atomic>
#include <cstring>
#include <ctime>

using docs::Timestamp;

namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kStart = 1767225600;  // 2026-01-01

struct Shape {
    int businesses;    // besides the measured one
    int perBusiness;   // reservations of each other business
    int measuredDays;  // days of reservations of the measured business
    int perDay;        // reservations per day of the measured business
    int rounds;
    int listeners;
};

qint64 rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// A reservation of about 3 KB, shaped like the ones the desk stores.
QVariantMap reservation(int n, qint64 startAt) {
    auto ts = [](qint64 s) { return QVariant::fromValue(Timestamp(s, 0)); };
    QVariantList services;
    for (int s = 0; s < 4; ++s)
        services.push_back(
            QVariantMap{{"id", QStringLiteral("svc-%1").arg(s)},
                        {"name", QStringLiteral("Usluga broj %1 sa dužim imenom").arg(s)},
                        {"durationMin", qint64(30 + 15 * s)},
                        {"price", 25.5 + s},
                        {"segments", QVariantList{QVariantMap{{"min", qint64(15)}, {"emp", "emp_1700000000123"}},
                                                  QVariantMap{{"min", qint64(15)}, {"pause", true}}}}});
    QVariantMap chat;
    for (int m = 0; m < 4; ++m)
        chat.insert(
            QStringLiteral("m%1").arg(m),
            QVariantMap{
                {"text",
                 QStringLiteral("Poruka klijenta broj %1: dolazim malo ranije ako može, hvala puno unaprijed!").arg(m)},
                {"at", ts(startAt - 3600 * m)},
                {"from", m % 2 ? "owner" : "client"}});
    QVariantList history;
    for (int h = 0; h < 10; ++h)
        history.push_back(QStringLiteral("%1: status changed by owner@example.com from pending to confirmed").arg(h));
    return {{"startAt", ts(startAt)},
            {"endAt", ts(startAt + 3600)},
            {"createdAt", ts(startAt - 86400)},
            {"updatedAt", ts(startAt - 3600)},
            {"status", "confirmed"},
            {"employeeId", QStringLiteral("emp_17000000%1").arg(n % 12, 5, 10, QChar('0'))},
            {"clientName", QStringLiteral("Klijent Prezimenović %1").arg(n)},
            {"clientEmail", QStringLiteral("klijent%1@example.com").arg(n)},
            {"clientPhone", "+387 61 234 567"},
            {"note", QString(200, QChar('n'))},
            {"services", services},
            {"chat", chat},
            {"history", history},
            {"totalPrice", 110.0},
            {"editCount", qint64(n % 7)}};
}

void seed(cloud::CloudThread &backend, const Shape &shape) {
    backend.runOnThread([&](cloud::CloudServer &server) {
        cloud::DocumentStore &store = server.part<cloud::DocumentsService>()->store();
        QList<docs::Write> writes;
        auto flush = [&] {
            store.commit(cloud::Caller::system(), writes);
            writes.clear();
        };
        int n = 0;
        for (int day = 0; day < shape.measuredDays; ++day)
            for (int k = 0; k < shape.perDay; ++k) {
                writes.push_back(docs::WriteBuilder::set(QStringLiteral("business_sa/b0/reservations_slots/r%1").arg(n),
                                                         reservation(n, kStart + day * kDay + 8 * 3600 + k * 300)));
                ++n;
                if (writes.size() == 500) flush();
            }
        for (int b = 1; b <= shape.businesses; ++b)
            for (int k = 0; k < shape.perBusiness; ++k) {
                writes.push_back(
                    docs::WriteBuilder::set(QStringLiteral("business_sa/b%1/reservations_slots/r%2").arg(b).arg(k),
                                            reservation(k, kStart + (k / 20) * kDay + 8 * 3600 + (k % 20) * 1500)));
                if (writes.size() == 500) flush();
            }
        if (!writes.isEmpty()) flush();
    });
}

// An owner of the measured business, signed in: the requests go through the access rules as
// the desk's do.
QString signedInOwner(cloud::CloudThread &backend) {
    QString token;
    backend.runOnThread([&](cloud::CloudServer &server) {
        const QString email = QStringLiteral("owner@example.com");
        // A kept data folder (--data) has the account from its first run.
        if (!server.part<cloud::AuthPart>()->accounts().findByEmail(email))
            server.part<cloud::AuthPart>()->accounts().createAccount(email, QStringLiteral("bench-password-1"), true);
        server.part<cloud::DocumentsService>()->store().commit(
            cloud::Caller::system(),
            {docs::WriteBuilder::set(QStringLiteral("owners/") + email,
                                     cloud::grantedOwnerRecord(std::nullopt, email, QStringLiteral("business_sa/b0"),
                                                               QStringLiteral("owner"), std::nullopt))});
        token = server.part<cloud::AuthPart>()->accounts().signIn(email, QStringLiteral("bench-password-1")).idToken;
    });
    return token;
}

// The calling thread's CPU time: the codec's own cost, whatever else the machine runs.
double threadCpuUs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The whole process's CPU time, and how long its threads waited for a CPU while runnable
// (the kernel's run-queue delay, summed over the threads): what a round's wall time is made of
// when the machine is busy with other work.
double processCpuUs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double runQueueWaitUs() {
    double ns = 0;
    for (QDirIterator it(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot); it.hasNext();) {
        QFile f(it.next() + QStringLiteral("/schedstat"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> fields = f.readAll().trimmed().split(' ');
        if (fields.size() >= 2) ns += fields.at(1).toDouble();
    }
    return ns / 1000.0;
}

QString goal(double medianUs, double goalMs) {
    return QStringLiteral("< %1 ms %2")
        .arg(goalMs)
        .arg(medianUs / 1000.0 < goalMs ? QStringLiteral("(met)") : QStringLiteral("(missed)"));
}

// Child mode: open the data folder as the backend does and report the start time and memory.
int loadOnly(const QString &dir) {
    const qint64 before = rssKb();
    const double cpuBefore = processCpuUs();
    QElapsedTimer t;
    t.start();
    cloud::CloudServer server({dir});
    QString error;
    if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    const qint64 ms = t.elapsed();
    const double cpuMs = (processCpuUs() - cpuBefore) / 1000.0;
    const qint64 after = rssKb();
    cloud::DocumentStore &store = server.part<cloud::DocumentsService>()->store();
    QTextStream(stdout) << ms << " " << (after - before) << " " << store.documentCount() << " " << store.dataBytes()
                        << " " << qint64(cpuMs) << "\n";
    return 0;
}

// Child mode: the desk's own start over the data folder, its backend started on the UI thread
// ("sync", as the desk once did before showing its window) or in the background. Reports how
// long the UI thread was held at most (the longest gap between two turns of its event loop: the
// window cannot paint meanwhile) and when the backend answered.
int deskStart(const QString &dir, bool inBackground) {
    host::EmbeddedBackend::Options options;
    options.dataDir = dir;
    options.seedDemoOnFirstStart = false;
    host::EmbeddedBackend backend(options);
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    ticker.start();
    host::EmbeddedBackend::StartResult result;
    if (inBackground) {
        result = testsupport::await(backend.startInBackground(), 300000);
    } else {
        result.ok = backend.start(&result.error);
    }
    const qint64 answeredMs = clock.elapsed();
    QCoreApplication::processEvents();  // the turn right after a synchronous start ends its gap
    if (!result.ok) {
        QTextStream(stderr) << result.error << "\n";
        return 1;
    }
    QTextStream(stdout) << longest << " " << answeredMs << "\n";
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // The start is measured as `zentavo-cloud serve` starts.
    if (argc > 2 && std::strcmp(argv[1], "--load-only") == 0) cloud::restartWithHugePageHeap(argv);
    // The heap as the desk and `zentavo-cloud serve` keep it.
    cloud::keepFreedHeapMemory();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--load-only")) return loadOnly(args.at(2));
    if (args.size() >= 4 && args.at(1) == QLatin1String("--desk-start"))
        return deskStart(args.at(2), args.at(3) == QLatin1String("background"));
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 ? args.value(onlyAt + 1) : QString();
    auto wanted = [&](const char *group) { return only.isEmpty() || only == QLatin1String(group); };
    // Full: the measured business has 140 days of 143 reservations (two weeks = 2,002), 40 other
    // businesses 2,000 each: 100,020 documents.
    const Shape shape = smoke ? Shape{4, 200, 14, 20, 10, 5} : Shape{40, 2000, 140, 143, 300, 50};

    // --data DIR keeps the seeded folder for a profiler's later `--load-only DIR` runs, and for
    // later runs of this program over the same documents.
    const qsizetype dataAt = args.indexOf(QStringLiteral("--data"));
    QTemporaryDir temporary;
    const QString dataPath = dataAt >= 0 ? args.value(dataAt + 1) : temporary.path();
    cloud::CloudThread backend({dataPath});
    QString error;
    if (!backend.start(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    // A folder kept from an earlier run with --data is measured as it is: seeding it again
    // would only add copies of the same documents.
    qint64 stored = 0;
    backend.runOnThread(
        [&](cloud::CloudServer &server) { stored = server.part<cloud::DocumentsService>()->store().documentCount(); });
    QElapsedTimer seedTimer;
    seedTimer.start();
    if (stored == 0) seed(backend, shape);
    const qint64 seedMs = seedTimer.elapsed();
    // For a profiler attached from here on (perf record -p), when one group is measured.
    if (!only.isEmpty()) QTextStream(stderr) << "seeded in " << seedMs << " ms; measuring " << only << Qt::endl;

    const QString token = signedInOwner(backend);
    auto desk = [&] {
        auto client = std::make_unique<docs::Firestore>(backend.baseUrl());
        client->setIdToken(token);
        return client;
    };
    std::unique_ptr<docs::Firestore> mainDesk = desk();
    docs::Firestore &db = *mainDesk;
    bench::Table table({"operation", "rounds", "median", "p90", "goal"});

    if (wanted("commit")) {  // single-document commit
        bench::Samples s;
        for (int r = 0; r < shape.rounds + 10; ++r) {
            QElapsedTimer t;
            t.start();
            testsupport::await(db.doc(QStringLiteral("business_sa/b0/bench/one"))
                                   .set({{"n", r}, {"at", docs::FieldValue::serverTimestamp()}}));
            if (r >= 10) s.add(t.nsecsElapsed() / 1000.0);
        }
        table.add({"commit, 1 document", QString::number(shape.rounds), bench::ms(s.median()),
                   bench::ms(s.percentile(0.9)), goal(s.median(), 1)});
    }
    if (wanted("commit")) {  // 20-write batch
        bench::Samples s;
        for (int r = 0; r < shape.rounds + 10; ++r) {
            docs::WriteBatch batch = db.batch();
            for (int w = 0; w < 20; ++w)
                batch.set(db.doc(QStringLiteral("business_sa/b0/bench/b%1").arg(w)),
                          {{"n", r}, {"name", "batch write"}});
            QElapsedTimer t;
            t.start();
            testsupport::await(batch.commit());
            if (r >= 10) s.add(t.nsecsElapsed() / 1000.0);
        }
        table.add({"commit, batch of 20", QString::number(shape.rounds), bench::ms(s.median()),
                   bench::ms(s.percentile(0.9)), goal(s.median(), 3)});
    }
    const int queryRounds = smoke ? 5 : 30;
    // The two-week answer's REST text written by the backend and read by the desk, each alone
    // (wall time, and the CPU time of all threads: both write and read large answers in parts),
    // as runQuery writes it and the documents client reads it.
    auto codecRows = [&](const docs::Query &q) {
        QByteArray answer;
        bench::Samples querying, writing, writingCpu, reading, readingCpu, dropping;
        backend.runOnThread([&](cloud::CloudServer &server) {
            auto *service = server.part<cloud::DocumentsService>();
            // The store's part of the answer: the window taken from the field's index, matched,
            // ordered and listed (the documents' bytes are shared, not copied).
            QList<cloud::StoredDocument> found;
            for (int r = 0; r < queryRounds + 2; ++r) {
                QElapsedTimer wall;
                wall.start();
                found = service->store().queryStored(cloud::Caller::system(), q.structuredQuery());
                if (r >= 2) querying.add(wall.nsecsElapsed() / 1000.0);
            }
            const QString root = service->databaseRoot();
            for (int r = 0; r < queryRounds + 2; ++r) {
                const double cpuStart = processCpuUs();
                QElapsedTimer wall;
                wall.start();
                QByteArray out = cloud::StoredDocument::restQueryAnswer(found, root, "\"2026-01-01T00:00:00.000001Z\"");
                if (r >= 2) {
                    writing.add(wall.nsecsElapsed() / 1000.0);
                    writingCpu.add(processCpuUs() - cpuStart);
                }
                answer = std::move(out);
            }
        });
        const QString root = docs::RestCodec::databaseRoot(QStringLiteral("zentavo-local"));
        qsizetype count = 0;
        for (int r = 0; r < queryRounds + 2; ++r) {
            const double cpuStart = processCpuUs();
            QElapsedTimer wall;
            wall.start();
            QString error;
            std::optional<std::vector<docs::Document>> read = docs::readQueryAnswer(answer, root, &error);
            if (!read) qFatal("the answer did not read: %s", qPrintable(error));
            const double readWall = wall.nsecsElapsed() / 1000.0;
            const double readCpu = processCpuUs() - cpuStart;
            const double readAt = threadCpuUs();
            count = qsizetype(read->size());
            read.reset();
            if (r >= 2) {
                reading.add(readWall);
                readingCpu.add(readCpu);
                dropping.add(threadCpuUs() - readAt);
            }
        }
        // The same text read in one pass on this thread: the reader's own cost, apart from
        // what reading in parts adds or saves.
        bench::Samples onePass;
        for (int r = 0; r < queryRounds / 3 + 2; ++r) {
            const double cpuStart = threadCpuUs();
            QString error;
            std::optional<std::vector<docs::Document>> read = docs::readQueryAnswer(answer, root, &error, 1);
            if (!read) qFatal("the answer did not read: %s", qPrintable(error));
            if (r >= 2) onePass.add(threadCpuUs() - cpuStart);
        }
        const QString n = QString::number(count);
        table.add({QStringLiteral("  of it the backend's store finding the documents (wall)"),
                   QString::number(queryRounds), bench::ms(querying.median()), bench::ms(querying.percentile(0.9)),
                   QStringLiteral("reported")});
        table.add({QStringLiteral("  of it the backend writing the answer (%1 KB, wall)").arg(answer.size() / 1024),
                   QString::number(queryRounds), bench::ms(writing.median()), bench::ms(writing.percentile(0.9)),
                   QStringLiteral("reported")});
        table.add({QStringLiteral("  the same, CPU of all threads"), QString::number(queryRounds),
                   bench::ms(writingCpu.median()), bench::ms(writingCpu.percentile(0.9)), QStringLiteral("reported")});
        table.add({QStringLiteral("  of it the desk reading it (%1 documents, wall)").arg(n),
                   QString::number(queryRounds), bench::ms(reading.median()), bench::ms(reading.percentile(0.9)),
                   QStringLiteral("reported")});
        table.add({QStringLiteral("  the same, CPU of all threads"), QString::number(queryRounds),
                   bench::ms(readingCpu.median()), bench::ms(readingCpu.percentile(0.9)), QStringLiteral("reported")});
        table.add({QStringLiteral("  the same read in one pass (CPU)"), QString::number(queryRounds / 3),
                   bench::ms(onePass.median()), bench::ms(onePass.percentile(0.9)), QStringLiteral("reported")});
        table.add({QStringLiteral("  and the desk dropping what it read (CPU)"), QString::number(queryRounds),
                   bench::ms(dropping.median()), bench::ms(dropping.percentile(0.9)), QStringLiteral("reported")});
    };
    // backToBack: each round starts at once, while the pool thread still frees the result before
    // (a large one takes it some 25 ms of CPU); otherwise a round starts once that is done, as a
    // desk's next query follows a user's next step.
    auto queryRow = [&](int days, const QString &name, double goalMs, bool backToBack) {
        const docs::Query q =
            db.collection("business_sa/b0/reservations_slots")
                .where("startAt", ">=",
                       QVariant::fromValue(
                           Timestamp(kStart + 50 * kDay % (shape.measuredDays * kDay - days * kDay + 1), 0)))
                .where("startAt", "<",
                       QVariant::fromValue(Timestamp(
                           kStart + 50 * kDay % (shape.measuredDays * kDay - days * kDay + 1) + days * kDay, 0)))
                .orderBy("startAt");
        bench::Samples s, cpu, waited;
        qsizetype size = 0;
        for (int r = 0; r < queryRounds + 2; ++r) {
            if (!backToBack) QThreadPool::globalInstance()->waitForDone();
            const double waitBefore = runQueueWaitUs();
            const double cpuBefore = processCpuUs();
            QElapsedTimer t;
            t.start();
            size = testsupport::await(q.get()).size();
            const double wall = t.nsecsElapsed() / 1000.0;
            const double used = processCpuUs() - cpuBefore;
            const double queued = runQueueWaitUs() - waitBefore;
            if (r >= 2) {
                s.add(wall);
                cpu.add(used);
                waited.add(queued);
            }
        }
        table.add({name.arg(size), QString::number(queryRounds), bench::ms(s.median()), bench::ms(s.percentile(0.9)),
                   goalMs > 0   ? goal(s.median(), goalMs)
                   : goalMs < 0 ? QStringLiteral("reported")
                                : QStringLiteral("grows with the result")});
        if (days == 14 && !backToBack) {
            // Both sides work on an answer with several threads, so these add up to more than the
            // wall time: they say how much work and waiting there was, not where the wall went.
            table.add({QStringLiteral("  of it CPU time, all threads"), QString::number(queryRounds),
                       bench::ms(cpu.median()), bench::ms(cpu.percentile(0.9)), QStringLiteral("reported")});
            table.add({QStringLiteral("  of it waiting for a CPU (run queue)"), QString::number(queryRounds),
                       bench::ms(waited.median()), bench::ms(waited.percentile(0.9)), QStringLiteral("reported")});
        }
        if (days == 14 && !backToBack) codecRows(q);
    };
    if (wanted("query")) {
        queryRow(14, QStringLiteral("runQuery, two weeks (%1 documents)"), 15, false);
        queryRow(14, QStringLiteral("  the same back to back (%1), the result before still being freed"), -1, true);
        queryRow(1, QStringLiteral("runQuery, one day (%1 documents)"), 0, false);
    }

    auto listenerRow = [&](bool separateDesks) {
        const int listeners = shape.listeners;
        const docs::Query q = db.collection("business_sa/b0/reservations_slots")
                                  .where("startAt", ">=", QVariant::fromValue(Timestamp(kStart + 3 * kDay, 0)))
                                  .where("startAt", "<", QVariant::fromValue(Timestamp(kStart + 4 * kDay, 0)));
        std::vector<std::unique_ptr<docs::Firestore>> desks;
        std::vector<docs::ListenerRegistration> registrations;
        int initial = 0;
        int seen = 0;
        qint64 expected = -1;
        for (int l = 0; l < listeners; ++l) {
            docs::Firestore *client = &db;
            if (separateDesks) {
                desks.push_back(desk());
                client = desks.back().get();
            }
            const docs::Query mine(client->client(), q.structuredQuery());
            registrations.push_back(mine.addSnapshotListener([&](const docs::QuerySnapshot &snap) {
                if (snap.docChanges().size() == snap.size() && !snap.isEmpty() && expected < 0) {
                    ++initial;
                    return;
                }
                for (const auto &c : snap.docChanges())
                    if (c.doc.get("editCount").toLongLong() == expected) ++seen;
            }));
        }
        while (initial < listeners) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::unique_ptr<docs::Firestore> writerDesk = desk();
        docs::Firestore &writer = *writerDesk;
        const QString path = QStringLiteral("business_sa/b0/reservations_slots/r%1").arg(3 * shape.perDay + 1);
        // The moment the backend's store has made the commit durable, taken on the backend's
        // thread before anything else hears of it (the listen channel included).
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> durableNs{-1};
        int observer = 0;
        backend.runOnThread([&](cloud::CloudServer &server) {
            observer = server.part<cloud::DocumentsService>()->store().addFirstObserver(
                &server, [&](const cloud::CommitEvent &event) {
                    for (const auto &c : event.changes)
                        if (c.path == path) durableNs = clock.nsecsElapsed();
                });
        });
        bench::Samples s, fromDurable;
        for (int r = 0; r < shape.rounds / 3 + 5; ++r) {
            seen = 0;
            expected = 1000 + r;
            durableNs = -1;
            const qint64 start = clock.nsecsElapsed();
            QCoro::Task<> commit = writer.doc(path).update(QVariantMap{{"editCount", expected}});
            while (seen < listeners) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const qint64 end = clock.nsecsElapsed();
            if (r >= 5) {
                s.add((end - start) / 1000.0);
                fromDurable.add((end - durableNs) / 1000.0);
            }
            testsupport::await(std::move(commit));
        }
        backend.runOnThread([&](cloud::CloudServer &server) {
            server.part<cloud::DocumentsService>()->store().removeObserver(observer);
        });
        const QString who = separateDesks ? QStringLiteral("one desk each") : QStringLiteral("one desk");
        table.add({QStringLiteral("listener delivery, %1 listeners on one query (%2)").arg(listeners).arg(who),
                   QString::number(shape.rounds / 3), bench::ms(s.median()), bench::ms(s.percentile(0.9)),
                   goal(s.median(), 2)});
        table.add({QStringLiteral("  the same, from the commit's durable point (%1)").arg(who),
                   QString::number(shape.rounds / 3), bench::ms(fromDurable.median()),
                   bench::ms(fromDurable.percentile(0.9)), goal(fromDurable.median(), 2)});
    };
    if (wanted("listen")) {
        listenerRow(false);
        listenerRow(true);
    }

    backend.stop();
    if (!only.isEmpty()) {
        table.print();
        return 0;
    }
    // A fresh process opens the data folder: start time and the memory the loaded store takes.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--load-only", dataPath});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        QTextStream(stderr) << "load-only run failed: " << child.readAllStandardError() << "\n";
        return 1;
    }
    const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).split(' ');
    const qint64 startMs = figures.value(0).toLongLong(), memKb = figures.value(1).toLongLong();
    const qint64 count = figures.value(2).toLongLong(), bytes = figures.value(3).toLongLong();
    const qint64 startCpuMs = figures.value(4).trimmed().toLongLong();
    qint64 disk = 0;
    for (QDirIterator it(dataPath, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        disk += QFileInfo(it.next()).size();
    table.add({QStringLiteral("backend start, %1 documents (process CPU %2 ms)").arg(count).arg(startCpuMs), "1",
               QStringLiteral("%1 ms").arg(startMs), "-",
               QStringLiteral("< 700 ms %1").arg(startMs < 700 ? "(met)" : "(missed)")});
    const double ratio = bytes > 0 ? memKb * 1024.0 / bytes : 0;
    table.add({QStringLiteral("memory of the loaded store: %1 MB for %2 MB of documents (%3 MB on disk)")
                   .arg(memKb / 1024)
                   .arg(bytes / (1024 * 1024))
                   .arg(disk / (1024 * 1024)),
               "1", QStringLiteral("%1 x").arg(ratio, 0, 'f', 2), "-",
               QStringLiteral("< 3 x %1").arg(ratio < 3 ? "(met)" : "(missed)")});
    // The desk over the same folder: how long its window's thread is held by the backend's start.
    for (const char *mode : {"sync", "background"}) {
        QProcess desk;
        desk.start(QCoreApplication::applicationFilePath(), {"--desk-start", dataPath, QString::fromLatin1(mode)});
        if (!desk.waitForFinished(300000) || desk.exitCode() != 0) {
            QTextStream(stderr) << "desk-start run failed: " << desk.readAllStandardError() << "\n";
            return 1;
        }
        const QStringList held = QString::fromUtf8(desk.readAllStandardOutput()).trimmed().split(' ');
        const bool background = QLatin1String(mode) == QLatin1String("background");
        const qint64 heldMs = held.value(0).toLongLong();
        table.add({QStringLiteral("desk start, %1 documents: UI thread held, backend %2 (answers after %3 ms)")
                       .arg(count)
                       .arg(background ? QStringLiteral("in the background") : QStringLiteral("on the UI thread"))
                       .arg(held.value(1)),
                   "1", QStringLiteral("%1 ms").arg(heldMs), "-",
                   background ? QStringLiteral("< 100 ms %1").arg(heldMs < 100 ? "(met)" : "(missed)")
                              : QStringLiteral("-")});
    }
    table.print();
    QTextStream(stdout) << "(seeded in " << seedMs << " ms)\n";
    return 0;
}
