#include "features/settings/tables/floorplan_painter.h"

#include "platform/ui/raster_sprites.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVector>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStaticText>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace settings::tables {

using platform::mixKey;

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }
QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

const QColor kBlack = QColor::fromRgba(0xFF000000u);
const QColor kBlack87 = QColor::fromRgba(0xDD000000u);
const QColor kWhite = QColor::fromRgba(0xFFFFFFFFu);
const QColor kWallSelected = QColor::fromRgba(0xFF263238u);
const QColor kWallEdgeHandle = QColor::fromRgba(0xFF303F9Fu);

QPen pen(const QColor &colour, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen p(colour, width);
    p.setCapStyle(cap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// The first point of the lattice start + k * step (k >= 0) at or after `from`.
double firstAtOrAfter(double start, double step, double from) {
    if (from <= start) return start;
    return start + std::ceil((from - start) / step - 1e-9) * step;
}

// --- text, laid out once per text, font and width

struct TextKey {
    QString text;
    double width;  // -1: no wrapping
    int pixelSize;
    int align;
    double spacing;
    bool operator==(const TextKey &o) const {
        return text == o.text && width == o.width && pixelSize == o.pixelSize && align == o.align &&
               spacing == o.spacing;
    }
};
size_t qHash(const TextKey &k, size_t seed = 0) {
    return ::qHashMulti(seed, k.text, k.width, k.pixelSize, k.align, k.spacing);
}

bool g_textCache = true;
bool g_shapeByShape = false;

// Tables, objects and doors drawn once into images of their own at the device's pixels and put in
// place whole (see RasterSprites): a frame of the busy plan would otherwise wait on the raster
// engine's thread pool for each of their fills and strokes.
platform::RasterSprites &elementSprites() {
    static platform::RasterSprites sprites(48 * 1024);
    return sprites;
}

// Grab handles drawn once into images of their own (see RasterSprites): each is four antialiased
// circles and a glyph, which the raster engine would otherwise hand to its thread pool one by one
// on every frame of a drag.
platform::RasterSprites &handleSprites() {
    static platform::RasterSprites sprites(8 * 1024);
    return sprites;
}

// Images of one dot of a hatch by its colour, size and where its centre falls between device
// pixels (see drawDots).
QCache<quint64, QImage> &dotImages() {
    static QCache<quint64, QImage> images(4 * 1024);  // cost in KiB
    return images;
}

QHash<TextKey, QStaticText> &textCache() {
    static QHash<TextKey, QStaticText> cache;
    return cache;
}

QFont planFont(int pixelSize, double spacing, const QString &family = QString()) {
    QFont f;
    if (!family.isEmpty()) f.setFamilies({family, f.family()});
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Black);
    if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The layout of the text in the font `makeFont()` gives (of `pixelSize` and `spacing`), which is
// only made when the layout is not kept yet.
template <typename MakeFont>
QStaticText layoutTextIn(const QString &text, int pixelSize, double spacing, const MakeFont &makeFont, double width,
                         Qt::Alignment align) {
    auto build = [&] {
        const QFont font = makeFont();
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        QTextOption option(align);
        option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        st.setTextOption(option);
        if (width > 0) st.setTextWidth(width);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
        return st;
    };
    if (!g_textCache) return build();
    const TextKey key{text, width, pixelSize, int(align), spacing};
    auto &cache = textCache();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    if (cache.size() > 2000) cache.clear();
    return *cache.insert(key, build());
}

QStaticText layoutText(const QString &text, const QFont &font, double width, Qt::Alignment align, double spacing) {
    return layoutTextIn(
        text, font.pixelSize(), spacing, [&] { return font; }, width, align);
}

// Draws the text with its laid-out box centred on `centre`.
void drawCentredText(QPainter &p, const QString &text, const QFont &font, const QColor &colour, double width,
                     Qt::Alignment align, const QPointF &centre, double spacing = 0) {
    const QStaticText st = layoutText(text, font, width, align, spacing);
    const QSizeF size = st.size();
    p.setFont(font);
    p.setPen(colour);
    p.drawStaticText(QPointF(centre.x() - (width > 0 ? width : size.width()) / 2, centre.y() - size.height() / 2), st);
}

QString glyphOf(RectHandle h) {
    switch (h) {
    case RectHandle::Nw:
    case RectHandle::Se: return QString(QChar(0x2922));
    case RectHandle::Ne:
    case RectHandle::Sw: return QString(QChar(0x2921));
    case RectHandle::N:
    case RectHandle::S: return QString(QChar(0x2195));
    case RectHandle::E:
    case RectHandle::W: return QString(QChar(0x2194));
    }
    return {};
}

bool isCorner(RectHandle h) {
    return h == RectHandle::Nw || h == RectHandle::Ne || h == RectHandle::Se || h == RectHandle::Sw;
}

QColor hatchColour(FloorMaterial m) {
    switch (m) {
    case FloorMaterial::Grass: return argb(0xFF7CB342u);
    case FloorMaterial::Parquet: return argb(0xFFB47B4Bu);
    case FloorMaterial::Behaton: return argb(0xFF8D8D8Du);
    case FloorMaterial::Concrete: return argb(0xFFA0A0A0u);
    case FloorMaterial::Tiles: return argb(0xFF90A4AEu);
    }
    return argb(0xFF90A4AEu);
}

}  // namespace

FloorplanPainter::FloorplanPainter(const QSizeF &worldSize, const EditorCamera &camera, const EditorGrid &grid,
                                   const ElementList &elements, const QList<QString> &selection, EditorMode mode)
    : m_worldSize(worldSize),
      m_camera(camera),
      m_grid(grid),
      m_elements(elements),
      m_selection(selection),
      m_mode(mode) {}

void FloorplanPainter::setTextCacheEnabled(bool enabled) { g_textCache = enabled; }
void FloorplanPainter::setShapeByShape(bool enabled) { g_shapeByShape = enabled; }
void FloorplanPainter::clearTextCache() { textCache().clear(); }
void FloorplanPainter::clearImageCache() {
    elementSprites().clear();
    handleSprites().clear();
    dotImages().clear();
}

double FloorplanPainter::handleStrokeW(double s) { return std::clamp(2.6 / s, 1.2, 3.2); }
double FloorplanPainter::handleVisualR(double s) { return std::clamp(14 / s, 6.0, 18.0); }
double FloorplanPainter::handleVisualRCorner(double s) { return std::clamp(handleVisualR(s) * 1.15, 7.0, 20.0); }
double FloorplanPainter::handleHaloR(double s) { return std::clamp(std::clamp(14 / s, 6.0, 18.0) * 1.85, 10.0, 32.0); }

QString FloorplanPainter::modeHintText(EditorMode mode) {
    switch (mode) {
    case EditorMode::Select: return QStringLiteral("SELECT");
    case EditorMode::Tables: return QStringLiteral("TABLES");
    case EditorMode::Wall: return QStringLiteral("WALL");
    case EditorMode::DoorWindow: return QStringLiteral("DOORS");
    case EditorMode::Floor: return QStringLiteral("FLOOR");
    case EditorMode::Text: return QStringLiteral("TEXT");
    }
    return {};
}

std::vector<const EditorElement *> FloorplanPainter::drawingOrder(qsizetype *firstSelected) const {
    std::vector<const EditorElement *> order;
    order.reserve(m_elements.size());
    for (const auto &e : m_elements)
        if (e->type() == ElementType::Floor) order.push_back(e.get());
    for (const auto &e : m_elements)
        if (e->type() != ElementType::Floor) order.push_back(e.get());
    if (firstSelected) {
        *firstSelected = qsizetype(order.size());
        if (!m_selection.isEmpty()) {
            for (size_t i = 0; i < order.size(); ++i) {
                if (isSelected(*order[i])) {
                    *firstSelected = qsizetype(i);
                    break;
                }
            }
        }
    }
    return order;
}

void FloorplanPainter::paint(QPainter &p, const QRectF &exposed) const {
    paintRange(p, exposed, nullptr, true, true, true);
}

std::vector<char> FloorplanPainter::upperMask(const std::vector<const EditorElement *> &order, qsizetype split) const {
    // From the first selected element on, an element belongs on top when it is selected or
    // touches one that is on top and drawn before it; any other one touches nothing drawn on
    // top after it, so it may lie in the layer beneath without changing a pixel.
    std::vector<char> upper(order.size(), 0);
    std::vector<QRectF> reaches;
    for (size_t i = size_t(std::max<qsizetype>(0, split)); i < order.size(); ++i) {
        const QRectF reach = reachOf(*order[i]);
        bool on = isSelected(*order[i]);
        for (size_t k = 0; !on && k < reaches.size(); ++k) on = reaches[k].intersects(reach);
        if (on) {
            upper[i] = 1;
            reaches.push_back(reach);
        }
    }
    return upper;
}

const std::vector<const EditorElement *> &FloorplanPainter::orderOnce(qsizetype *firstSelected) const {
    if (!m_orderKnown) {
        m_order = drawingOrder(&m_firstSelected);
        m_orderKnown = true;
    }
    if (firstSelected) *firstSelected = m_firstSelected;
    return m_order;
}

const std::vector<char> &FloorplanPainter::upperMarks() const {
    if (!m_upperKnown) {
        qsizetype split = 0;
        const std::vector<const EditorElement *> &order = orderOnce(&split);
        m_upper = upperMask(order, split);
        m_upperKnown = true;
    }
    return m_upper;
}

void FloorplanPainter::paintLower(QPainter &p, const QRectF &exposed) const {
    const std::vector<char> &upper = upperMarks();
    paintRange(p, exposed, &upper, false, true, false);
}

QRectF FloorplanPainter::upperBounds() const {
    qsizetype split = 0;
    const std::vector<const EditorElement *> &order = orderOnce(&split);
    const std::vector<char> &upper = upperMarks();
    QRectF world;
    for (size_t i = 0; i < order.size(); ++i)
        if (upper[i]) world |= reachOf(*order[i]);
    // The hint, with room for its glyphs' overhang.
    const QStaticText hint = layoutText(modeHintText(m_mode), planFont(12, 0.5), -1, Qt::AlignLeft, 0.5);
    world |= QRectF(QPointF(10, 10), hint.size()).adjusted(-8, -8, 8, 8);
    return m_camera.matrix().mapRect(world);
}

void FloorplanPainter::paintUpper(QPainter &p, const QRectF &exposed) const {
    const std::vector<char> &upper = upperMarks();
    paintRange(p, exposed, &upper, true, false, true);
}

void FloorplanPainter::paintRange(QPainter &p, const QRectF &exposed, const std::vector<char> *upper, bool wantUpper,
                                  bool withGrid, bool withTop) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QTransform matrix = m_camera.matrix();
    p.setTransform(matrix, true);
    const QRectF world(QPointF(0, 0), m_worldSize);
    p.setClipRect(world, Qt::IntersectClip);

    QRectF visible = world;
    if (!exposed.isEmpty()) visible = world.intersected(matrix.inverted().mapRect(exposed));
    if (visible.isEmpty()) {
        p.restore();
        return;
    }

    if (withGrid) drawGrid(p, visible);
    const std::vector<const EditorElement *> &order = orderOnce(nullptr);
    for (size_t i = 0; i < order.size(); ++i)
        if (!upper || bool((*upper)[i]) == wantUpper) drawElement(p, *order[i], visible);
    if (withTop) {
        drawSelectionHandles(p);
        drawModeHint(p);
    }
    p.restore();
}

