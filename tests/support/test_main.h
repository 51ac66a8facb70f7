#pragma once

// One runner for every test executable. A test class registers itself at the end of its file:
//
//     class TstThing : public QObject {
//         Q_OBJECT
//     private slots:
//         void somethingHolds();
//     };
//     ZD_REGISTER_TEST(TstThing)
//     #include "tst_thing.moc"
//
// and the executable (declared with zd_add_test or zd_add_logic_test, see ZentavoHelpers.cmake)
// runs every class registered in its files, one after another, each in a fresh instance.
//
// Before the first class runs, the main gives the process a home of its own for this run
// (XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME in a temporary folder) and keeps the
// signed-in session in a file there (ZENTAVO_SESSION_STORAGE=file), so that no test reads or
// writes the user's settings, session or keychain.
//
// Running by hand:
//     ZD_TEST_CLASS=TstThing ./tst_area              one class (several: TstA,TstB)
//     ZD_TEST_CLASS=TstThing ./tst_area somethingHolds -v2    plus Qt Test's own arguments
// The exit code is non-zero when any class had a failure (or the filter names no class).

#include <QtCore/QObject>

#include <memory>

class QCoreApplication;

namespace testsupport {

using TestFactory = std::unique_ptr<QObject> (*)();
using ApplicationFactory = std::unique_ptr<QCoreApplication> (*)(int &argc, char **argv);

struct TestRegistration {
    TestRegistration(const char *className, TestFactory make);
};

// The body of every test executable's main: sets the environment up, makes the application
// object with `makeApplication` and runs the registered classes.
int runRegisteredTests(int &argc, char **argv, ApplicationFactory makeApplication);

}  // namespace testsupport

#define ZD_REGISTER_TEST(Class)                                             \
    static const ::testsupport::TestRegistration zdTestRegistration##Class( \
        #Class, []() -> std::unique_ptr<QObject> { return std::unique_ptr<QObject>(new Class); });
