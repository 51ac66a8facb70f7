#include "platform/ui/raster_sprites.h"

#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

quint64 mixKey(quint64 seed, quint64 value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
quint64 mixKey(quint64 seed, double value) { return mixKey(seed, quint64(::qHash(value))); }
quint64 mixKey(quint64 seed, const QString &value) { return mixKey(seed, quint64(::qHash(value))); }
quint64 mixKey(quint64 seed, const QPointF &value) { return mixKey(mixKey(seed, value.x()), value.y()); }
quint64 mixKey(quint64 seed, const QSizeF &value) { return mixKey(mixKey(seed, value.width()), value.height()); }

namespace {
bool onlyScalesAndMoves(const QTransform &t) { return t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0; }
}  // namespace

void RasterSprites::draw(QPainter &p, const QRectF &reach, quint64 look, const std::function<void(QPainter &)> &paint) {
    const QTransform device = p.deviceTransform();
    if (!onlyScalesAndMoves(device) || reach.isEmpty()) {
        paint(p);
        return;
    }
    const QRectF onDevice = device.mapRect(reach);
    const QRect pixels(QPoint(int(std::floor(onDevice.left())), int(std::floor(onDevice.top()))),
                       QPoint(int(std::ceil(onDevice.right())), int(std::ceil(onDevice.bottom()))));
    const qint64 kib = qint64(pixels.width()) * pixels.height() * 4 / 1024 + 1;
    if (kib > m_images.maxCost() / 4) {
        paint(p);
        return;
    }
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    quint64 key = mixKey(mixKey(mixKey(look, device.m11()), device.m22()), ratio);
    key = mixKey(mixKey(key, onDevice.left() - pixels.left()), onDevice.top() - pixels.top());
    key = mixKey(mixKey(key, quint64(pixels.width())), quint64(pixels.height()));
    const QImage *sprite = m_images.object(key);
    if (!sprite) {
        auto *made = new QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter sp(made);
            sp.setRenderHints(p.renderHints());
            sp.setTransform(device * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
            paint(sp);
        }
        made->setDevicePixelRatio(ratio);
        m_images.insert(key, made, int(kib));
        sprite = made;
    }
    p.save();
    p.setTransform(QTransform());
    p.drawImage(QPointF(pixels.left() / ratio, pixels.top() / ratio), *sprite);
    p.restore();
}

namespace {

// Device rows per band: a thin stroke gives one to three spans a row, so a band stays below the
// engine's hand-off whatever the line's length.
constexpr int kBandRows = 16;

// The part of `line` between the device rows `top` and `bottom`; its ends lie on the rows y1 and y2.
QLineF trimmedToRows(const QLineF &line, double y1, double y2, double top, double bottom) {
    const double dy = y2 - y1;
    double t0 = (top - y1) / dy, t1 = (bottom - y1) / dy;
    if (t0 > t1) std::swap(t0, t1);
    t0 = std::max(0.0, t0);
    t1 = std::min(1.0, t1);
    return QLineF(line.pointAt(t0), line.pointAt(t1));
}

}  // namespace

void drawLinesInBands(QPainter &p, const QLineF *lines, qsizetype count) {
    const QTransform device = p.deviceTransform();
    const QPen pen = p.pen();
    if (count <= 0) return;
    if (!onlyScalesAndMoves(device) || !p.testRenderHint(QPainter::Antialiasing) || pen.style() != Qt::SolidLine ||
        pen.capStyle() == Qt::RoundCap || !p.device()) {
        p.drawLines(lines, int(count));
        return;
    }
    // How far a stroke reaches beyond its line on the device (half its width, a square cap as
    // much again) and a pixel of antialiasing.
    const double width = pen.isCosmetic() ? std::max(1.0, pen.widthF()) : pen.widthF() * device.m22();
    const double reach = width + 2;
    // The rows that can show: the clip's, when there is one (the engine clips to the rest).
    const bool clipped = p.hasClipping();
    const QRectF area = clipped ? device.mapRect(p.clipBoundingRect()) : QRectF();
    if (clipped && area.isEmpty()) return;

    struct Span {
        double top, bottom, y1, y2;
    };
    QVarLengthArray<Span, 256> spans(count);
    double lowest = std::numeric_limits<double>::max(), highest = std::numeric_limits<double>::lowest();
    for (qsizetype i = 0; i < count; ++i) {
        const double y1 = device.m22() * lines[i].y1() + device.dy();
        const double y2 = device.m22() * lines[i].y2() + device.dy();
        spans[i] = {std::min(y1, y2) - reach, std::max(y1, y2) + reach, y1, y2};
        lowest = std::min(lowest, spans[i].top);
        highest = std::max(highest, spans[i].bottom);
    }
    if (clipped) {
        lowest = std::max(lowest, area.top());
        highest = std::min(highest, area.bottom());
    }
    if (highest <= lowest) return;
    const qint64 first = qint64(std::floor(lowest / kBandRows));
    const qint64 last = qint64(std::floor((highest - 1e-9) / kBandRows));
    // Bands lie on the device's rows (multiples of kBandRows), whatever part is painted, so a
    // part paints what the whole does.
    const QTransform toLogical = device.inverted();
    const double left = clipped ? area.left() - 1 : -1e9, right = clipped ? area.right() + 1 : 1e9;
    QList<QLineF> pieces;
    for (qint64 band = first; band <= last; ++band) {
        const double top = double(band) * kBandRows, bottom = top + kBandRows;
        pieces.clear();
        for (qsizetype i = 0; i < count; ++i) {
            const Span &s = spans[i];
            if (s.bottom <= top || s.top >= bottom) continue;
            // A line within the band and its margins goes whole; a longer one only across them.
            if ((s.top >= top - reach && s.bottom <= bottom + reach) || std::abs(s.y2 - s.y1) < 1e-6)
                pieces.append(lines[i]);
            else pieces.append(trimmedToRows(lines[i], s.y1, s.y2, top - reach, bottom + reach));
        }
        if (pieces.isEmpty()) continue;
        p.save();
        p.setClipRect(toLogical.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom))), Qt::IntersectClip);
        p.drawLines(pieces.constData(), int(pieces.size()));
        p.restore();
    }
}

}  // namespace platform
