#pragma once

// Draws the table dashboard's floor plan read-only, in world units: a background, the floor
// areas with their material patterns, the zone's name as a watermark, the walls, the text labels
// and the tables in their reservation colours. The painter's canvas is the world rectangle from
// (0, 0) to the world size; whoever holds it scales and moves that canvas on screen.
//
// The looks of the materials and surfaces are the plan's own (a parquet floor stays parquet in
// every theme), one set for light and one for dark, so they are fixed here and not theme roles.

#include "features/calendar/tables/dashboard_floorplan_model.h"
#include "features/calendar/tables/tables_dashboard_controller.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace calendar {

// The colour of a table's reservation state: grey 400, green 500 and blue 500 of the Material
// palette (the legend shows the same).
QColor tableStatusColor(TableStatus status);

namespace detail {

// The speckle value 0..99 of a grid point: a hash on signed 64-bit integers that wrap around.
int speckleValue(double x, double y, qint64 *hash = nullptr);

// The label chip's width for a label of `labelWidth` on a table `tableWidth` wide: the label
// plus 16, at least 44 and at most the table width less 12. On a table narrower than 56 those
// bounds cross; the upper bound wins, and the chip never gets a negative width.
double labelChipWidth(double labelWidth, double tableWidth);

}  // namespace detail

class DashboardFloorplanPainter {
public:
    QList<detail::Elem> elements;
    QList<detail::TableVm> tables;
    QHash<QString, TableUiVm> tableUi;
    std::optional<QString> selectedTableId;
    bool isDark = false;
    QString zoneName;

    // Paints the world of `worldSize` in world coordinates. `exposed` (world coordinates, empty
    // for the whole world) limits the drawing to the part that will be seen: the picture there
    // is the same, but a huge floor or a zoomed view costs only what shows of it.
    void paint(QPainter &painter, const QSizeF &worldSize, const QRectF &exposed = {}) const;
    // The two layers of that picture: what lies under the tables (background, floors, watermark,
    // walls, labels), which changes with the plan or the look, and the tables on top, which
    // change with every state and selection. paint() is the one after the other.
    void paintStatic(QPainter &painter, const QSizeF &worldSize, const QRectF &exposed = {}) const;
    void paintTables(QPainter &painter, const QRectF &exposed = {}) const;
    // Places the tables' images that paintTables would make for a painter of `device` transform
    // and pixel ratio, so that it only puts them down, and returns the drawing of them in up to
    // `parts` pieces, which must all run before the next paintTables or prepareTables. The
    // pieces may run at once on as many threads, and beside paintStatic.
    std::vector<std::function<void()>> prepareTables(const QTransform &device, double ratio, const QRectF &exposed,
                                                     int parts) const;

    // Whether a painter that replaces `old` draws another picture: false only when the
    // selection, the look and the zone's name are equal and the plan's lists and the states are
    // the very same (shared) data.
    bool shouldRepaint(const DashboardFloorplanPainter &old) const;

    // Tests compare the pictures with those drawn shape by shape: no images of tables, the
    // specks filled by the painter.
    static void setShapeByShape(bool enabled);

    // Fingerprints of everything each layer depends on: equal fingerprints paint equal layers.
    quint64 staticFingerprint() const;
    quint64 fingerprint() const;

private:
    void paintFloorSeamless(QPainter &p, const detail::FloorElem &floor, const QSizeF &worldSize,
                            const QRectF &visible) const;
    void paintZoneWatermark(QPainter &p, const QRectF &rect, const QRectF &exposed) const;
    static QTransform watermarkTurn(const QRectF &rect);
    QRectF watermarkCover(const QRectF &rect) const;
    void paintWall(QPainter &p, const detail::WallElem &wall) const;
    void paintLabel(QPainter &p, const detail::TextElem &text, const QRectF &exposed) const;
    void paintTable(QPainter &p, const detail::TableVm &table) const;
    // Where a table's image goes, in device pixels, and a key of everything it shows.
    struct TableImageAt {
        QRect pixels;
        quint64 key = 0;
    };
    TableImageAt tableImageAt(const detail::TableVm &table, const QTransform &device, quint64 lookKey) const;
    // Paints the table's image into `cell` of the image `onImage` paints on.
    void paintTableImage(QPainter &onImage, const QRect &cell, const detail::TableVm &table, const TableImageAt &at,
                         const QTransform &device) const;
};

// The dashboard's frames, composed from a kept layer of what lies under the tables and the
// tables painted over it. The layer is kept on a grid of device pixels that moves with the
// world's origin, for one plan, look, zoom and place of that origin between pixels, over the
// view and a margin: a pan by whole pixels puts it down where it now shows and paints only the
// strips it newly exposes, a margin ahead in the pan's direction at a time. The tables are
// painted over the layer when their states, the selection or the view change; a repaint with
// nothing changed draws the kept frame. Frames come out as painting directly does, to the
// rounding of blending a picture made apart.
class DashboardFrameCache {
public:
    static constexpr int kMargin = 96;  // device pixels painted ahead of a pan

    // Paints `painter`'s plan, seen through `view` (world to device-independent pixels), onto
    // `target` (whose own transform is ignored) over a view of `viewSize` at `devicePixelRatio`.
    void paint(QPainter &target, const DashboardFloorplanPainter &painter, const QSizeF &worldSize,
               const QTransform &view, const QSize &viewSize, qreal devicePixelRatio);
    // Whether the last paint drew the kept frame, and how many device pixels of the lower layer
    // it painted anew (none: it reused the kept layer).
    bool lastWasCached() const { return m_lastCached; }
    qint64 lastLayerPixelsPainted() const { return m_lastLayerPixels; }
    bool lastReusedLayer() const { return m_lastLayerPixels == 0; }
    void clear() {
        m_layer = QImage();
        m_frame = QImage();
    }

private:
    QImage m_layer;     // what lies under the tables over m_layerRect
    QRect m_layerRect;  // on the grid: device pixels less the whole part of the origin's place
    quint64 m_layerGrid = 0;
    QImage m_frame;  // the last frame, tables included
    quint64 m_frameKey = 0;
    bool m_lastCached = false;
    qint64 m_lastLayerPixels = 0;
};

}  // namespace calendar
