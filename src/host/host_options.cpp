/*
 * Turns the desk's command line into a HostOptions value and builds the help, usage and version
 * texts. One table of options feeds both the parser and the help list, so an entry added there is
 * accepted and described together, while parse still has to copy it into a field by name. A failed
 * parse returns early with only the error set and the other fields at their defaults, so callers
 * look at the error first.
 */
#include "host/host_options.h"

#include "app/build_info.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>

namespace host {

namespace {

struct Option {
    QString name;
    QString value;  // "" for a switch
    QString description;
};

const QList<Option> &options() {
    static const QList<Option> all = {
        {QStringLiteral("backend"), QStringLiteral("URL[,URL…]"),
         QStringLiteral(
             "Use a running zentavo-cloud at URL (https://HOST:PORT for a shared server) instead of the "
             "backend the desk runs inside itself; several servers of one backend as URL1,URL2 (the next one "
             "takes over when one stops answering). Also the setting backend/url.")},
        {QStringLiteral("ca"), QStringLiteral("FILE"),
         QStringLiteral("Trust the certificates in FILE (PEM) besides the system's, for a shared server with a "
                        "certificate of its own. Also the setting backend/caFile.")},
        {QStringLiteral("data"), QStringLiteral("DIR"),
         QStringLiteral("The data folder of the desk's own backend (also ZENTAVO_DATA_DIR).")},
        {QStringLiteral("help"), QString(), QStringLiteral("Show this help and exit.")},
        {QStringLiteral("version"), QString(), QStringLiteral("Show the version and exit.")},
    };
    return all;
}

}  // namespace

// Written by hand, not built from the table: a new option has to be added here as well.
QString HostOptions::usage() {
    return QStringLiteral("Usage: zentavo-desk [--backend URL[,URL…]] [--ca FILE] [--data DIR] [--help] [--version]");
}

QString HostOptions::helpText() {
    QString text;
    QTextStream s(&text);
    s << usage()
      << "\n\nZentavo Desk: bookings, calendar, clients and reports of an appointment business.\n\nOptions:\n";
    for (const Option &o : options()) {
        const QString head =
            QStringLiteral("--") + o.name + (o.value.isEmpty() ? QString() : QStringLiteral(" ") + o.value);
        // Short heads are padded to 16 characters so that descriptions line up: "--ca FILE" has 9
        // and gets 7 spaces. The backend head has 20 and is kept whole, so its description starts
        // further right.
        s << "  " << head.leftJustified(16) << " " << o.description << "\n";
    }
    return text;
}

QString HostOptions::versionText() { return QStringLiteral("zentavo-desk %1").arg(QStringLiteral(ZD_APP_VERSION)); }

HostOptions HostOptions::parse(const QStringList &arguments) {
    HostOptions out;
    QCommandLineParser parser;
    QList<QCommandLineOption> parsed;
    for (const Option &o : options())
        parsed.push_back(o.value.isEmpty() ? QCommandLineOption(o.name, o.description)
                                           : QCommandLineOption(o.name, o.description, o.value));
    parser.addOptions(parsed);
    // parse() hands the error back, where process() would print it and end the program itself.
    if (!parser.parse(arguments)) {
        out.error = parser.errorText();
        return out;
    }
    if (!parser.positionalArguments().isEmpty()) {
        out.error = QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first());
        return out;
    }
    out.help = parser.isSet(QStringLiteral("help"));
    out.version = parser.isSet(QStringLiteral("version"));
    // An option that was not given reads as an empty string, the same as one holding only spaces
    // after trimming. Given twice, the last value counts.
    out.backendUrl = parser.value(QStringLiteral("backend")).trimmed();
    out.dataDir = parser.value(QStringLiteral("data")).trimmed();
    out.caFile = parser.value(QStringLiteral("ca")).trimmed();
    return out;
}

}  // namespace host
