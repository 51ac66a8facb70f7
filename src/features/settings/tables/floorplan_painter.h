#pragma once

// Draws the floor plan being edited: the world with its grid, floor areas under everything,
// walls, doors, windows, tables and objects in list order, the grab handles of the selection and
// the active tool's hint. It only draws; it holds its inputs by reference for one paint.
//
// Only what lies in the exposed rectangle is visited: grid lines and hatch patterns are walked
// from the first lattice point at or after the visible edge, so the picture is the one the whole
// loop would draw and a very large floor costs no more than what shows. Text layouts are kept in
// a small cache keyed by everything that shapes them. Elements wholly outside it are skipped.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QHash>
#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QPen>

#include <utility>
#include <vector>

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

    // paint() in two parts, the one after the other: the upper part holds the selected
    // elements, whatever follows them in drawing order and touches them, and the handles and
    // the hint; the lower part everything else. While the selection is dragged, only the upper
    // part changes.
    void paintLower(QPainter &painter, const QRectF &exposed = QRectF()) const;
    void paintUpper(QPainter &painter, const QRectF &exposed = QRectF()) const;
    // A screen rectangle holding all that paintUpper() draws.
    QRectF upperBounds() const;
    // Fingerprints of everything the lower part and the whole picture depend on (besides the
    // camera and the exposed rectangle): equal fingerprints paint equal pictures.
    quint64 lowerFingerprint() const;
    quint64 fingerprint() const;

    // Handle sizes for the camera scale `s`.
    static double handleStrokeW(double s);
    static double handleVisualR(double s);
    static double handleVisualRCorner(double s);
    static double handleHaloR(double s);
    static QString modeHintText(EditorMode mode);

    // Tests compare a frame drawn from the cache with one drawn without it.
    static void setTextCacheEnabled(bool enabled);
    // Tests compare the pictures with those drawn shape by shape, without images of elements,
    // strips or bands.
    static void setShapeByShape(bool enabled);
    static void clearTextCache();
    // Drops the images of elements and handles (as a zoom not painted before finds them).
    static void clearImageCache();

private:
    enum class HandleKind { Corner, Edge };

    // The elements in drawing order (floor areas first, then the others in list order) and the
    // place of the first selected one in it (its size when none is selected).
    std::vector<const EditorElement *> drawingOrder(qsizetype *firstSelected) const;
    // drawingOrder() and upperMask() of it, worked out once (the inputs stay as they are for the
    // painter's one paint, and a frame of the canvas asks for them several times).
    const std::vector<const EditorElement *> &orderOnce(qsizetype *firstSelected) const;
    const std::vector<char> &upperMarks() const;
    // Which elements of the drawing order go on top of the kept layer (see upperMask()).
    std::vector<char> upperMask(const std::vector<const EditorElement *> &order, qsizetype split) const;
    // Draws the grid when `withGrid`, the elements whose mark in `upper` is `wantUpper` (all of
    // them without marks), and the handles and the hint when `withTop`.
    void paintRange(QPainter &p, const QRectF &exposed, const std::vector<char> *upper, bool wantUpper, bool withGrid,
                    bool withTop) const;
    void drawElement(QPainter &p, const EditorElement &e, const QRectF &visible) const;
    // What the element draws (its label and handles included) lies within this world rectangle.
    QRectF reachOf(const EditorElement &e) const;
    // That rectangle, from the element's bodyReach().
    QRectF withHandles(const EditorElement &e, const QRectF &body) const;
    // The same without a selected element's handles.
    QRectF bodyReach(const EditorElement &e) const;
    // Names a door's, table's or object's picture for the sprite cache (`corner`: where it is).
    quint64 spriteLook(const EditorElement &e, const QPointF &corner) const;
    quint64 elementFingerprint(quint64 seed, const EditorElement &e) const;

    void drawGrid(QPainter &p, const QRectF &visible) const;
    // The grid's lines down at each list of x, in its pen, over the rows of `lattice` (world).
    void drawGridColumns(QPainter &p, const std::vector<std::pair<QVector<double>, QPen>> &columns,
                         const QRectF &lattice) const;
    // Horizontal lines of the grid in its pen, drawn as what their strokes cover.
    void drawGridRows(QPainter &p, const QVector<QLineF> &lines, const QPen &linePen) const;
    void drawFloor(QPainter &p, const FloorAreaElement &floor, const QRectF &visible) const;
    void drawFloorHatch(QPainter &p, FloorMaterial material, const QRectF &rect, const QRectF &local,
                        const QColor &colour) const;
    // The 45-degree lines of a hatch (see the definition); false when the painter turns or
    // stretches, and they are to be drawn line by line.
    bool drawSlantedHatch(QPainter &p, const QPen &linePen, double first, double spacing, double last, double top,
                          double bottom, bool rising) const;
    void drawLines(QPainter &p, const QLineF *lines, qsizetype count) const;
    // Filled circles of the radius at the centres (the specks of a hatch).
    void drawDots(QPainter &p, const QVector<QPointF> &centres, double radius, const QColor &colour) const;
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
    void drawGrabHandleShapes(QPainter &p, const QPointF &position, const QColor &colour, HandleKind kind,
                              bool showGlyph, RectHandle rectHandle) const;
    void drawModeHint(QPainter &p) const;
    bool isSelected(const EditorElement &e) const { return m_selection.contains(e.id); }

    const QSizeF &m_worldSize;
    const EditorCamera &m_camera;
    const EditorGrid &m_grid;
    const ElementList &m_elements;
    const QList<QString> &m_selection;
    EditorMode m_mode;
    mutable QHash<QString, const WallElement *> m_walls;
    mutable QHash<const OpeningElement *, const WallElement *> m_hosts;
    mutable bool m_wallsIndexed = false;
    mutable std::vector<const EditorElement *> m_order;
    mutable qsizetype m_firstSelected = 0;
    mutable bool m_orderKnown = false;
    mutable std::vector<char> m_upper;
    mutable bool m_upperKnown = false;
};

}  // namespace settings::tables
