/*
 * Builds the "seed-demo" command, which fills a store with one demo business and prints its
 * owner's password. The arguments are checked first, then AdminSession opens the store and the
 * accounts, and a business that exists already stops the run. DemoSeed::run gets the accounts and
 * a callback that commits the documents it produces. ClientRecordsKeeper then works from the
 * stored reservations, so it has to come after that commit. Wrong arguments end with exit code 2,
 * other failures with 1.
 */
#include "cloud/cli/seed_demo_command.h"

#include "cloud/auth/email_address.h"
#include "cloud/cli/admin_session.h"
#include "cloud/cli/demo_seed.h"
#include "cloud/cli/serve_command.h"
#include "cloud/records/client_records_keeper.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/write_builder.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>

#include <stdexcept>

namespace cloud {

namespace {

int runSeedDemo(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a demo business (profile, employees, services, clients and this week's reservations) "
                       "with a verified owner account; its password is generated and printed once."));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    const QCommandLineOption emailOption(
        QStringLiteral("email"), QStringLiteral("The demo owner's e-mail address (default: demo@zentavo.local)."),
        QStringLiteral("EMAIL"), QStringLiteral("demo@zentavo.local"));
    // AdminSession supplies the --store option itself, and its value is read back by name when the
    // session is opened.
    parser.addOptions({dataOption, emailOption, AdminSession::storeOption()});
    parser.addHelpOption();
    // The parser takes the first entry for the program's name and skips it, so one is put before
    // the real arguments.
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud seed-demo")} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "Usage: zentavo-cloud seed-demo [--email EMAIL] [--data DIR]\n";
        return 2;
    }
    DemoSeed::Options options;
    // Validity is judged on the normalized address, which is also the one the demo uses; the error
    // message quotes the text as it was typed.
    options.ownerEmail = EmailAddress::normalize(parser.value(emailOption));
    if (!EmailAddress::isValid(options.ownerEmail)) {
        err << "Not a valid e-mail address: \"" << parser.value(emailOption) << "\".\n";
        return 2;
    }
    auto session = AdminSession::open(parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir(), err,
                                      parser.value(QStringLiteral("store")));
    if (!session) return 1;
    try {
        // Looked up before the seeding starts, so a second run with the same options ends here and
        // leaves the existing business as it is.
        if (session->store().get(Caller::system(), DemoSeed::businessPath(options))) {
            err << "The demo business " << DemoSeed::businessPath(options) << " exists already in "
                << session->dataDir() << ".\n";
            return 1;
        }
        DocumentStore &store = session->store();
        const DemoSeed::Result result = DemoSeed::run(
            session->accounts(),
            [&store](const DemoSeed::Documents &documents) {
                // One set write per document, handed over together in a single commit.
                QList<docs::Write> writes;
                for (const auto &[path, fields] : documents) writes << docs::WriteBuilder::set(path, fields);
                store.commit(Caller::system(), writes);
            },
            options);
        // The clients' figures and history follow from the demo's reservations.
        ClientRecordsKeeper::rebuild(store, result.businessPath);
        out << "Demo business: " << result.businessPath << " (" << result.documents << " documents)\n"
            << "Owner: " << result.email << "\n"
            << "Password (shown only now): " << result.password << "\n";
        return 0;
    } catch (const docs::DocsError &e) {
        err << "The demo could not be written: " << e.message() << "\n";
    } catch (const std::exception &e) {
        err << e.what() << "\n";
    }
    // Both handlers print their message and fall through to this exit code.
    return 1;
}

}  // namespace

CliCommand seedDemoCommand() {
    return CliCommand{QStringLiteral("seed-demo"), QStringLiteral("[--email EMAIL] [--data DIR]"),
                      QStringLiteral("create a demo business with a verified owner (password printed once)"),
                      runSeedDemo};
}

}  // namespace cloud
