/*
 * Runs the registered test classes one after another under a single QApplication and turns their
 * summed failures into the exit code.
 */
#include "gates_tests.h"

#include "core/theme/apply_app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace gatestest {
// The local static is built on the first call, so code that registers before main starts finds a
// ready vector.
std::vector<Factory> &registry() {
    static std::vector<Factory> r;
    return r;
}
}  // namespace gatestest

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    core::applyAppTheme(false);  // the look the pictures show
    int failures = 0;
    for (const gatestest::Factory &make : gatestest::registry()) {
        std::unique_ptr<QObject> test(make());
        // ZD_TEST_CLASS=TstUpdateDecision runs one class.
        const QByteArray only = qgetenv("ZD_TEST_CLASS");
        // The class name comes from the object's meta-object, so even a skipped test is
        // constructed first.
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
