// The main of a logic test executable: a QCoreApplication, so that nothing here can need a
// screen (the executable does not link Qt Widgets at all).
#include "support/test_main.h"

#include <QtCore/QCoreApplication>

int main(int argc, char **argv) {
    return testsupport::runRegisteredTests(argc, argv, [](int &c, char **v) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QCoreApplication>(c, v);
    });
}
