#include "features/calendar/day/timeline/employees_lanes_overlay.h"

#include <QtCore/QHash>

#include <algorithm>

namespace calendar {

QList<LaneChange> EmployeesLanesOverlay::layout(const QList<EmployeeMini> &employees,
                                                const QList<ReservationBlock> &reservations,
                                                const LanesOverlayInputs &inputs) {
    // Each lane's blocks as positions in `reservations`, in start order: a lane whose blocks are
    // those of its last layout is compared in place, never copied or sorted as blocks.
    QHash<QString, QList<qsizetype>> byEmployee;
    byEmployee.reserve(employees.size());
    for (qsizetype k = 0; k < reservations.size(); ++k) byEmployee[reservations[k].employeeId].append(k);
    auto startsBefore = [&reservations](qsizetype a, qsizetype b) {
        return reservations[a].start < reservations[b].start;
    };

    const bool sameGeometry = m_laidOut && m_inputs.sameGeometry(inputs);
    QList<detail::EmployeeLane> lanes;
    QList<LaneChange> changed;
    for (int i = 0; i < employees.size(); ++i) {
        const EmployeeMini &e = employees[i];
        QList<qsizetype> order = byEmployee.value(e.id);
        // Usually in order already (the live list is sorted by start).
        if (!std::is_sorted(order.cbegin(), order.cend(), startsBefore))
            std::stable_sort(order.begin(), order.end(), startsBefore);
        std::optional<QString> selected;
        if (inputs.selectedReservationDocId) {
            for (qsizetype k : order) {
                if (reservations[k].docId == *inputs.selectedReservationDocId) selected = reservations[k].docId;
            }
        }
        const detail::EmployeeLane *previous = nullptr;
        if (sameGeometry && i < m_lanes.size() && m_lanes[i].employee.id == e.id &&
            m_lanes[i].employee.color == e.color)
            previous = &m_lanes[i];
        if (previous && previous->selectedDocId == selected && previous->reservations.size() == order.size()) {
            bool same = true;
            for (qsizetype k = 0; same && k < order.size(); ++k)
                same = previous->reservations[k] == reservations[order[k]];
            if (same) {
                lanes.append(*previous);
                continue;
            }
        }
        QList<ReservationBlock> blocks;
        blocks.reserve(order.size());
        for (qsizetype k : order) blocks.append(reservations[k]);
        detail::EmployeeLane lane;
        lane.employee = e;
        lane.reservations = blocks;
        lane.selectedDocId = selected;
        lane.geometry = {inputs.visibleStartHour, inputs.visibleEndHour, inputs.hourHeight, inputs.snapMinutes,
                         inputs.day};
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
        // Cards of the previous layout that show the same block the same way are kept.
        QList<bool> reused(previous ? previous->cards.size() : 0, false);
        std::optional<QRectF> area;
        auto addDirty = [&area](const QRectF &r) { area = area ? area->united(r) : r; };
        for (const ReservationBlock &b : lane.geometry.visibleBlocks(blocks)) {
            card.selected = selected && b.docId == *selected;
            if (previous) {
                const qsizetype at = lane.cards.size();
                auto same = [&](qsizetype k) {
                    const ReservationCard &old = previous->cards[k];
                    return !reused[k] && old.isSelected() == card.selected && old.block() == b;
                };
                qsizetype match = -1;
                if (at < previous->cards.size() && same(at)) match = at;
                for (qsizetype k = 0; match < 0 && k < previous->cards.size(); ++k)
                    if (same(k)) match = k;
                if (match >= 0) {
                    reused[match] = true;
                    lane.cards.append(previous->cards[match]);
                    continue;
                }
            }
            card.equipmentColors.clear();
            QStringList ids = b.legacyEquipmentIds;
            for (const auto &s : b.equipmentSegments) ids << s.equipmentId;
            for (const QString &id : ids) {
                const auto it = inputs.equipmentColors.constFind(id.trimmed());
                if (it != inputs.equipmentColors.cend()) card.equipmentColors.insert(id, it.value());
            }
            lane.cards.append(ReservationCard(b, card));
            if (previous) addDirty(lane.cards.last().rect());
        }
        if (previous) {
            for (qsizetype k = 0; k < previous->cards.size(); ++k)
                if (!reused[k]) addDirty(previous->cards[k].rect());
            // Cards kept but now under or over a changed one are painted again with it. Only
            // those touching the changed cards themselves: overlapping cards form chains, and
            // growing the area while walking them would take in the rest of the lane. (The lane
            // is repainted with every card that meets the area, so the area itself suffices.)
            if (area) {
                const QRectF changedArea = *area;
                for (const ReservationCard &c : lane.cards)
                    if (c.rect().intersects(changedArea)) addDirty(c.rect());
            }
        }
        lanes.append(lane);
        if (!previous) changed.append({i, std::nullopt});
        else if (area) changed.append({i, area->adjusted(-2, -2, 2, 2)});
    }
    if (m_lanes.size() > employees.size()) {
        for (int i = int(employees.size()); i < m_lanes.size(); ++i) changed.append({i, std::nullopt});
    }
    m_lanes = lanes;
    m_inputs = inputs;
    m_laidOut = true;
    return changed;
}

}  // namespace calendar
