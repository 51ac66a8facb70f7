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

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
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

// The tables' images made for one look and zoom (see the painter's paintTables). The painter
// keeps one set for painting directly; a frame cache keeps its own per kept zoom, so that one
// zoom's images are painted on other threads while another's are put down.
class DashboardTableImages;

class DashboardFloorplanPainter {
public:
    QList<detail::Elem> elements;
    QList<detail::TableVm> tables;
    QHash<QString, TableUiVm> tableUi;
    std::optional<QString> selectedTableId;
    bool isDark = false;
    QString zoneName;
    QString fontFamily;  // empty: the current theme's

    // The family the plan's texts are drawn in.
    QString family() const;

    // Paints the world of `worldSize` in world coordinates. `exposed` (world coordinates, empty
    // for the whole world) limits the drawing to the part that will be seen: the picture there
    // is the same, but a huge floor or a zoomed view costs only what shows of it.
    void paint(QPainter &painter, const QSizeF &worldSize, const QRectF &exposed = {}) const;
    // The two layers of that picture: what lies under the tables (background, floors, watermark,
    // walls, labels), which changes with the plan or the look, and the tables on top, which
    // change with every state and selection. paint() is the one after the other.
    void paintStatic(QPainter &painter, const QSizeF &worldSize, const QRectF &exposed = {}) const;
    // With `images`, the tables' images are kept there (else in the painter's own set, which
    // only one thread at a time may use).
    // The plan's background alone, the first thing paintStatic draws.
    void paintBackground(QPainter &painter, const QSizeF &worldSize) const;
    void paintTables(QPainter &painter, const QRectF &exposed = {}, DashboardTableImages *images = nullptr) const;
    // Places the tables' images that paintTables would make for a painter of `device` transform
    // and pixel ratio, so that it only puts them down, and returns the drawing of them in up to
    // `parts` pieces, which must all run before the next paintTables or prepareTables on the
    // same images. The pieces may run at once on as many threads, and beside paintStatic. A
    // piece stops early once `cancelled` is set; the images are then only fit to start over.
    std::vector<std::function<void()>> prepareTables(const QTransform &device, double ratio, const QRectF &exposed,
                                                     int parts, DashboardTableImages *images = nullptr,
                                                     const std::atomic<bool> *cancelled = nullptr) const;
    // Paints the tables whose state or selection differs from `shownUi` and `shownSelection`
    // (what a frame painted earlier shows) over that frame.
    void paintTablesChanged(QPainter &painter, const QRectF &exposed, const QHash<QString, TableUiVm> &shownUi,
                            const std::optional<QString> &shownSelection) const;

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
//
// Deferred (the viewport's way), a step to a zoom whose layers are not painted yet does not wait
// for them: the frame is the last sharp one scaled into place at once (a little coarse), with any
// table whose state or selection changed since painted as it is now, while the new zoom's layers
// are painted on the pool's threads; when they are there, `ready` runs on the cache's thread and
// the next paint is sharp. A newer zoom drops the older one's pending work.
class DashboardFrameCache {
public:
    static constexpr int kMargin = 96;  // device pixels painted ahead of a pan

    DashboardFrameCache();
    ~DashboardFrameCache();
    DashboardFrameCache(const DashboardFrameCache &) = delete;
    DashboardFrameCache &operator=(const DashboardFrameCache &) = delete;

    void setDeferred(std::function<void()> ready);

    // Paints `painter`'s plan, seen through `view` (world to device-independent pixels), onto
    // `target` (whose own transform is ignored) over a view of `viewSize` at `devicePixelRatio`.
    void paint(QPainter &target, const DashboardFloorplanPainter &painter, const QSizeF &worldSize,
               const QTransform &view, const QSize &viewSize, qreal devicePixelRatio);
    // Whether the last paint drew the kept frame, and how many device pixels of the lower layer
    // it painted anew (none: it reused the kept layer).
    bool lastWasCached() const { return m_lastCached; }
    qint64 lastLayerPixelsPainted() const { return m_lastLayerPixels; }
    bool lastReusedLayer() const { return m_lastLayerPixels == 0; }
    // Whether the last paint drew an interim frame, and whether a zoom's layers are being painted.
    bool lastWasInterim() const { return m_lastInterim; }
    bool settling() const { return m_pending != nullptr; }
    // Drops the kept layer and frame (not the tables' images).
    void clear();

private:
    struct Layers;
    struct Job;
    void paintInterim(const DashboardFloorplanPainter &painter, const QSizeF &worldSize, const QTransform &device,
                      const QSize &pixels, const QRectF &exposed);
    void keepFrameOf(const DashboardFloorplanPainter &painter, quint64 staticKey, const QTransform &device);
    void launch(const DashboardFloorplanPainter &painter, const QSizeF &worldSize, quint64 grid,
                const QTransform &device, const QPoint &origin, const QRect &seen, const QRectF &exposed);
    void landed(const std::shared_ptr<Job> &job);
    void dropPending();
    std::shared_ptr<Layers> freshLayers();

    std::shared_ptr<Layers> m_kept;               // the layer and tables' images frames are composed from
    std::shared_ptr<Layers> m_spare;              // an earlier zoom's, whose memory the next zoom reuses
    std::shared_ptr<Job> m_pending;               // the zoom being painted
    std::vector<std::shared_ptr<Job>> m_running;  // every job not yet landed, dropped ones too
    std::unique_ptr<QObject> m_context;           // where finished jobs report, on the cache's thread
    std::function<void()> m_ready;
    QImage m_frame;  // the last sharp frame, tables included, and what it shows
    quint64 m_frameKey = 0;
    quint64 m_frameStaticKey = 0;
    QTransform m_frameDevice;
    QList<detail::TableVm> m_frameTables;
    QHash<QString, TableUiVm> m_frameUi;
    std::optional<QString> m_frameSelection;
    QImage m_interim;  // a frame scaled from the last sharp one while its zoom is painted
    bool m_lastCached = false;
    bool m_lastInterim = false;
    qint64 m_lastLayerPixels = 0;
};

}  // namespace calendar
