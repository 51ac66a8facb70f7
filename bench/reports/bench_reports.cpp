// The report function on a busy salon's year (40,000 reservations, 8 employees, sales on 300
// days): a 31-day overview in the backend alone and through the desk's controller, the other
// computed sections, and twelve months. Goals: overview < 50 ms in the backend and < 100 ms for
// runReport; other sections < 150 ms; 12 months < 1 s.
#include "../bench_table.h"
#include "cloud/functions/function_families.h"
#include "cloud/functions/function_registry.h"
#include "cloud/http/cloud_server.h"
#include "core/app_context.h"
#include "features/reports/reports_controller.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace {

// A "collection/id" path: seeding, the owner's access entry and the report key take it whole,
// while request() cuts it at the slash into two arguments.
const QString kBusiness = testsupport::kAlpha;

QVariantMap request(const QString &start, const QString &end, const QStringList &sections) {
    return {{"cityCollection", kBusiness.section('/', 0, 0)},
            {"businessId", kBusiness.section('/', 1, 1)},
            {"startDate", start},
            {"endDate", end},
            {"tz", "Europe/Sarajevo"},
            {"sections", sections}};
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int reservations = smoke ? 2000 : 40000;
    const int rounds = smoke ? 2 : 15;

    testsupport::TestCloud cloud;
    cloud.seed(kBusiness, {{"name", "Salon Alfa"}});
    // The 365 days from 1 January 2025 end on 31 December, so the May ranges and the twelve months
    // requested below all fall inside the seeded year.
    cloud.seedAll(testsupport::ReportSeed::busy(kBusiness, QDate(2025, 1, 1), 365, reservations, 8, 300));
    // The owner account and its access to the business have to be in the cloud before signIn()
    // below, which the controller's runs at the end build on.
    testsupport::addOwner(cloud, testsupport::kOwner, {testsupport::accessEntry(kBusiness, "owner")});
    testsupport::TestContext ctx(cloud);
    if (!ctx.signIn(testsupport::kOwner)) {
        qCritical("sign-in failed");
        return 1;
    }

    cloud::FunctionRegistry registry;
    cloud::registerFunctionFamilies(registry);
    const cloud::FunctionRegistry::Entry *entry = registry.find(QStringLiteral("reportsSlotsMegaCached"));
    cloud::FunctionContext context;
    context.store = &cloud.store();
    // Calls the registered handler directly as the system caller, on the same store that was
    // seeded above, so these timings hold no HTTP request and no sign-in. The lambda captures
    // entry and context by reference, and both must outlive it.
    const auto backend = [&](const QVariantMap &args) {
        cloud::FunctionCall call;
        call.name = QStringLiteral("reportsSlotsMegaCached");
        call.data = args;
        call.caller = cloud::Caller::system();
        call.context = &context;
        return entry->handler(call);
    };

    QVariantMap months = request("2025-01-01", "2025-12-31", {"months"});
    QStringList all;
    // Pads the month to two digits: 3 gives "2025-03", 12 gives "2025-12".
    for (int m = 1; m <= 12; ++m) all << QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'));
    // The section name "months" asks for the section; this separate "months" argument lists which
    // months it covers.
    months.insert("months", all);

    struct Case {
        QString name;
        QVariantMap args;
        QString goal;
    };
    const QList<Case> cases{
        {"overview, 31 days (backend)", request("2025-05-01", "2025-05-31", {"overview"}), "< 50 ms"},
        {"reservations, 31 days (backend)", request("2025-05-01", "2025-05-31", {"reservations"}), "< 150 ms"},
        {"overview + reservations, 31 days (backend)",
         request("2025-05-01", "2025-05-31", {"overview", "reservations"}), "< 150 ms"},
        {"12 months (backend)", months, "< 1 s"},
    };
    bench::Table table({"case", "median", "p90", "goal"});
    for (const Case &c : cases) {
        bench::Samples s;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            const QVariant out = backend(c.args);
            // Nanoseconds become microseconds (2,500,000 ns is added as 2500), read before the
            // check below so that the check is not timed. The first round counts like the others;
            // there is no warm-up.
            s.add(double(t.nsecsElapsed()) / 1000.0);
            // Ends the run with exit code 1, so that an answer without any computed section is not
            // reported as a fast one.
            if (out.toMap().value("sections").toStringList().isEmpty()) {
                qCritical("no section computed");
                return 1;
            }
        }
        table.add({c.name, bench::ms(s.median()), bench::ms(s.percentile(0.9)), c.goal});
    }

    auto &controller = ctx.context().get<reports::ReportsController>();
    // Same range and section as the first backend case, so the two rows of the table can be
    // compared directly.
    const reports::ReportKey key{base::BusinessPath::parse(kBusiness), reports::ReportType::overview, "2025-05-01",
                                 "2025-05-31"};
    bench::Samples run;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        // The timer starts before the call because a QCoro task already runs up to its first
        // suspension when it is created.
        t.start();
        auto task = controller.runReport(key, {"overview"});
        const reports::ReportsResponse r = testsupport::await(std::move(task));
        run.add(double(t.nsecsElapsed()) / 1000.0);
        if (!r.contains("overview")) {
            qCritical("no overview");
            return 1;
        }
    }
    // The goals are only printed beside the figures: a missed one still exits with 0.
    table.add({"overview, 31 days (runReport)", bench::ms(run.median()), bench::ms(run.percentile(0.9)), "< 100 ms"});
    table.print();
    return 0;
}
