// Report export of a busy month (3,400 reservations): the reservation details and the clients
// report of that month, each as XLSX and PDF built in a worker thread, while the UI thread's
// longest pause is watched. Goals: XLSX < 1 s, PDF < 3 s, the UI thread never blocked > 50 ms.
#include "../bench_table.h"
#include "core/app_context.h"
#include "features/reports/reports_controller.h"
#include "features/reports/slots_final/export/report_export_data.h"
#include "features/reports/slots_final/export/report_export_fonts.h"
#include "features/reports/slots_final/export/report_file_builder.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtGui/QGuiApplication>

namespace {

// Seeds a test backend with one business's reservations, signs in its owner, and fetches each
// report once through the controller. The fetched data is then built into XLSX and PDF for several
// rounds by runWatched, which hands buildIn to a worker and returns the file with its build time
// and the UI thread's longest gap. Build times become one table row per report and format, while
// the gaps are reduced to the single worst one across all builds.
const QString kBusiness = testsupport::kAlpha;

struct Built {
    QByteArray bytes;
    double workerMs = 0;
};

// Data and fonts are taken by value, so the worker reads its own copies. The clock runs inside the
// worker, which keeps the wait for a pool thread and the trip back to the UI thread out of
// workerMs.
Built buildIn(bool pdf, reports::ReportExportData data, reports::ReportExportFonts fonts) {
    QElapsedTimer t;
    t.start();
    Built out;
    out.bytes =
        pdf ? reports::ReportFileBuilder::pdf(data, fonts.regular, fonts.bold) : reports::ReportFileBuilder::xlsx(data);
    out.workerMs = double(t.nsecsElapsed()) / 1e6;
    return out;
}

// Runs the build in a worker; the UI thread ticks every 5 ms meanwhile and keeps its longest gap.
Built runWatched(bool pdf, const reports::ReportExportData &data, const reports::ReportExportFonts &fonts,
                 double &uiGapMs) {
    QFutureWatcher<Built> watcher;
    QEventLoop loop;
    // Connected before setFuture, so the finish of even a very quick build still ends the loop.
    QObject::connect(&watcher, &QFutureWatcher<Built>::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(5);
    QElapsedTimer since;
    since.start();
    // Both count from since.start(), so the first gap also covers launching the worker. Ticks at
    // 5, 10 and 42 ms give gaps of 5, 5 and 32, and 32 is kept.
    qint64 last = 0, longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = since.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    watcher.setFuture(QtConcurrent::run(&buildIn, pdf, data, fonts));
    loop.exec();
    uiGapMs = double(longest) / 1e6;
    return watcher.result();
}

}  // namespace

int main(int argc, char **argv) {
    // Must precede QGuiApplication, which picks its platform plugin when constructed. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int reservations = smoke ? 300 : 3400;
    const int rounds = smoke ? 1 : 3;

    testsupport::TestCloud cloud;
    cloud.seed(kBusiness, {{"name", "Salon Alfa"}});
    // The start date matches the first day of the report keys below; move both together or the
    // reports miss seeded reservations.
    cloud.seedAll(testsupport::ReportSeed::busy(kBusiness, QDate(2025, 5, 1), 31, reservations, 8, 20));
    testsupport::addOwner(cloud, testsupport::kOwner, {testsupport::accessEntry(kBusiness, "owner")});
    testsupport::TestContext ctx(cloud);
    if (!ctx.signIn(testsupport::kOwner)) {
        qCritical("sign-in failed");
        return 1;
    }
    const reports::ReportExportFonts fonts = reports::ReportExportFonts::load();
    auto &controller = ctx.context().get<reports::ReportsController>();

    bench::Table table({"case", "median", "p90", "goal"});
    double worstGap = 0;
    const QList<QPair<reports::ReportType, QString>> reportsToRun{
        {reports::ReportType::reservationDetails, "reservation_details"}, {reports::ReportType::clients, "clients"}};
    for (const auto &[type, section] : reportsToRun) {
        const reports::ReportKey key{base::BusinessPath::parse(kBusiness), type, "2025-05-01", "2025-05-31"};
        const QStringList sections{section};
        auto run = controller.runReport(key, sections);
        const reports::ReportsResponse raw = testsupport::await(std::move(run), 120000);
        // Fetching and conversion happen once per report, outside the rounds, so neither enters
        // the build times.
        const reports::ReportExportData data = reports::ReportExportData::fromRaw("Bench", "Salon Alfa", key, raw);
        qsizetype rows = 0;
        for (const auto &t : data.tables) rows += t.rows.size();
        for (const bool pdf : {false, true}) {
            bench::Samples s;
            for (int i = 0; i < rounds; ++i) {
                double gap = 0;
                const Built built = runWatched(pdf, data, fonts, gap);
                if (built.bytes.isEmpty()) {
                    qCritical("no file built");
                    return 1;
                }
                // Samples are in microseconds here: a build of 820 ms is added as 820000.
                s.add(built.workerMs * 1000.0);
                worstGap = std::max(worstGap, gap);
            }
            table.add({QStringLiteral("%1, %2 rows, %3 (worker)")
                           .arg(reports::reportTypeName(type))
                           .arg(rows)
                           .arg(pdf ? "PDF" : "XLSX"),
                       bench::ms(s.median()), bench::ms(s.percentile(0.9)), pdf ? "< 3 s" : "< 1 s"});
        }
    }
    // Holds one value, so the median is that value and fills both columns.
    bench::Samples gap;
    gap.add(worstGap * 1000.0);
    table.add({"longest UI thread pause meanwhile", bench::ms(gap.median()), bench::ms(gap.median()), "< 50 ms"});
    table.print();
    return 0;
}
