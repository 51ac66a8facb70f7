#include "cloud/cli/cloud_cli.h"
#include "shared/base/quit_on_signal.h"

#include <QtCore/QCoreApplication>

int main(int argc, char **argv) {
    base::QuitOnSignal::install();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentavo-cloud"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zentavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZD_VERSION));
    return cloud::CloudCli::run(QCoreApplication::arguments());
}
