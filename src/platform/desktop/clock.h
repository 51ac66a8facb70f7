#pragma once

#include <QtCore/QDateTime>

#include <functional>

namespace platform {

// "Now" for code whose behaviour depends on the time of day or on elapsed time, so that tests
// can set it. Local time; days are computed with QDate, so DST days are 23 or 25 hours long.
// Process-wide, as the system clock is.
class Clock {
public:
    static QDateTime now();
    static qint64 nowMs();  // milliseconds since the epoch
    // Tests: a function that gives "now" (an empty function restores the system clock).
    static void setNowForTesting(std::function<QDateTime()> now);
};

}  // namespace platform
