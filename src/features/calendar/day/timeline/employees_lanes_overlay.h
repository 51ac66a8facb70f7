#pragma once

// The lanes of the day timeline as values: one per visible employee, with its blocks sorted by
// start and a card per block that reaches into the window. Laid out on every data change; a
// lane whose blocks and geometry did not change keeps its cards (and is not repainted).

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/day/timeline/reservation_card.h"
#include "features/calendar/day/timeline/timeline_layout.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace calendar {

namespace detail {

class EmployeeLane {
public:
    EmployeeMini employee;
    QList<ReservationBlock> reservations;  // sorted by start
    EmployeeLaneGeometry geometry;
    QList<ReservationCard> cards;  // the visible ones, later ones on top
    std::optional<QString> selectedDocId;
};

}  // namespace detail

struct LanesOverlayInputs {
    QDate day;
    double hourHeight = 72;
    double laneWidth = 0;
    int visibleStartHour = 7;
    int visibleEndHour = 22;
    int snapMinutes = 15;
    bool dense = false;
    bool statusTapEnabled = true;
    std::optional<QString> selectedReservationDocId;
    QMap<QString, quint32> equipmentColors;
    bool dark = false;
    bool english = false;

    bool sameGeometry(const LanesOverlayInputs &o) const {
        return day == o.day && hourHeight == o.hourHeight && laneWidth == o.laneWidth &&
               visibleStartHour == o.visibleStartHour && visibleEndHour == o.visibleEndHour &&
               snapMinutes == o.snapMinutes && dense == o.dense && statusTapEnabled == o.statusTapEnabled &&
               equipmentColors == o.equipmentColors && dark == o.dark && english == o.english;
    }
};

// A lane that changed: the part to paint again, in lane coordinates (none: the whole lane).
struct LaneChange {
    int lane = -1;
    std::optional<QRectF> area;
};

class EmployeesLanesOverlay {
public:
    // Lays the lanes out again; returns what changed. Cards whose block stayed the same are kept
    // (with their laid-out label), so one changed reservation repaints only where it was and is.
    QList<LaneChange> layout(const QList<EmployeeMini> &employees, const QList<ReservationBlock> &reservations,
                             const LanesOverlayInputs &inputs);
    const QList<detail::EmployeeLane> &lanes() const { return m_lanes; }
    const LanesOverlayInputs &inputs() const { return m_inputs; }

private:
    QList<detail::EmployeeLane> m_lanes;
    LanesOverlayInputs m_inputs;
    bool m_laidOut = false;
};

}  // namespace calendar
