/*
 * Holds the active tool and turns taps into edits of the plan. The start and prepare methods arm a
 * tool by setting the mode and what is pending; tapWorld then snaps the point and hands it to the
 * branch for that mode, or selects an element if none applies. Methods that add an element record
 * the undo step before they touch the list and mark the plan dirty afterwards. Placing a door,
 * window or table uses up what was pending but keeps the mode, so the next tap selects again.
 */
#include "features/settings/tables/editor_tools.h"

#include "features/settings/tables/editor_gestures.h"
#include "features/settings/tables/editor_hit_tests.h"
#include "features/settings/tables/editor_undo_history.h"
#include "features/settings/tables/editor_viewport.h"
#include "features/settings/tables/floorplan_editor_state.h"

namespace settings::tables {

// Drops what the old tool left half done, such as a wall's first point, so that a later tap cannot
// complete it by surprise.
void EditorTools::setMode(EditorMode mode) {
    m_mode = mode;
    m_pendingDoor = false;
    m_pendingWindow = false;
    m_wallStart.reset();
    m_plan.selectedIds.clear();
    m_gestures.resetDrag();
    m_plan.resizeMode = false;
    m_gestures.forgetPinch();
}

void EditorTools::startAddFloorMaterial(FloorMaterial material) {
    m_floorMaterial = material;
    // Choosing a material also puts the colour back to the default.
    m_floorColor = FloorAreaElement::kDefaultColor;
    m_mode = EditorMode::Floor;
    m_plan.resizeMode = false;
}

// Door and window exclude each other: addOpeningAt asks only for the door flag and otherwise makes
// a window, so each start method must clear the other's flag.
void EditorTools::startAddDoor() {
    m_mode = EditorMode::DoorWindow;
    m_pendingDoor = true;
    m_pendingWindow = false;
    m_plan.resizeMode = false;
}

void EditorTools::startAddWindow() {
    m_mode = EditorMode::DoorWindow;
    m_pendingWindow = true;
    m_pendingDoor = false;
    m_plan.resizeMode = false;
}

void EditorTools::preparePlaceTable(const QString &tableId, const QString &label, const QString &shape,
                                    qint64 minGuests, qint64 maxGuests) {
    m_pendingTableId = tableId;
    m_pendingTableLabel = label;
    // Only an empty shape is replaced; another value is kept as given and interpreted in
    // placeTableAt.
    m_pendingTableShape = shape.isEmpty() ? QStringLiteral("square") : shape;
    m_pendingMinGuests = minGuests;
    m_pendingMaxGuests = maxGuests;
    m_mode = EditorMode::Tables;
    m_plan.resizeMode = false;
}

bool EditorTools::tapWorld(const QPointF &point) {
    const EditorSnapping snapping = m_plan.snapping();
    // Selection uses the snapped point too: with a step of 12, a tap at (100,100) is tested at
    // (96,96).
    const QPointF s = snapping.snap(snapping.clampToWorld(point));
    // Resize mode swallows taps whatever the tool is, so the selection being resized cannot be
    // changed by one.
    if (m_plan.resizeMode) return false;
    if (m_mode == EditorMode::Wall) {
        addWallTo(s);
    } else if (m_mode == EditorMode::Floor) {
        addFloorAreaAt(s, m_floorColor, m_floorMaterial);
    } else if (m_mode == EditorMode::DoorWindow && (m_pendingDoor || m_pendingWindow)) {
        // No wall near enough: the tool stays pending and nothing changes.
        return addOpeningAt(s);
    } else if (m_mode == EditorMode::Tables && m_pendingTableId) {
        placeTableAt(s);
    } else {
        m_plan.selectOnly(EditorHitTests(m_plan.elements, m_viewport.camera().scale).pickElementAt(s));
    }
    return true;
}

// Every wall takes two taps; the second does not start the next wall.
void EditorTools::addWallTo(const QPointF &s) {
    if (!m_wallStart) {
        m_wallStart = s;
        return;
    }
    // Turning the end to a multiple of 45 degrees keeps its distance from the start, which can
    // carry it off the grid or out of the world, hence the clamp afterwards. From (120,120), a tap
    // at (240,132) gives an end near (240.6,120).
    const QPointF end = m_plan.snapping().clampToWorld(EditorSnapping::snapAngle(*m_wallStart, s));
    m_history.recordBefore(m_plan.elements);
    m_plan.elements.push_back(std::make_unique<WallElement>(m_ids.newId(QStringLiteral("w_")), *m_wallStart, end, 8));
    m_wallStart.reset();
    m_plan.dirty = true;
}

bool EditorTools::addOpeningAt(const QPointF &s) {
    const auto hit = EditorHitTests(m_plan.elements, m_viewport.camera().scale).findNearestWall(s);
    if (!hit) return false;
    const WallElement &wall = *hit->first;
    // The tap is projected onto the wall and then moved to a whole step from its first end: on a
    // wall 100 long with a step of 12, 0.52 becomes 0.48.
    const double t = m_plan.snapping().snapTByGrid(wall.a, wall.b, projectT(wall.a, wall.b, s));
    // Copied so that nothing below depends on the reference into the element list, which is about
    // to grow.
    const QString wallId = wall.id;
    m_history.recordBefore(m_plan.elements);
    if (m_pendingDoor)
        m_plan.elements.push_back(
            std::make_unique<DoorElement>(m_ids.newId(QStringLiteral("d_")), wallId, t, 72, DoorSwing::Left));
    else m_plan.elements.push_back(std::make_unique<WindowElement>(m_ids.newId(QStringLiteral("win_")), wallId, t, 90));
    m_pendingDoor = false;
    m_pendingWindow = false;
    m_plan.dirty = true;
    return true;
}

void EditorTools::placeTableAt(const QPointF &s) {
    const QString shape = m_pendingTableShape.toLower();
    // Letter case is ignored and both words count as round. This affects only the starting size;
    // the shape is stored as it was given.
    const bool round = shape == u"circle" || shape == u"round";
    m_history.recordBefore(m_plan.elements);
    auto table = std::make_unique<TableInstanceElement>();
    table->id = m_ids.newId(QStringLiteral("tins_"));
    // Needs a pending table id, which tapWorld checks before it calls this method.
    table->tableId = *m_pendingTableId;
    table->label = m_pendingTableLabel.trimmed().isEmpty() ? *m_pendingTableId : m_pendingTableLabel.trimmed();
    table->shape = m_pendingTableShape;
    table->minGuests = m_pendingMinGuests;
    table->maxGuests = m_pendingMaxGuests;
    table->position = s;
    table->size = round ? QSizeF(110, 110) : QSizeF(120, 90);
    m_plan.elements.push_back(std::move(table));
    m_pendingTableId.reset();
    m_plan.dirty = true;
}

void EditorTools::addFloorAreaAt(const QPointF &point, qint64 color, FloorMaterial material) {
    const EditorSnapping snapping = m_plan.snapping();
    m_history.recordBefore(m_plan.elements);
    auto floor = std::make_unique<FloorAreaElement>();
    floor->id = m_ids.newId(QStringLiteral("floor_"));
    // Snapping a point that tapWorld has already snapped changes nothing; it matters for a caller
    // that passes a raw one.
    floor->position = snapping.snap(snapping.clampToWorld(point));
    floor->size = QSizeF(900, 500);
    floor->color = color;
    floor->material = material;
    // Selected before the move into the list, because the local pointer is null afterwards.
    m_plan.selectOnly(floor.get());
    m_plan.elements.push_back(std::move(floor));
    m_plan.dirty = true;
}

// No branch of tapWorld leads here: the caller supplies both the point and the text. The text is
// stored as passed, while EditorSelectionEdits::setText trims a later answer.
void EditorTools::addTextAt(const QPointF &point, const QString &text) {
    const EditorSnapping snapping = m_plan.snapping();
    m_history.recordBefore(m_plan.elements);
    auto label = std::make_unique<SimpleObjectElement>();
    label->id = m_ids.newId(QStringLiteral("txt_"));
    label->kind = SimpleObjectKind::Text;
    label->position = snapping.snap(snapping.clampToWorld(point));
    label->size = QSizeF(220, 70);
    label->text = text;
    m_plan.selectOnly(label.get());
    m_plan.elements.push_back(std::move(label));
    m_plan.dirty = true;
}

}  // namespace settings::tables
