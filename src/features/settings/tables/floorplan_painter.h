#pragma once

// Draws the floor plan being edited: the world with its grid, floor areas under everything,
// walls, doors, windows, tables and objects in list order, the grab handles of the selection and
// the active tool's hint. It only draws; it holds its inputs by reference for one paint.
//
// Only what lies in the exposed rectangle is visited: grid lines and hatch patterns are walked
// from the first lattice point at or after the visible edge, so the picture is the one the whole
// loop would draw and a very large floor costs no more than what shows. Text layouts are kept in
// a small cache keyed by everything that shapes them.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

class QPainter;

namespace settings::tables {

class FloorplanPainter {
public:
    FloorplanPainter(const QSizeF &worldSize, const EditorCamera &camera, const EditorGrid &grid,
                     const ElementList &elements, const QList<QString> &selection, EditorMode mode);

    // Draws into `painter` (screen coordinates); `exposed` is the screen rectangle to fill (an
    // empty one: everything).
    void paint(QPainter &painter, const QRectF &exposed = QRectF()) const;
    bool shouldRepaint() const { return true; }

    // Handle sizes for the camera scale `s`.
    static double handleStrokeW(double s);
    static double handleVisualR(double s);
    static double handleVisualRCorner(double s);
    static double handleHaloR(double s);
    static QString modeHintText(EditorMode mode);

    // Tests compare a frame drawn from the cache with one drawn without it.
    static void setTextCacheEnabled(bool enabled);
    static void clearTextCache();

private:
    enum class HandleKind { Corner, Edge };

    void drawGrid(QPainter &p, const QRectF &visible) const;
    void drawFloor(QPainter &p, const FloorAreaElement &floor, const QRectF &visible) const;
    void drawFloorHatch(QPainter &p, FloorMaterial material, const QRectF &rect, const QRectF &local,
                        const QColor &colour) const;
    void drawWall(QPainter &p, const WallElement &wall, bool selected) const;
    const WallElement *hostWall(const OpeningElement &opening) const;
    void drawDoor(QPainter &p, const DoorElement &door, bool selected) const;
    void drawWindow(QPainter &p, const WindowElement &window, bool selected) const;
    void drawTable(QPainter &p, const TableInstanceElement &table, bool selected) const;
    void drawObject(QPainter &p, const SimpleObjectElement &object, bool selected) const;
    void drawSelectionHandles(QPainter &p) const;
    void drawRectHandles(QPainter &p, const QPointF &centre, const QSizeF &size, const QColor &colour,
                         double rotation) const;
    void drawWallHandles(QPainter &p, const WallElement &wall) const;
    void drawGrabHandle(QPainter &p, const QPointF &position, const QColor &colour, HandleKind kind,
                        bool showGlyph = false, RectHandle rectHandle = RectHandle::Nw) const;
    void drawModeHint(QPainter &p) const;
    bool isSelected(const EditorElement &e) const { return m_selection.contains(e.id); }

    const QSizeF &m_worldSize;
    const EditorCamera &m_camera;
    const EditorGrid &m_grid;
    const ElementList &m_elements;
    const QList<QString> &m_selection;
    EditorMode m_mode;
};

}  // namespace settings::tables