void FloorplanPainter::drawElement(QPainter &p, const EditorElement &e, const QRectF &visible) const {
    if (e.type() == ElementType::Floor) {
        // A floor of about the view's size is kept as a picture of the whole of it; a larger
        // one is drawn where it shows.
        const auto &floor = static_cast<const FloorAreaElement &>(e);
        const QRectF reach = bodyReach(e);
        if (!reach.intersects(visible)) return;
        if (g_shapeByShape) {
            drawFloor(p, floor, visible);
            return;
        }
        elementSprites().draw(p, reach, spriteLook(e, reach.topLeft()),
                              [&](QPainter &sp) { drawFloor(sp, floor, &sp == &p ? visible : reach); });
        return;
    }
    const QRectF body = bodyReach(e);
    if (!withHandles(e, body).intersects(visible)) return;
    const bool selected = isSelected(e);
    switch (e.type()) {
    case ElementType::Wall: drawWall(p, static_cast<const WallElement &>(e), selected); break;
    case ElementType::Window: drawWindow(p, static_cast<const WindowElement &>(e), selected); break;
    case ElementType::Door:
    case ElementType::Table:
    case ElementType::Object: {
        const QRectF &reach = body;
        const auto draw = [&](QPainter &sp) {
            if (e.type() == ElementType::Door) drawDoor(sp, static_cast<const DoorElement &>(e), selected);
            else if (e.type() == ElementType::Table)
                drawTable(sp, static_cast<const TableInstanceElement &>(e), selected);
            else drawObject(sp, static_cast<const SimpleObjectElement &>(e), selected);
        };
        if (g_shapeByShape) draw(p);
        else elementSprites().draw(p, reach, spriteLook(e, reach.topLeft()), draw);
        break;
    }
    case ElementType::Floor: break;
    }
}

