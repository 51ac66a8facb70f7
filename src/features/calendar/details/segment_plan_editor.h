#pragma once

// Changing the length of one segment of a segmented reservation: the editing step a
// reservation allows, the plan after a change (later segments move by the same difference) and
// the lengths the editor offers.

#include "features/calendar/common/segment_address.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

struct SegmentPlanEditorItem {
    int index = 0;
    QString segmentName;
    QString serviceName;
    QString employeeName;
    QString kind;
    QDateTime start;
    QDateTime end;
    QString segmentId;

    int lengthMin() const { return int(start.secsTo(end) / 60); }
    bool isPassive() const { return kind.trimmed().toLower() == QLatin1String("passive"); }
    QString title() const { return segmentName.isEmpty() ? serviceName : segmentName; }
};

struct SegmentDurationEditRequest {
    int segmentIndex = 0;
    int newDurationMin = 0;
};

// The stored entry the editor showed as the segment the request names (its `index` is the
// entry's place in the stored plan); an address no entry has when none of the items is it.
SegmentAddress segmentAddressOf(const QList<SegmentPlanEditorItem> &items, const SegmentDurationEditRequest &request);

// The greatest common divisor of the stored periods, the gaps between the used slot times and
// the segments' lengths; 5 when there is none.
int inferSegmentEditPeriodMin(const QVariantMap &data, const QList<SegmentPlanEditorItem> &items);
QList<SegmentPlanEditorItem> previewSegmentDurationChange(const QList<SegmentPlanEditorItem> &items, int newDurationMin,
                                                          int selectedIndex);

// The lengths the editor allows: from one step up to the largest multiple of the step that is
// not above 720 minutes, so that every offered length can be saved. None when the step itself
// is above 720.
struct SegmentLengthRange {
    int step = 5;
    std::optional<int> maxMin;
    bool editable() const { return maxMin.has_value(); }
    int clamp(int minutes) const;
    bool canShorten(int minutes) const { return editable() && minutes > step; }
};
SegmentLengthRange segmentLengthRange(int step);

}  // namespace calendar
