#include "cloud/cli/cloud_cli.h"
#include "cloud/store/huge_page_heap.h"
#include "shared/base/quit_on_signal.h"

#include <QtCore/QCoreApplication>

#include <cstring>

int main(int argc, char **argv) {
    // The server loads every document at its start; the admin commands are short and stay as they are.
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0) {
        cloud::restartWithHugePageHeap(argv);
        cloud::keepFreedHeapMemory();
    }
    base::QuitOnSignal::install();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentavo-cloud"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zentavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZD_VERSION));
    return cloud::CloudCli::run(QCoreApplication::arguments());
}
