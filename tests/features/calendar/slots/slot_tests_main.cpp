/*
 * Holds the function-local list that static registrations fill, then makes and runs each class in
 * turn under one QApplication, returning the number of classes that failed, zero meaning success.
 */
#include "slot_tests.h"

#include <QtWidgets/QApplication>
#include <QtTest/QTest>

#include <memory>

namespace slottests {

std::vector<std::function<QObject *()>> &registry() {
    static std::vector<std::function<QObject *()>> tests;
    return tests;
}

}  // namespace slottests

int main(int argc, char **argv) {
    QApplication app(argc, argv);  // screens run offscreen
    int failures = 0;
    for (const auto &make : slottests::registry()) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    }
    return failures;
}
