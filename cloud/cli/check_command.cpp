/*
 * Runs the two commands that deal with a damaged data folder: one reads it through, the other
 * copies what is readable into a new folder. Both handlers let parseOptions() settle help and
 * wrong command lines, call DataFolderCheck, and print its list of scans through report(). An
 * empty result from DataFolderCheck means the work itself failed and gives exit code 1. The two
 * differ in what success means: check needs every scan whole, while recover only needs the new
 * folder written.
 */
#include "cloud/cli/check_command.h"

#include "cloud/cli/serve_command.h"
#include "cloud/store/data_folder_check.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>

namespace cloud {

namespace {

// Exit codes: 0 whole (or recovered), 1 damaged (or not recovered), 2 a wrong command line.
constexpr int kWhole = 0;
// Also returned when DataFolderCheck gives no result at all, so 1 does not prove that damaged
// records were found.
constexpr int kDamaged = 1;
constexpr int kUsage = 2;

// Prints one line per database, with `recovered` choosing the words. With 3 records and 2 damaged
// ones, check prints "3 records whole, 2 damaged records" and recover "3 records copied, 2 damaged
// records left out".
void report(QTextStream &out, const QList<DatabaseScan> &scans, bool recovered) {
    for (const DatabaseScan &scan : scans) {
        out << scan.name << " (" << scan.folder << "): ";
        // A database that is not there has no counts to show; the line ends here and the next scan
        // follows.
        if (!scan.present) {
            out << "none\n";
            continue;
        }
        out << scan.records << (scan.records == 1 ? " record" : " records") << (recovered ? " copied" : " whole");
        if (scan.damagedRecords > 0)
            out << ", " << scan.damagedRecords << (scan.damagedRecords == 1 ? " damaged record" : " damaged records")
                << (recovered ? " left out" : "");
        out << "\n";
        // Separate from the damaged record count: this is a text about a part that could not be
        // read, so it can appear even when that count is 0.
        if (!scan.damage.isEmpty())
            out << "  unreadable: " << scan.damage << (recovered ? " (what it held is not in the new folder)" : "")
                << "\n";
        if (scan.rebuilt) out << "  (its tables were read again without the damaged index)\n";
    }
}

// An empty list counts as whole, since all_of() is true when there is nothing to test.
bool allWhole(const QList<DatabaseScan> &scans) {
    return std::all_of(scans.cbegin(), scans.cend(), [](const DatabaseScan &s) { return s.whole(); });
}

// Parses the options shared by both commands; an exit code when the command ends here.
std::optional<int> parseOptions(QCommandLineParser &parser, const QString &name, const QStringList &args,
                                const QList<QCommandLineOption> &extra) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    parser.addOption({QStringLiteral("data"), QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                      QStringLiteral("DIR")});
    // The command's own options, --to for recover and none for check, must be added before parsing
    // or they would be unknown.
    parser.addOptions(extra);
    parser.addHelpOption();
    // Element 0 is skipped by the parser as the program name, so the real arguments start after
    // it.
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud ") + name} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return kWhole;
    }
    // A folder typed without --data ends here with code 2; otherwise it would be ignored and the
    // default folder read instead.
    if (!parser.positionalArguments().isEmpty()) {
        err << parser.helpText();
        return kUsage;
    }
    // No value means go on; every exit code, 0 included, means stop.
    return std::nullopt;
}

// Call after parseOptions(), which registers "data" and parses the arguments.
QString dataDirOf(const QCommandLineParser &parser) {
    return parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data")) : defaultDataDir();
}

int runCheck(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads every document and account record of a data folder, each block against its "
                       "checksum, as the server reads them at its start. Exits with 0 when all is whole, 1 when "
                       "something is damaged or cannot be read, 2 for a wrong command line."));
    // The condition tests whether there is a code, not its value, so --help with code 0 ends the
    // command too.
    if (const auto done = parseOptions(parser, QStringLiteral("check"), args, {})) return *done;
    const QString dataDir = dataDirOf(parser);
    QString error;
    const std::optional<QList<DatabaseScan>> scans = DataFolderCheck::check(dataDir, &error);
    if (!scans) {
        err << error << "\n";
        return kDamaged;
    }
    report(out, *scans, false);
    if (allWhole(*scans)) {
        out << "The data folder " << dataDir << " is whole.\n";
        return kWhole;
    }
    out << "The data folder " << dataDir << " is damaged: the server does not start on it. Copy what is readable "
        << "into a new folder with \"zentavo-cloud recover --data " << dataDir
        << " --to NEW_FOLDER\" and serve that one, or restore a backup.\n";
    return kDamaged;
}

int runRecover(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Copies what of a damaged data folder is readable (every whole document and account "
                       "record, and the folder's other files) into a new data folder, leaving the damaged one as "
                       "it is. Exits with 0 when the new folder is written, 1 when it could not be, 2 for a wrong "
                       "command line."));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("The new data folder (missing or empty)."),
                                      QStringLiteral("NEW_FOLDER"));
    if (const auto done = parseOptions(parser, QStringLiteral("recover"), args, {toOption})) return *done;
    // Checked after parseOptions(), so that --help works without --to. An empty value, as in --to
    // "", is refused like a missing one.
    if (!parser.isSet(toOption) || parser.value(toOption).isEmpty()) {
        err << "Give the new data folder: --to NEW_FOLDER.\n\n" << parser.helpText();
        return kUsage;
    }
    const QString dataDir = dataDirOf(parser);
    const QString toDir = parser.value(toOption);
    QString error;
    const std::optional<QList<DatabaseScan>> scans = DataFolderCheck::recover(dataDir, toDir, &error);
    if (!scans) {
        err << error << "\n";
        return kDamaged;
    }
    // The scans describe what was copied out of the damaged folder, hence the "copied" and "left
    // out" wording.
    report(out, *scans, true);
    out << "Written to " << toDir << (allWhole(*scans) ? " (nothing was damaged)" : "")
        << ". Check it with \"zentavo-cloud check --data " << toDir << "\", then serve it with --data " << toDir
        << ". A document whose last change was in a damaged part may be back in an earlier state, or gone: "
        << "look over the days and clients it concerns, and run \"zentavo-cloud rebuild-client-records --data " << toDir
        << "\".\n";
    // Code 0 even when records were left out; a script that must know about losses has to read the
    // report.
    return kWhole;
}

}  // namespace

CliCommand checkCommand() {
    return {QStringLiteral("check"), QStringLiteral("[--data DIR]"),
            QStringLiteral("read a data folder through and tell what is whole and what is damaged"), &runCheck};
}

CliCommand recoverCommand() {
    return {QStringLiteral("recover"), QStringLiteral("--to NEW_FOLDER [--data DIR]"),
            QStringLiteral("copy what of a damaged data folder is readable into a new one"), &runRecover};
}

}  // namespace cloud
