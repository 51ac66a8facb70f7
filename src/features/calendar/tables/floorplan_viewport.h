#pragma once

// The dashboard's zoomable, pannable view of the selected floor plan: a progress ring while the
// plans load, the error or "no plan" text, else the plan fitted once per floor plan id. The
// wheel and a touchpad pinch zoom about the cursor, a drag pans, and a press released within
// the drag distance is a tap at the press point: on a table (the one drawn on top) or on the
// empty floor.

#include "features/calendar/tables/dashboard_floorplan_painter.h"
#include "features/calendar/tables/floorplan_viewport_state.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace platform {
class CircularProgress;
}

namespace calendar::tables_dashboard {

struct FloorplanViewportData {
    bool loading = false;
    std::optional<QString> error;
    std::optional<FloorplanVm> floorplan;
    QHash<QString, TableUiVm> tableUi;
    std::optional<QString> selectedTableId;
    bool isDark = false;
    QString zoneName;
};

class FloorplanViewport : public QWidget {
    Q_OBJECT
public:
    explicit FloorplanViewport(QWidget *parent = nullptr);

    void setData(FloorplanViewportData data);
    const FloorplanViewportData &data() const { return m_data; }
    const detail::FloorplanViewportState &state() const { return m_state; }

    std::function<void(const QString &)> onTableTap;
    std::function<void()> onEmptyTap;

    // The id of the last table in the list whose shape holds the world point.
    std::optional<QString> hitTestTable(const QPointF &world) const;
    // What a tap at a viewport point does.
    void tapAt(const QPointF &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool showsPlan() const { return !m_data.loading && !m_data.error && m_data.floorplan.has_value(); }
    QSizeF worldSize() const;
    void scheduleFit();
    // The message in place of the plan: the load's error, or that the zone has no plan.
    void showMessage(bool error);

    FloorplanViewportData m_data;
    detail::FloorplanViewportState m_state;
    DashboardFloorplanPainter m_painter;
    DashboardFrameCache m_frame;
    platform::CircularProgress *m_progress;
    QLabel *m_message;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_fitScheduled = false;
};

}  // namespace calendar::tables_dashboard