quint64 FloorplanPainter::spriteLook(const EditorElement &e, const QPointF &corner) const {
    // What the picture is made of, its places taken from the corner of its reach.
    quint64 h = mixKey(mixKey(mixKey(quint64(e.type()) + 1, quint64(isSelected(e))), e.rotation), quint64(g_textCache));
    switch (e.type()) {
    case ElementType::Door: {
        const auto &d = static_cast<const DoorElement &>(e);
        const WallElement *wall = hostWall(d);
        if (!wall) return h;
        const auto [p1, p2] = openingSegment(wall->a, wall->b, d.atT, d.width);
        return mixKey(mixKey(mixKey(h, p1 - corner), p2 - corner), quint64(d.swing));
    }
    case ElementType::Table: {
        const auto &t = static_cast<const TableInstanceElement &>(e);
        return mixKey(mixKey(mixKey(mixKey(h, t.position - corner), t.size), t.label), t.shape);
    }
    case ElementType::Object: {
        const auto &o = static_cast<const SimpleObjectElement &>(e);
        h = mixKey(mixKey(mixKey(h, o.position - corner), o.size), quint64(o.kind));
        return o.text ? mixKey(h, *o.text) : h;
    }
    case ElementType::Floor: {
        const auto &f = static_cast<const FloorAreaElement &>(e);
        return mixKey(mixKey(mixKey(h, f.position - corner), f.size), quint64(f.material));
    }
    case ElementType::Wall:
    case ElementType::Window: break;
    }
    return h;
}

QRectF FloorplanPainter::reachOf(const EditorElement &e) const { return withHandles(e, bodyReach(e)); }

QRectF FloorplanPainter::withHandles(const EditorElement &e, const QRectF &body) const {
    // A selected element's handles reach the halo's radius beyond its outline.
    const double handles = isSelected(e) ? handleHaloR(m_camera.scale) + 2 : 0;
    return body.isNull() ? body : body.adjusted(-handles, -handles, handles, handles);
}

QRectF FloorplanPainter::bodyReach(const EditorElement &e) const {
    switch (e.type()) {
    case ElementType::Wall: {
        const auto &w = static_cast<const WallElement &>(e);
        // Half the thickness either side, and as far past each end (square caps).
        const double reach = w.thickness / 2.0 + 2;
        return QRectF(w.a, w.b).normalized().adjusted(-reach, -reach, reach, reach);
    }
    case ElementType::Door: {
        const auto &d = static_cast<const DoorElement &>(e);
        const WallElement *wall = hostWall(d);
        if (!wall) return {};
        const auto [p1, p2] = openingSegment(wall->a, wall->b, d.atT, d.width);
        // The leaf and the quarter circle its free end sweeps (see drawDoor), with half the
        // leaf's stroke and a little more around: the door's image is as small as what it
        // shows, for a plan's doors would otherwise blend several times their pixels.
        const QPointF hinge = d.swing == DoorSwing::Left ? p1 : p2;
        const QPointF free = d.swing == DoorSwing::Left ? p2 : p1;
        const double radius = vectorLength(free - hinge);
        const double start = std::atan2(free.y() - hinge.y(), free.x() - hinge.x());
        const auto onArc = [&](double angle) { return hinge + QPointF(std::cos(angle), std::sin(angle)) * radius; };
        double left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());
        double top = std::min(p1.y(), p2.y()), bottom = std::max(p1.y(), p2.y());
        const auto take = [&](const QPointF &q) {
            left = std::min(left, q.x());
            right = std::max(right, q.x());
            top = std::min(top, q.y());
            bottom = std::max(bottom, q.y());
        };
        take(onArc(start + std::numbers::pi / 2));
        for (int k = 0; k < 4; ++k) {
            const double axis = k * std::numbers::pi / 2;
            const double past =
                std::fmod(std::fmod(axis - start, 2 * std::numbers::pi) + 2 * std::numbers::pi, 2 * std::numbers::pi);
            if (past <= std::numbers::pi / 2 + 1e-9) take(onArc(axis));
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-4, -4, 4, 4);
    }
    case ElementType::Window: {
        const auto &o = static_cast<const OpeningElement &>(e);
        const WallElement *wall = hostWall(o);
        if (!wall) return {};
        const auto [p1, p2] = openingSegment(wall->a, wall->b, o.atT, o.width);
        // A window's second line lies 4 beside it.
        const double reach = vectorLength(p2 - p1) + 8;
        return QRectF(p1, p2).normalized().adjusted(-reach, -reach, reach, reach);
    }
    case ElementType::Table:
    case ElementType::Object:
    case ElementType::Floor: {
        const auto &r = static_cast<const RectElement &>(e);
        QSizeF extent = r.size;
        // A long label wraps into lines that may stand out of a small table.
        QString text;
        int pixelSize = 0;
        if (e.type() == ElementType::Table) {
            text = static_cast<const TableInstanceElement &>(e).label;
            pixelSize = 14;
        } else if (e.type() == ElementType::Object &&
                   static_cast<const SimpleObjectElement &>(e).kind == SimpleObjectKind::Text) {
            text = static_cast<const SimpleObjectElement &>(e).text.value_or(QString());
            pixelSize = 13;
        }
        if (!text.isEmpty()) {
            const QSizeF laid =
                layoutTextIn(
                    text, pixelSize, 0, [&] { return planFont(pixelSize, 0); }, r.size.width(), Qt::AlignHCenter)
                    .size();
            extent = extent.expandedTo(laid);
        }
        // The outline (at most 3 wide) and a pixel of antialiasing around the turned shape.
        const QRectF local =
            QRectF(r.position - QPointF(extent.width() / 2, extent.height() / 2), extent).adjusted(-4, -4, 4, 4);
        QTransform turn;
        turn.translate(r.position.x(), r.position.y());
        turn.rotateRadians(r.rotation);
        turn.translate(-r.position.x(), -r.position.y());
        return turn.mapRect(local);
    }
    }
    return {};
}

