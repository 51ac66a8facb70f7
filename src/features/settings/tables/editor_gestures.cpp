/*
 * Turns a pointer or pinch gesture into changes of the plan or the camera. start copies the
 * elements and decides what was grabbed, update applies the movement, and end records the copy for
 * undo if the plan has changed. What was grabbed is kept as an id with its values at the start,
 * and element drags work from these values, not from the previous update, so snapping errors do
 * not add up. Zooming uses a start scale and a world anchor of its own, independent of the drag.
 */
#include "features/settings/tables/editor_gestures.h"

#include "features/settings/tables/editor_hit_tests.h"
#include "features/settings/tables/editor_undo_history.h"
#include "features/settings/tables/editor_viewport.h"
#include "features/settings/tables/floorplan_editor_state.h"

#include <algorithm>
#include <cmath>

namespace settings::tables {

// With both values gone, pinch falls back on the current scale and the world point now under the
// fingers.
void EditorGestures::forgetPinch() {
    m_startScale.reset();
    m_pinchAnchorWorld.reset();
}

bool EditorGestures::start(const QPointF &focalPoint) {
    const EditorSnapping snapping = m_plan.snapping();
    const QPointF s = snapping.snap(snapping.clampToWorld(m_viewport.screenToWorld(focalPoint)));
    // Must be taken before anything is edited, as end compares the plan with it and may hand it to
    // the history.
    m_snapshot = cloneElements(m_plan.elements);
    m_startScale = m_viewport.camera().scale;
    // The raw point, neither clamped nor snapped, so that the zoom holds the exact spot under the
    // fingers.
    m_pinchAnchorWorld = m_viewport.screenToWorld(focalPoint);

    const EditorHitTests hits(m_plan.elements, m_viewport.camera().scale);
    auto *selected = dynamic_cast<RectElement *>(m_plan.selectedElement());
    // The selected rectangle's handles come first, so they can be grabbed even where another
    // element lies over them.
    if (const auto handle = selected ? hits.hitRectHandleOrEdge(*selected, s) : std::nullopt) {
        startResize(*handle, *selected, s);
    } else if (m_plan.resizeMode) {
        // The handles were tried above: away from them a gesture neither pans nor changes the
        // selection.
        resetDrag();
        return false;
    } else {
        startOnWallOrElement(s);
    }
    return true;
}

void EditorGestures::startResize(RectHandle handle, RectElement &rect, const QPointF &s) {
    DragAction d;
    d.kind = DragKind::ResizeRect;
    // The id is kept instead of a pointer; each update looks the element up again and stops if it
    // is gone.
    d.elementId = rect.id;
    d.handle = handle;
    d.startWorld = s;
    d.startPosition = rect.position;
    d.startSize = rect.size;
    d.startRotation = rect.rotation;
    m_drag = d;
    m_plan.selectOnly(&rect);
}

void EditorGestures::startOnWallOrElement(const QPointF &s) {
    const EditorHitTests hits(m_plan.elements, m_viewport.camera().scale);
    // Wall handles are tried before the body of any element, so a wall's end stays within reach
    // under a table. Going from the back, the later of two overlapping walls wins.
    for (auto it = m_plan.elements.rbegin(); it != m_plan.elements.rend(); ++it) {
        auto *w = dynamic_cast<WallElement *>(it->get());
        if (!w) continue;
        const DragKind kind = hits.hitWallHandle(*w, s);
        if (kind == DragKind::None) continue;
        DragAction d;
        d.kind = kind;
        d.elementId = w->id;
        d.startWorld = s;
        d.startA = w->a;
        d.startB = w->b;
        d.startThickness = w->thickness;
        m_drag = d;
        m_plan.selectOnly(w);
        return;
    }
    EditorElement *e = hits.pickElementAt(s);
    m_plan.selectOnly(e);
    DragAction d;
    d.startWorld = s;
    if (!e) {
        d.kind = DragKind::Pan;
    } else if (auto *w = dynamic_cast<WallElement *>(e)) {
        d.kind = DragKind::WallMove;
        d.elementId = w->id;
        d.startA = w->a;
        d.startB = w->b;
        d.startThickness = w->thickness;
    } else {
        d.kind = DragKind::MoveElement;
        d.elementId = e->id;
        d.startPosition = e->position;
        if (auto *r = dynamic_cast<RectElement *>(e)) d.startSize = r->size;
        d.startRotation = e->rotation;
    }
    m_drag = d;
}

bool EditorGestures::update(double scale, const QPointF &focalPoint, const QPointF &focalDelta) {
    // Zooming is checked before the resize mode, so a pinch works even when start returned false;
    // the start scale and anchor are set by then.
    if (scale != 1.0) {
        pinch(scale, focalPoint);
        return true;
    }
    if (m_plan.resizeMode && m_drag.kind != DragKind::ResizeRect) return false;
    const EditorSnapping snapping = m_plan.snapping();
    const QPointF s = snapping.snap(snapping.clampToWorld(m_viewport.screenToWorld(focalPoint)));
    switch (m_drag.kind) {
    case DragKind::None: return false;
    case DragKind::Pan: m_viewport.panBy(focalDelta, m_plan.worldSize); return true;
    case DragKind::ResizeRect: return resize(s);
    case DragKind::MoveElement: {
        EditorElement *e = m_drag.elementId ? m_plan.elementById(*m_drag.elementId) : nullptr;
        if (!e) return false;
        // Adds the whole movement since the start: a centre at 100, grabbed at 36 and now at 60,
        // goes to 124. The pointer is snapped, not the centre, which keeps its own offset from the
        // grid.
        e->position = snapping.clampToWorld(m_drag.startPosition + (s - m_drag.startWorld));
        break;
    }
    case DragKind::WallA:
    case DragKind::WallB:
    case DragKind::WallMove:
    case DragKind::WallThickness:
        if (!dragWall(s)) return false;
        break;
    }
    // Panning returned earlier because it changes only the camera; resize sets the flag itself.
    m_plan.dirty = true;
    return true;
}

void EditorGestures::pinch(double scale, const QPointF &focalPoint) {
    const double lo = m_viewport.minScale();
    constexpr double hi = EditorViewport::kMaxScale;
    const double current = m_viewport.camera().scale;
    // The scale is taken relative to the start of the gesture, not to the last update.
    const double base = m_startScale.value_or(current);
    double target = std::clamp(base * scale, lo, hi);
    // Steps of 4 percent on a logarithmic scale, approached by 18 percent per update: the zoom
    // neither jitters with the fingers nor jumps.
    target = std::clamp(std::exp(std::round(std::log(target) / 0.04) * 0.04), lo, hi);
    // With base and current scale 1 and fingers at 1.5, the target is rounded from 1.5 to about
    // 1.492 and this update reaches about 1.089, if the limits allow it.
    const double next = std::clamp(current + (target - current) * 0.18, lo, hi);
    const QPointF anchor = m_pinchAnchorWorld.value_or(m_viewport.screenToWorld(focalPoint));
    m_viewport.placeAt(next, focalPoint, anchor, m_plan.worldSize);
}

bool EditorGestures::dragWall(const QPointF &s) {
    auto *w = m_drag.elementId ? dynamic_cast<WallElement *>(m_plan.elementById(*m_drag.elementId)) : nullptr;
    if (!w || !m_drag.startA || !m_drag.startB) return false;
    const EditorSnapping snapping = m_plan.snapping();
    const QPointF d = s - m_drag.startWorld;
    if (m_drag.kind == DragKind::WallMove) {
        w->a = snapping.clampToWorld(*m_drag.startA + d);
        w->b = snapping.clampToWorld(*m_drag.startB + d);
    } else if (m_drag.kind == DragKind::WallA) {
        w->a = snapping.clampToWorld(s);
    } else if (m_drag.kind == DragKind::WallB) {
        w->b = snapping.clampToWorld(s);
    } else {
        const QPointF along = *m_drag.startB - *m_drag.startA;
        const double len = vectorLength(along);
        if (len > 0.001) {
            // The wall grows on both sides: the movement across it counts twice.
            const QPointF n = along / len;
            // Projects the movement on the wall's normal (-n.y, n.x). For a wall from (0, 0) to
            // (100, 0) and thickness 8, a pointer moved down by 6 gives 8 + 12 = 20; moving up
            // makes the wall thinner. A wall of almost no length has no direction and keeps its
            // thickness.
            const double across = d.x() * (-n.y()) + d.y() * n.x();
            const double t = std::round(m_drag.startThickness.value_or(w->thickness) + across * 2);
            w->thickness = int(std::clamp(t, 4.0, 80.0));
        }
    }
    // The ends may have moved, and the stored midpoint does not follow them by itself.
    w->updatePosition();
    return true;
}

// West and north handles move the centre by the pointer's raw half movement, east and south by
// half the clamped change of size: a west or north handle pulled past the size limit moves the
// element.
bool EditorGestures::resize(const QPointF &s) {
    auto *rect = m_drag.elementId ? dynamic_cast<RectElement *>(m_plan.elementById(*m_drag.elementId)) : nullptr;
    if (!rect || !m_drag.handle) return false;
    // The movement is turned into the rectangle's own axes, so that a handle of a rotated element
    // changes the side it sits on.
    const QPointF local = rotateVector(s - m_drag.startWorld, -m_drag.startRotation);
    const double sw = m_drag.startSize.width();
    const double sh = m_drag.startSize.height();
    double w = sw;
    double h = sh;
    QPointF shift;
    const RectHandle hd = *m_drag.handle;
    // A corner handle sets two of these flags and so changes both width and height; a side handle
    // sets one.
    const bool west = hd == RectHandle::Nw || hd == RectHandle::W || hd == RectHandle::Sw;
    const bool east = hd == RectHandle::Ne || hd == RectHandle::E || hd == RectHandle::Se;
    const bool north = hd == RectHandle::Nw || hd == RectHandle::N || hd == RectHandle::Ne;
    const bool south = hd == RectHandle::Sw || hd == RectHandle::S || hd == RectHandle::Se;
    if (west) {
        w = std::clamp(sw - local.x(), 40.0, 5000.0);
        shift.rx() += local.x() / 2;
    }
    if (east) {
        w = std::clamp(sw + local.x(), 40.0, 5000.0);
        // Half the growth keeps the opposite edge in place: from width 80, a pull of 20 gives
        // width 100 and a shift of 10, so the west edge stays 40 left of the old centre.
        shift.rx() += (w - sw) / 2;
    }
    if (north) {
        h = std::clamp(sh - local.y(), 40.0, 5000.0);
        shift.ry() += local.y() / 2;
    }
    if (south) {
        h = std::clamp(sh + local.y(), 40.0, 5000.0);
        shift.ry() += (h - sh) / 2;
    }
    const EditorSnapping snapping = m_plan.snapping();
    // The shift was computed in the rectangle's axes and has to be turned back before it is added
    // to a world position.
    rect->position = snapping.clampToWorld(m_drag.startPosition + rotateVector(shift, m_drag.startRotation));
    rect->size = QSizeF(snapping.snapLength(w), snapping.snapLength(h));
    m_plan.dirty = true;
    return true;
}

void EditorGestures::end() {
    // The comparison uses the stored form, so a tap, a pan or a drag back to the start leaves no
    // undo step. Without a preceding start there is no snapshot and nothing is recorded.
    if (m_snapshot && !sameElements(*m_snapshot, m_plan.elements)) m_history.record(std::move(*m_snapshot));
    m_snapshot.reset();
    forgetPinch();
    resetDrag();
    // The camera is brought within its bounds once more, whatever the gesture did.
    m_viewport.clampToWorld(m_plan.worldSize);
}

}  // namespace settings::tables
