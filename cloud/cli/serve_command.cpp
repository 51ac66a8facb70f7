#include "cloud/cli/serve_command.h"

#include "cloud/cli/time_zone_option.h"
#include "cloud/http/cloud_server.h"
#include "shared/base/quit_on_signal.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>

namespace cloud {

QString defaultDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("zentavo-cloud"));
}

namespace {

int runServe(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the Zentavo backend."));
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on (0 = any free port; default 8787)."),
        QStringLiteral("P"), QStringLiteral("8787"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()), QStringLiteral("DIR"));
    const QCommandLineOption projectOption(QStringLiteral("project"),
        QStringLiteral("Project id (default zentavo-local)."), QStringLiteral("ID"),
        QStringLiteral("zentavo-local"));
    const QCommandLineOption timeZoneOption(QStringLiteral("time-zone"),
        QStringLiteral("Local time of the bookings' days and hours (default: the system's zone)."),
        QStringLiteral("ZONE"));
    parser.addOptions({portOption, dataOption, projectOption, timeZoneOption});
    parser.addHelpOption();
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud serve")} + args)) {
        err << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "Invalid port: " << parser.value(portOption) << "\n";
        return 2;
    }

    QString zoneError;
    if (parser.isSet(timeZoneOption) && !TimeZoneOption::apply(parser.value(timeZoneOption), &zoneError)) {
        err << zoneError << "\n";
        return 2;
    }

    CloudOptions options;
    options.dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir();
    options.projectId = parser.value(projectOption);
    if (!QDir().mkpath(options.dataDir)) {
        err << "Cannot create the data folder " << options.dataDir << "\n";
        return 1;
    }

    CloudServer server(options);
    QString error;
    if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(port), &error)) {
        err << error << "\n";
        return 1;
    }
    base::QuitOnSignal::connect(QCoreApplication::instance());
    out << "listening on " << server.baseUrl().toString() << "\n";
    out.flush();
    const int code = QCoreApplication::exec();
    out << "stopped\n";
    return code;
}

}  // namespace

CliCommand serveCommand() {
    return CliCommand{QStringLiteral("serve"), QStringLiteral("[--port P] [--data DIR] [--project ID] [--time-zone ZONE]"),
                      QStringLiteral("run the backend on 127.0.0.1 (default port 8787)"), runServe};
}

}  // namespace cloud
