#pragma once

#include <QtCore/QString>

namespace platform {

// "Not available on this platform" in the language of the default locale (Bosnian unless the
// application runs in English): the message of platform features the desktop lacks.
QString notAvailableOnThisPlatform();

}  // namespace platform
