/*
 * Paints the coloured layers of a card: equipment bands over a base colour, diagonal hatching and
 * a corner mark. Every paint step draws in coordinates that start at (0, 0) and end at the given
 * size, so the painter has to be moved to the card first. Equipment colours are blended to their
 * final value before filling, and time is turned into height by the minutes the card's edges stand
 * for.
 */
#include "features/calendar/day/timeline/reservation_card_painters.h"

#include "core/local/equipment_color_preferences.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <algorithm>

namespace calendar::detail {

namespace {

// Source-over blending on plain, not premultiplied, colours. With `top` at alpha 0.42 over an
// opaque base the result is opaque and takes 42% of each channel from `top`. Two fully transparent
// colours return early, as the mix would divide by zero.
QColor over(const QColor &top, const QColor &base) {
    const double a = top.alphaF();
    const double ba = base.alphaF();
    const double outA = a + ba * (1 - a);
    if (outA <= 0) return QColor(Qt::transparent);
    auto mix = [&](double t, double b) { return (t * a + b * ba * (1 - a)) / outA; };
    return QColor::fromRgbF(float(mix(top.redF(), base.redF())), float(mix(top.greenF(), base.greenF())),
                            float(mix(top.blueF(), base.blueF())), float(outA));
}

}  // namespace

// The alpha stored with a colour is replaced by `alpha`, so equipment colours are equally strong
// whatever their stored alpha.
QColor EquipmentBackgroundPainter::color(const QString &equipmentId) const {
    const auto it = colorsById.constFind(equipmentId);
    QColor c = QColor::fromRgba(it != colorsById.cend() ? it.value() : core::defaultEquipmentColorInt(equipmentId));
    c.setAlphaF(float(alpha));
    return over(c, baseColor);
}

void EquipmentBackgroundPainter::paint(QPainter &painter, const QSizeF &size) const {
    const QRectF area(QPointF(0, 0), size);
    painter.fillRect(area, baseColor);
    const int span = endMin - startMin;
    if (span <= 0 || size.height() <= 0 || size.width() <= 0) return;
    if (segments.isEmpty()) {
        if (legacyEquipmentIds.size() == 1) {
            painter.fillRect(area, color(legacyEquipmentIds.first()));
        } else if (legacyEquipmentIds.size() > 1) {
            // Corner to corner, so the bands run diagonally. With two ids the first holds from 0
            // to 0.5 and the second from 0.500001 to 1.
            QLinearGradient g(area.topLeft(), area.bottomRight());
            const int n = legacyEquipmentIds.size();
            for (int k = 0; k < n; ++k) {
                const QColor c = color(legacyEquipmentIds[k]);
                // Both stops of a band carry its colour, nudged apart so neighbours meet hard.
                g.setColorAt(k == 0 ? 0.0 : double(k) / n + 1e-6, c);
                g.setColorAt(double(k + 1) / n, c);
            }
            painter.fillRect(area, g);
        }
        return;
    }
    // Minutes count from midnight of the start day, so a segment ending after midnight gets a
    // value above 1440 and is cut at `endMin`.
    QDateTime midnight = start;
    midnight.setTime(QTime(0, 0));
    for (const ReservationEquipmentSegment &seg : segments) {
        int s = int(midnight.secsTo(seg.start) / 60);
        int e = int(midnight.secsTo(seg.end) / 60);
        s = std::max(s, startMin);
        e = std::min(e, endMin);
        if (s >= e) continue;
        // With edges at 540 and 660 and a height of 120, a segment from 9:30 to 10:15 fills from y
        // 30 to 75.
        const double y0 = double(s - startMin) / span * size.height();
        const double y1 = double(e - startMin) / span * size.height();
        painter.fillRect(QRectF(0, y0, size.width(), y1 - y0), color(seg.equipmentId));
    }
}

bool EquipmentBackgroundPainter::shouldRepaint(const EquipmentBackgroundPainter &old) const {
    return start != old.start || end != old.end || startMin != old.startMin || endMin != old.endMin ||
           !(segments == old.segments) || legacyEquipmentIds != old.legacyEquipmentIds ||
           colorsById != old.colorsById || baseColor != old.baseColor || realDiffers(alpha, old.alpha);
}

void ManualClientHatchPainter::paint(QPainter &painter, const QSizeF &size) const {
    const double w = size.width();
    const double h = size.height();
    QColor fill = color;
    fill.setAlphaF(color.alphaF() * 0.24);
    painter.fillRect(QRectF(0, 0, w, h), fill);
    QColor wide = color;
    wide.setAlphaF(color.alphaF() * 0.42);
    const QPen widePen(wide, 5.0, Qt::SolidLine, Qt::FlatCap);
    const QPen thinPen(color, 1.8, Qt::SolidLine, Qt::FlatCap);
    painter.save();
    // Starts at -h because each line leans right by the full height; starting at 0 would leave the
    // top-left corner bare.
    for (double x = -h; x < w; x += 11) {
        const QLineF line(QPointF(x, h), QPointF(x + h, 0));
        painter.setPen(widePen);
        painter.drawLine(line);
        painter.setPen(thinPen);
        painter.drawLine(line);
    }
    painter.restore();
}

void StatusCornerTrianglePainter::paint(QPainter &painter, const QSizeF &area) const {
    const double w = area.width();
    const double h = area.height();
    // Limited by the area: a mark of 8 on a card 5 high shrinks to 5.
    const double s = std::min({size, w, h});
    QPainterPath path;
    path.moveTo(w - s, h);
    path.lineTo(w, h - s);
    path.lineTo(w, h);
    path.closeSubpath();
    painter.fillPath(path, color);
}

}  // namespace calendar::detail
