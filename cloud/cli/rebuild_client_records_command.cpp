/*
 * Runs ClientRecordsKeeper::rebuild over the session's store, for one business or with an empty
 * path when none is named, and prints the number it returns with the time taken. The arguments are
 * settled before the session is opened, so help and refused input leave the store alone. Refused
 * arguments give 2; a session that does not open or a failing rebuild gives 1.
 */
#include "cloud/cli/rebuild_client_records_command.h"

#include "cloud/cli/admin_session.h"
#include "cloud/cli/serve_command.h"
#include "cloud/records/client_records_keeper.h"
#include "platform/docs/model/docs_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>

namespace cloud {

namespace {

int runRebuildClientRecords(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Recomputes every client's record (counts, totals, history) and index figures from the reservations: "
        "for data from before the server kept them, and to check them."));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    const QCommandLineOption businessOption(
        QStringLiteral("business"), QStringLiteral("Only this business (business_CITY/ID)."), QStringLiteral("PATH"));
    parser.addOptions({dataOption, businessOption, AdminSession::storeOption()});
    parser.addHelpOption();
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud rebuild-client-records")} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    // A business path typed without --business is refused here. If it were ignored, the run would
    // go ahead without the limit the caller meant.
    if (!parser.positionalArguments().isEmpty()) {
        err << "Usage: zentavo-cloud rebuild-client-records [--business business_CITY/ID] [--data DIR]\n";
        return 2;
    }
    // Checked only when the option is given, since the empty string left by an absent option is
    // what rebuild receives for a run without a limit. The check covers the form of the path, not
    // whether the business exists.
    const QString business = parser.value(businessOption).trimmed();
    if (parser.isSet(businessOption) && !base::BusinessPath::parse(business).isValid()) {
        err << "Not a business path: \"" << business << "\" (give business_CITY/ID).\n";
        return 2;
    }
    auto session = AdminSession::open(parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir(), err,
                                      parser.value(QStringLiteral("store")));
    if (!session) return 1;
    try {
        // Started after the session is open, so the printed time covers the rebuild alone.
        QElapsedTimer took;
        took.start();
        const int clients = ClientRecordsKeeper::rebuild(session->store(), business);
        out << "Client records brought up to date: " << clients << " (" << took.elapsed() << " ms)\n";
        return 0;
    } catch (const docs::DocsError &e) {
        // Both handlers print their message and fall through to the return of 1 below.
        err << "The client records could not be written: " << e.message() << "\n";
    } catch (const std::exception &e) {
        err << e.what() << "\n";
    }
    return 1;
}

}  // namespace

// The handler is passed as a function and runs when the command is invoked, not when this
// description is built.
CliCommand rebuildClientRecordsCommand() {
    return CliCommand{QStringLiteral("rebuild-client-records"),
                      QStringLiteral("[--business business_CITY/ID] [--data DIR]"),
                      QStringLiteral("recompute every client's counts, totals and history from the reservations"),
                      runRebuildClientRecords};
}

}  // namespace cloud
