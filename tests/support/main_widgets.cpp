// The main of a screen test executable: a QApplication (screens run offscreen under ctest), at
// 96 DPI as Qt Test's own main sets it, so that sizes and pictures are the same on every machine.
#include "support/test_main.h"

#include <QtWidgets/QApplication>

int main(int argc, char **argv) {
    return testsupport::runRegisteredTests(argc, argv, [](int &c, char **v) -> std::unique_ptr<QCoreApplication> {
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
        return std::make_unique<QApplication>(c, v);
    });
}
