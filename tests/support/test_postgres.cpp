/*
 * Runs one private PostgreSQL server per test process and hands out databases in it. instance()
 * makes the single attempt to bring it up: start() finds the server programs, prepares the folder,
 * runs initdb, calls startServer() and then tries a real connection. Server programs are run
 * through runAsServerUser(), while pausing and resuming signal the processes directly. The folder
 * and kPort appear both in the server's options and in the addresses, so they have to change
 * together.
 */
#include "support/test_postgres.h"

#include "cloud/store/pg_connection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <memory>

#include <csignal>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kPort = 5432;  // names the socket in the cluster's own folder; no TCP port is taken
const QString kServerUser = QStringLiteral("postgres");

// Read in startServer(), so a change reaches a running server only when it is started again.
bool durable = false;

std::unique_ptr<TestPostgres> &theInstance() {
    static std::unique_ptr<TestPostgres> instance;
    return instance;
}

QString findBinDir() {
    if (const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb")); !initdb.isEmpty())
        return QFileInfo(initdb).absolutePath();
    // Debian keeps the server's programs per major version.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, newest first: 16 comes before 9, which a text sort would reverse. A name
    // that is no number counts as 0.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : found) {
        const QString bin = versions.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb"))) return bin;
    }
    return {};
}

}  // namespace

void TestPostgres::setDurable(bool on) { durable = on; }

bool TestPostgres::storeSuitesUsePostgres() {
    return qEnvironmentVariable("ZD_TEST_STORE") == QLatin1String("postgresql");
}

// After a failed attempt, later calls skip start() and return nullptr with the same reason, so the
// tests do not wait for initdb again.
TestPostgres *TestPostgres::instance(QString *why) {
    static bool tried = false;
    static QString failure;
    if (!tried) {
        tried = true;
        std::unique_ptr<TestPostgres> made(new TestPostgres);
        if (made->start(&failure)) theInstance() = std::move(made);
        else made.reset();
        // Stopped before the process ends, whatever the tests did.
        std::atexit([] { theInstance().reset(); });
    }
    if (!theInstance() && why) *why = QStringLiteral("PostgreSQL for the tests did not start: ") + failure;
    return theInstance().get();
}

// command must hold at least the program's name. True means a normal exit with code 0. output gets
// both channels, so callers can report what went to stderr; after a failed start or a timeout it
// is QProcess's own error text.
bool TestPostgres::runAsServerUser(const QStringList &command, QString *output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_asOtherUser)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), kServerUser, QStringLiteral("--")} + command);
    else process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        if (output) *output = process.errorString();
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestPostgres::start(QString *why) {
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        *why = QStringLiteral("no initdb found (scripts/deps installs postgresql)");
        return false;
    }
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("zd-pg-XXXXXX")));
    if (!dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // The folder has to outlive this local object; initdb and the server work in it from here on.
    dir.setAutoRemove(false);
    m_root = dir.path();
    m_asOtherUser = ::geteuid() == 0;
    if (m_asOtherUser) {
        const passwd *user = ::getpwnam("postgres");
        if (!user) {
            *why =
                QStringLiteral("the tests run as root and there is no system user \"postgres\" to run the server as");
            return false;
        }
        // QTemporaryDir makes the folder for its owner alone, so without this initdb, run as
        // postgres, could not create data in it.
        if (::chown(QFile::encodeName(m_root).constData(), user->pw_uid, user->pw_gid) != 0) {
            *why = QStringLiteral("cannot hand %1 to the user postgres").arg(m_root);
            return false;
        }
    }
    QString output;
    // The superuser created here, zentavo, is the user named in the connection addresses.
    if (!runAsServerUser({m_binDir + QStringLiteral("/initdb"), QStringLiteral("-D"), m_root + QStringLiteral("/data"),
                          QStringLiteral("--auth=trust"), QStringLiteral("-U"), QStringLiteral("zentavo"),
                          QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
                         &output)) {
        *why = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    // startServer() only logs a failure, so the probe connection decides whether the cluster is
    // usable, and its error becomes the reason.
    startServer();
    try {
        cloud::PgConnection probe(
            QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=zentavo").arg(m_root).arg(kPort));
    } catch (const cloud::PgError &e) {
        *why = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void TestPostgres::startServer() {
    QString output;
    // Durability on disk is not what these tests are about: fsync off keeps them quick.
    const QString options = QStringLiteral(
                                "-k %1 -p %2 -c listen_addresses= -c fsync=%3 -c max_connections=300 "
                                "-c shared_buffers=32MB")
                                .arg(m_root)
                                .arg(kPort)
                                .arg(durable ? QStringLiteral("on") : QStringLiteral("off"));
    // -w makes pg_ctl wait for the startup to finish, so a caller can connect straight after.
    if (!runAsServerUser({m_binDir + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_root + QStringLiteral("/data"),
                          QStringLiteral("-o"), options, QStringLiteral("-l"), m_root + QStringLiteral("/server.log"),
                          QStringLiteral("-w"), QStringLiteral("start")},
                         &output))
        qWarning().noquote() << "test postgres: start failed:" << output;
}

void TestPostgres::stopServer() {
    QString output;
    // Immediate mode skips the orderly shutdown, so the next start has to recover from the
    // write-ahead log. Resume a paused cluster first: frozen processes do not act on the signal
    // pg_ctl sends.
    runAsServerUser({m_binDir + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_root + QStringLiteral("/data"),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                    &output);
}

void TestPostgres::signalCluster(int signal) {
    QFile pidFile(m_root + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return;
    const pid_t postmaster = static_cast<pid_t>(pidFile.readLine().trimmed().toLongLong());
    // Text that is no number reads as 0, and kill() would take 0 as the test's own process group.
    if (postmaster <= 0) return;
    // The postmaster and its children (one per connection, and its helpers).
    QList<pid_t> cluster{postmaster};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&number));
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid …": the name may hold spaces, so count from its end.
        const QByteArray line = stat.readAll();
        // For "120 (postgres) S 100 ..." the part after the bracket splits into "S" and "100", so
        // index 1 is the parent's pid. Only direct children of the postmaster match.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == postmaster) cluster << pid;
    }
    for (const pid_t pid : cluster) ::kill(pid, signal);
}

void TestPostgres::pauseServer() { signalCluster(SIGSTOP); }
void TestPostgres::resumeServer() { signalCluster(SIGCONT); }

TestPostgres::~TestPostgres() {
    stopServer();
    QDir(m_root).removeRecursively();
}

QString TestPostgres::newDatabase() {
    // The process id and a rising counter keep names apart: process 4711 gets zd_4711_1, then
    // zd_4711_2.
    const QString name = QStringLiteral("zd_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_databases);
    const QString admin = QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=zentavo").arg(m_root).arg(kPort);
    // CREATE DATABASE has to be sent from an existing database, and initdb has made postgres.
    cloud::PgConnection connection(admin);
    // The name is ours (digits and underscores), never outside input.
    const QByteArray create = "CREATE DATABASE " + name.toLatin1();
    connection.run(create.constData());
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=zentavo").arg(name, m_root).arg(kPort);
}

}  // namespace testsupport
