#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace host {

// What the command line asks for.
struct HostOptions {
    QString backendUrl;  // --backend URL: a running zentavo-cloud instead of the embedded one
    QString dataDir;     // --data DIR: the embedded backend's data folder
    QString error;       // a command line that cannot be read

    static HostOptions parse(const QStringList &arguments);
};

// Runs the desk: application object, backend (its own unless an address is set), main window,
// event loop. Returns the process exit code: 0 when the window closes (or the process is asked to
// stop), 1 when the desk cannot start.
int runHost(int argc, char **argv);

}  // namespace host
