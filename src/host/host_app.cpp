#include "host/host_app.h"

#include "host/host_window.h"
#include "platform/desktop/quit_on_signal.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <memory>

namespace host {

int runHost(int argc, char **argv) {
    platform::QuitOnSignal::install();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentavo Desk"));
    QApplication::setOrganizationName(QStringLiteral("Zentavo"));
    QApplication::setOrganizationDomain(QStringLiteral("zentavo.local"));

    std::unique_ptr<HostWindow> window;
    try {
        window = std::make_unique<HostWindow>();
    } catch (const std::exception &e) {
        qCritical("The main window could not be created: %s", e.what());
        return 1;
    }
    // A stop request closes the window first, so that it ends the way a click on "close" does.
    platform::QuitOnSignal::connect(&application, [&window] {
        if (window) window->close();
        QApplication::quit();
    });
    window->showMaximized();
    return application.exec();
}

}  // namespace host
