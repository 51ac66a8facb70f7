/*
 * Builds the "serve" command: turns its options into a listening address, an optional TLS setup
 * and a CloudOptions, then starts a CloudServer and stays in Qt's event loop until the application
 * quits. The data folder is made and the descriptor limit raised only after the options have
 * passed. The time zone is applied to the process before the server object exists, so the server
 * starts in it. A refused option ends with exit code 2, while trouble with a certificate, key,
 * folder or socket ends with 1.
 */
#include "cloud/cli/serve_command.h"

#include "cloud/cli/time_zone_option.h"
#include "cloud/http/cloud_server.h"
#include "cloud/store/pg_connection.h"
#include "shared/base/quit_on_signal.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtCore/QTimeZone>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace cloud {

// Only builds the path, on Linux usually ~/.local/share/zentavo-cloud; runServe creates the folder
// it settles on.
QString defaultDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("zentavo-cloud"));
}

namespace {

// Where the server binds. Port 0 asks the system for any free port, and parseListen lets it
// through.
struct ListenAddress {
    QHostAddress host;
    quint16 port = 0;
};

// "HOST:PORT" with HOST an IPv4 address, "[IPv6]" or "localhost".
std::optional<ListenAddress> parseListen(const QString &text) {
    // The last colon splits host from port, because an IPv6 host has colons of its own:
    // "[::]:8443" gives "[::]" and 8443.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Without a colon the index is -1 and with a leading one it is 0, so "8443" and ":8443" are
    // both refused for want of a host.
    if (colon <= 0) return std::nullopt;
    QString host = text.left(colon);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // toUInt fails on an empty, negative or non-numeric port. The range has to be checked before
    // the cast to 16 bits, which would turn 65537 into 1.
    if (!ok || port > 65535) return std::nullopt;
    // "[::1]" becomes "::1" here. A host that still has a colon without brackets is refused, since
    // in "::1:8443" the last group could be a port or a part of the address.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':'))) return std::nullopt;  // IPv6 needs its brackets
    ListenAddress out;
    out.port = static_cast<quint16>(port);
    if (host == QLatin1String("localhost")) out.host = QHostAddress(QHostAddress::LocalHost);
    else if (!out.host.setAddress(host)) return std::nullopt;
    return out;
}

// The certificate (with any chain after it) and its private key, unencrypted PEM.
std::optional<QSslConfiguration> loadTls(const QString &certFile, const QString &keyFile, QString *error) {
    // FixedString takes the file name literally, so a "*" or "[" in it is no wildcard. The
    // server's own certificate must stand first in the file, because the first of the chain is the
    // one presented as the server's.
    const QList<QSslCertificate> chain =
        QSslCertificate::fromPath(certFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (chain.isEmpty()) {
        *error = QStringLiteral("Cannot read a certificate (PEM) from %1.").arg(certFile);
        return std::nullopt;
    }
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the private key %1: %2.").arg(keyFile, file.errorString());
        return std::nullopt;
    }
    const QByteArray pem = file.readAll();
    // A key read under the wrong algorithm comes out null, so the same bytes are tried as RSA
    // first and as EC second. No passphrase is passed in either try, so a key protected by one
    // stays null and is refused.
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("Cannot read the private key %1 (PEM, RSA or EC, not protected by a passphrase).")
                     .arg(keyFile);
        return std::nullopt;
    }
    // Starts from Qt's defaults and changes only the certificate chain, the key and the check of
    // the peer; protocols and ciphers stay as Qt sets them.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // desks prove who they are with their tokens
    return tls;
}

