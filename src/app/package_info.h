#pragma once

#include <QtCore/QString>

namespace app {

// The package's version and build number, as the update and maintenance checks report them.
struct PackageInfo {
    QString appName;
    QString version;
    QString buildNumber;

    static PackageInfo current();
};

}  // namespace app
