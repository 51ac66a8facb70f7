#pragma once

#include <QtCore/QString>

namespace cloud {

// The backend's local time: the zone in which the server functions read days and times of day
// (a booking's day, a move's start). Set once, before the backend starts; the process then
// runs in that zone. The default is the system's zone.
class TimeZoneOption {
public:
    // Makes `zoneId` (an IANA name such as "Europe/Sarajevo") the process's local time zone.
    // False, with `error` set, for a name the time-zone database does not know.
    static bool apply(const QString &zoneId, QString *error);
};

}  // namespace cloud
