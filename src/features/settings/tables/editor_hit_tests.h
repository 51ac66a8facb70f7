#pragma once

// What a tap or a gesture at a world point grabs: the topmost element, the nearest wall for a
// door or window, a wall's end, thickness or body, a rectangle element's handles and edges.
// The reach of handles and edges scales with the zoom so that it stays about the same on screen.

#include "features/settings/tables/editor_element.h"

#include <optional>
#include <utility>

namespace settings::tables {

// The element with `id`, or null.
EditorElement *findElement(const ElementList &elements, const QString &id);
// The wall an opening sits in: the first wall of that id, or null.
WallElement *findWall(const ElementList &elements, const OpeningElement &opening);

class EditorHitTests {
public:
    // A door or window finds its wall within this world distance, at any zoom.
    static constexpr double kWallPickDistance = 18.0;

    EditorHitTests(const ElementList &elements, double cameraScale) : m_elements(elements), m_scale(cameraScale) {}

    // The radius within which a handle or an opening is hit.
    double handleHitR() const;
    // The band outside a selected rectangle in which its edges are grabbed.
    double edgeHitBand() const;

    // Walls first, then doors and windows, then tables and objects, then floor areas; the
    // topmost of each.
    EditorElement *pickElementAt(const QPointF &p) const;
    // The nearest wall within kWallPickDistance and its distance; the earlier wall on a tie.
    std::optional<std::pair<WallElement *, double>> findNearestWall(const QPointF &p) const;
    DragKind hitWallHandle(const WallElement &wall, const QPointF &p) const;
    // The first of `rect`'s eight handles within reach.
    std::optional<RectHandle> hitRectHandle(const RectElement &rect, const QPointF &p) const;
    // A handle, or else the corner or side whose edge band holds p (outside the rectangle).
    std::optional<RectHandle> hitRectHandleOrEdge(const RectElement &rect, const QPointF &p) const;

private:
    const ElementList &m_elements;
    double m_scale;
};

}  // namespace settings::tables
