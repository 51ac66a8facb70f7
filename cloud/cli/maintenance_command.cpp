/*
 * Changes the maintenance switch, its message and the minimum desk version by loading the present
 * configuration, altering it and saving it back. A store URL selects the shared database for both
 * the load and the save; without one, the file in the data folder is used. The session is opened
 * before the load and stays open through the save, so it must not be moved below or released
 * earlier. Arguments are checked first, and the new state is printed only once it is saved.
 */
#include "cloud/cli/maintenance_command.h"

#include "cloud/cli/admin_session.h"
#include "cloud/cli/serve_command.h"
#include "cloud/functions/runtime_config.h"
#include "cloud/store/pg_connection.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>

namespace cloud {

namespace {

// Builds one sentence from the configuration. Blocked with an empty message and version 1.4.0, it
// reads "Maintenance is on (the desks show their own text); minimum version 1.4.0."
QString describe(const RuntimeConfig &c) {
    QString text = c.maintenanceBlocked ? QStringLiteral("Maintenance is on") : QStringLiteral("Maintenance is off");
    if (c.maintenanceBlocked)
        text += c.maintenanceMessage.isEmpty() ? QStringLiteral(" (the desks show their own text)")
                                               : QStringLiteral(" with the message \"%1\"").arg(c.maintenanceMessage);
    text += c.minimumVersion.isEmpty() ? QStringLiteral("; no minimum version.")
                                       : QStringLiteral("; minimum version %1.").arg(c.minimumVersion);
    return text;
}

int runMaintenance(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns maintenance on or off for every desk, and sets the lowest desk version allowed."));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    const QCommandLineOption messageOption(
        QStringLiteral("message"), QStringLiteral("Text the desks show while maintenance is on (default: their own)."),
        QStringLiteral("M"));
    const QCommandLineOption minimumOption(
        QStringLiteral("minimum-version"),
        QStringLiteral("Lowest desk version allowed, e.g. 1.4.0 (\"\" = none; kept when not given)."),
        QStringLiteral("V"));
    parser.addOptions({dataOption, messageOption, minimumOption, AdminSession::storeOption()});
    parser.addPositionalArgument(QStringLiteral("on|off"), QStringLiteral("Maintenance on or off."));
    parser.addHelpOption();
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud maintenance")} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // The word is matched exactly, without trimming or ignoring case, so "On" gets the usage text.
    if (positional.size() != 1 || (positional[0] != QLatin1String("on") && positional[0] != QLatin1String("off"))) {
        err << "Usage: zentavo-cloud maintenance on|off [--message M] [--minimum-version V] [--data DIR]\n";
        return 2;
    }
    const bool on = positional[0] == QLatin1String("on");
    // Turning maintenance off clears the message, so a text given with it would be lost without
    // notice.
    if (!on && parser.isSet(messageOption)) {
        err << "--message applies only to \"maintenance on\".\n";
        return 2;
    }
    // value() is empty both for an option not given and for one given as "". isSet() tells them
    // apart, here and where the version is stored.
    const QString minimum = parser.value(minimumOption).trimmed();
    if (parser.isSet(minimumOption) && !RuntimeConfig::isValidVersion(minimum)) {
        err << "Invalid minimum version \"" << minimum << "\": use numbers separated by dots, e.g. 1.4.0.\n";
        return 2;
    }
    const QString message = parser.value(messageOption).trimmed();
    // Measured after trimming, in UTF-16 units: 500 is accepted, 501 is refused.
    if (message.size() > 500) {
        err << "The message is too long (at most 500 characters).\n";
        return 2;
    }

    const QString dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir();
    // Held for the rest of the command: no server starts on the folder meanwhile, and none that
    // already runs on it is left answering the old switches.
    const QString storeUrl = parser.value(QStringLiteral("store"));
    const std::unique_ptr<AdminSession> session = AdminSession::open(dataDir, err, storeUrl);
    if (!session) return 1;
    // A shared database keeps the switches for all its servers.
    const QString where = storeUrl.isEmpty() ? RuntimeConfig::filePath(dataDir) : PgConnection::redacted(storeUrl);
    QString error;
    // Loaded rather than started afresh, so that a minimum version not given on this call is kept.
    std::optional<RuntimeConfig> config =
        storeUrl.isEmpty() ? RuntimeConfig::load(dataDir, &error) : RuntimeConfig::loadShared(storeUrl, &error);
    if (!config) {
        err << "Cannot read " << where << ": " << error << "\n";
        return 1;
    }
    config->maintenanceBlocked = on;
    // Replaced on each call: "on" without --message drops an earlier text, and the desks go back
    // to their own.
    config->maintenanceMessage = on ? message : QString();
    if (parser.isSet(minimumOption)) config->minimumVersion = minimum;
    // The same test as for the load, so the configuration returns to where it was read from.
    if (!(storeUrl.isEmpty() ? config->save(dataDir, &error) : config->saveShared(storeUrl, &error))) {
        err << "Cannot write " << where << ": " << error << "\n";
        return 1;
    }
    out << describe(*config) << "\n";
    return 0;
}

}  // namespace

CliCommand maintenanceCommand() {
    return CliCommand{QStringLiteral("maintenance"), QStringLiteral("on|off [--message M] [--minimum-version V]"),
                      QStringLiteral("maintenance and the lowest desk version for every desk"), runMaintenance};
}

}  // namespace cloud
