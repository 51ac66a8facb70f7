#include "support/test_main.h"

#include <QtCore/QByteArrayList>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <vector>

namespace testsupport {

namespace {

struct RegisteredTest {
    const char *className;
    TestFactory make;
};

// Filled by the static registrations of the executable's files, before main runs.
std::vector<RegisteredTest> &registry() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

}  // namespace

TestRegistration::TestRegistration(const char *className, TestFactory make) { registry().push_back({className, make}); }

int runRegisteredTests(int &argc, char **argv, ApplicationFactory makeApplication) {
    // A home for this run only: settings, the signed-in session and caches never touch the
    // user's own (the folder goes when the run ends).
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "No temporary folder for the test run's home\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("ZENTAVO_SESSION_STORAGE", "file");

    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);

    QByteArrayList only;
    for (const QByteArray &name : qgetenv("ZD_TEST_CLASS").split(','))
        if (!name.trimmed().isEmpty()) only << name.trimmed();

    int failedClasses = 0;
    int ran = 0;
    for (const RegisteredTest &test : registry()) {
        if (!only.isEmpty() && !only.contains(test.className)) continue;
        ++ran;
        const std::unique_ptr<QObject> instance = test.make();
        if (QTest::qExec(instance.get(), argc, argv) != 0) ++failedClasses;
    }
    if (!only.isEmpty() && ran == 0) {
        std::fprintf(stderr, "ZD_TEST_CLASS names no test class of this executable\n");
        return 1;
    }
    return failedClasses == 0 ? 0 : 1;
}

}  // namespace testsupport
