#pragma once

// Which entry of a reservation's stored segment plan an edit is meant for, as the screen that
// offered it showed that entry: the entry's place in the stored list (every entry counted, so
// that no reader's skipping shifts it), its segment id and its start and end. The edit refuses
// when the stored entry at that place is no longer the one shown.

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace calendar {

struct SegmentAddress {
    int position = -1;
    QString segmentId;  // trimmed; empty for entries stored without one
    QDateTime start;
    QDateTime end;
};

}  // namespace calendar
