#include "features/calendar/tables/dashboard_floorplan_painter.h"

#include "platform/ui/raster_sprites.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QCache>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtGui/QRegion>
#include <QtGui/QStaticText>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace calendar {

namespace {

QColor argb(quint32 value) { return QColor::fromRgba(value); }

QColor at(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

// Linear interpolation of every channel, alpha included.
QColor mix(const QColor &a, const QColor &b, double t) {
    const auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QColor ink(bool dark) { return dark ? QColor(Qt::white) : QColor(Qt::black); }

QFont font(const QString &family, double pixelSize, QFont::Weight weight, double letterSpacing = 0) {
    QFont f(family);
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

struct MaterialLook {
    quint32 lightFirst, lightSecond, darkFirst, darkSecond;
};

MaterialLook lookOf(FloorMaterial m) {
    switch (m) {
    case FloorMaterial::Grass: return {0xFFE5F4E6, 0xFFD7EED8, 0xFF102015, 0xFF0B1710};
    case FloorMaterial::Parquet: return {0xFFF4EBDD, 0xFFE6D6C1, 0xFF252018, 0xFF1A1611};
    case FloorMaterial::Behaton: return {0xFFF2F0ED, 0xFFE6E1DA, 0xFF20252C, 0xFF161A20};
    case FloorMaterial::Concrete: return {0xFFF1F2F4, 0xFFE3E5E8, 0xFF20242B, 0xFF171A20};
    case FloorMaterial::Tiles: break;
    }
    return {0xFFF6F7F9, 0xFFECEFF3, 0xFF1E232B, 0xFF151820};
}

// The lattice indices k >= 0 of origin + k * step (origin + k * step <= last) whose points lie
// in [from, to]: the loops below visit only those.
std::pair<qint64, qint64> latticeRange(double origin, double step, double last, double from, double to) {
    const double hi = std::min(last, to);
    if (hi < origin) return {0, -1};
    const qint64 kFirst = std::max<qint64>(0, qint64(std::ceil((from - origin) / step)));
    const qint64 kLast = qint64(std::floor((hi - origin) / step));
    return {kFirst, kLast};
}

int shadowPad(double radius) { return int(std::ceil(radius * 3)) + 1; }

// A blurred mask of `path` in `color`, padded by shadowPad(radius) on every side, cached by
// `key`: the elevation shadows are the same few shapes over and over.
// The layer and the tables' images are painted at once on several threads, so each thread keeps
// caches of its own: nothing is waited for, and what drawing changes inside a cached item (a
// laid-out text remembers the transform it was last drawn at) is never touched by two threads.
QImage shadowImage(const QString &key, const QPainterPath &path, double radius, const QColor &color) {
    static thread_local QHash<QString, QImage> cache;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    const int pad = shadowPad(radius);
    const QRectF bounds = path.boundingRect();
    const QSize size(std::max(1, int(std::ceil(bounds.width())) + 2 * pad),
                     std::max(1, int(std::ceil(bounds.height())) + 2 * pad));
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pad - bounds.left(), pad - bounds.top());
        p.fillPath(path, Qt::black);
    }
    // Three box blurs make a near-Gaussian blur.
    const int r = std::max(1, int(std::lround(radius)));
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int n = dir == 0 ? size.width() : size.height();
            const int lines = dir == 0 ? size.height() : size.width();
            line.assign(size_t(n), 0);
            for (int l = 0; l < lines; ++l) {
                const auto px = [&](int i) -> uchar & { return dir == 0 ? mask.scanLine(l)[i] : mask.scanLine(i)[l]; };
                for (int i = 0; i < n; ++i) line[size_t(i)] = px(i);
                int sum = 0;
                for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[size_t(i)] : 0;
                for (int i = 0; i < n; ++i) {
                    px(i) = uchar(sum / (2 * r + 1));
                    const int out = i - r, in = i + r + 1;
                    if (out >= 0) sum -= line[size_t(out)];
                    if (in < n) sum += line[size_t(in)];
                }
            }
        }
    }
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), color);
    }
    if (cache.size() > 256) cache.clear();
    cache.insert(key, shadow);
    return shadow;
}

// Draws the cached shadow of `path` (in the painter's current coordinates) at `elevation`.
void paintShadow(QPainter &p, const QString &shape, const QPainterPath &path, double elevation, const QColor &color) {
    const double radius = elevation * 0.5;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(shape)
                            .arg(path.boundingRect().width(), 0, 'f', 1)
                            .arg(path.boundingRect().height(), 0, 'f', 1)
                            .arg(elevation)
                            .arg(color.rgba());
    const QImage img = shadowImage(key, path, radius, color);
    const int pad = shadowPad(radius);
    const QPointF origin = path.boundingRect().topLeft() - QPointF(pad, pad) + QPointF(0, elevation * 0.4);
    p.drawImage(origin, img);
}

// A line of text laid out once: shaped, elided to its width when it has one, and measured.
struct LaidOutText {
    QStaticText text;
    double width = 0;
    double height = 0;
};

// The plan's texts are few and repeat from frame to frame (labels, capacities, counts): each is
// laid out once per font and width.
// What a line shows (elided to its width) and its measures, found once for all threads.
struct TextMeasures {
    QString shown;
    double width = 0;
    double height = 0;
};

TextMeasures measuresOf(const QString &key, const QString &text, const QFont &font, double maxWidth) {
    static QMutex lock;
    static QHash<QString, TextMeasures> cache;
    {
        const QMutexLocker locked(&lock);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd()) return *found;
    }
    const QFontMetricsF metrics(font);
    TextMeasures out;
    out.shown = maxWidth < 0 ? text : metrics.elidedText(text, Qt::ElideRight, maxWidth);
    out.width = metrics.horizontalAdvance(out.shown);
    out.height = metrics.height();
    const QMutexLocker locked(&lock);
    if (cache.size() > 4096) cache.clear();
    cache.insert(key, out);
    return out;
}

LaidOutText laidOut(const QString &text, const QFont &font, double maxWidth) {
    static thread_local QHash<QString, LaidOutText> cache;
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(font.key()).arg(maxWidth, 0, 'f', 2).arg(text.size()).arg(text);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    const TextMeasures measures = measuresOf(key, text, font, maxWidth);
    LaidOutText out;
    out.text = QStaticText(measures.shown);
    out.text.setTextFormat(Qt::PlainText);
    out.text.setTextOption(QTextOption(Qt::AlignLeft));
    out.text.setPerformanceHint(QStaticText::AggressiveCaching);
    out.text.prepare(QTransform(), font);
    out.width = measures.width;
    out.height = measures.height;
    if (cache.size() > 4096) cache.clear();
    cache.insert(key, out);
    return out;
}

// Draws a laid-out line with its box (advance x line height) centred in `box`, or, with
// `topOnly`, centred across and starting at the box's top.
void drawLaidOut(QPainter &p, const LaidOutText &t, const QRectF &box, bool topOnly = false) {
    const double x = box.center().x() - t.width / 2;
    const double y = topOnly ? box.top() : box.center().y() - t.height / 2;
    p.drawStaticText(QPointF(x, y), t.text);
}

std::atomic<bool> g_dashboardShapeByShape{false};

// How far a table's drawing reaches beyond its rectangle (its shadow and outline).
constexpr double kTableReach = 26;

}  // namespace

