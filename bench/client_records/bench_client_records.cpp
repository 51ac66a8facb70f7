// The client records the server keeps: what a desk's status change waits for with the record's
// update and without it (the update runs after the commit is answered, on the server's thread),
// and a rebuild of every record from the reservations.
#include "../bench_table.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/records/client_records_keeper.h"
#include "cloud/store/documents_service.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/business_docs.h"
#include "shared/base/business_path.h"
#include "support/await_task.h"
#include "support/test_cloud.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

namespace {

const base::BusinessPath kBusiness = base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon"));

QVariantMap reservation(int n, int clients) {
    const QDateTime start(QDate(2025, 1, 1).addDays(n / 40), QTime(8 + n % 10, 0));
    const QString client = QStringLiteral("klijent%1@test.ba").arg(n % clients);
    return {{"clientId", client},
            {"clientName", QStringLiteral("Klijent %1").arg(n % clients)},
            {"clientEmail", client},
            {"status", n % 5 == 0 ? "cancelled" : "done"},
            {"employeeId", QStringLiteral("e%1").arg(n % 6)},
            {"dateYmd", start.date().toString(Qt::ISODate)},
            {"startAt", QVariant::fromValue(docs::Timestamp::fromDateTime(start))},
            {"services", QVariantList{QVariantMap{{"id", "s1"}, {"name", "Šišanje"}, {"price", 20 + n % 3 * 5}}}}};
}

void seed(testsupport::TestCloud &cloud, int reservations, int clients) {
    QList<docs::Write> batch;
    for (int n = 0; n < reservations; ++n) {
        batch << docs::WriteBuilder::set(base::BusinessDocs::reservation(kBusiness, QStringLiteral("r%1").arg(n)),
                                         reservation(n, clients));
        if (batch.size() == 500 || n + 1 == reservations) {
            cloud.commit(batch);
            batch.clear();
        }
    }
}

// Wall time of one status change as a desk awaits it from a backend on its own thread (as the
// embedded backend and zentavo-cloud run), each round the other status.
bench::Samples statusChanges(bool keep, int rounds) {
    QTemporaryDir dir;
    cloud::CloudOptions options;
    options.dataDir = dir.path();
    options.accessRules = false;
    options.weakPasswordHashing = true;
    options.keepClientRecords = keep;
    cloud::CloudThread backend(options);
    if (!backend.start()) qFatal("the backend did not start");
    backend.runOnThread([](cloud::CloudServer &server) {
        QList<docs::Write> writes;
        // One client with fifty reservations: the update reads all of them.
        for (int n = 0; n < 50; ++n)
            writes << docs::WriteBuilder::set(base::BusinessDocs::reservation(kBusiness, QStringLiteral("r%1").arg(n)),
                                              reservation(n, 1));
        server.part<cloud::DocumentsService>()->store().commit(cloud::Caller::system(), writes);
    });
    docs::Firestore desk(backend.baseUrl());
    const docs::DocumentReference ref = desk.doc(base::BusinessDocs::reservation(kBusiness, QStringLiteral("r1")));
    bench::Samples samples;
    for (int r = 0; r < rounds + 3; ++r) {
        QElapsedTimer t;
        t.start();
        auto write = ref.update(
            QVariantMap{{QStringLiteral("status"), r % 2 ? QStringLiteral("done") : QStringLiteral("no_show")}});
        testsupport::await(std::move(write));
        if (r >= 3) samples.add(double(t.nsecsElapsed()) / 1000.0);
        // A desk's changes come seconds apart: the server has done the previous one's record.
        QThread::msleep(40);
    }
    return samples;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 5 : 200;
    const bench::Samples without = statusChanges(false, rounds);
    const bench::Samples with = statusChanges(true, rounds);

    const int reservations = smoke ? 2000 : 50000;
    const int clients = reservations / 10;
    testsupport::TestCloud cloud(testsupport::TestCloud::Access::Open,
                                 [](cloud::CloudOptions &o) { o.keepClientRecords = false; });
    seed(cloud, reservations, clients);
    QElapsedTimer t;
    t.start();
    const int rebuilt = cloud::ClientRecordsKeeper::rebuild(cloud.store());
    const double rebuildUs = double(t.nsecsElapsed()) / 1000.0;
    if (rebuilt != clients) {
        QTextStream(stderr) << "expected " << clients << " records, rebuilt " << rebuilt << "\n";
        return 1;
    }

    bench::Table table({"operation (wall time)", "size", "median", "p90", "goal"});
    table.add({"status change, records not kept", "50 reservations", bench::ms(without.median()),
               bench::ms(without.percentile(0.9)), "-"});
    table.add({"status change, record kept", "50 reservations", bench::ms(with.median()),
               bench::ms(with.percentile(0.9)), "< 10 % more"});
    table.add({"rebuild every record", QStringLiteral("%1 reservations, %2 clients").arg(reservations).arg(clients),
               bench::ms(rebuildUs), bench::ms(rebuildUs), smoke ? "-" : "< 10 s"});
    table.print();
    return 0;
}
