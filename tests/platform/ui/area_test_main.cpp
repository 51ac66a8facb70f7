#include "area_test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace uitest {
std::vector<Factory> &registry() {
    static std::vector<Factory> r;
    return r;
}
}  // namespace uitest

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (const uitest::Factory &make : uitest::registry()) {
        std::unique_ptr<QObject> test(make());
        // ZD_TEST_CLASS=TstRouter runs one class (handy with a function name on the command line).
        const QByteArray only = qgetenv("ZD_TEST_CLASS");
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
