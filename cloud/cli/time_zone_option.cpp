/*
 * Checks a time zone name against Qt's zone database before changing anything, then sets TZ and
 * calls tzset, which reads that variable.
 */
#include "cloud/cli/time_zone_option.h"

#include <QtCore/QTimeZone>

#include <ctime>

namespace cloud {

bool TimeZoneOption::apply(const QString &zoneId, QString *error) {
    const QByteArray id = zoneId.trimmed().toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id)) {
        if (error) *error = QStringLiteral("Unknown time zone: %1").arg(zoneId);
        return false;
    }
    qputenv("TZ", id);
    tzset();
    return true;
}

}  // namespace cloud