quint64 FloorplanPainter::elementFingerprint(quint64 h, const EditorElement &e) const {
    h = mixKey(mixKey(mixKey(mixKey(h, quint64(e.type())), e.id), e.position), e.rotation);
    h = mixKey(h, quint64(isSelected(e)));
    switch (e.type()) {
    case ElementType::Wall: {
        const auto &w = static_cast<const WallElement &>(e);
        return mixKey(mixKey(mixKey(h, w.a), w.b), quint64(w.thickness));
    }
    case ElementType::Door:
    case ElementType::Window: {
        const auto &o = static_cast<const OpeningElement &>(e);
        h = mixKey(mixKey(mixKey(h, o.wallId), o.atT), o.width);
        if (e.type() == ElementType::Door) h = mixKey(h, quint64(static_cast<const DoorElement &>(e).swing));
        // Drawn where its wall is: a moved wall moves it.
        const WallElement *wall = hostWall(o);
        return wall ? mixKey(mixKey(h, wall->a), wall->b) : mixKey(h, quint64(0x5a5a));
    }
    case ElementType::Table: {
        const auto &t = static_cast<const TableInstanceElement &>(e);
        return mixKey(mixKey(mixKey(h, t.size), t.label), t.shape);
    }
    case ElementType::Object: {
        const auto &o = static_cast<const SimpleObjectElement &>(e);
        h = mixKey(mixKey(h, o.size), quint64(o.kind));
        return o.text ? mixKey(h, *o.text) : mixKey(h, quint64(0xa5a5));
    }
    case ElementType::Floor: {
        const auto &f = static_cast<const FloorAreaElement &>(e);
        return mixKey(mixKey(h, f.size), quint64(f.material));
    }
    }
    return h;
}

quint64 FloorplanPainter::lowerFingerprint() const {
    qsizetype split = 0;
    const std::vector<const EditorElement *> &order = orderOnce(&split);
    const std::vector<char> &upper = upperMarks();
    quint64 h = mixKey(mixKey(quint64(split), m_worldSize), m_camera.offset);
    h = mixKey(mixKey(mixKey(mixKey(h, m_camera.scale), quint64(m_grid.enabled)), quint64(m_grid.cellPx)),
               quint64(m_grid.snapPx));
    h = mixKey(mixKey(h, m_grid.opacity), quint64(g_textCache));
    for (size_t i = 0; i < order.size(); ++i)
        if (!upper[i]) h = elementFingerprint(mixKey(h, quint64(i)), *order[i]);
    return h;
}

quint64 FloorplanPainter::fingerprint() const {
    qsizetype split = 0;
    const std::vector<const EditorElement *> &order = orderOnce(&split);
    const std::vector<char> &upper = upperMarks();
    quint64 h = mixKey(lowerFingerprint(), quint64(m_mode));
    for (size_t i = 0; i < order.size(); ++i)
        if (upper[i]) h = elementFingerprint(mixKey(h, quint64(i)), *order[i]);
    return h;
}

void FloorplanPainter::drawGrid(QPainter &p, const QRectF &visible) const {
    const EditorGrid grid = m_grid.enabled ? m_grid : m_grid.copyWithOpacity(0.06);
    const double cell = std::max(grid.cellPx, 2);
    const double step = std::clamp(double(grid.snapPx), 2.0, cell);
    const QPen minor = pen(withOpacity(kBlack, grid.opacity), 1);
    const QPen major = pen(withOpacity(kBlack, std::clamp(grid.opacity * 1.8, 0.0, 0.2)), 1);
    // The lattice is the one of the whole world (multiples of the step); only its visible part is walked.
    const double x0 = std::floor(visible.left() / step) * step;
    const double x1 = std::ceil(visible.right() / step) * step;
    const double y0 = std::floor(visible.top() / step) * step;
    const double y1 = std::ceil(visible.bottom() / step) * step;
    auto onCell = [cell](double v) { return std::abs(v / cell - std::round(v / cell)) < 0.00001; };
    const qint64 nx = qint64(std::llround((x1 - x0) / step));
    const qint64 ny = qint64(std::llround((y1 - y0) / step));
    QVector<QLineF> minorLines, majorLines;  // across
    QVector<double> minorXs, majorXs;        // down, at these x
    for (qint64 i = 0; i <= nx; ++i) {
        const double x = x0 + double(i) * step;
        (onCell(x) ? majorXs : minorXs).append(x);
    }
    for (qint64 j = 0; j <= ny; ++j) {
        const double y = y0 + double(j) * step;
        (onCell(y) ? majorLines : minorLines).append(QLineF(x0, y, x1, y));
    }
    const QTransform device = p.deviceTransform();
    const bool strips = !g_shapeByShape && device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    if (strips) {
        drawGridColumns(p, {{minorXs, minor}, {majorXs, major}}, QRectF(x0, y0, x1 - x0, y1 - y0));
        drawGridRows(p, minorLines, minor);
        drawGridRows(p, majorLines, major);
        return;
    }
    const auto down = [&](const QVector<double> &xs) {
        QVector<QLineF> lines;
        for (double x : xs) lines.append(QLineF(x, y0, x, y1));
        p.drawLines(lines);
    };
    p.setPen(minor);
    down(minorXs);
    p.drawLines(minorLines);
    p.setPen(major);
    down(majorXs);
    p.drawLines(majorLines);
}

void FloorplanPainter::drawGridColumns(QPainter &p, const std::vector<std::pair<QVector<double>, QPen>> &columns,
                                       const QRectF &lattice) const {
    // Lines down the whole view give every device row the same pixels: they are stroked once
    // into a strip a few rows high, and the strip is put down the view row after row, on rows
    // that are multiples of its height (so a part of the view paints what the whole does).
    constexpr int kRows = 16;
    const QTransform device = p.deviceTransform();
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    double from = std::numeric_limits<double>::max(), to = std::numeric_limits<double>::lowest();
    for (const auto &[xs, linePen] : columns) {
        if (xs.isEmpty()) continue;
        const double width = linePen.widthF() * device.m11();
        from = std::min(from, device.m11() * xs.front() + device.dx() - width - 2);
        to = std::max(to, device.m11() * xs.back() + device.dx() + width + 2);
    }
    if (to <= from) return;
    const int left = int(std::floor(from)), right = int(std::ceil(to));
    QRectF rows = device.mapRect(lattice);
    if (p.hasClipping()) rows &= device.mapRect(p.clipBoundingRect());
    if (rows.isEmpty() || right <= left) return;
    const qint64 first = qint64(std::floor(rows.top() / kRows));
    const qint64 last = qint64(std::floor((rows.bottom() - 1e-9) / kRows));
    QImage strip(right - left, kRows, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter sp(&strip);
        sp.setRenderHints(p.renderHints());
        sp.setTransform(device * QTransform::fromTranslate(-left, -double(first * kRows)));
        // Through the strip and beyond it, so no end shows in it.
        const QTransform back = sp.transform().inverted();
        const double top = back.map(QPointF(0, -4)).y(), bottom = back.map(QPointF(0, kRows + 4)).y();
        for (const auto &[xs, linePen] : columns) {
            QVector<QLineF> lines;
            lines.reserve(xs.size());
            for (double x : xs) lines.append(QLineF(x, top, x, bottom));
            sp.setPen(linePen);
            sp.drawLines(lines);
        }
    }
    strip.setDevicePixelRatio(ratio);
    p.save();
    p.setTransform(QTransform());
    for (qint64 band = first; band <= last; ++band)
        p.drawImage(QPointF(left / ratio, double(band * kRows) / ratio), strip);
    p.restore();
}

