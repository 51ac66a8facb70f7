/*
 * Finds what lies at a world point by plain geometry on the plan's element list. Reaches are
 * worked out from the camera scale and clamped in world units, so within their limits they grow as
 * the view zooms out. Element picks walk the list backwards, so a later element wins over an
 * earlier one of its group, while id lookups and the nearest-wall search walk forwards. The
 * pointers returned point into the list and own nothing, so they must not outlive their elements.
 */
#include "features/settings/tables/editor_hit_tests.h"

#include <algorithm>
#include <cmath>

namespace settings::tables {

EditorElement *findElement(const ElementList &elements, const QString &id) {
    for (const auto &e : elements)
        if (e->id == id) return e.get();
    return nullptr;
}

WallElement *findWall(const ElementList &elements, const OpeningElement &opening) {
    for (const auto &e : elements) {
        if (auto *w = dynamic_cast<WallElement *>(e.get()); w && w->id == opening.wallId) return w;
    }
    return nullptr;
}

// At scale 1 the reach is 22 world units; at 0.5 the 44 is cut to 34, and at 4 the 5.5 is raised
// to 10.
double EditorHitTests::handleHitR() const { return std::clamp(22 / m_scale, 10.0, 34.0); }
double EditorHitTests::edgeHitBand() const { return std::clamp(20 / m_scale, 10.0, 30.0); }

EditorElement *EditorHitTests::pickElementAt(const QPointF &p) const {
    const double r = handleHitR();
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (auto *w = dynamic_cast<WallElement *>(it->get());
            w && distanceToSegment(w->a, w->b, p) <= w->thickness / 2.0 + r)
            return w;
    }
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        auto *o = dynamic_cast<OpeningElement *>(it->get());
        if (!o) continue;
        const WallElement *wall = findWall(m_elements, *o);
        // An opening's segment is computed from its wall's ends, so one whose wall is missing
        // cannot be hit.
        if (!wall) continue;
        const auto [p1, p2] = openingSegment(wall->a, wall->b, o->atT, o->width);
        if (distanceToSegment(p1, p2, p) <= r) return o;
    }
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        const ElementType t = (*it)->type();
        if ((t == ElementType::Table || t == ElementType::Object) && rectContains(static_cast<RectElement &>(**it), p))
            return it->get();
    }
    // Floor areas come last so that a table standing on one is picked instead of the floor beneath
    // it.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if ((*it)->type() == ElementType::Floor && rectContains(static_cast<RectElement &>(**it), p)) return it->get();
    }
    return nullptr;
}

std::optional<std::pair<WallElement *, double>> EditorHitTests::findNearestWall(const QPointF &p) const {
    std::optional<std::pair<WallElement *, double>> best;
    for (const auto &e : m_elements) {
        auto *w = dynamic_cast<WallElement *>(e.get());
        if (!w) continue;
        // Measured to the wall's centre line; the thickness plays no part, unlike in
        // pickElementAt.
        const double d = distanceToSegment(w->a, w->b, p);
        if (d > kWallPickDistance) continue;
        if (!best || d < best->second) best = std::make_pair(w, d);
    }
    return best;
}

DragKind EditorHitTests::hitWallHandle(const WallElement &wall, const QPointF &p) const {
    const double r = handleHitR();
    // The ends are tested first, so on a short wall, where the reaches overlap, an end wins over
    // the thickness handle and the body.
    if (vectorLength(wall.a - p) <= r) return DragKind::WallA;
    if (vectorLength(wall.b - p) <= r) return DragKind::WallB;
    const double len = vectorLength(wall.b - wall.a);
    // A wall this short has no usable direction to divide by, so only its ends can be grabbed.
    if (len < 0.001) return DragKind::None;
    const QPointF n = (wall.b - wall.a) / len;
    // The thickness handle sits on one face at mid-wall: a wall from (0,0) to (100,0) with
    // thickness 8 has it at (50,4).
    const QPointF handle = (wall.a + wall.b) / 2.0 + QPointF(-n.y(), n.x()) * (wall.thickness / 2.0);
    if (vectorLength(handle - p) <= r) return DragKind::WallThickness;
    if (distanceToSegment(wall.a, wall.b, p) <= wall.thickness / 2.0 + r * 0.6) return DragKind::WallMove;
    return DragKind::None;
}

std::optional<RectHandle> EditorHitTests::hitRectHandle(const RectElement &rect, const QPointF &p) const {
    const auto handles = rectHandlePositions(rect.position, rect.size, rect.rotation);
    const double r = handleHitR();
    for (size_t i = 0; i < handles.size(); ++i)
        if (vectorLength(handles[i] - p) <= r) return kRectHandles[i];
    return std::nullopt;
}

std::optional<RectHandle> EditorHitTests::hitRectHandleOrEdge(const RectElement &rect, const QPointF &p) const {
    if (auto handle = hitRectHandle(rect, p)) return handle;

    // Turning the point back by the rectangle's rotation lets the tests below treat the sides as
    // axis-parallel, with the centre at the origin.
    const QPointF q = rotateVector(p - rect.position, -rect.rotation);
    const double hw = rect.size.width() / 2;
    const double hh = rect.size.height() / 2;
    const double band = edgeHitBand();
    const bool inside = std::abs(q.x()) <= hw && std::abs(q.y()) <= hh;
    const bool inGrown = std::abs(q.x()) <= hw + band && std::abs(q.y()) <= hh + band;
    if (inside || !inGrown) return std::nullopt;
    const double dl = std::abs(q.x() + hw);
    const double dr = std::abs(q.x() - hw);
    const double dt = std::abs(q.y() + hh);
    const double db = std::abs(q.y() - hh);
    // A point near two adjoining sides counts as their corner; otherwise the closest side wins.
    // For a 120 by 90 rectangle at scale 1, q = (30,55) is 10 from the bottom line and 30 from the
    // right one; with a limit of 18 that is no corner, so the result is S.
    const double near = band * 0.9;
    const bool l = dl <= near, rr = dr <= near, t = dt <= near, b = db <= near;
    if (l && t) return RectHandle::Nw;
    if (rr && t) return RectHandle::Ne;
    if (rr && b) return RectHandle::Se;
    if (l && b) return RectHandle::Sw;
    RectHandle side = RectHandle::N;
    double best = dt;
    if (dr < best) {
        side = RectHandle::E;
        best = dr;
    }
    if (db < best) {
        side = RectHandle::S;
        best = db;
    }
    if (dl < best) side = RectHandle::W;
    return side;
}

}  // namespace settings::tables
