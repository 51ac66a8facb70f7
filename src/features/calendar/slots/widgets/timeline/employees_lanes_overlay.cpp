/*
 * Sorts reservations into one lane per employee and builds the cards to draw in each. The lanes
 * and inputs of the last call are kept, so a lane whose compared content and geometry are
 * unchanged is reused with its cards, and the caller gets back just the indices of the lanes built
 * anew or gone.
 */
#include "features/calendar/slots/widgets/timeline/employees_lanes_overlay.h"

#include <QtCore/QHash>

#include <algorithm>

namespace calendar {

QList<int> EmployeesLanesOverlay::layout(const QList<EmployeeMini> &employees, const QList<ReservationBlock> &reservations,
                                         const LanesOverlayInputs &inputs) {
    QHash<QString, QList<ReservationBlock>> byEmployee;
    for (const ReservationBlock &b : reservations) byEmployee[b.employeeId].append(b);

    const bool sameGeometry = m_laidOut && m_inputs.sameGeometry(inputs);
    QList<detail::EmployeeLane> lanes;
    QList<int> changed;
    for (int i = 0; i < employees.size(); ++i) {
        const EmployeeMini &e = employees[i];
        // An employee without reservations gets an empty list and still a lane, while a
        // reservation whose employeeId is not among the employees gets none. The stable sort
        // leaves equal starts in input order.
        QList<ReservationBlock> blocks = byEmployee.value(e.id);
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const ReservationBlock &a, const ReservationBlock &b) { return a.start < b.start; });
        std::optional<QString> selected;
        for (const ReservationBlock &b : blocks) {
            if (inputs.selectedReservationDocId && b.docId == *inputs.selectedReservationDocId) selected = b.docId;
        }
        // Lanes are matched by position, so two employees who swap places both count as changed.
        if (sameGeometry && i < m_lanes.size()) {
            const detail::EmployeeLane &old = m_lanes[i];
            if (old.employee.id == e.id && old.employee.color == e.color && old.reservations == blocks &&
                old.selectedDocId == selected) {
                lanes.append(old);
                continue;
            }
        }
        detail::EmployeeLane lane;
        lane.employee = e;
        lane.reservations = blocks;
        lane.selectedDocId = selected;
        lane.geometry = {inputs.visibleStartHour, inputs.visibleEndHour, inputs.hourHeight, inputs.snapMinutes, inputs.day};
        ReservationCardInputs card;
        card.laneWidth = inputs.laneWidth;
        card.hourHeight = inputs.hourHeight;
        card.visibleStartMinute = inputs.visibleStartHour * 60;
        card.visibleEndMinute = inputs.visibleEndHour * 60;
        card.employeeColor = QColor::fromRgba(quint32(e.color));
        card.dense = inputs.dense;
        card.statusTapEnabled = inputs.statusTapEnabled;
        card.day = inputs.day;
        card.dark = inputs.dark;
        card.english = inputs.english;
        for (const ReservationBlock &b : lane.geometry.visibleBlocks(blocks)) {
            card.selected = selected && b.docId == *selected;
            // One `card` serves all blocks of the lane, so the selection and these colours are set
            // anew for each; otherwise a block would also show the equipment of the one before it.
            card.equipmentColors.clear();
            QStringList ids = b.legacyEquipmentIds;
            for (const auto &s : b.equipmentSegments) ids << s.equipmentId;
            for (const QString &id : ids) {
                const auto it = inputs.equipmentColors.constFind(id.trimmed());
                if (it != inputs.equipmentColors.cend()) card.equipmentColors.insert(id, it.value());
            }
            lane.cards.append(ReservationCard(b, card));
        }
        lanes.append(lane);
        changed.append(i);
    }
    // Lanes that no longer exist are reported by their old index: going from 5 employees to 3 adds
    // 3 and 4, which are past the end of the new m_lanes.
    if (m_lanes.size() > employees.size()) {
        for (int i = employees.size(); i < m_lanes.size(); ++i) changed.append(i);
    }
    m_lanes = lanes;
    m_inputs = inputs;
    m_laidOut = true;
    return changed;
}

}  // namespace calendar
