/*
 * Fills the package details from the build's version macros and a fixed application name.
 */
#include "app/package_info.h"

#include "app/build_info.h"

namespace app {

PackageInfo PackageInfo::current() {
    return PackageInfo{QStringLiteral("Zentavo Desk"), QStringLiteral(ZD_APP_VERSION),
                       QStringLiteral(ZD_APP_BUILD_NUMBER)};
}

}  // namespace app
