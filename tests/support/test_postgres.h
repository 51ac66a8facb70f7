#pragma once

#include <QtCore/QString>

#include <optional>

namespace testsupport {

// A throw-away PostgreSQL cluster for the tests of one process: made with initdb in a temporary
// folder on first use (as the system user "postgres" when the tests run as root, since the
// server refuses root), reached through a socket in that folder only, and stopped when the
// process ends. Each newDatabase() is an empty database of its own.
class TestPostgres {
public:
    // The process's cluster; nullptr (and why) when it cannot start.
    static TestPostgres *instance(QString *why = nullptr);

    // The address of a new, empty database.
    QString newDatabase();
    // Stops the server that the address points at (as a crash would), and starts it again.
    void stopServer();
    void startServer();
    // Freezes every process of the cluster (SIGSTOP), as a hung machine would, and thaws it.
    void pauseServer();
    void resumeServer();

    // Before the first instance(): whether the cluster writes to disk as a server in use does
    // (the benchmark); tests run without fsync.
    static void setDurable(bool durable);

    // Whether the store suites run against PostgreSQL (ZD_TEST_STORE=postgresql).
    static bool storeSuitesUsePostgres();
    // Under CI a cluster that cannot start fails the test; elsewhere it is skipped.
    static bool mustRun() { return !qEnvironmentVariableIsEmpty("CI"); }

    ~TestPostgres();

private:
    TestPostgres() = default;
    bool start(QString *why);
    bool runAsServerUser(const QStringList &command, QString *output);
    void signalCluster(int signal);

    QString m_root;  // the cluster's folder (data and socket)
    QString m_binDir;
    bool m_asOtherUser = false;
    int m_databases = 0;
};

}  // namespace testsupport

// In a test function: the cluster or the end of the test (QFAIL under CI, QSKIP elsewhere).
#define ZD_REQUIRE_POSTGRES(variable)                                                          \
    QString variable##Why;                                                                     \
    testsupport::TestPostgres *variable = testsupport::TestPostgres::instance(&variable##Why); \
    if (!variable) {                                                                           \
        if (testsupport::TestPostgres::mustRun()) QFAIL(qPrintable(variable##Why));            \
        QSKIP(qPrintable(variable##Why));                                                      \
    }