// Connections need descriptors: take what the system allows this process.
void raiseDescriptorLimit() {
#ifdef Q_OS_UNIX
    rlimit limit{};
    // Lifts the soft limit to the hard one, which a process may do without extra rights, for
    // example from 1024 to 4096. If either call fails, the server carries on with the limit it
    // had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

// Works in stages: parse, address, TLS files, time zone, CloudOptions, start. It returns at the
// first problem, and nothing on disk is created before the data folder is made near the end.
int runServe(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the Zentavo backend. It listens on 127.0.0.1 unless --listen names another address; any address "
        "other than this machine's own needs --tls-cert and --tls-key, so that passwords and tokens never cross "
        "a network in the clear."));
    // Because of the default, value() gives "8787" even when the option is absent; isSet is what
    // tells whether --port was really typed.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 = any free port; default 8787)."),
                                        QStringLiteral("P"), QStringLiteral("8787"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"), QStringLiteral("Address and port to listen on, e.g. 0.0.0.0:8443 or [::]:8443."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption certOption(
        QStringLiteral("tls-cert"),
        QStringLiteral("The server's certificate (PEM; a chain may follow it): serve HTTPS."), QStringLiteral("FILE"));
    const QCommandLineOption keyOption(
        QStringLiteral("tls-key"),
        QStringLiteral("The certificate's private key (PEM, not protected by a passphrase)."), QStringLiteral("FILE"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    const QCommandLineOption projectOption(QStringLiteral("project"),
                                           QStringLiteral("Project id (default zentavo-local)."), QStringLiteral("ID"),
                                           QStringLiteral("zentavo-local"));
    const QCommandLineOption timeZoneOption(
        QStringLiteral("time-zone"),
        QStringLiteral("Local time of the bookings' days and hours (default: the system's zone)."),
        QStringLiteral("ZONE"));
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QStringLiteral("Keep documents, accounts and sign-in counts in this PostgreSQL database, which any number of "
                       "servers share (postgresql://USER@HOST:PORT/DATABASE; the password in ~/.pgpass). "
                       "Default: LevelDB in the data folder, for this server alone."),
        QStringLiteral("URL"));
    const QCommandLineOption signingKeyOption(
        QStringLiteral("signing-key-file"),
        QStringLiteral("The secret (at least 32 bytes, readable by its owner only) that signs ID tokens and upload "
                       "addresses; every server of one database reads the same. Needed with --store."),
        QStringLiteral("FILE"));
    const QCommandLineOption mediaOption(
        QStringLiteral("media"),
        QStringLiteral("Folder of the uploaded pictures (default: \"media\" in the data folder); servers of one "
                       "database share one."),
        QStringLiteral("DIR"));
    const QCommandLineOption tokenLifetimeOption(
        QStringLiteral("id-token-lifetime"),
        QStringLiteral("Seconds an ID token is valid (default 3600); shorter to try desks across a token's end."),
        QStringLiteral("S"));
    const QCommandLineOption graceOption(
        QStringLiteral("listen-grace"),
        QStringLiteral(
            "Seconds a live-updates channel whose token expired keeps its targets for a fresh one (default 600)."),
        QStringLiteral("S"));
    const QCommandLineOption idleOption(
        QStringLiteral("business-idle"),
        QStringLiteral("With --store: seconds a business nobody uses stays in this server's memory (default 600)."),
        QStringLiteral("S"));
    const QCommandLineOption budgetOption(
        QStringLiteral("business-memory"),
        QStringLiteral("With --store: megabytes of documents the businesses in memory may take before the least "
                       "recently used are let go (default 1024)."),
        QStringLiteral("MB"));
    parser.addOptions({portOption, listenOption, certOption, keyOption, dataOption, projectOption, timeZoneOption,
                       storeOption, signingKeyOption, mediaOption, tokenLifetimeOption, graceOption, idleOption,
                       budgetOption});
    parser.addHelpOption();
    // Unlike process(), parse() neither prints nor exits, so errors and --help are handled by hand
    // below.
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud serve")} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "Unexpected argument \"" << parser.positionalArguments().first() << "\".\n\n" << parser.helpText();
        return 2;
    }

    // The loopback host stays when --listen is absent and only the port is replaced; --listen
    // replaces both.
    ListenAddress address{QHostAddress(QHostAddress::LocalHost), 8787};
    if (parser.isSet(listenOption)) {
        // Both options carry a port, so giving the two together is refused instead of letting one
        // win silently.
        if (parser.isSet(portOption)) {
            err << "Give --listen HOST:PORT or --port P, not both.\n";
            return 2;
        }
        const auto listen = parseListen(parser.value(listenOption));
        if (!listen) {
            err << "Invalid --listen \"" << parser.value(listenOption)
                << "\": give HOST:PORT with an IP address (IPv6 in brackets) or localhost.\n";
            return 2;
        }
        address = *listen;
    } else {
        bool portOk = false;
        const uint port = parser.value(portOption).toUInt(&portOk);
        if (!portOk || port > 65535) {
            err << "Invalid port: " << parser.value(portOption) << "\n";
            return 2;
        }
        address.port = static_cast<quint16>(port);
    }
    // Either option counts as asking for TLS, so one without the other is refused and does not
    // fall back to plain HTTP.
    const bool tls = parser.isSet(certOption) || parser.isSet(keyOption);
    if (tls && !(parser.isSet(certOption) && parser.isSet(keyOption))) {
        err << "TLS needs both --tls-cert FILE and --tls-key FILE.\n";
        return 2;
    }
    if (!tls && !address.host.isLoopback()) {
        err << "Listening on " << address.host.toString()
            << " reaches other machines: give --tls-cert FILE and --tls-key FILE, so that passwords and tokens "
               "never cross the network in the clear (README, \"Several desks\", shows how to make them).\n";
        return 2;
    }
    std::optional<QSslConfiguration> tlsConfiguration;
    if (tls) {
        QString error;
        tlsConfiguration = loadTls(parser.value(certOption), parser.value(keyOption), &error);
        if (!tlsConfiguration) {
            err << error << "\n";
            return 1;
        }
        // This is the first certificate of the chain, and the only one whose date is looked at. An
        // expired one earns a warning, but the server still starts.
        const QSslCertificate certificate = tlsConfiguration->localCertificate();
        if (certificate.expiryDate() < QDateTime::currentDateTimeUtc())
            err << "Warning: the certificate expired on " << certificate.expiryDate().toString(Qt::ISODate)
                << "; desks will refuse it.\n";
    }
    // Changes the zone of the whole process, so it comes before the server is built. Without the
    // option the process keeps the system's zone.
    QString zoneError;
    if (parser.isSet(timeZoneOption) && !TimeZoneOption::apply(parser.value(timeZoneOption), &zoneError)) {
        err << zoneError << "\n";
        return 2;
    }

    CloudOptions options;
    options.dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir();
    options.projectId = parser.value(projectOption);
    // Trimmed as in TimeZoneOption::apply, so the name kept here is the same one that was set
    // there.
    if (parser.isSet(timeZoneOption)) options.timeZone = parser.value(timeZoneOption).trimmed();
    if (parser.isSet(storeOption)) {
        options.storeUrl = parser.value(storeOption);
        // The URL is judged before the server is built, so a refused one ends as a usage error
        // with exit code 2.
        if (const auto refused = PgConnection::refusal(options.storeUrl)) {
            err << *refused << "\n";
            return 2;
        }
        // Only checks that a file name was given; the file itself is not opened here.
        if (!parser.isSet(signingKeyOption) || parser.value(signingKeyOption).trimmed().isEmpty()) {
            err << "With --store every server signs with one secret: give --signing-key-file FILE (make it with "
                   "\"openssl rand -base64 48 > FILE; chmod 600 FILE\" and copy it to every server).\n";
            return 2;
        }
    }
    options.signingKeyFile = parser.value(signingKeyOption);
    options.mediaDir = parser.value(mediaOption);
    // Reads one option as whole seconds. An absent option returns true and leaves *value alone, so
    // the default already in it survives. With a least value of 0, "--listen-grace 0" passes,
    // while "--id-token-lifetime 0" is refused because its least is 1; "1.5" fails as no whole
    // number.
    const auto seconds = [&](const QCommandLineOption &option, int least, int *value) {
        if (!parser.isSet(option)) return true;
        bool ok = false;
        const int n = parser.value(option).toInt(&ok);
        if (!ok || n < least) {
            err << "Invalid --" << option.names().first() << " \"" << parser.value(option)
                << "\": give whole seconds, at least " << least << ".\n";
            return false;
        }
        *value = n;
        return true;
    };
    // Stays 0 when the option is absent. No accepted value can be 0, so the two cases remain
    // distinct.
    int tokenLifetime = 0;
    if (!seconds(tokenLifetimeOption, 1, &tokenLifetime) || !seconds(graceOption, 0, &options.listenGraceSeconds))
        return 2;
    options.idTokenLifetimeSeconds = tokenLifetime;
    // The hold is kept in milliseconds but given in seconds: 600000 ms becomes 600 here and is
    // turned back below.
    int idleSeconds = static_cast<int>(options.businessHold.idleMs / 1000);
    if (!seconds(idleOption, 1, &idleSeconds)) return 2;
    // Widened before multiplying, because 3000000 seconds make 3000000000 ms, more than a 32-bit
    // int holds.
    options.businessHold.idleMs = qint64(idleSeconds) * 1000;
    if (parser.isSet(budgetOption)) {
        bool ok = false;
        const qint64 megabytes = parser.value(budgetOption).toLongLong(&ok);
        if (!ok || megabytes < 1) {
            err << "Invalid --business-memory \"" << parser.value(budgetOption)
                << "\": give whole megabytes, at least 1.\n";
            return 2;
        }
        options.businessHold.budgetBytes = megabytes * 1024 * 1024;
    }
    // mkpath also succeeds when the folder exists already. The folder is made with --store too.
    if (!QDir().mkpath(options.dataDir)) {
        err << "Cannot create the data folder " << options.dataDir << "\n";
        return 1;
    }
    // Comes before the server is built, so its connections fall under the raised limit.
    raiseDescriptorLimit();

    CloudServer server(options);
    QString error;
    // The configuration is filled only when both TLS files were given and could be read, so its
    // presence decides between HTTPS and plain HTTP.
    const bool listening = tlsConfiguration ? server.listenTls(address.host, address.port, *tlsConfiguration, &error)
                                            : server.listen(address.host, address.port, &error);
    if (!listening) {
        err << error << "\n";
        return 1;
    }
    // Connected once listening has succeeded; a failed start returns above, before there is an
    // event loop to quit.
    base::QuitOnSignal::connect(QCoreApplication::instance());
    if (!options.storeUrl.isEmpty())
        err << "documents and accounts in " << PgConnection::redacted(options.storeUrl) << "\n";
    out << "listening on " << server.baseUrl().toString() << "\n";
    // Bookings' days and hours are read in this zone: on a rented machine set to UTC it must be
    // set to the business's (--time-zone), else bookings are refused.
    out << "time zone of the bookings: "
        << QString::fromUtf8(options.timeZone.isEmpty() ? QTimeZone::systemTimeZoneId() : options.timeZone.toUtf8())
        << "\n";
    // The stream is buffered and exec() blocks, so without the flush whoever waits for these lines
    // might not see them until the server stops.
    out.flush();
    // The server is a local of this function: it lives as long as the loop runs and is destroyed
    // on return, after "stopped" has been written to the stream.
    const int code = QCoreApplication::exec();
    out << "stopped\n";
    return code;
}

}  // namespace

// The usage text is written by hand, apart from the options set up in runServe, so a change to one
// does not reach the other.
CliCommand serveCommand() {
    return CliCommand{
        QStringLiteral("serve"),
        QStringLiteral(
            "[--port P | --listen HOST:PORT] [--tls-cert FILE --tls-key FILE] [--data DIR] [--project ID] [--time-zone ZONE] [--store postgresql://… --signing-key-file FILE] [--media DIR] [--id-token-lifetime S] [--listen-grace S]"),
        QStringLiteral("run the backend (127.0.0.1:8787 by default; other addresses need TLS)"), runServe};
}

}  // namespace cloud
