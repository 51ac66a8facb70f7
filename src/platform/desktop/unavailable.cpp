/*
 * Picks the message by the default locale at each call, so a later locale change takes effect.
 */
#include "platform/desktop/unavailable.h"

#include <QtCore/QLocale>

namespace platform {

QString notAvailableOnThisPlatform() {
    if (QLocale().language() == QLocale::English) return QStringLiteral("Not available on this platform.");
    return QStringLiteral("Nije dostupno na ovoj platformi.");
}

}  // namespace platform
