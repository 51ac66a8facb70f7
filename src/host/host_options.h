#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace host {

// What the desk's command line asks for.
struct HostOptions {
    QString backendUrl;  // --backend URL: a running zentavo-cloud instead of the embedded one
    QString dataDir;     // --data DIR: the embedded backend's data folder
    QString caFile;      // --ca FILE: certificates to trust for a shared server's own certificate
    bool help = false;
    bool version = false;
    QString error;  // a command line that cannot be read

    // argv-style (the program's name first). Needs no application object.
    static HostOptions parse(const QStringList &arguments);
    static QString usage();
    static QString helpText();
    static QString versionText();
};

}  // namespace host
