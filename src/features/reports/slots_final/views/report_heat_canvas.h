#pragma once

// The painted weekly heat map: weekday labels, the six band labels and 42 coloured squares with
// their texts, drawn with QPainter; a square's tooltip is found by where the pointer is.

#include "features/reports/slots_final/heat/report_heat_grid.h"

#include <QtWidgets/QWidget>

namespace reports::detail {

class ReportHeatCanvas : public QWidget {
    Q_OBJECT
public:
    ReportHeatCanvas(ReportHeatGrid grid, HeatGridConfig config, int squareGap, QWidget *parent = nullptr);

    static constexpr int kLabelWidth = 36;
    static constexpr int kHeaderHeight = 22;
    static constexpr int kSquareHeight = 34;
    static constexpr int kRowGap = 6;

    const ReportHeatGrid &grid() const { return m_grid; }
    // The square of a weekday row and band at the canvas's current width.
    QRect squareRect(int row, int band) const;
    // The tooltip at a point ("" outside the squares).
    QString tooltipAt(const QPoint &point) const;
    // The fill a square is painted with (the neutral tint for an empty one).
    QColor fillOf(int row, int band) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    ReportHeatGrid m_grid;
    HeatGridConfig m_config;
    int m_gap;
};

}  // namespace reports::detail