void FloorplanPainter::drawGridRows(QPainter &p, const QVector<QLineF> &lines, const QPen &linePen) const {
    // A line across the whole view is a thin band of one or two device rows: filled as the
    // rectangle its stroke covers, which the raster engine blends a row at a time, where its
    // stroker for lines of at most a pixel goes pixel by pixel. Such a line is a pixel wide,
    // its colour thinned by how much less than a pixel it is, as that stroker draws it.
    if (lines.isEmpty()) return;
    const double scale = p.deviceTransform().m22();
    const double thickness = linePen.widthF() * scale;
    QColor colour = linePen.color();
    double half = linePen.widthF() / 2;
    if (thickness <= 1) {
        colour.setAlphaF(float(colour.alphaF() * std::floor(256 * thickness) / 256));
        half = 0.5 / scale;
    }
    QVarLengthArray<QRectF, 256> rects;
    for (const QLineF &line : lines)
        rects.append(QRectF(QPointF(std::min(line.x1(), line.x2()), line.y1() - half),
                            QPointF(std::max(line.x1(), line.x2()), line.y1() + half)));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRects(rects.constData(), int(rects.size()));
    p.restore();
}

void FloorplanPainter::drawFloor(QPainter &p, const FloorAreaElement &floor, const QRectF &visible) const {
    const bool selected = isSelected(floor);
    const QRectF rect(floor.position.x() - floor.size.width() / 2, floor.position.y() - floor.size.height() / 2,
                      floor.size.width(), floor.size.height());
    p.save();
    p.translate(floor.position);
    p.rotate(floor.rotation * 180 / std::numbers::pi);
    p.translate(-floor.position);
    // What of the world shows, in the floor's own (unrotated) frame.
    QTransform toLocal;
    toLocal.translate(floor.position.x(), floor.position.y());
    toLocal.rotateRadians(-floor.rotation);
    toLocal.translate(-floor.position.x(), -floor.position.y());
    const QRectF local = toLocal.mapRect(visible).intersected(rect);

    QPainterPath path;
    path.addRoundedRect(rect, 14, 14);
    // A floor far larger than what shows is clipped to and outlined only near the visible part (it
    // would cost its whole size); the cut turns its corners into polygons, so a floor of about the
    // view's size keeps its own path and looks the same whatever part is exposed.
    const QRectF seenLocal = toLocal.mapRect(visible);
    const bool huge = rect.width() * rect.height() > 16 * std::max(1.0, seenLocal.width() * seenLocal.height());
    if (!local.isEmpty()) {
        p.save();
        if (huge) {
            QPainterPath shown;
            shown.addRect(local.adjusted(-4, -4, 4, 4));
            p.setClipPath(path.intersected(shown), Qt::IntersectClip);
        } else {
            p.setClipPath(path, Qt::IntersectClip);
        }
        const QColor colour = withOpacity(hatchColour(floor.material), selected ? 0.35 : 0.22);
        drawFloorHatch(p, floor.material, rect, local, colour);
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    const double width = selected ? 2.6 : 1.6;
    p.setPen(pen(withOpacity(kBlack, selected ? 0.45 : 0.22), width));
    // Stroking a huge outline costs its whole length; only the part near what shows is stroked
    // (the cut lies outside the visible rectangle, where the clip removes it).
    const double margin = width * 2 + 2;
    const QRectF near = toLocal.mapRect(visible).adjusted(-margin, -margin, margin, margin);
    if (!huge || near.contains(rect)) {
        p.drawPath(path);
    } else {
        QPainterPath nearPath;
        nearPath.addRect(near);
        p.drawPath(path.intersected(nearPath));
    }
    p.restore();
}

void FloorplanPainter::drawFloorHatch(QPainter &p, FloorMaterial material, const QRectF &r, const QRectF &v,
                                      const QColor &colour) const {
    const double s = m_camera.scale;
    const QPen line = pen(colour, std::clamp(1.2 / s, 0.6, 1.6));
    const double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const double h = bottom - top;
    p.setBrush(Qt::NoBrush);
    p.setPen(line);

    QVector<QLineF> lines;
    QVector<QRectF> rects;
    auto hatchGrid = [&](double spacing) {
        for (double x = firstAtOrAfter(left, spacing, v.left()); x <= right && x <= v.right() + spacing; x += spacing)
            lines.append(QLineF(x, v.top(), x, v.bottom()));
        for (double y = firstAtOrAfter(top, spacing, v.top()); y <= bottom && y <= v.bottom() + spacing; y += spacing)
            lines.append(QLineF(v.left(), y, v.right(), y));
    };
    // Rows of outlined bricks or planks, odd rows (by the absolute row number) shifted.
    auto rows = [&](double bw, double bh, double shiftBy, bool midLine) {
        for (double y = firstAtOrAfter(top, bh, v.top() - bh); y <= bottom && y <= v.bottom(); y += bh) {
            const bool odd = (qint64(std::floor(y / bh)) % 2) != 0;
            const double shift = odd ? shiftBy : 0;
            const double startX = firstAtOrAfter(left - bw, bw, v.left() - bw - shift);
            for (double x = startX; x <= right + bw && x + shift <= v.right(); x += bw) {
                rects.append(QRectF(x + shift, y, bw, bh));
                if (midLine) lines.append(QLineF(x + shift, y + bh / 2, x + shift + bw, y + bh / 2));
            }
        }
    };
    auto diagonal = [&](double spacing, bool both) {
        if (drawSlantedHatch(p, line, left - h, spacing, right, top, bottom, true)) {
            if (both) drawSlantedHatch(p, line, left, spacing, right + h, top, bottom, false);
            return;
        }
        // A line from (x, bottom) to (x + h, top) crosses the visible box when x lies in this range.
        const double from = v.left() - (bottom - v.top());
        const double to = v.right() - (bottom - v.bottom());
        for (double x = firstAtOrAfter(left - h, spacing, from); x <= right && x <= to; x += spacing)
            lines.append(QLineF(x, bottom, x + h, top));
        if (!both) return;
        const double from2 = v.left() + (bottom - v.bottom());
        const double to2 = v.right() + (bottom - v.top());
        for (double x = firstAtOrAfter(left, spacing, from2); x <= right + h && x <= to2; x += spacing)
            lines.append(QLineF(x, bottom, x - h, top));
    };
    auto flush = [&] {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        if (!rects.isEmpty()) p.drawRects(rects);
        if (!lines.isEmpty()) drawLines(p, lines.constData(), lines.size());
        rects.clear();
        lines.clear();
    };
    auto dots = [&](const QColor &c, double radius, double spacing) {
        QVector<QPointF> centres;
        for (double y = firstAtOrAfter(top, spacing, v.top() - radius); y <= bottom && y <= v.bottom() + radius;
             y += spacing) {
            const double shift = std::fmod(y, 2 * spacing) == 0 ? spacing / 4 : 0;
            for (double x = firstAtOrAfter(left, spacing, v.left() - radius - shift);
                 x <= right && x + shift <= v.right() + radius; x += spacing)
                centres.append(QPointF(x + shift, y));
        }
        drawDots(p, centres, radius, c);
    };

    switch (material) {
    case FloorMaterial::Tiles:
        hatchGrid(18);
        flush();
        break;
    case FloorMaterial::Behaton:
        rows(24, 14, 12, false);
        flush();
        break;
    case FloorMaterial::Parquet:
        rows(22, 10, 22.0 / 3.0, true);
        flush();
        break;
    case FloorMaterial::Grass:
        diagonal(10, true);
        flush();
        dots(withOpacity(colour, colour.alphaF() * 0.7), std::clamp(1.1 / s, 0.6, 1.4), 18);
        break;
    case FloorMaterial::Concrete:
        diagonal(14, false);
        flush();
        dots(withOpacity(colour, colour.alphaF() * 0.55), std::clamp(1.0 / s, 0.6, 1.3), 22);
        break;
    }
}

void FloorplanPainter::drawDots(QPainter &p, const QVector<QPointF> &centres, double radius,
                                const QColor &colour) const {
    // Each dot is a tiny antialiased fill, and the raster engine's set-up of a fill costs far
    // more than its few pixels: a dot is drawn once into an image for each sixteenth of a pixel
    // its centre can fall on, and the images are put down whole. Placing the centre to a
    // sixteenth moves it by at most a thirty-second of a pixel.
    constexpr int kSteps = 16;
    const QTransform device = p.deviceTransform();
    const double rx = radius * device.m11(), ry = radius * device.m22();
    const int margin = 2;
    const int w = int(std::ceil(2 * rx)) + 2 * margin + 1, h = int(std::ceil(2 * ry)) + 2 * margin + 1;
    if (g_shapeByShape || device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 ||
        !p.testRenderHint(QPainter::Antialiasing) || !p.device() || qint64(w) * h > 64 * 64) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const QPointF &c : centres) p.drawEllipse(c, radius, radius);
        p.setBrush(Qt::NoBrush);
        return;
    }
    const double ratio = p.device()->devicePixelRatioF();
    const quint64 look = mixKey(mixKey(mixKey(mixKey(quint64(colour.rgba()), rx), ry), ratio), quint64(w * 4096 + h));
    p.save();
    p.setTransform(QTransform());
    for (const QPointF &c : centres) {
        const QPointF at = device.map(c);
        const qint64 qx = qint64(std::llround(at.x() * kSteps)), qy = qint64(std::llround(at.y() * kSteps));
        const qint64 ix = qx >= 0 ? qx / kSteps : -((-qx + kSteps - 1) / kSteps);
        const qint64 iy = qy >= 0 ? qy / kSteps : -((-qy + kSteps - 1) / kSteps);
        const int fx = int(qx - ix * kSteps), fy = int(qy - iy * kSteps);
        const quint64 key = mixKey(look, quint64(fx * kSteps + fy));
        const QImage *dot = dotImages().object(key);
        if (!dot) {
            auto *made = new QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            made->fill(Qt::transparent);
            {
                QPainter dp(made);
                dp.setRenderHint(QPainter::Antialiasing);
                dp.setPen(Qt::NoPen);
                dp.setBrush(colour);
                const double half = margin + std::ceil(rx);
                const double halfY = margin + std::ceil(ry);
                dp.drawEllipse(QPointF(half + double(fx) / kSteps, halfY + double(fy) / kSteps), rx, ry);
            }
            made->setDevicePixelRatio(ratio);
            dotImages().insert(key, made, std::max(1, int(made->sizeInBytes() / 1024)));
            dot = made;
        }
        const double x = double(ix) - (margin + std::ceil(rx)), y = double(iy) - (margin + std::ceil(ry));
        p.drawImage(QPointF(x / ratio, y / ratio), *dot);
    }
    p.restore();
}

