#include "platform/ui/raster_sprites.h"

#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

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
    // The transform is put back by hand: a save and restore of the whole state, once for each of
    // a plan's hundreds of pictures, costs more than the blit of a small one.
    const QTransform transform = p.transform();
    p.setTransform(QTransform());
    p.drawImage(QPointF(pixels.left() / ratio, pixels.top() / ratio), *sprite);
    p.setTransform(transform);
}

namespace {

// a * c / 255 for each of a premultiplied pixel's four channels, rounded as the raster engine does.
inline quint32 scaledPixel(quint32 x, quint32 c) {
    quint32 t = (x & 0xff00ff) * c;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * c;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & (0xff00ffu << 8);
    return x | t;
}

}  // namespace

void fillSmallRects(QPainter &p, const QRectF *rects, qsizetype count, const QColor &colour) {
    if (count <= 0) return;
    QImage *image =
        p.device() && p.device()->devType() == QInternal::Image ? static_cast<QImage *>(p.device()) : nullptr;
    const QTransform device = p.deviceTransform();
    const bool direct = image && p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
                        image->format() == QImage::Format_ARGB32_Premultiplied && onlyScalesAndMoves(device) &&
                        p.testRenderHint(QPainter::Antialiasing) &&
                        p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0;
    // The pixels wholly inside the image and the clip, whichever way the engine rounds the clip's edges.
    QRect inside;
    if (direct) {
        inside = QRect(0, 0, image->width(), image->height());
        if (p.hasClipping()) {
            const QRegion clip = p.clipRegion();
            if (clip.rectCount() != 1) inside = QRect();
            else {
                const QRectF c = device.mapRect(p.clipBoundingRect());
                inside &= QRect(QPoint(int(std::ceil(c.left())) + 1, int(std::ceil(c.top())) + 1),
                                QPoint(int(std::floor(c.right())) - 2, int(std::floor(c.bottom())) - 2));
            }
        }
    }
    if (inside.isEmpty()) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRects(rects, int(count));
        p.restore();
        return;
    }
    const quint32 source = colour.rgba64().premultiplied().toArgb32();
    // The buffer the painter paints into (bits() could detach a shared image from it).
    uchar *const bits = const_cast<uchar *>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    QList<QRectF> rest;
    for (qsizetype i = 0; i < count; ++i) {
        const QRectF r = device.mapRect(rects[i]);
        const int px0 = int(std::floor(r.left())), px1 = int(std::ceil(r.right())) - 1;
        const int py0 = int(std::floor(r.top())), py1 = int(std::ceil(r.bottom())) - 1;
        if (r.isEmpty()) continue;
        if (px0 < inside.left() || px1 > inside.right() || py0 < inside.top() || py1 > inside.bottom()) {
            rest.append(rects[i]);
            continue;
        }
        for (int y = py0; y <= py1; ++y) {
            const double cy = std::min(r.bottom(), y + 1.0) - std::max(r.top(), double(y));
            auto *line = reinterpret_cast<quint32 *>(bits + y * stride);
            for (int x = px0; x <= px1; ++x) {
                const double cx = std::min(r.right(), x + 1.0) - std::max(r.left(), double(x));
                const quint32 coverage = quint32(std::clamp(int(cx * cy * 255 + 0.5), 0, 255));
                if (coverage == 0) continue;
                const quint32 s = coverage == 255 ? source : scaledPixel(source, coverage);
                line[x] = s + scaledPixel(line[x], 255 - (s >> 24));
            }
        }
    }
    if (!rest.isEmpty()) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRects(rest.constData(), int(rest.size()));
        p.restore();
    }
}

namespace {

// Device rows per band: a thin stroke gives one to three spans a row, so a band stays below the
// engine's hand-off whatever the line's length.
constexpr int kBandRows = 16;
// Up to this many device rows of strokes in all, lines are stroked as they are: some three spans
// a row stay below the hand-off.
constexpr double kDirectRows = 32;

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
    // A few short runs of rows (a window, a wall across the view) stay far below the hand-off
    // as they are, and clipping them band by band would cost more than it saves.
    double rows = 0;
    for (qsizetype i = 0; i < count; ++i) rows += std::abs(spans[i].y2 - spans[i].y1) + width + 2;
    if (rows <= kDirectRows) {
        p.drawLines(lines, int(count));
        return;
    }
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
