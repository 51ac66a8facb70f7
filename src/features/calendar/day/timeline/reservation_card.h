#pragma once

// One reservation block on an employee lane, as a painted value: laid out once per data change
// (its texts set and cut to size then), painted by the timeline's canvas and hit-tested by it.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/timeline/reservation_card_painters.h"
#include "features/calendar/day/timeline/timeline_layout.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QStaticText>

#include <optional>

class QPainter;

namespace calendar {

namespace detail {

// The theme-dependent values shared by all cards.
struct ReservationCardVisuals {
    QColor surface;
    QColor text;
    QColor muted;
    QColor hatch;
    double outlineAlpha = 0.22;
    double statusStripFillAlpha = 0.10;
    double statusStripLineAlpha = 0.18;
    double statusShadowAlpha = 0.16;
    double equipmentBandAlpha = 0.42;

    static ReservationCardVisuals of(bool dark);
};

}  // namespace detail

// The label of a card: time, client, service and segment, in one column or on one line.
class ReservationTextBlock {
public:
    void layout(const detail::ReservationTexts &texts, const QSizeF &size, bool dense,
                const std::optional<QColor> &textColor, bool dark);
    void paint(QPainter &painter, const QPointF &topLeft) const;
    // The lines of the hover text: time, client, service when set, segment when shown.
    QStringList tooltipLines() const { return m_tooltip; }
    const detail::ReservationTextLayout &textLayout() const { return m_layout; }

private:
    struct Line {
        QStaticText text;
        QFont font;
        QColor color;
        QPointF offset;
    };
    QList<Line> m_lines;
    QSizeF m_size;
    bool m_overflows = false;  // lines reach past the area: painted clipped
    QStringList m_tooltip;
    detail::ReservationTextLayout m_layout;
};

struct ReservationCardInputs {
    double laneWidth = 0;
    double hourHeight = 72;
    int visibleStartMinute = 420;
    int visibleEndMinute = 1320;
    QColor employeeColor;
    bool dense = false;
    bool statusTapEnabled = true;
    bool selected = false;
    QMap<QString, quint32> equipmentColors;
    QDate day;
    bool dark = false;
    bool english = false;
};

class ReservationCard {
public:
    enum class Part { None, Body, Status };

    ReservationCard() = default;
    ReservationCard(const ReservationBlock &block, const ReservationCardInputs &inputs);

    const ReservationBlock &block() const { return m_block; }
    const detail::ReservationCardGeometry &geometry() const { return m_geometry; }
    bool isVisible() const { return m_geometry.visible; }
    bool isSelected() const { return m_in.selected; }
    // The card's place in its lane (x from 0 to the lane width, y from the window's start).
    QRectF rect() const { return m_rect; }

    // Paints the card with its top-left corner of the lane at `laneOrigin`.
    void paint(QPainter &painter, const QPointF &laneOrigin, double opacity = 1.0) const;
    // Which part a point in lane coordinates falls on.
    Part hitTest(const QPointF &lanePoint) const;
    // Hover text of a standard card's label; dense cards show none.
    QString tooltipText() const;
    const ReservationTextBlock &textBlock() const { return m_text; }

private:
    QRectF statusRect() const;
    void paintStandard(QPainter &painter, const QRectF &r) const;
    void paintDense(QPainter &painter, const QRectF &r) const;

    ReservationBlock m_block;
    ReservationCardInputs m_in;
    detail::ReservationCardGeometry m_geometry;
    detail::ReservationCardVisuals m_visuals;
    QColor m_background;
    QRectF m_rect;
    detail::EquipmentBackgroundPainter m_equipment;
    ReservationTextBlock m_text;
};

}  // namespace calendar