bool FloorplanPainter::drawSlantedHatch(QPainter &p, const QPen &linePen, double first, double spacing, double last,
                                        const double top, const double bottom, bool rising) const {
    // Lines at 45 degrees, from (x, bottom) to (x +- (bottom - top), top) for x = first + k *
    // spacing up to last. Where the device scales x and y alike, the pixels of a row further
    // down are those of the row above moved sideways by as many pixels: the lines are stroked
    // once into a strip on device rows 0 to 16, and each band of 16 rows below is that strip
    // moved by 16 pixels a band (so a part paints what the whole does).
    constexpr int kRows = 16;
    const QTransform device = p.deviceTransform();
    if (g_shapeByShape || device.type() > QTransform::TxScale || device.m11() <= 0 || device.m11() != device.m22() ||
        !p.testRenderHint(QPainter::Antialiasing) || !p.device())
        return false;
    const double ratio = p.device()->devicePixelRatioF();
    const double scale = device.m11();
    QRectF area = device.mapRect(QRectF(QPointF(std::min(first, first - (bottom - top)), top),
                                        QPointF(std::max(last, last + (bottom - top)), bottom)));
    if (p.hasClipping()) area &= device.mapRect(p.clipBoundingRect());
    if (area.isEmpty()) return true;
    const qint64 firstBand = qint64(std::floor(area.top() / kRows));
    const qint64 lastBand = qint64(std::floor((area.bottom() - 1e-9) / kRows));
    const double reach = linePen.widthF() * scale + 2;
    // Band k shows the strip's columns x + 16k (rising lines) or x - 16k (falling ones).
    const double sign = rising ? 1 : -1;
    const double shiftA = sign * double(firstBand * kRows), shiftB = sign * double(lastBand * kRows);
    const int left = int(std::floor(area.left() + std::min(shiftA, shiftB) - reach));
    const int right = int(std::ceil(area.right() + std::max(shiftA, shiftB) + reach));
    if (right <= left || qint64(right - left) * kRows > 64LL * 1024 * 1024) return false;

    // The lattice's lines between the world rows yHigh and yLow (yHigh above) that cross the
    // columns from xFrom to xTo there; a line of the lattice's x (its x at the bottom) crosses
    // the row y at x + sign * (bottom - y).
    const QTransform back = device.inverted();
    const auto lattice = [&](double yHigh, double yLow, double xFrom, double xTo) {
        QVector<QLineF> lines;
        if (yLow <= yHigh) return lines;
        const double lowX = std::min(xFrom - sign * (bottom - yHigh), xFrom - sign * (bottom - yLow));
        const double highX = std::max(xTo - sign * (bottom - yHigh), xTo - sign * (bottom - yLow));
        const qint64 k0 = std::max<qint64>(0, qint64(std::floor((lowX - first) / spacing)));
        const qint64 k1 = qint64(std::floor((std::min(highX, last) - first) / spacing));
        for (qint64 k = k0; k <= k1; ++k) {
            const double x = first + double(k) * spacing;
            lines.append(QLineF(x + sign * (bottom - yLow), yLow, x + sign * (bottom - yHigh), yHigh));
        }
        return lines;
    };
    const auto worldY = [&](double row) { return back.map(QPointF(0, row)).y(); };
    const auto worldX = [&](double column) { return back.map(QPointF(column, 0)).x(); };
    // The strip holds the lines as if they ran on without end; the bands where they end (the
    // hatch's top and bottom rows) are stroked as they are, cut to the band.
    const double topRow = device.map(QPointF(0, top)).y(), bottomRow = device.map(QPointF(0, bottom)).y();
    const auto endsIn = [&](double rowTop, double rowBottom) {
        return (topRow > rowTop - reach && topRow < rowBottom + reach) ||
               (bottomRow > rowTop - reach && bottomRow < rowBottom + reach);
    };
    QImage strip(right - left, kRows, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter sp(&strip);
        sp.setRenderHints(p.renderHints());
        sp.setTransform(device * QTransform::fromTranslate(-left, 0));
        sp.setPen(linePen);
        sp.setBrush(Qt::NoBrush);
        const QVector<QLineF> lines =
            lattice(worldY(-reach), worldY(kRows + reach), worldX(left - reach), worldX(right + reach));
        if (!lines.isEmpty()) sp.drawLines(lines);
    }
    strip.setDevicePixelRatio(ratio);
    for (qint64 band = firstBand; band <= lastBand; ++band) {
        const double rowTop = double(band * kRows), rowBottom = rowTop + kRows;
        if (endsIn(rowTop, rowBottom)) {
            const QVector<QLineF> lines =
                lattice(std::max(top, worldY(rowTop - reach)), std::min(bottom, worldY(rowBottom + reach)),
                        worldX(area.left() - reach), worldX(area.right() + reach));
            if (lines.isEmpty()) continue;
            p.save();
            p.setClipRect(
                back.mapRect(QRectF(QPointF(area.left() - reach, rowTop), QPointF(area.right() + reach, rowBottom))),
                Qt::IntersectClip);
            p.setPen(linePen);
            p.drawLines(lines);
            p.restore();
            continue;
        }
        const double shift = sign * rowTop;
        p.save();
        p.setTransform(QTransform());
        p.drawImage(QPointF((left - shift) / ratio, rowTop / ratio), strip);
        p.restore();
    }
    return true;
}

