#pragma once

#include <QtCore/QString>

namespace settings {

// The current time in microseconds since the epoch (from platform::Clock, so tests can fix
// it), never the same value twice in one run: the clock only has millisecond resolution, and
// two sub-records made in one millisecond must not share an id.
qint64 deviceMicrosNow();

// An id made on the device for a catalog sub-record: `prefix` and deviceMicrosNow()
// ("q_", "a_", "tpl_", "opt_", "manual_").
QString deviceMicrosId(const QString &prefix);

}  // namespace settings
