#pragma once

// The painted layers inside a reservation card.

#include "features/calendar/common/reservation_block.h"
#include "features/calendar/day/timeline/time_grid_painter.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace calendar::detail {

// The colours of the equipment a reservation uses, behind the card's text.
struct EquipmentBackgroundPainter {
    QDateTime start;
    QDateTime end;
    int startMin = 0;  // the minutes of day the card's top and bottom edges stand for
    int endMin = 0;
    QList<ReservationEquipmentSegment> segments;
    QStringList legacyEquipmentIds;
    QMap<QString, quint32> colorsById;
    QColor baseColor;
    double alpha = 0.42;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const EquipmentBackgroundPainter &old) const;
    // An equipment's colour at `alpha`, composited over the base colour.
    QColor color(const QString &equipmentId) const;
};

// The stripes of a manual client's or an imported reservation.
struct ManualClientHatchPainter {
    QColor color;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const ManualClientHatchPainter &old) const { return color != old.color; }
};

// The status mark in the bottom-right corner of a dense card.
struct StatusCornerTrianglePainter {
    QColor color;
    double size = 8;

    void paint(QPainter &painter, const QSizeF &area) const;
    bool shouldRepaint(const StatusCornerTrianglePainter &old) const {
        return color != old.color || realDiffers(size, old.size);
    }
};

}  // namespace calendar::detail