void FloorplanPainter::drawWall(QPainter &p, const WallElement &wall, bool selected) const {
    p.setPen(pen(selected ? kWallSelected : kBlack87, wall.thickness, Qt::SquareCap));
    const QLineF line(wall.a, wall.b);
    drawLines(p, &line, 1);
    if (selected) drawWallHandles(p, wall);
}

void FloorplanPainter::drawWallHandles(QPainter &p, const WallElement &wall) const {
    drawGrabHandle(p, wall.a, kWallSelected, HandleKind::Corner);
    drawGrabHandle(p, wall.b, kWallSelected, HandleKind::Corner);
    const QPointF d = wall.b - wall.a;
    const double len = vectorLength(d);
    if (len > 0.001) {
        const QPointF n(-d.y() / len, d.x() / len);
        drawGrabHandle(p, (wall.a + wall.b) / 2.0 + n * (wall.thickness / 2.0), kWallEdgeHandle, HandleKind::Edge);
    }
}

const WallElement *FloorplanPainter::hostWall(const OpeningElement &opening) const {
    // The first wall of each id, found once per painter rather than by a walk per opening.
    if (!m_wallsIndexed) {
        m_wallsIndexed = true;
        for (const auto &e : m_elements)
            if (e->type() == ElementType::Wall && !m_walls.contains(e->id))
                m_walls.insert(e->id, static_cast<const WallElement *>(e.get()));
    }
    // Each opening's wall resolved once: a plan's openings are asked for it several times a frame.
    const auto known = m_hosts.constFind(&opening);
    if (known != m_hosts.constEnd()) return *known;
    const WallElement *w = m_walls.value(opening.wallId, nullptr);
    if (w && w->isMissing()) w = nullptr;
    m_hosts.insert(&opening, w);
    return w;
}

void FloorplanPainter::drawLines(QPainter &p, const QLineF *lines, qsizetype count) const {
    if (g_shapeByShape) p.drawLines(lines, int(count));
    else platform::drawLinesInBands(p, lines, count);
}

namespace {
QPointF normalOf(const QPointF &p1, const QPointF &p2) {
    const QPointF d = p2 - p1;
    const double len = vectorLength(d);
    if (len < 0.001) return {};
    return QPointF(-d.y() / len, d.x() / len);
}
}  // namespace

void FloorplanPainter::drawWindow(QPainter &p, const WindowElement &window, bool selected) const {
    const WallElement *wall = hostWall(window);
    if (!wall) return;
    const auto [p1, p2] = openingSegment(wall->a, wall->b, window.atT, window.width);
    const QColor colour = selected ? argb(0xFF03A9F4u) : argb(0xFF546E7Au);
    p.setPen(pen(colour, 4));
    const QLineF glass(p1, p2);
    drawLines(p, &glass, 1);
    const QPointF n = normalOf(p1, p2) * 4;
    p.setPen(pen(withOpacity(colour, 0.8), 2));
    const QLineF sill(p1 + n, p2 + n);
    drawLines(p, &sill, 1);
}