QColor tableStatusColor(TableStatus status) {
    switch (status) {
    case TableStatus::Booked: return argb(0xFF4CAF50);
    case TableStatus::Soon: return argb(0xFF2196F3);
    case TableStatus::Free: break;
    }
    return argb(0xFFBDBDBD);
}

namespace detail {

int speckleValue(double x, double y, qint64 *hash) {
    const auto wrapMul = [](qint64 a, qint64 b) { return qint64(quint64(a) * quint64(b)); };
    const qint64 fx = qint64(std::floor(x)), fy = qint64(std::floor(y));
    qint64 v = qint64(quint64(wrapMul(fx, 374761393)) + quint64(wrapMul(fy, 668265263)));
    v = v ^ (v >> 13);
    v = wrapMul(v, 1274126177);
    v = v ^ (v >> 16);
    if (hash) *hash = v;
    qint64 r = v % 100;
    if (r < 0) r += 100;
    return int(r);
}

double labelChipWidth(double labelWidth, double tableWidth) {
    return std::max(0.0, std::min(std::max(labelWidth + 16, 44.0), tableWidth - 12));
}

}  // namespace detail

void DashboardFloorplanPainter::setShapeByShape(bool enabled) { g_dashboardShapeByShape = enabled; }

QString DashboardFloorplanPainter::family() const {
    return fontFamily.isEmpty() ? platform::ThemeTokens::current().fontFamily : fontFamily;
}

void DashboardFloorplanPainter::paint(QPainter &p, const QSizeF &worldSize, const QRectF &exposed) const {
    paintStatic(p, worldSize, exposed);
    paintTables(p, exposed);
}

void DashboardFloorplanPainter::paintBackground(QPainter &p, const QSizeF &worldSize) const {
    const QRectF world(QPointF(0, 0), worldSize);
    QLinearGradient background(world.topLeft(), world.bottomRight());
    background.setColorAt(0, argb(isDark ? 0xFF0E1116 : 0xFFF7F8FA));
    background.setColorAt(1, argb(isDark ? 0xFF151A22 : 0xFFF1F3F6));
    p.fillRect(world, background);
}

void DashboardFloorplanPainter::paintStatic(QPainter &p, const QSizeF &worldSize, const QRectF &exposed) const {
    const QRectF world(QPointF(0, 0), worldSize);
    const QRectF visible = exposed.isEmpty() ? world : exposed.intersected(world);
    // What reaches into the exposed part is drawn; the rest would only be clipped away.
    const auto shows = [&](const QRectF &bounds) { return exposed.isEmpty() || bounds.intersects(exposed); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p, worldSize);

    bool anyFloor = false;
    for (const detail::Elem &e : elements) {
        if (const auto *floor = std::get_if<detail::FloorElem>(&e)) {
            if (shows(floor->rect.adjusted(-1, -1, 1, 1))) paintFloorSeamless(p, *floor, worldSize, visible);
            if (!zoneName.trimmed().isEmpty()) paintZoneWatermark(p, floor->rect, exposed);
            anyFloor = true;
        }
    }
    if (!anyFloor && !zoneName.trimmed().isEmpty()) paintZoneWatermark(p, world, exposed);
    for (const detail::Elem &e : elements) {
        if (const auto *wall = std::get_if<detail::WallElem>(&e)) {
            const double reach = std::max(wall->thickness, 2.0) + 16;
            if (shows(QRectF(wall->a, wall->b).normalized().adjusted(-reach, -reach, reach, reach)))
                paintWall(p, *wall);
        }
    }
    for (const detail::Elem &e : elements)
        if (const auto *text = std::get_if<detail::TextElem>(&e)) paintLabel(p, *text, exposed);
    p.restore();
}

bool DashboardFloorplanPainter::shouldRepaint(const DashboardFloorplanPainter &old) const {
    return !(old.selectedTableId == selectedTableId && old.isDark == isDark && old.zoneName == zoneName &&
             old.elements.isSharedWith(elements) && old.tables.isSharedWith(tables) &&
             old.tableUi.isSharedWith(tableUi));
}

namespace {

// Lists of lines and specks kept per thread and handed out empty: filled anew for every floor
// and part, they reuse their memory (fresh memory costs a page fault a page). Each place that
// fills one has a slot of its own.
QList<QLineF> &keptLines(int slot) {
    static thread_local QList<QLineF> kept[6];
    kept[slot].clear();
    return kept[slot];
}
QList<QRectF> &keptRects(int slot) {
    static thread_local QList<QRectF> kept[6];
    kept[slot].clear();
    return kept[slot];
}

// Draws long thin lines as pieces cut at fixed world places (every `piece` along y, or along x
// for a level line), each with flat ends. The raster engine draws a thin line from where it
// enters the painted part, so one line drawn whole and drawn as the parts of a kept layer round
// differently all along; pieces that lie inside a part are drawn the same wherever it is.
void drawLinesInPieces(QPainter &p, const QList<QLineF> &lines, const QRectF &seen) {
    const double scale = std::max(1e-9, std::abs(p.deviceTransform().m22()));
    const double piece = std::max(4.0, std::exp2(std::ceil(std::log2(32 / scale))));
    QPen pen = p.pen();
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    QList<QLineF> &pieces = keptLines(0);
    const auto flush = [&] {
        p.drawLines(pieces.constData(), int(pieces.size()));
        pieces.clear();
    };
    for (const QLineF &line : lines) {
        const bool level = std::abs(line.dy()) < 1e-9;
        const double a = level ? line.x1() : line.y1(), b = level ? line.x2() : line.y2();
        const double from = std::max(std::min(a, b), (level ? seen.left() : seen.top()) - piece);
        const double to = std::min(std::max(a, b), (level ? seen.right() : seen.bottom()) + piece);
        for (double k = std::floor(from / piece); k * piece < to; k += 1) {
            const double c0 = std::max(from, k * piece), c1 = std::min(to, (k + 1) * piece);
            if (c1 <= c0) continue;
            pieces.append(QLineF(line.pointAt((c0 - a) / (b - a)), line.pointAt((c1 - a) / (b - a))));
            if (pieces.size() >= 1024) flush();
        }
    }
    flush();
}

}  // namespace

