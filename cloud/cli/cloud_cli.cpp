/*
 * Picks the command named by the first argument and returns its exit code. The list in commands()
 * drives both the lookup in run() and the help text, so a command added there is runnable and
 * listed at once. Help and version are answered before the lookup, so a command with one of those
 * names would not be reached.
 */
#include "cloud/cli/cloud_cli.h"

#include "cloud/cli/account_commands.h"
#include "cloud/cli/check_command.h"
#include "cloud/cli/features_command.h"
#include "cloud/cli/grant_command.h"
#include "cloud/cli/maintenance_command.h"
#include "cloud/cli/rebuild_client_records_command.h"
#include "cloud/cli/seed_demo_command.h"
#include "cloud/cli/serve_command.h"
#include "cloud/cli/transfer_commands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

namespace cloud {

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The order here is the order in the help.
const QList<CliCommand> &CloudCli::commands() {
    static const QList<CliCommand> all = {
        serveCommand(),    addUserCommand(),     verifyEmailCommand(),
        grantCommand(),    seedDemoCommand(),    rebuildClientRecordsCommand(),
        featuresCommand(), maintenanceCommand(), exportCommand(),
        importCommand(),   checkCommand(),       recoverCommand(),
    };
    return all;
}

QString CloudCli::helpText() {
    QString text;
    QTextStream s(&text);
    s << "Usage: zentavo-cloud COMMAND [ARGUMENTS] [--data DIR]\n\n"
      << "The Zentavo backend: accounts, documents, server functions and media, on one address.\n\n"
      << "Commands:\n";
    for (const auto &c : commands()) {
        // Pads to a column of 44: "add-user EMAIL [--verified] [--data DIR]" has 40 characters and
        // gets 4 spaces. A longer head is not cut but pushes its summary to the right.
        const QString head = c.name + (c.usage.isEmpty() ? QString() : QStringLiteral(" ") + c.usage);
        s << "  " << head.leftJustified(44) << " " << c.summary << "\n";
    }
    s << "\nOptions:\n"
      << "  " << QStringLiteral("--help").leftJustified(44) << " show this help\n"
      << "  " << QStringLiteral("--version").leftJustified(44) << " show the version\n"
      << "\n\"zentavo-cloud COMMAND --help\" describes one command.\n";
    return text;
}

int CloudCli::run(const QStringList &arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = arguments.mid(1);
    // No arguments at all is a usage error: the same help goes to standard error with code 2,
    // while help that was asked for goes to standard output with 0.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
        args.first() == QLatin1String("help")) {
        (args.isEmpty() ? err : out) << helpText();
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-v")) {
        out << "zentavo-cloud " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    for (const auto &c : commands()) {
        // Names must match exactly, including case. The command gets only what follows its name.
        if (c.name == args.first()) return c.run(args.mid(1));
    }
    err << "Unknown command \"" << args.first() << "\".\n\n" << helpText();
    return 2;
}

}  // namespace cloud