void FloorplanPainter::drawDoor(QPainter &p, const DoorElement &door, bool selected) const {
    const WallElement *wall = hostWall(door);
    if (!wall) return;
    const auto [p1, p2] = openingSegment(wall->a, wall->b, door.atT, door.width);
    const QColor colour = selected ? argb(0xFFFF5722u) : argb(0xFF4E342Eu);
    p.setPen(pen(colour, 4));
    p.drawLine(p1, p2);
    const QPointF hinge = door.swing == DoorSwing::Left ? p1 : p2;
    const QPointF free = door.swing == DoorSwing::Left ? p2 : p1;
    const double radius = vectorLength(free - hinge);
    const double startDeg = std::atan2(free.y() - hinge.y(), free.x() - hinge.x()) * 180 / std::numbers::pi;
    const QRectF box(hinge.x() - radius, hinge.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise with y up; on screen (y down) the leaf turns clockwise.
    QPainterPath arc;
    arc.arcMoveTo(box, -startDeg);
    arc.arcTo(box, -startDeg, -90);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(withOpacity(colour, 0.85), 2));
    p.drawPath(arc);
}

void FloorplanPainter::drawTable(QPainter &p, const TableInstanceElement &table, bool selected) const {
    p.save();
    p.translate(table.position);
    p.rotate(table.rotation * 180 / std::numbers::pi);
    p.translate(-table.position);
    const QRectF rect(table.position.x() - table.size.width() / 2, table.position.y() - table.size.height() / 2,
                      table.size.width(), table.size.height());
    p.setBrush(selected ? withOpacity(argb(0xFFFF9800u), 0.22) : withOpacity(kBlack, 0.08));
    p.setPen(pen(selected ? argb(0xFFEF6C00u) : withOpacity(kBlack, 0.55), selected ? 3 : 2));
    const QString shape = table.shape.toLower();
    if (shape == u"circle" || shape == u"round") {
        const double r = std::min(table.size.width(), table.size.height()) / 2;
        p.drawEllipse(table.position, r, r);
    } else {
        p.drawRoundedRect(rect, 10, 10);
    }
    if (!table.label.isEmpty()) {
        drawCentredText(p, table.label, planFont(14, 0), selected ? argb(0xFFE65100u) : kBlack87, table.size.width(),
                        Qt::AlignHCenter, table.position);
    }
    p.restore();
}

void FloorplanPainter::drawObject(QPainter &p, const SimpleObjectElement &object, bool selected) const {
    p.save();
    p.translate(object.position);
    p.rotate(object.rotation * 180 / std::numbers::pi);
    p.translate(-object.position);
    const QRectF rect(object.position.x() - object.size.width() / 2, object.position.y() - object.size.height() / 2,
                      object.size.width(), object.size.height());
    p.setBrush(selected ? withOpacity(argb(0xFF009688u), 0.18) : withOpacity(kBlack, 0.05));
    p.setPen(pen(selected ? argb(0xFF00695Cu) : withOpacity(kBlack, 0.45), selected ? 3 : 2));
    p.drawRoundedRect(rect, 10, 10);
    if (object.kind == SimpleObjectKind::Text && !object.text.value_or(QString()).trimmed().isEmpty()) {
        drawCentredText(p, *object.text, planFont(13, 0), selected ? argb(0xFF004D40u) : kBlack87, object.size.width(),
                        Qt::AlignLeft, object.position);
    }
    p.restore();
}

void FloorplanPainter::drawSelectionHandles(QPainter &p) const {
    if (m_selection.isEmpty()) return;
    for (const auto &e : m_elements) {
        if (!isSelected(*e)) continue;
        switch (e->type()) {
        case ElementType::Table:
        case ElementType::Object:
        case ElementType::Floor: {
            const auto &r = static_cast<const RectElement &>(*e);
            const QColor colour = e->type() == ElementType::Table    ? argb(0xFFEF6C00u)
                                  : e->type() == ElementType::Object ? argb(0xFF00695Cu)
                                                                     : argb(0xFF4E342Eu);
            drawRectHandles(p, r.position, r.size, colour, r.rotation);
            break;
        }
        case ElementType::Wall: drawWallHandles(p, static_cast<const WallElement &>(*e)); break;
        case ElementType::Door:
        case ElementType::Window: break;
        }
    }
}

void FloorplanPainter::drawRectHandles(QPainter &p, const QPointF &centre, const QSizeF &size, const QColor &colour,
                                       double rotation) const {
    const auto positions = rectHandlePositions(centre, size, rotation);
    for (size_t i = 0; i < kRectHandles.size(); ++i) {
        const RectHandle h = kRectHandles[i];
        drawGrabHandle(p, positions[i], colour, isCorner(h) ? HandleKind::Corner : HandleKind::Edge, true, h);
    }
}

void FloorplanPainter::drawGrabHandle(QPainter &p, const QPointF &position, const QColor &colour, HandleKind kind,
                                      bool showGlyph, RectHandle rectHandle) const {
    const double reach = handleHaloR(m_camera.scale) + 2;
    quint64 look =
        mixKey(mixKey(mixKey(quint64(colour.rgba()), quint64(kind)), quint64(showGlyph)), quint64(rectHandle));
    look = mixKey(mixKey(look, m_camera.scale), quint64(g_textCache));
    if (g_shapeByShape) {
        drawGrabHandleShapes(p, position, colour, kind, showGlyph, rectHandle);
        return;
    }
    handleSprites().draw(
        p, QRectF(position - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), look,
        [&](QPainter &sp) { drawGrabHandleShapes(sp, position, colour, kind, showGlyph, rectHandle); });
}

void FloorplanPainter::drawGrabHandleShapes(QPainter &p, const QPointF &position, const QColor &colour, HandleKind kind,
                                            bool showGlyph, RectHandle rectHandle) const {
    const double s = m_camera.scale;
    const double r = kind == HandleKind::Corner ? handleVisualRCorner(s) : handleVisualR(s);
    const double stroke = handleStrokeW(s);
    const double halo = handleHaloR(s);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(colour, 0.12));
    p.drawEllipse(position, halo, halo);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(withOpacity(kBlack, 0.18), stroke * 1.2));
    const double shadowR = r + 0.6 * stroke;
    p.drawEllipse(position, shadowR, shadowR);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(position, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(colour, stroke));
    p.drawEllipse(position, r, r);
    if (showGlyph) {
        const int px = int(std::round(std::clamp(12 / s, 7.0, 14.0)));
        drawCentredText(p, glyphOf(rectHandle), planFont(px, 0, QStringLiteral("DejaVu Sans")),
                        withOpacity(colour, 0.95), -1, Qt::AlignHCenter, position);
    }
}

void FloorplanPainter::drawModeHint(QPainter &p) const {
    const QString text = modeHintText(m_mode);
    const QFont font = planFont(12, 0.5);
    const QStaticText st = layoutText(text, font, -1, Qt::AlignLeft, 0.5);
    p.setFont(font);
    p.setPen(withOpacity(kBlack, 0.35));
    p.drawStaticText(QPointF(10, 10), st);
}

}  // namespace settings::tables