void DashboardFloorplanPainter::paintFloorSeamless(QPainter &p, const detail::FloorElem &floor, const QSizeF &worldSize,
                                                   const QRectF &visible) const {
    const QRectF rect = floor.rect;
    const QRectF clip = rect.adjusted(-0.6, -0.6, 0.6, 0.6);
    // What of this floor can show: the loops below visit only that, on the floor's own lattice.
    const QRectF seen = clip.intersected(visible);
    const QRectF world(QPointF(0, 0), worldSize);
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);

    const MaterialLook look = lookOf(floor.material);
    QColor first = argb(isDark ? look.darkFirst : look.lightFirst);
    QColor second = argb(isDark ? look.darkSecond : look.lightSecond);
    if (floor.color != 0) {
        const QColor tint = argb(quint32(floor.color));
        first = mix(first, tint, 0.18);
        second = mix(second, tint, 0.10);
    }
    // Anchored at the world, so neighbouring areas of one material join without a seam.
    QLinearGradient fill(world.topLeft(), world.bottomRight());
    fill.setColorAt(0, first);
    fill.setColorAt(1, second);
    p.fillRect(rect, fill);

    if (!seen.isEmpty()) {
        const QColor lineInk = ink(isDark);
        const auto speckles = [&](double step, int below, const QColor &color, bool blades) {
            // Dots reach 1 to the right and below their point, blades 3 sideways and 14 up.
            const double reachX = blades ? 3 : 1, reachUp = blades ? 14 : 0;
            const auto [kx0, kx1] =
                latticeRange(rect.left(), step, rect.right(), seen.left() - reachX, seen.right() + reachX);
            const auto [ky0, ky1] =
                latticeRange(rect.top(), step, rect.bottom(), seen.top() - 1, seen.bottom() + reachUp);
            QList<QRectF> &dots = keptRects(1);
            QList<QLineF> &bladeLines = keptLines(2);
            for (qint64 ky = ky0; ky <= ky1; ++ky) {
                const double y = rect.top() + double(ky) * step;
                for (qint64 kx = kx0; kx <= kx1; ++kx) {
                    const double x = rect.left() + double(kx) * step;
                    qint64 v = 0;
                    const int r = detail::speckleValue(x, y, &v);
                    if (r < below) dots.append(QRectF(x, y, 1, 1));
                    if (blades && r < 6) {
                        qint64 dx = (v >> 6) % 7;
                        if (dx < 0) dx += 7;
                        const double len = double(((v >> 3) & 7) + 6);
                        bladeLines.append(QLineF(x, y, x + double(dx - 3), y - len));
                    }
                }
            }
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            if (g_dashboardShapeByShape) p.drawRects(dots.constData(), int(dots.size()));
            else platform::fillSmallRects(p, dots.constData(), dots.size(), color);
            if (!bladeLines.isEmpty()) {
                p.setPen(QPen(at(argb(0xFF27AE60), isDark ? 0.12 : 0.14), 1, Qt::SolidLine, Qt::RoundCap));
                p.drawLines(bladeLines.constData(), int(bladeLines.size()));
            }
        };
        const auto worldLines = [&](double step, double width, double opacity) {
            p.setPen(QPen(at(lineInk, opacity), width));
            QList<QLineF> &lines = keptLines(3);
            const auto [kx0, kx1] = latticeRange(0, step, worldSize.width(), seen.left() - width, seen.right() + width);
            for (qint64 k = kx0; k <= kx1; ++k)
                lines.append(QLineF(double(k) * step, 0, double(k) * step, worldSize.height()));
            const auto [ky0, ky1] =
                latticeRange(0, step, worldSize.height(), seen.top() - width, seen.bottom() + width);
            for (qint64 k = ky0; k <= ky1; ++k)
                lines.append(QLineF(0, double(k) * step, worldSize.width(), double(k) * step));
            drawLinesInPieces(p, lines, seen);
        };

        switch (floor.material) {
        case FloorMaterial::Grass: speckles(7, 14, at(argb(0xFF2ECC71), isDark ? 0.10 : 0.12), true); break;
        case FloorMaterial::Concrete: speckles(6, 10, at(ink(isDark), isDark ? 0.06 : 0.07), false); break;
        case FloorMaterial::Tiles:
            worldLines(46, 1.0, 0.08);
            worldLines(138, 1.2, 0.12);
            break;
        case FloorMaterial::Behaton: {
            p.setPen(QPen(at(lineInk, 0.08), 1.1));
            p.setBrush(Qt::NoBrush);
            QList<QRectF> &bricks = keptRects(4);
            const auto [ky0, ky1] = latticeRange(0, 34, worldSize.height(), seen.top() - 35, seen.bottom() + 1);
            for (qint64 i = ky0; i <= ky1; ++i) {
                const double y = double(i) * 34;
                const double start = (i % 2 == 0) ? -70 : -35;
                const auto [kx0, kx1] = latticeRange(start, 70, worldSize.width(), seen.left() - 71, seen.right() + 1);
                for (qint64 j = kx0; j <= kx1; ++j) bricks.append(QRectF(start + double(j) * 70, y, 70, 34));
            }
            p.drawRects(bricks.constData(), int(bricks.size()));
            break;
        }
        case FloorMaterial::Parquet: {
            const double w = worldSize.width(), h = worldSize.height();
            // Every line runs along x + y = c: only those with c across the seen part can show.
            const double cLow = seen.left() + seen.top() - 2, cHigh = seen.right() + seen.bottom() + 2;
            QList<QLineF> &lines = keptLines(5);
            const auto [a0, a1] = latticeRange(-h, 22, w, cLow - h, cHigh - h);
            for (qint64 k = a0; k <= a1; ++k) {
                const double a = -h + double(k) * 22;
                lines.append(QLineF(a, h, a + h, 0));
            }
            p.setPen(QPen(at(lineInk, 0.07), 1.2));
            drawLinesInPieces(p, lines, seen);
            lines.clear();
            const auto [b0, b1] = latticeRange(0, 44, w + h, cLow, cHigh);
            for (qint64 k = b0; k <= b1; ++k) {
                const double a = double(k) * 44;
                lines.append(QLineF(a, 0, a - h, h));
            }
            p.setPen(QPen(at(lineInk, 0.05), 1.0));
            drawLinesInPieces(p, lines, seen);
            break;
        }
        }
        speckles(8, 12, at(ink(isDark), isDark ? 0.05 : 0.06), false);
    }
    p.restore();
}

QTransform DashboardFloorplanPainter::watermarkTurn(const QRectF &rect) {
    QTransform turn;
    turn.translate(rect.center().x(), rect.center().y());
    turn.rotate(-0.08 * 180.0 / M_PI);
    return turn;
}

namespace {

// The zone's name laid out across a floor: measured once per name, floor size and font, as the
// layer is painted tile by tile and each tile asks again.
struct WatermarkLayout {
    QFont font;
    QString text;
    double maxWidth = 1;
    QRectF laidOut;  // the wrapped lines' box, at the origin
    QRectF reach;    // what the lines may cover, about the floor's centre before turning
};

const WatermarkLayout &watermarkLayout(const QString &family, const QString &zoneName, const QSizeF &floor) {
    static thread_local QHash<QString, WatermarkLayout> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(floor.width(), 0, 'g', 17)
                            .arg(floor.height(), 0, 'g', 17)
                            .arg(family, zoneName);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    if (cache.size() > 256) cache.clear();
    WatermarkLayout out;
    const double size = std::clamp(std::min(floor.width(), floor.height()) * 0.22, 18.0, 64.0);
    out.font = font(family, size, QFont::Black, 2.2);
    out.text = zoneName.toUpper();
    out.maxWidth = std::max(1.0, floor.width());
    out.laidOut = QFontMetricsF(out.font).boundingRect(QRectF(0, 0, out.maxWidth, 1e6),
                                                       Qt::AlignHCenter | Qt::TextWordWrap, out.text);
    // Its lines may reach beyond a short floor, and a long word beyond a narrow one.
    const double w = std::max(out.maxWidth, out.laidOut.width());
    out.reach = QRectF(-w / 2, -out.laidOut.height() / 2, w, out.laidOut.height());
    return *cache.insert(key, out);
}

}  // namespace

QRectF DashboardFloorplanPainter::watermarkCover(const QRectF &rect) const {
    return watermarkTurn(rect).mapRect(watermarkLayout(family(), zoneName, rect.size()).reach).adjusted(-4, -4, 4, 4);
}

