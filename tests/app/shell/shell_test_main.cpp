#include "shell_tests.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace shelltest {
std::vector<Factory> &registry() {
    static std::vector<Factory> r;
    return r;
}
}  // namespace shelltest

int main(int argc, char **argv) {
    // The signed-in session and other per-user files go to a folder of this run, never the user's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("ZENTAVO_SESSION_STORAGE", "file");
    QApplication app(argc, argv);
    int failures = 0;
    const QByteArray only = qgetenv("ZD_TEST_CLASS");  // e.g. ZD_TEST_CLASS=TstRoutes
    for (const shelltest::Factory &make : shelltest::registry()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
