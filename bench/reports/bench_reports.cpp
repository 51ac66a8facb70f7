// The report function on a busy salon's year (38,000 reservations, 8 employees, sales on 300
// days) whose May holds 5,000 reservations: every section of May, and twelve months, each timed
// twice on the same data:
//   in process      the function's handler called on this thread (wall time and this thread's
//                   CPU time, which the machine's load does not inflate);
//   through server  the desk's ReportsController over HTTP to the backend on a thread of its
//                   own, as a desk reaches `zentavo-cloud serve` (the whole round trip).
// Goals: overview < 50 ms both ways; every other section of a month < 150 ms; 12 months < 1 s.
//
//   bench_reports                 full run
//   bench_reports --smoke         a short run that only shows that everything works
//   bench_reports --only NAME     one row (its section name, "months" for the months), for a profiler
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/document_store.h"
#include "cloud/store/documents_service.h"
#include "features/reports/reports_controller.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/backend_settings.h"
#include "platform/net/id_token_provider.h"
#include "shared/base/business_path.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_accounts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace {

const QString kBusiness = QStringLiteral("business_sarajevo/salon_bench");
const QString kEmail = QStringLiteral("vlasnik@bench.ba");
const QString kPassword = QStringLiteral("lozinka-123");

QVariantMap benchRequest(const QString &start, const QString &end, const QStringList &sections) {
    return {{"cityCollection", kBusiness.section('/', 0, 0)},
            {"businessId", kBusiness.section('/', 1, 1)},
            {"startDate", start},
            {"endDate", end},
            {"tz", "Europe/Sarajevo"},
            {"sections", sections}};
}

double threadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

QString loadText() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return QStringLiteral("unknown");
    return QStringLiteral("%1 %2 %3").arg(load[0], 0, 'f', 2).arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2);
}

// The desk's debug lines of every run would bury the table.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtDebugMsg) return;
    QTextStream(stderr) << message << "\n";
}

struct Case {
    QString name;
    QStringList sections;
    QString goal;
    std::optional<QStringList> months;
};

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const qsizetype onlyAt = app.arguments().indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 ? app.arguments().value(onlyAt + 1) : QString();
    const int may = smoke ? 500 : 5000;
    const int rounds = smoke ? 2 : 15;

    QTemporaryDir data, settings;
    cloud::CloudOptions options;
    options.dataDir = data.path();
    cloud::CloudThread backend(options);
    QString error;
    if (!backend.start(QHostAddress::LocalHost, 0, &error)) {
        qCritical("bench_reports: the backend did not start: %s", qPrintable(error));
        return 1;
    }
    // The year: January to April, May (the month every section is timed on), June to December.
    testsupport::ReportSeed::Documents docs;
    docs << QPair<QString, QVariantMap>{kBusiness, {{"name", "Salon Bench"}}};
    docs << testsupport::ReportSeed::busy(kBusiness, QDate(2025, 1, 1), 120, smoke ? 1000 : 12000, 8, 0, "a");
    docs << testsupport::ReportSeed::busy(kBusiness, QDate(2025, 5, 1), 31, may, 8, 25, "m");
    docs << testsupport::ReportSeed::busy(kBusiness, QDate(2025, 6, 1), 214, smoke ? 1000 : 21000, 8, 0, "z");
    cloud::DocumentStore *store = nullptr;
    backend.runOnThread([&](cloud::CloudServer &server) {
        store = &server.part<cloud::DocumentsService>()->store();
        QList<docs::Write> writes;
        for (const auto &[path, fields] : docs) writes << docs::WriteBuilder::set(path, fields);
        writes << docs::WriteBuilder::set(
            "owners/" + kEmail,
            {{"email", kEmail},
             {"active", true},
             {"accessLevels", QVariantList{QVariantMap{{"businessPath", kBusiness}, {"role", "owner"}}}}});
        store->commit(cloud::Caller::system(), writes);
        testsupport::createAccount(server, kEmail, kPassword, true);
    });

    // The desk's side: settings naming the backend, and the owner signed in.
    platform::SettingsStore::useFolder(settings.path());
    platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl, backend.baseUrl().toString());
    const auto auth = testsupport::signedInClient(backend.baseUrl(), kEmail, kPassword);
    platform::IdTokenProvider::setSource(auth->tokenSource());
    reports::ReportsController controller;

    cloud::FunctionRegistry registry;
    cloud::registerFunctionFamilies(registry);
    const cloud::FunctionRegistry::Entry *entry = registry.find(QStringLiteral("reportsSlotsMegaCached"));
    cloud::FunctionContext context;
    context.store = store;

    QStringList year;
    for (int m = 1; m <= 12; ++m) year << QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'));
    const QList<Case> cases{
        {"overview", {"overview"}, "< 50 ms", {}},
        {"reservations", {"reservations"}, "< 150 ms", {}},
        {"reservation details", {"reservation_details"}, "< 150 ms", {}},
        {"cancellations", {"cancellations"}, "< 150 ms", {}},
        {"finance", {"finance"}, "< 150 ms", {}},
        {"employees", {"employees"}, "< 150 ms", {}},
        {"payroll", {"payroll"}, "< 150 ms", {}},
        {"services", {"services"}, "< 150 ms", {}},
        {"clients", {"clients"}, "< 150 ms", {}},
        {"12 months", {"months"}, "< 1 s", year},
    };
    QTextStream(stdout) << "May 2025: " << may << " reservations; load before: " << loadText() << "\n";

    bench::Table table({"section", "in process", "thread CPU", "through server", "p90 server", "goal"});
    for (const Case &c : cases) {
        if (!only.isEmpty() && c.sections != QStringList{only}) continue;
        const bool months = c.months.has_value();
        const QString start = months ? QStringLiteral("2025-01-01") : QStringLiteral("2025-05-01");
        const QString end = months ? QStringLiteral("2025-12-31") : QStringLiteral("2025-05-31");
        QVariantMap args = benchRequest(start, end, c.sections);
        if (months) args.insert("months", *c.months);

        bench::Samples inProcess, cpu;
        for (int i = 0; i < rounds; ++i) {
            cloud::FunctionCall call;
            call.name = QStringLiteral("reportsSlotsMegaCached");
            call.data = args;
            call.caller = cloud::Caller::system();
            call.context = &context;
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMicros();
            const QVariant out = entry->handler(call);
            cpu.add(threadCpuMicros() - cpu0);
            inProcess.add(double(t.nsecsElapsed()) / 1000.0);
            if (out.toMap().value("sections").toStringList() != c.sections) {
                qCritical("bench_reports: %s was not computed", qPrintable(c.name));
                return 1;
            }
        }

        const reports::ReportKey key{base::BusinessPath::parse(kBusiness),
                                     months ? reports::ReportType::months : reports::ReportType::overview, start, end};
        bench::Samples server;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            auto task = controller.runReport(key, c.sections, c.months);
            const reports::ReportsResponse r = testsupport::await(std::move(task));
            server.add(double(t.nsecsElapsed()) / 1000.0);
            if (r.value("sections").toStringList() != c.sections) {
                qCritical("bench_reports: %s did not come back", qPrintable(c.name));
                return 1;
            }
        }
        table.add({c.name, bench::ms(inProcess.median()), bench::ms(cpu.median()), bench::ms(server.median()),
                   bench::ms(server.percentile(0.9)), c.goal});
    }
    table.print();
    QTextStream(stdout) << "load after: " << loadText() << "\n";
    platform::IdTokenProvider::clear();
    return 0;
}