void DashboardFloorplanPainter::paintZoneWatermark(QPainter &p, const QRectF &rect, const QRectF &exposed) const {
    if (!exposed.isEmpty() && !watermarkCover(rect).intersects(exposed)) return;
    const WatermarkLayout &layout = watermarkLayout(family(), zoneName, rect.size());
    p.save();
    p.setFont(layout.font);
    p.setPen(at(ink(isDark), 0.06));
    p.setTransform(watermarkTurn(rect), true);
    p.drawText(QRectF(-layout.maxWidth / 2, -layout.laidOut.height() / 2, layout.maxWidth, layout.laidOut.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, layout.text);
    p.restore();
}

void DashboardFloorplanPainter::paintWall(QPainter &p, const detail::WallElem &wall) const {
    const double outer = std::max(wall.thickness, 2.0);
    const double inner = std::max(wall.thickness * 0.62, 1.5);
    const QLineF line(wall.a, wall.b);
    // The shadow of the wall's band, made once per length and thickness and turned into place.
    QPainterPath band;
    band.addRect(QRectF(-outer / 2, -outer / 2, line.length() + outer, outer));
    p.save();
    p.translate(wall.a);
    p.rotate(-line.angle());
    paintShadow(p, QStringLiteral("wall"), band, 6, at(Qt::black, isDark ? 0.35 : 0.22));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(at(argb(isDark ? 0xFF0E1116 : 0xFF3B3F46), 0.95), outer, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.drawLine(line);
    p.setPen(QPen(at(argb(isDark ? 0xFF2D343E : 0xFF6C7480), 0.90), inner, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(line);
}

void DashboardFloorplanPainter::paintLabel(QPainter &p, const detail::TextElem &label, const QRectF &exposed) const {
    const QString text = label.text.trimmed();
    if (text.isEmpty()) return;
    const QFont labelFont = font(family(), 24, QFont::Black, 0.2);
    const LaidOutText t = laidOut(text, labelFont, -1);
    const QRectF box(label.position, QSizeF(t.width + 2, t.height));
    if (!exposed.isEmpty() && !box.adjusted(-4, -4, 4, 4).intersects(exposed)) return;
    p.save();
    p.setFont(labelFont);
    p.setPen(QColor(0, 0, 0, isDark ? 89 : 46));
    p.drawStaticText(box.topLeft() + QPointF(1.2, 1.2), t.text);
    QColor front = ink(isDark);
    front.setAlpha(204);
    p.setPen(front);
    p.drawStaticText(box.topLeft(), t.text);
    p.restore();
}

void DashboardFloorplanPainter::paintTable(QPainter &p, const detail::TableVm &t) const {
    const auto ui = tableUi.constFind(t.id);
    const int count = ui == tableUi.constEnd() ? 0 : ui->count;
    const QColor colour = ui == tableUi.constEnd() ? tableStatusColor(TableStatus::Free) : tableStatusColor(ui->status);
    const bool selected = selectedTableId && *selectedTableId == t.id;
    const QString label = t.label.trimmed().isEmpty() ? t.id : t.label.trimmed();
    const QString capacity = QStringLiteral("%1-%2").arg(t.minGuests).arg(t.maxGuests);
    const QRectF r = t.rect;

    const QColor accent = selected ? argb(0xFFFF9800) : colour;
    const QColor top = mix(isDark ? argb(0xFF242A33) : QColor(Qt::white), accent, 0.08);
    const QColor bottom = mix(argb(isDark ? 0xFF1C212A : 0xFFF2F3F6), accent, 0.12);
    const QPen outline(at(accent, 0.80), selected ? 3.5 : 2.0);
    const QColor shadowColour = at(Qt::black, isDark ? 0.45 : 0.22);

    p.save();
    QPainterPath shape;
    if (t.shape == QLatin1String("circle")) {
        const double d = std::min(r.width(), r.height());
        const QRectF circle(r.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
        shape.addEllipse(circle);
        paintShadow(p, QStringLiteral("circle"), shape, 10, shadowColour);
        QRadialGradient g(r.topLeft(), 1.25 * std::min(r.width(), r.height()));
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(shape);
    } else {
        shape.addRoundedRect(r, 16, 16);
        paintShadow(p, QStringLiteral("rounded"), shape, 10, shadowColour);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(shape);
    }
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const double maxWidth = std::max(0.0, r.width() - 16);
    const QFont labelFont = font(family(), 16, QFont::Black);
    const LaidOutText shownLabel = laidOut(label, labelFont, maxWidth);
    const QRectF chip(r.left() + 8, r.top() + 8, detail::labelChipWidth(shownLabel.width, r.width()),
                      shownLabel.height + 8);
    p.setPen(QPen(at(accent, 0.45), 1.1));
    p.setBrush(isDark ? at(Qt::black, 0.30) : at(Qt::white, 0.65));
    p.drawRoundedRect(chip, 12, 12);
    p.setFont(labelFont);
    p.setPen(at(ink(isDark), 0.92));
    drawLaidOut(p, shownLabel, chip);

    const QFont capacityFont = font(family(), 11, QFont::ExtraBold);
    const LaidOutText shownCapacity = laidOut(capacity, capacityFont, maxWidth);
    p.setFont(capacityFont);
    p.setPen(at(ink(isDark), 0.55));
    drawLaidOut(p, shownCapacity, QRectF(r.left(), r.center().y() + 10, r.width(), shownCapacity.height), true);

    if (count > 0) {
        const QPointF centre(r.right() - 26, r.top() + 26);
        p.setPen(Qt::NoPen);
        p.setBrush(at(Qt::black, isDark ? 0.75 : 0.70));
        p.drawEllipse(centre, 18, 18);
        const QFont countFont = font(family(), 14, QFont::Black);
        p.setFont(countFont);
        p.setPen(Qt::white);
        drawLaidOut(p, laidOut(QString::number(count), countFont, -1),
                    QRectF(centre - QPointF(18, 18), QSizeF(36, 36)));
    }
    p.restore();
}

}  // namespace calendar

namespace calendar {

namespace {

quint64 mixIn(quint64 seed, quint64 value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
quint64 mixIn(quint64 seed, double value) { return mixIn(seed, quint64(qHash(value))); }
quint64 mixIn(quint64 seed, const QString &value) { return mixIn(seed, quint64(qHash(value))); }
quint64 mixRect(quint64 seed, const QRectF &r) {
    return mixIn(mixIn(mixIn(mixIn(seed, r.x()), r.y()), r.width()), r.height());
}

}  // namespace

// Each table drawn once into an image of its own at the device's pixels, and that image put in
// place whole: a table is a dozen small antialiased fills and strokes with their texts, each of
// which the raster engine would otherwise hand to its thread pool and wait for, on every frame.
// The image is made for the table's look, the zoom and where the table falls between pixels, so
// a pan by whole pixels and a state that comes back find it made.
//
// The images of tables up to kCell pixels on a side, for one look and zoom, are packed in rows
// into one kept atlas: a zoom step makes every table's image anew, and hundreds of images of
// their own would each cost an allocation and a clear of fresh memory (a page fault a page).
// Full, or for another look or zoom, it starts over in the same pixels. Larger images (a few
// tables at a high zoom) keep images of their own in a bounded cache.
class DashboardTableImages {
public:
    static constexpr int kSide = 2048;
    static constexpr int kCell = 256;
    QImage atlas;
    quint64 lookKey = 0;
    QHash<quint64, QRect> placed;
    QCache<quint64, QImage> sprites{48 * 1024};  // cost in KiB

    void restart(quint64 key) {
        lookKey = key;
        placed.clear();
        rowX = rowY = rowHeight = 0;
    }
    // A free place of `size`, or an empty rectangle when the atlas is full.
    QRect take(const QSize &size) {
        if (rowX + size.width() > kSide) {
            rowX = 0;
            rowY += rowHeight;
            rowHeight = 0;
        }
        if (rowY + size.height() > kSide) return {};
        const QRect cell(QPoint(rowX, rowY), size);
        rowX += size.width();
        rowHeight = std::max(rowHeight, size.height());
        return cell;
    }
    void ensureAtlas() {
        if (atlas.isNull()) atlas = QImage(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    }
    // The image and its part kept for `key`, if any.
    std::pair<const QImage *, QRect> find(quint64 key) const {
        const auto found = placed.constFind(key);
        if (found != placed.constEnd()) return {&atlas, *found};
        const QImage *sprite = sprites.object(key);
        return {sprite, sprite ? sprite->rect() : QRect()};
    }

private:
    int rowX = 0, rowY = 0, rowHeight = 0;
};

namespace {

DashboardTableImages &ownTableImages() {
    static DashboardTableImages images;
    return images;
}

quint64 tablesLookKey(bool isDark, const QString &family, double ratio, const QTransform &device) {
    return mixIn(mixIn(mixIn(mixIn(quint64(isDark), ratio), family), device.m11()), device.m22());
}

// Turned or sheared views (none of the viewport's) are painted table by table.
bool drawsTableImages(const QTransform &device) {
    return !g_dashboardShapeByShape && device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
}

bool fitsTableAtlas(const QRect &pixels) {
    return pixels.width() <= DashboardTableImages::kCell && pixels.height() <= DashboardTableImages::kCell;
}

QRectF tableReach(const detail::TableVm &t) {
    return t.rect.adjusted(-kTableReach, -kTableReach, kTableReach, kTableReach);
}

QPainter &openAtlas(std::optional<QPainter> &onAtlas, DashboardTableImages &images) {
    if (!onAtlas) {
        images.ensureAtlas();
        onAtlas.emplace(&images.atlas);
        onAtlas->setRenderHint(QPainter::Antialiasing);
    }
    return *onAtlas;
}

}  // namespace

DashboardFloorplanPainter::TableImageAt DashboardFloorplanPainter::tableImageAt(const detail::TableVm &t,
                                                                                const QTransform &device,
                                                                                quint64 lookKey) const {
    const QRectF onDevice = device.mapRect(tableReach(t));
    TableImageAt at;
    at.pixels = QRect(QPoint(int(std::floor(onDevice.left())), int(std::floor(onDevice.top()))),
                      QPoint(int(std::ceil(onDevice.right())), int(std::ceil(onDevice.bottom()))));
    const double fx = device.dx() - std::floor(device.dx()), fy = device.dy() - std::floor(device.dy());
    const auto ui = tableUi.constFind(t.id);
    quint64 key = mixIn(mixIn(mixIn(mixRect(lookKey, t.rect), t.id), t.label), t.shape);
    key = mixIn(mixIn(mixIn(mixIn(key, quint64(t.minGuests)), quint64(t.maxGuests)), fx), fy);
    key = ui == tableUi.constEnd() ? mixIn(key, quint64(0xffff))
                                   : mixIn(mixIn(key, quint64(ui->count)), quint64(ui->status));
    at.key = mixIn(mixIn(mixIn(key, quint64(selectedTableId && *selectedTableId == t.id)), quint64(at.pixels.width())),
                   quint64(at.pixels.height()));
    return at;
}

void DashboardFloorplanPainter::paintTableImage(QPainter &onImage, const QRect &cell, const detail::TableVm &t,
                                                const TableImageAt &at, const QTransform &device) const {
    onImage.save();
    onImage.setClipRect(cell);
    onImage.setCompositionMode(QPainter::CompositionMode_Source);
    onImage.fillRect(cell, Qt::transparent);
    onImage.setCompositionMode(QPainter::CompositionMode_SourceOver);
    onImage.setTransform(device *
                         QTransform::fromTranslate(cell.left() - at.pixels.left(), cell.top() - at.pixels.top()));
    paintTable(onImage, t);
    onImage.restore();
}

std::vector<std::function<void()>> DashboardFloorplanPainter::prepareTables(const QTransform &device, double ratio,
                                                                            const QRectF &exposed, int parts,
                                                                            DashboardTableImages *images,
                                                                            const std::atomic<bool> *cancelled) const {
    if (!drawsTableImages(device)) return {};
    DashboardTableImages &kept = images ? *images : ownTableImages();
    const quint64 lookKey = tablesLookKey(isDark, family(), ratio, device);
    if (kept.lookKey != lookKey) kept.restart(lookKey);
    struct Drawing {
        const detail::TableVm *table;
        TableImageAt at;
        QRect cell;
        QImage *sprite;  // a table too large for the atlas: an image of its own
    };
    auto drawings = std::make_shared<std::vector<Drawing>>();
    for (const detail::TableVm &t : tables) {
        if (!exposed.isEmpty() && !tableReach(t).intersects(exposed)) continue;
        const TableImageAt at = tableImageAt(t, device, lookKey);
        if (kept.find(at.key).first) continue;
        if (!fitsTableAtlas(at.pixels)) {
            // Made here and kept once drawn; one larger than the whole cache is drawn when put down.
            if (qint64(at.pixels.width()) * at.pixels.height() * 4 / 1024 > kept.sprites.maxCost() / 8) continue;
            drawings->push_back({&t, at, QRect(QPoint(0, 0), at.pixels.size()),
                                 new QImage(at.pixels.size(), QImage::Format_ARGB32_Premultiplied)});
            continue;
        }
        const QRect cell = kept.take(at.pixels.size());
        if (cell.isEmpty()) break;  // full: the rest are drawn as they are put down
        kept.placed.insert(at.key, cell);
        drawings->push_back({&t, at, cell, nullptr});
    }
    if (drawings->empty()) return {};
    // The sprites go into the cache only once they are drawn: it is the caller's again then.
    std::vector<std::pair<quint64, QImage *>> sprites;
    for (const Drawing &d : *drawings)
        if (d.sprite) sprites.emplace_back(d.at.key, d.sprite);
    kept.ensureAtlas();
    uchar *const bits = kept.atlas.bits();
    const qsizetype bytesPerLine = kept.atlas.bytesPerLine();
    const size_t count = std::clamp<size_t>(size_t(std::max(parts, 1)), 1, drawings->size());
    auto left = std::make_shared<std::atomic<size_t>>(count);
    std::vector<std::function<void()>> work;
    for (size_t part = 0; part < count; ++part)
        work.push_back([this, drawings, part, count, bits, bytesPerLine, device, cancelled, left, &kept, sprites] {
            {
                // An image of its own over the atlas's pixels: one image takes one painter at a
                // time, and the parts' cells do not overlap.
                QImage onAtlas(bits, DashboardTableImages::kSide, DashboardTableImages::kSide, bytesPerLine,
                               QImage::Format_ARGB32_Premultiplied);
                QPainter p(&onAtlas);
                p.setRenderHint(QPainter::Antialiasing);
                // Every count-th table, so that the parts take about as long.
                for (size_t i = part; i < drawings->size(); i += count) {
                    if (cancelled && cancelled->load(std::memory_order_relaxed)) break;
                    const Drawing &d = (*drawings)[i];
                    if (d.sprite) {
                        QPainter sp(d.sprite);
                        sp.setRenderHint(QPainter::Antialiasing);
                        paintTableImage(sp, d.cell, *d.table, d.at, device);
                    } else {
                        paintTableImage(p, d.cell, *d.table, d.at, device);
                    }
                }
            }
            if (--*left != 0) return;
            // The last part to finish hands the sprites to the cache.
            for (const auto &[key, sprite] : sprites) {
                if (cancelled && cancelled->load()) delete sprite;
                else kept.sprites.insert(key, sprite, std::max(1, int(sprite->sizeInBytes() / 1024)));
            }
        });
    return work;
}

void DashboardFloorplanPainter::paintTables(QPainter &p, const QRectF &exposed, DashboardTableImages *images) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform device = p.deviceTransform();
    const bool drawsImages = drawsTableImages(device);
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const quint64 lookKey = tablesLookKey(isDark, family(), ratio, device);
    DashboardTableImages &kept = images ? *images : ownTableImages();
    if (drawsImages && kept.lookKey != lookKey) kept.restart(lookKey);
    std::optional<QPainter> onAtlas;  // opened for the first table this frame draws into it
    // Puts the device pixels `source` of `image` down at `pixels` (device pixels) as they are.
    const auto putDown = [&](const QRect &pixels, const QImage &image, const QRect &source) {
        p.save();
        p.setTransform(QTransform());
        p.drawImage(
            QRectF(pixels.left() / ratio, pixels.top() / ratio, pixels.width() / ratio, pixels.height() / ratio), image,
            QRectF(source));
        p.restore();
    };
    for (const detail::TableVm &t : tables) {
        if (!exposed.isEmpty() && !tableReach(t).intersects(exposed)) continue;
        if (!drawsImages) {
            paintTable(p, t);
            continue;
        }
        const TableImageAt at = tableImageAt(t, device, lookKey);
        if (const auto [image, source] = kept.find(at.key); image) {
            putDown(at.pixels, *image, source);
            continue;
        }
        if (fitsTableAtlas(at.pixels)) {
            QRect cell = kept.take(at.pixels.size());
            if (cell.isEmpty()) {
                // Full: what this frame has put down is drawn already, so the atlas starts over.
                kept.restart(lookKey);
                cell = kept.take(at.pixels.size());
            }
            paintTableImage(openAtlas(onAtlas, kept), cell, t, at, device);
            kept.placed.insert(at.key, cell);
            putDown(at.pixels, kept.atlas, cell);
            continue;
        }
        auto *made = new QImage(at.pixels.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter sp(made);
            sp.setRenderHint(QPainter::Antialiasing);
            paintTableImage(sp, made->rect(), t, at, device);
        }
        putDown(at.pixels, *made, made->rect());
        const int cost = std::max(1, int(made->sizeInBytes() / 1024));
        // Larger than the whole cache (a huge zoom): drawn this once.
        if (cost > kept.sprites.maxCost()) delete made;
        else kept.sprites.insert(at.key, made, cost);
    }
    p.restore();
}

void DashboardFloorplanPainter::paintTablesChanged(QPainter &p, const QRectF &exposed,
                                                   const QHash<QString, TableUiVm> &shownUi,
                                                   const std::optional<QString> &shownSelection) const {
    const auto same = [](const TableUiVm *a, const TableUiVm *b) {
        return a == b || (a && b && a->count == b->count && a->status == b->status);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const detail::TableVm &t : tables) {
        if (!exposed.isEmpty() && !tableReach(t).intersects(exposed)) continue;
        const auto now = tableUi.constFind(t.id), then = shownUi.constFind(t.id);
        const bool selected = selectedTableId == t.id, wasSelected = shownSelection == t.id;
        if (selected == wasSelected &&
            same(now == tableUi.constEnd() ? nullptr : &*now, then == shownUi.constEnd() ? nullptr : &*then))
            continue;
        paintTable(p, t);
    }
    p.restore();
}

quint64 DashboardFloorplanPainter::staticFingerprint() const {
    quint64 h = mixIn(quint64(isDark), zoneName);
    h = mixIn(h, family());
    for (const detail::Elem &e : elements) {
        h = mixIn(h, quint64(e.index()));
        if (const auto *w = std::get_if<detail::WallElem>(&e))
            h = mixIn(mixIn(mixIn(mixIn(mixIn(h, w->a.x()), w->a.y()), w->b.x()), w->b.y()), w->thickness);
        else if (const auto *f = std::get_if<detail::FloorElem>(&e))
            h = mixIn(mixIn(mixRect(h, f->rect), quint64(f->color)), quint64(f->material));
        else if (const auto *t = std::get_if<detail::TextElem>(&e))
            h = mixIn(mixIn(mixIn(h, t->text), t->position.x()), t->position.y());
    }
    return h;
}

quint64 DashboardFloorplanPainter::fingerprint() const {
    quint64 h = staticFingerprint();
    for (const detail::TableVm &t : tables) {
        h = mixIn(mixIn(mixIn(mixRect(h, t.rect), t.id), t.label), t.shape);
        h = mixIn(mixIn(h, quint64(t.minGuests)), quint64(t.maxGuests));
        const auto ui = tableUi.constFind(t.id);
        h = ui == tableUi.constEnd() ? mixIn(h, quint64(0xffff))
                                     : mixIn(mixIn(h, quint64(ui->count)), quint64(ui->status));
    }
    return mixIn(h, selectedTableId ? *selectedTableId : QStringLiteral("\x1f"));
}

namespace {

// Runs every task once, on this thread and as many threads of the global pool as are free (up to
// `maxHelpers`), and returns when all are done.
void runTogether(const std::vector<std::function<void()>> &tasks, int maxHelpers = std::numeric_limits<int>::max()) {
    std::atomic<size_t> next{0};
    const auto work = [&tasks, &next] {
        for (size_t i = next++; i < tasks.size(); i = next++) tasks[i]();
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore done;
    int helpers = 0;
    for (size_t i = 1; pool && i < tasks.size() && helpers < maxHelpers; ++i) {
        if (!pool->tryStart([&work, &done] {
                work();
                done.release();
            }))
            break;
        ++helpers;
    }
    work();
    done.acquire(helpers);
}

// Runs `work` on a thread of the global pool while this one waits, or here when no thread is free.
// The raster engine hands every fill of more than about 96 spans to that pool and waits for it,
// unless it already runs on one of its threads: a frame of a few hundred such fills (a new zoom
// paints every table and the whole layer anew) would otherwise pay that hand-off each time.
void runOnPoolThread(const std::function<void()> &work) {
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore done;
    if (!pool || pool->contains(QThread::currentThread()) || !pool->tryStart([&work, &done] {
            work();
            done.release();
        })) {
        work();
        return;
    }
    done.acquire();
}

// Sets to transparent the pixels of `rect` in `image` that `cover` (opaque wherever it paints, in
// the image's pixels) does not wholly cover: the rest it paints over whatever was there.
void clearOutside(QImage &image, const QRect &rect, const QRectF &whole) {
    const QRectF cover = whole.intersected(QRectF(rect).adjusted(-1, -1, 1, 1));
    const QRect inner(QPoint(int(std::ceil(cover.left())), int(std::ceil(cover.top()))),
                      QPoint(int(std::floor(cover.right())) - 1, int(std::floor(cover.bottom())) - 1));
    for (const QRect &part : QRegion(rect).subtracted(QRegion(inner)))
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)) + part.left(), part.width(), QRgb(0));
}

// Adds to `tasks` the painting of the parts `missing` (on the grid) of `layer`, which holds the
// grid's pixels over `layerRect`, and returns how many pixels they are. The layer is painted part
// by part as a whole: painted in bands, thick slanted lines (a wall) would round a level or so
// differently along each band's edge.
qint64 addLayerTasks(std::vector<std::function<void()>> &tasks, const DashboardFloorplanPainter &painter,
                     const QSizeF &worldSize, QImage &layer, const QRect &layerRect, const QPoint &origin,
                     const QTransform &device, const QRegion &missing, const std::atomic<bool> *cancelled = nullptr) {
    qint64 pixels = 0;
    uchar *const bits = layer.bits();
    const qsizetype bytesPerLine = layer.bytesPerLine();
    const QSize layerSize = layer.size();
    const QTransform onLayer = device * QTransform::fromTranslate(-double(origin.x() + layerRect.left()),
                                                                  -double(origin.y() + layerRect.top()));
    const QRectF background = onLayer.mapRect(QRectF(QPointF(0, 0), worldSize));
    for (const QRect &part : missing) {
        pixels += qint64(part.width()) * part.height();
        const QRect onImage = part.translated(-layerRect.topLeft());
        tasks.push_back([&painter, &worldSize, bits, bytesPerLine, layerSize, onLayer, background, onImage, cancelled] {
            if (cancelled && cancelled->load(std::memory_order_relaxed)) return;
            QImage layer(bits, layerSize.width(), layerSize.height(), bytesPerLine,
                         QImage::Format_ARGB32_Premultiplied);
            clearOutside(layer, onImage, background);
            QPainter p(&layer);
            p.setClipRect(onImage);
            p.setTransform(onLayer);
            painter.paintStatic(p, worldSize, onLayer.inverted().mapRect(QRectF(onImage)));
        });
    }
    return pixels;
}

}  // namespace

// A lower layer and the tables' images, for one grid.
struct DashboardFrameCache::Layers {
    QImage layer;     // what lies under the tables over layerRect
    QRect layerRect;  // on the grid: device pixels less the whole part of the origin's place
    quint64 grid = 0;
    QTransform device;  // the view a job paints them for, and its origin's whole part
    QPoint origin;
    DashboardTableImages tables;
};

// A zoom's layers painted on the pool's threads, for a copy of the plan as it was then.
struct DashboardFrameCache::Job {
    std::atomic<bool> cancelled{false};
    QSemaphore finished;
    std::shared_ptr<Layers> out;
    DashboardFloorplanPainter painter;
    QSizeF worldSize;
    QRectF exposed;
};

DashboardFrameCache::DashboardFrameCache() : m_context(std::make_unique<QObject>()) {}

DashboardFrameCache::~DashboardFrameCache() {
    // Every job reports to m_context: it must be done with that before the context goes.
    for (const auto &job : m_running) job->cancelled = true;
    for (const auto &job : m_running) job->finished.acquire();
}

void DashboardFrameCache::setDeferred(std::function<void()> ready) { m_ready = std::move(ready); }

void DashboardFrameCache::clear() {
    dropPending();
    if (m_kept) {
        m_kept->layer = QImage();
        m_kept->grid = 0;
    }
    m_frame = QImage();
    m_interim = QImage();
}

void DashboardFrameCache::dropPending() {
    if (!m_pending) return;
    m_pending->cancelled = true;
    m_pending.reset();
}

std::shared_ptr<DashboardFrameCache::Layers> DashboardFrameCache::freshLayers() {
    // The spare's memory, unless a job of the past still paints into it.
    if (m_spare && m_spare.use_count() == 1) return std::exchange(m_spare, nullptr);
    return std::make_shared<Layers>();
}

void DashboardFrameCache::launch(const DashboardFloorplanPainter &painter, const QSizeF &worldSize, quint64 grid,
                                 const QTransform &device, const QPoint &origin, const QRect &seen,
                                 const QRectF &exposed) {
    auto job = std::make_shared<Job>();
    job->painter = painter;  // shares the plan's lists, which nobody changes in place
    // The theme's font as it is now: the theme may change on this thread while the job paints.
    job->painter.fontFamily = painter.family();
    job->worldSize = worldSize;
    job->exposed = exposed;
    job->out = freshLayers();
    Layers &out = *job->out;
    out.grid = grid;
    out.device = device;
    out.origin = origin;
    out.layerRect = seen;
    if (out.layer.size() != seen.size()) out.layer = QImage(seen.size(), QImage::Format_ARGB32_Premultiplied);
    m_pending = job;
    m_running.push_back(job);
    QObject *const context = m_context.get();
    QThreadPool::globalInstance()->start([this, job, context] {
        if (!job->cancelled) {
            Layers &layers = *job->out;
            // Two of the pool's threads stay free for the fills the raster engine hands over from
            // the interim frames shown meanwhile, which would otherwise wait for a whole part.
            const int helpers = std::max(0, QThreadPool::globalInstance()->maxThreadCount() - 3);
            std::vector<std::function<void()>> tasks = job->painter.prepareTables(
                layers.device, 1.0, job->exposed, helpers + 1, &layers.tables, &job->cancelled);
            const qsizetype tableTasks = qsizetype(tasks.size());
            addLayerTasks(tasks, job->painter, job->worldSize, layers.layer, layers.layerRect, layers.origin,
                          layers.device, QRegion(layers.layerRect), &job->cancelled);
            // The layer first: it is the longest task.
            std::rotate(tasks.begin(), tasks.begin() + tableTasks, tasks.end());
            runTogether(tasks, helpers);
        }
        QMetaObject::invokeMethod(
            context, [this, job] { landed(job); }, Qt::QueuedConnection);
        job->finished.release();
    });
}

void DashboardFrameCache::landed(const std::shared_ptr<Job> &job) {
    std::erase(m_running, job);
    if (job != m_pending) {
        // Dropped for a newer zoom: its images may be half painted, so they start over.
        job->out->tables.restart(0);
        job->out->grid = 0;
        if (!m_spare) m_spare = job->out;
        return;
    }
    m_pending.reset();
    m_spare = std::move(m_kept);
    m_kept = job->out;
    m_frameKey = 0;
    if (m_ready) m_ready();
}

void DashboardFrameCache::keepFrameOf(const DashboardFloorplanPainter &painter, quint64 staticKey,
                                      const QTransform &device) {
    m_frameStaticKey = staticKey;
    m_frameDevice = device;
    m_frameTables = painter.tables;
    m_frameUi = painter.tableUi;
    m_frameSelection = painter.selectedTableId;
}

void DashboardFrameCache::paintInterim(const DashboardFloorplanPainter &painter, const QSizeF &worldSize,
                                       const QTransform &device, const QSize &pixels, const QRectF &exposed) {
    if (m_interim.size() != pixels) m_interim = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_interim.setDevicePixelRatio(1);
    QPainter p(&m_interim);
    // The last sharp frame's pixels to this one's: back to the world by its view, on by this one.
    // One image scaled whole (the tables' images one by one cost several times as much), each
    // pixel from the nearest one: scaled smoothly, a frame of 1600 x 1000 costs 15 ms of CPU here,
    // which the raster engine spreads over the pool and which then waits for busy cores.
    const QTransform frameToHere = m_frameDevice.inverted() * device;
    const QRectF covered = frameToHere.mapRect(QRectF(m_frame.rect()));
    const QRect inside(QPoint(int(std::ceil(covered.left())), int(std::ceil(covered.top()))),
                       QPoint(int(std::floor(covered.right())) - 1, int(std::floor(covered.bottom())) - 1));
    // Where it does not reach (a zoom out), the plan's background until the sharp frame.
    const QRegion uncovered = QRegion(m_interim.rect()).subtracted(QRegion(inside));
    if (!uncovered.isEmpty()) {
        p.save();
        p.setClipRegion(uncovered);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(m_interim.rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setTransform(device);
        painter.paintBackground(p, worldSize);
        p.restore();
    }
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setTransform(frameToHere);
    p.drawImage(QPointF(0, 0), m_frame);
    p.restore();
    // A table whose state or selection changed since is shown as it is now.
    p.setTransform(device);
    painter.paintTablesChanged(p, exposed, m_frameUi, m_frameSelection);
    m_lastCached = false;
    m_lastInterim = true;
    m_lastLayerPixels = 0;
}

void DashboardFrameCache::paint(QPainter &target, const DashboardFloorplanPainter &painter, const QSizeF &worldSize,
                                const QTransform &view, const QSize &viewSize, qreal devicePixelRatio) {
    const QSize pixels(std::max(1, int(std::ceil(viewSize.width() * devicePixelRatio))),
                       std::max(1, int(std::ceil(viewSize.height() * devicePixelRatio))));
    const QTransform device = view * QTransform::fromScale(devicePixelRatio, devicePixelRatio);
    const QRectF exposed = device.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(pixels)));

    // The grid's pixels are the device's less the whole part of where the world's origin falls:
    // a layer painted for one view is put down by whole pixels in another of the same grid,
    // where it shows what painting that view directly draws there.
    const bool onGrid = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0 &&
                        std::abs(device.dx()) < 1e9 && std::abs(device.dy()) < 1e9;
    const double originX = onGrid ? std::floor(device.dx()) : 0, originY = onGrid ? std::floor(device.dy()) : 0;
    const quint64 staticKey = mixIn(mixIn(painter.staticFingerprint(), worldSize.width()), worldSize.height());
    quint64 grid = staticKey;
    if (onGrid)
        grid =
            mixIn(mixIn(mixIn(mixIn(grid, device.m11()), device.m22()), device.dx() - originX), device.dy() - originY);
    else
        for (double v : {device.m11(), device.m12(), device.m21(), device.m22(), device.dx(), device.dy()})
            grid = mixIn(grid, v);
    const QPoint origin{int(originX), int(originY)};
    const QRect seen(-origin, pixels);
    m_lastInterim = false;

    const auto show = [&](QImage &frame) {
        frame.setDevicePixelRatio(devicePixelRatio);
        target.save();
        target.resetTransform();
        target.drawImage(QPointF(0, 0), frame);
        target.restore();
    };
    // Another zoom of the same plan: shown at once from the last sharp frame while it is painted.
    if (m_ready && onGrid && m_kept && m_kept->grid != 0 && m_kept->grid != grid && !m_frame.isNull() &&
        m_frameStaticKey == staticKey && m_frameTables.isSharedWith(painter.tables)) {
        const bool anew = !m_pending || m_pending->out->grid != grid;
        if (anew) dropPending();
        paintInterim(painter, worldSize, device, pixels, exposed);
        show(m_interim);
        // Started once the frame is there, so that the pool's threads are free for its fills.
        if (anew) launch(painter, worldSize, grid, device, origin, seen, exposed);
        return;
    }
    // Back at the kept zoom, or another plan or look (painted here and now): nothing pending counts.
    dropPending();
    if (!m_kept) m_kept = freshLayers();
    Layers &kept = *m_kept;

    const auto compose = [&] {
        m_lastLayerPixels = 0;
        QRegion missing;
        if (grid != kept.grid || kept.layer.isNull()) {
            // Another plan, look, zoom or pixel phase: the view alone, at once. The image is not
            // cleared: what the plan's opaque background covers is painted over whatever it held.
            kept.layerRect = seen;
            // The same size again (a zoom step) reuses the image: fresh memory costs a page fault a page.
            if (kept.layer.size() != seen.size()) kept.layer = QImage(seen.size(), QImage::Format_ARGB32_Premultiplied);
            kept.grid = grid;
            missing = QRegion(seen);
        } else if (!kept.layerRect.contains(seen)) {
            // Ahead of the pan by the margin, keeping what the layer has up to the margin elsewhere.
            const QRect &had = kept.layerRect;
            const int left =
                seen.left() < had.left() ? seen.left() - kMargin : std::max(had.left(), seen.left() - kMargin);
            const int top = seen.top() < had.top() ? seen.top() - kMargin : std::max(had.top(), seen.top() - kMargin);
            const int right =
                seen.right() > had.right() ? seen.right() + kMargin : std::min(had.right(), seen.right() + kMargin);
            const int bottom = seen.bottom() > had.bottom() ? seen.bottom() + kMargin
                                                            : std::min(had.bottom(), seen.bottom() + kMargin);
            const QRect next(QPoint(left, top), QPoint(right, bottom));
            QImage grown(next.size(), QImage::Format_ARGB32_Premultiplied);
            {
                QPainter p(&grown);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(had.topLeft() - next.topLeft(), kept.layer);
            }
            missing = QRegion(next).subtracted(QRegion(had));
            kept.layer = grown;
            kept.layerRect = next;
        }
        if (!missing.isEmpty()) {
            // The missing parts and the tables' images (all new at a new zoom, drawn into the
            // frame's own pixel ratio of 1) in parts, all at once on the pool's threads.
            const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
            std::vector<std::function<void()>> tasks =
                painter.prepareTables(device, 1.0, exposed, threads, &kept.tables);
            const qsizetype tableTasks = qsizetype(tasks.size());
            m_lastLayerPixels =
                addLayerTasks(tasks, painter, worldSize, kept.layer, kept.layerRect, origin, device, missing);
            // The layer's parts first: one of them is the longest task.
            std::rotate(tasks.begin(), tasks.begin() + tableTasks, tasks.end());
            runTogether(tasks);
        }

        quint64 frameKey = mixIn(mixIn(mixIn(grid, quint64(origin.x())), quint64(origin.y())), painter.fingerprint());
        frameKey = mixIn(mixIn(frameKey, quint64(pixels.width())), quint64(pixels.height()));
        m_lastCached = m_lastLayerPixels == 0 && !m_frame.isNull() && frameKey == m_frameKey;
        if (!m_lastCached) {
            if (m_frame.size() != pixels) m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_frame.setDevicePixelRatio(1);
            QPainter p(&m_frame);
            // The layer's pixels as they are (what painting directly gives), then the tables over them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(origin + kept.layerRect.topLeft(), kept.layer);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setTransform(device);
            painter.paintTables(p, exposed, &kept.tables);
            m_frameKey = frameKey;
            keepFrameOf(painter, staticKey, device);
        }
    };
    // A new zoom or a strip to paint is hundreds of fills; the rest is a few images put down.
    const bool heavy = grid != kept.grid || kept.layer.isNull() || !kept.layerRect.contains(seen);
    if (heavy) runOnPoolThread(compose);
    else compose();
    show(m_frame);
}

}  // namespace calendar
