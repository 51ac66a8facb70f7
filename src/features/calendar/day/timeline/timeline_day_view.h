#pragma once

// One day of the desktop calendar on one painted canvas: the hour column, the legend of the
// lanes, the working hours and grid (kept in a pixmap while their inputs stay), one lane per
// employee with its reservation cards, the owner's selection and the current time. Only the
// exposed part is painted, and pointer input is resolved by hand: taps, long presses, the
// status strip or corner, tooltips, scrolling by dragging and the drag of a segment card.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/timeline/employee_lane_grid_painter.h"
#include "features/calendar/day/timeline/employee_working_hours_painter.h"
#include "features/calendar/day/timeline/employees_lanes_overlay.h"
#include "features/calendar/day/timeline/time_grid_painter.h"
#include "platform/ui/scroll_controller.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace calendar {

struct TimelineDayData {
    QDate day;
    double hourHeight = 72;
    double timeColumnWidth = 64;
    int snapMinutes = 15;
    int visibleStartHour = 7;
    int visibleEndHour = 22;
    bool showCurrentTimeLine = true;
    QList<ReservationBlock> reservations;
    QList<EmployeeMini> employees;
    std::optional<QString> selectionEmployeeId;
    std::optional<int> selectionStartMinute;
    std::optional<int> selectionEndMinute;
    int maxVisibleEmployees = 15;
    double legendHeight = 26;
    bool dense = false;
    bool compactHourLabels = false;
    bool statusTapEnabled = true;
    bool compactLegend = false;
    std::optional<QString> selectedReservationDocId;
    QMap<QString, quint32> equipmentColors;  // trimmed equipment id -> colour
    bool english = false;
};

struct TimelineDayCallbacks {
    std::function<void(const ReservationBlock &)> onOpenReservation;
    std::function<void(const ReservationBlock &)> onStatusTap;
    std::function<void(const ReservationBlock &, const EmployeeMini &, bool whole)> onMoveToEmployee;
    std::function<void(const QString &, int)> onTapEmpty;
    std::function<void(const QString &, int)> onLongPressEmpty;
    std::function<void(const QString &, int, int)> onDragSelection;
};

class TimelineDayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit TimelineDayView(QWidget *parent = nullptr);
    ~TimelineDayView() override;

    // The vertical position belongs to the caller (the controller's timeline scroll).
    void setScrollController(platform::ScrollController *vertical);
    void setCallbacks(TimelineDayCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    // New values: lanes whose blocks did not change keep their layout and pixels.
    void setData(TimelineDayData data);
    const TimelineDayData &data() const { return m_data; }
    // A new identity (other day, hours, lane limit or lanes): the view's own state starts afresh.
    void resetState();

    // The drag payload of a card of this view: a token that only this view can resolve.
    QMimeData *dragMimeData(const ReservationBlock &block);
    static QString dragMimeType();

    platform::ScrollController &horizontalController() { return m_horizontal; }
    double laneWidth() const { return m_laneWidth; }
    double effectiveHourHeight() const { return m_hourHeight; }
    bool overflows() const { return m_overflow; }
    const EmployeesLanesOverlay &overlay() const { return m_overlay; }
    // Where a minute of a lane lies on the widget now (its centre across the lane).
    QPointF pointForMinute(int laneIndex, double minute) const;
    // The widget area of a lane (clipped to the lanes viewport) and of a card of it.
    QRect laneRect(int laneIndex) const;
    QRectF cardRect(int laneIndex, int cardIndex) const;
    // The part repainted after the last data change.
    QRegion lastDirtyRegion() const { return m_lastDirty; }
    int hoveredDropLane() const { return m_dropLane; }
    // Cards painted into the lanes layer by the last frame (the benchmark reads it).
    int paintedCards() const { return m_paintedCards; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Hit {
        enum class Kind { None, Legend, LaneEmpty, CardBody, CardStatus } kind = Kind::None;
        int lane = -1;
        int card = -1;
        double laneY = 0;
    };
    // What a press landed on, by identity: the lanes may be laid out anew (a live change) before
    // the press is acted on, and their indexes then name other blocks or none.
    struct PressTarget {
        QString docId;
        QDateTime start;
        QString employeeId;  // the lane's, for a press on free time
    };

    void relayout(bool dataChanged);
    void updateScrollDimensions();
    void ensureBaseLayer();
    // The base layer with every lane's cards over it; lanes marked dirty are painted again.
    void ensureLanesLayer();
    void markLaneDirty(int laneIndex) { m_dirtyLanes.insert(laneIndex, QRectF()); }
    Hit hitTest(const QPointF &pos) const;
    PressTarget targetOf(const Hit &hit) const;
    // The hit at `pos` when it is still what was pressed (the same block, or free time of the
    // same lane); a hit of kind None otherwise.
    Hit pressedTargetAt(const QPointF &pos) const;
    std::optional<int> emptyMinuteAt(const Hit &hit) const;
    QRectF lanesViewport() const;  // widget coordinates, before vertical scrolling
    double dayTop() const { return m_data.legendHeight + 4; }
    QPointF lanesOrigin() const;  // widget point of the lanes content's (0, 0)
    const ReservationBlock *dragPayload(const QMimeData *mime) const;
    int dropLaneFor(const QMimeData *mime, const QPointF &pos) const;
    void startCardDrag(int lane, int card);
    void onLongPress();
    void paintLegend(QPainter &p, const QRect &exposed);
    void paintHourColumn(QPainter &p, double contentTop, const QRect &exposed);
    void paintNowLine(QPainter &p, double contentTop);
    void paintScrollbars(QPainter &p);

    TimelineDayData m_data;
    TimelineDayCallbacks m_callbacks;
    QPointer<platform::ScrollController> m_vertical;
    platform::ScrollController m_horizontal;
    EmployeesLanesOverlay m_overlay;
    QList<EmployeeMini> m_employees;  // kept as one list while the lanes stay (the base layer's key)

    // Derived geometry.
    int m_start = 7;
    int m_end = 22;
    int m_rows = 15;
    double m_hourHeight = 72;
    double m_gridHeight = 0;
    double m_laneWidth = 0;
    double m_lanesTotalWidth = 0;
    bool m_overflow = false;

    // The working hours, grid and separators, painted once per change of their inputs. The last
    // few are kept (the owner goes back and forth between days); the first is the one shown.
    struct BaseLayer {
        QPixmap pixmap;
        EmployeeWorkingHoursPainter hours;
        TimeGridPainter grid;
        EmployeeLaneGridPainter lanes;
    };
    static constexpr int kKeptBaseLayers = 3;
    QList<BaseLayer> m_baseLayers;
    QPixmap m_base;

    QPixmap m_layer;
    QHash<int, QRectF> m_dirtyLanes;  // lane -> part to paint again in lane coordinates (empty: all)
    QSet<int> m_bareLanes;            // lanes whose part of the layer holds the base layer only
    bool m_layerStale = true;

    QRegion m_lastDirty;
    int m_paintedCards = 0;

    // The pointer.
    Hit m_press;
    PressTarget m_pressTarget;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_longPressed = false;
    QTimer m_longPressTimer;
    QHash<QByteArray, ReservationBlock> m_dragPayloads;
    std::optional<QString> m_draggingKey;
    int m_dropLane = -1;
};

}  // namespace calendar
