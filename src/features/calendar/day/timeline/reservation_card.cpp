/*
 * Turns one reservation into a card that can be painted and hit-tested. The constructor works out
 * geometry, colours, equipment data and text lines once, in lane coordinates; paint() then only
 * shifts them by the lane's origin and picks the dense or the standard look. The text block cuts
 * its lines during layout and replays them when painting. Fonts, cut lines, hatch tiles and status
 * dots sit in static caches shared by all cards and without locks, so cards must be built and
 * painted on the GUI thread.
 */
#include "features/calendar/day/timeline/reservation_card.h"

#include "platform/ui/theme_tokens.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace calendar {

namespace {

// Fonts and their metrics are resolved once per size and weight: a busy day lays out hundreds
// of labels at a handful of sizes. Keyed by numbers (no text built per look-up); a new font
// family (another look) starts the cache afresh.
struct CachedFont {
    QFont font;
    QFontMetricsF metrics;
    // Filled from `metrics` right after construction, so that the layout loops read a plain
    // number.
    double height = 0;
};

// Sizes are rounded to whole pixels, so 10.6 and 11.2 share the entry for 11. Callers may keep the
// reference, even across a change of font family.
const CachedFont &cachedFont(double pixelSize, int weight) {
    static QHash<quint64, CachedFont *> cache;
    static QString cachedFamily;
    // QFont refuses a pixel size of zero or less, hence the lower bound of 1.
    const int px = std::max(1, int(std::lround(pixelSize)));
    const QString &family = platform::ThemeTokens::current().fontFamily;
    if (family != cachedFamily) {
        // Entries stay allocated: cut lines are keyed by their font's address.
        cache.clear();
        cachedFamily = family;
    }
    // The size fills the upper 32 bits and the weight the lower ones, so no two pairs share a key.
    const quint64 key = (quint64(quint32(px)) << 32) | quint32(weight);
    auto it = cache.constFind(key);
    if (it != cache.cend()) return **it;
    QFont f(family);
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    auto *entry = new CachedFont{f, QFontMetricsF(f), 0};
    entry->height = entry->metrics.height();
    cache.insert(key, entry);
    return *entry;
}

QFont fontOf(double pixelSize, int weight) { return cachedFont(pixelSize, weight).font; }

QStaticText staticTextUncached(const QString &text, const QFont &font) {
    QStaticText s(text);
    // Client and employee names are the owner's data: never read as markup.
    s.setTextFormat(Qt::PlainText);
    s.setPerformanceHint(QStaticText::AggressiveCaching);
    // Lays the text out now for this font and an unscaled painter. Drawn with another font or
    // scale, Qt has to lay it out again.
    s.prepare(QTransform(), font);
    return s;
}

// Cut and shaped lines by text, font and width: times, services and names repeat across lanes
// and days, and shaping is most of a card's layout. Bounded; emptied when full.
struct ShapedLine {
    // The text after cutting. Comparing it with the source text tells whether something was left
    // out.
    QString cut;
    QStaticText text;
    // The width of `cut`, not of the full text; the one-line layout places the next part by it.
    double advance = 0;
};

struct ShapedLineKey {
    QString text;
    const CachedFont *font;
    int width4;  // the width in quarter pixels
    bool operator==(const ShapedLineKey &o) const { return font == o.font && width4 == o.width4 && text == o.text; }
};

// Must hash no field that operator== leaves out, or equal keys would miss each other.
size_t qHash(const ShapedLineKey &k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.text, quintptr(k.font), k.width4);
}

// The reference points into the hash, and the next call may insert or clear. Copy what you need
// from the line before calling again, as both layout loops do.
const ShapedLine &shapedLine(const QString &text, const CachedFont &f, double width) {
    // Keys name their font by address: cached fonts are never freed, so an address is never
    // another font's.
    static QHash<ShapedLineKey, ShapedLine> cache;
    // Widths within about a quarter pixel share a line: 50.0 and 50.1 both give 200, while 50.2
    // gives 201.
    const ShapedLineKey key{text, &f, qRound(width * 4)};
    auto it = cache.constFind(key);
    if (it != cache.cend()) return *it;
    // Emptied before the new line goes in, so the line returned below survives.
    if (cache.size() > 8000) cache.clear();
    ShapedLine line;
    line.cut = f.metrics.elidedText(text, Qt::ElideRight, width);
    line.text = staticTextUncached(line.cut, f.font);
    line.advance = f.metrics.horizontalAdvance(line.cut);
    return *cache.insert(key, line);
}

// The hatch as a repeating tile: its stripes satisfy x + y = 11 k in card coordinates, so one
// 11 x 11 tile laid from the card's corner draws the same stripes as line by line, far faster.
const QPixmap &hatchTile(const QColor &color) {
    static QHash<QRgb, QPixmap> tiles;
    auto it = tiles.find(color.rgba());
    if (it != tiles.end()) return *it;
    QPixmap tile(11, 11);
    // A new pixmap's content is undefined until it is filled.
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(color.alphaF() * 0.24f);
    p.fillRect(tile.rect(), fill);
    QColor wide = color;
    wide.setAlphaF(color.alphaF() * 0.42f);
    for (int k = -1; k <= 2; ++k) {
        // Each line runs down to the left along x + y = 11 k; for k = 1 it is the tile's diagonal,
        // from (0, 11) to (11, 0).
        const QLineF line(QPointF(11 * k - 11, 11), QPointF(11 * k, 0));
        // The wide, fainter stroke goes first, so that the narrow one stays crisp on top of it.
        p.setPen(QPen(wide, 5.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(line);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(line);
    }
    // The painter has to let go of the pixmap before the pixmap is copied into the hash.
    p.end();
    return *tiles.insert(color.rgba(), tile);
}

// A status dot with its soft shadow, painted once per colour and size.
const QPixmap &statusDot(const QColor &color, const QColor &shadow, double d, qreal dpr) {
    // Numbers for a key: this runs once per painted card.
    static QHash<std::pair<quint64, quint64>, QPixmap> dots;
    // The first number packs the two colours, the second the size and pixel ratio in 64ths: d = 9
    // at a ratio of 1.5 gives 576 and 96.
    const auto key = std::pair((quint64(color.rgba()) << 32) | shadow.rgba(),
                               (quint64(quint32(std::lround(d * 64))) << 32) | quint32(std::lround(dpr * 64)));
    auto it = dots.find(key);
    if (it != dots.end()) return *it;
    // Leaves 2 px around the dot for its shadow, which paintStandard() allows for when placing it.
    // With d = 9 and a ratio of 1.5, the side of 13 becomes 19.5 and is rounded up to 20 device
    // pixels.
    const double side = d + 4;
    QPixmap pm(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    // The shadow reaches 1.5 px past the dot at the sides, 0.5 above and 2 below, so it seems to
    // fall downwards.
    p.drawEllipse(QRectF(0.5, 1.5, d + 3, d + 2.5));
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, d, d));
    p.end();
    return *dots.insert(key, pm);
}

void paintHatch(QPainter &painter, const QRectF &r, const QColor &color) {
    // The tile laid from the card's corner (a brush origin, the raster engine's fast path).
    const QPointF oldOrigin = painter.brushOrigin();
    painter.setBrushOrigin(r.topLeft());
    painter.fillRect(r, QBrush(hatchTile(color)));
    // Restored so that later pattern fills on this painter keep their own alignment.
    painter.setBrushOrigin(oldOrigin);
}

// Draws white text on a rounded pill that grows from its centre. It leaves its own pen, brush and
// font on the painter, so callers set theirs again afterwards.
void paintPill(QPainter &painter, const QPointF &center, const QString &text, const QColor &bg, double minSide,
               double padH, double padV, double fontSize, int weight, const std::optional<QColor> &shadow) {
    const QFont f = fontOf(fontSize, weight);
    const QFontMetricsF fm(f);
    // A short text gets a circle: an advance of 7 with padH 5 needs 17, which minSide 20 raises to
    // 20, and the height is usually raised the same way.
    const double w = std::max(minSide, fm.horizontalAdvance(text) + 2 * padH);
    const double h = std::max(minSide, fm.height() + 2 * padV);
    const QRectF pill(center.x() - w / 2, center.y() - h / 2, w, h);
    painter.setPen(Qt::NoPen);
    if (shadow) {
        painter.setBrush(*shadow);
        painter.drawRoundedRect(pill.translated(0, 1).adjusted(-1, -1, 1, 1), h / 2 + 1, h / 2 + 1);
    }
    painter.setBrush(bg);
    painter.drawRoundedRect(pill, h / 2, h / 2);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace

namespace detail {

// The colours come from the theme in use; `dark` only picks the muted colour and the stronger set
// of alphas. In the light look the alphas keep the struct's defaults.
ReservationCardVisuals ReservationCardVisuals::of(bool dark) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    ReservationCardVisuals v;
    v.surface = t.sheetCard;
    v.text = t.sheetText;
    v.muted = dark ? t.sheetTextSecondary : t.sheetMuted;
    v.hatch = t.hatch;
    if (dark) {
        v.outlineAlpha = 0.34;
        v.statusStripFillAlpha = 0.16;
        v.statusStripLineAlpha = 0.30;
        v.statusShadowAlpha = 0.24;
        v.equipmentBandAlpha = 0.52;
    }
    return v;
}

}  // namespace detail

void ReservationTextBlock::layout(const detail::ReservationTexts &texts, const QSizeF &size, bool dense,
                                  const std::optional<QColor> &textColor, bool /*dark: the theme in use decides*/) {
    // A block can be laid out again, so the old lines go first; the early return below then leaves
    // it empty rather than stale.
    m_lines.clear();
    m_size = size;
    m_overflows = false;
    m_layout = detail::reservationTextLayout(texts, size.width(), size.height(), dense);
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    // A given text colour replaces all three theme colours, and the lesser lines become fainter
    // shades of it.
    const QColor main = textColor ? *textColor : t.sheetText;
    const QColor secondary = textColor ? platform::ThemeTokens::withAlpha(*textColor, 0.82) : t.sheetTextSecondary;
    const QColor tertiary = textColor ? platform::ThemeTokens::withAlpha(*textColor, 0.72) : t.sheetMuted;
    // Filled before the size check, so that a card too small for any text still has its tooltip.
    m_tooltip = QStringList{texts.time, texts.client};
    if (!texts.service.isEmpty()) m_tooltip << texts.service;
    if (!texts.segment.isEmpty()) m_tooltip << texts.segment;

    const double pad = dense ? 2 : 4;
    const double width = std::max(0.0, size.width() - 2 * pad);
    if (width <= 0 || size.height() <= 0) return;
    const CachedFont &title = cachedFont(m_layout.titleSize, 800);
    const CachedFont &secondaryCached = cachedFont(m_layout.secondarySize, 600);
    const CachedFont &tertiaryCached = cachedFont(m_layout.tertiarySize, 600);
    if (m_layout.multiLine) {
        struct Item {
            QString text;
            const CachedFont *font;
            int weight;
            QColor color;
        };
        QList<Item> items{{texts.time, &tertiaryCached, 600, tertiary}, {texts.client, &title, 800, main}};
        if (!texts.service.isEmpty()) items.append({texts.service, &secondaryCached, 600, secondary});
        if (m_layout.segmentLine) items.append({texts.segment, &secondaryCached, 600, secondary});
        double total = 0;
        // Lines are set at 92 % of the font height. Three lines of height 15 take 13.8 each, 41.4
        // in all, and start at 9.3 in a card 60 px high.
        for (const Item &i : items) total += i.font->height * 0.92;
        // When the lines do not fit, they start at the top, so the time and client stay and the
        // later lines are lost.
        double y = std::max(0.0, (size.height() - total) / 2);
        for (const Item &i : items) {
            const double fontHeight = i.font->height;
            const double lineHeight = fontHeight * 0.92;
            if (y >= size.height()) break;
            const ShapedLine &line = shapedLine(i.text, *i.font, width);
            // The full font height is centred on the tighter line, so a 15 px font sits 0.6 px
            // above y. A first line at y = 0 therefore sticks out and turns the clip on.
            const QPointF at(pad, y - (fontHeight - lineHeight) / 2);
            if (at.y() < 0 || at.y() + fontHeight > size.height()) m_overflows = true;
            m_lines.append({line.text, i.font->font, i.color, at});
            y += lineHeight;
        }
        return;
    }
    // One line: time · client · service · segment, cut where the width ends.
    struct Part {
        QString text;
        const CachedFont *font;
        int weight;
        QColor color;
    };
    const QString dot = QStringLiteral(" · ");
    QList<Part> parts{{texts.time, &tertiaryCached, 600, tertiary},
                      {dot, &secondaryCached, 600, secondary},
                      {texts.client, &title, 800, main}};
    if (!texts.service.isEmpty())
        parts << Part{dot, &secondaryCached, 600, secondary} << Part{texts.service, &secondaryCached, 600, secondary};
    if (!texts.segment.isEmpty())
        parts << Part{dot, &secondaryCached, 600, secondary} << Part{texts.segment, &secondaryCached, 600, secondary};
    double x = pad;
    const double right = pad + width;
    const double lineHeight = title.height;
    // Each part may use all the width still left, so the earlier parts win when space runs short.
    for (const Part &p : parts) {
        if (x >= right) break;
        const double fontHeight = p.font->height;
        const ShapedLine &line = shapedLine(p.text, *p.font, right - x);
        if (line.cut.isEmpty()) break;
        // Centres each part on the title's line height: with a height of 20, a title of 15 and a
        // part of 12, y is 2.5 + 1.5 = 4.
        const double y = (size.height() - lineHeight) / 2 + (lineHeight - fontHeight) / 2;
        if (y < 0 || y + fontHeight > size.height()) m_overflows = true;
        m_lines.append({line.text, p.font->font, p.color, QPointF(x, y)});
        x += line.advance;
        // A cut part already ends in an ellipsis; nothing may follow it, even if a few pixels
        // remain.
        if (line.cut != p.text) break;
    }
}

void ReservationTextBlock::paint(QPainter &painter, const QPointF &topLeft) const {
    // Clipping costs time, so it is used only when layout() found a line that sticks out.
    // Intersecting keeps the caller's own clip in force.
    if (m_overflows) {
        painter.save();
        painter.setClipRect(QRectF(topLeft, m_size), Qt::IntersectClip);
    }
    // Neighbouring lines often share a font or a colour; setting them again is not free.
    const QFont *font = nullptr;
    // Both pointers start null, so the first line sets font and pen whatever the painter held
    // before.
    const QColor *color = nullptr;
    for (const Line &l : m_lines) {
        if (!font || !(*font == l.font)) painter.setFont(l.font);
        if (!color || *color != l.color) painter.setPen(l.color);
        font = &l.font;
        color = &l.color;
        painter.drawStaticText(topLeft + l.offset, l.text);
    }
    if (m_overflows) painter.restore();
}

// The geometry comes first, since background, text colour and strip width are taken from it. A
// card that is not visible stops early with no equipment data or text, which is why paint() and
// hitTest() check the same flag.
ReservationCard::ReservationCard(const ReservationBlock &block, const ReservationCardInputs &inputs)
    : m_block(block), m_in(inputs) {
    m_geometry = detail::reservationCardGeometry(block, inputs.day, inputs.laneWidth, inputs.hourHeight,
                                                 inputs.visibleStartMinute, inputs.visibleEndMinute,
                                                 inputs.employeeColor, inputs.dense, inputs.selected, inputs.dark);
    m_visuals = detail::ReservationCardVisuals::of(inputs.dark);
    m_background = m_geometry.customFill ? *m_geometry.customFill : m_visuals.surface;
    m_rect = QRectF(0, m_geometry.top, inputs.laneWidth, m_geometry.height);
    if (!m_geometry.visible) return;

    const int s0 = detail::minuteOnDay(block.start, inputs.day);
    const int e0 = detail::minuteOnDay(block.end, inputs.day);
    m_equipment.start = block.start;
    m_equipment.end = block.end;
    // The minutes are held to the visible window, while `start` and `end` above keep the real
    // times. A block from minute 390 to 480 in a window that begins at 420 gets 420 to 480.
    m_equipment.startMin = std::max(s0, inputs.visibleStartMinute);
    m_equipment.endMin = std::min(e0, inputs.visibleEndMinute);
    m_equipment.segments = block.equipmentSegments;
    m_equipment.legacyEquipmentIds = block.legacyEquipmentIds;
    m_equipment.colorsById = inputs.equipmentColors;
    m_equipment.baseColor = m_background;
    m_equipment.alpha = m_visuals.equipmentBandAlpha;

    const detail::ReservationTexts texts = detail::reservationTexts(block, inputs.english);
    // A standard label gets what the 6 px stripe and the status strip leave: 90 px of a 120 px
    // lane with a 24 px strip. paintStandard() computes the same area as `main`, so change both
    // together.
    const QSizeF textSize =
        inputs.dense ? m_rect.size()
                     : QSizeF(std::max(0.0, inputs.laneWidth - 6 - m_geometry.statusStripWidth), m_rect.height());
    m_text.layout(texts, textSize, inputs.dense, m_geometry.textOnFill, inputs.dark);
}

// The status area in lane coordinates. Dense cards use the bottom right corner, at most 18 px each
// way and less on a smaller card; the others use the whole strip at the right.
QRectF ReservationCard::statusRect() const {
    if (m_in.dense) {
        const double w = std::min(m_in.laneWidth, 18.0);
        const double h = std::min(m_rect.height(), 18.0);
        return QRectF(m_rect.right() - w, m_rect.bottom() - h, w, h);
    }
    return QRectF(m_rect.right() - m_geometry.statusStripWidth, m_rect.top(), m_geometry.statusStripWidth,
                  m_rect.height());
}

// Expects a point in lane coordinates. With status taps off, a dense card's corner counts as body;
// a standard card reports its strip whatever that setting is.
ReservationCard::Part ReservationCard::hitTest(const QPointF &p) const {
    if (!m_geometry.visible || !m_rect.contains(p)) return Part::None;
    if (statusRect().contains(p) && (!m_in.dense || m_in.statusTapEnabled)) return Part::Status;
    return Part::Body;
}

QString ReservationCard::tooltipText() const {
    if (m_in.dense) return {};
    return m_text.tooltipLines().join(QLatin1Char('\n'));
}

void ReservationCard::paint(QPainter &painter, const QPointF &laneOrigin, double opacity) const {
    if (!m_geometry.visible) return;
    // Everything stays inside the card (the label clips itself when it must), so no clip here.
    const double oldOpacity = painter.opacity();
    // Multiplied with the painter's opacity, so fading adds up: 0.5 on a painter already at 0.5
    // paints at 0.25.
    if (opacity < 1.0) painter.setOpacity(oldOpacity * opacity);
    const QRectF r = m_rect.translated(laneOrigin);
    if (m_in.dense) paintDense(painter, r);
    else paintStandard(painter, r);
    // The outline on top of everything, inside the card.
    const double w = m_geometry.outlineWidth;
    painter.setPen(QPen(m_geometry.outlineColor, w));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle is drawn in by half the pen's width: 1 px for
    // a 2 px outline. Otherwise the stroke would leave rect(), which the lanes overlay uses to
    // work out what to repaint.
    painter.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    painter.setOpacity(oldOpacity);
}

// Paints from back to front: fill, employee stripe, equipment, hatch, label and status strip. The
// label comes after the hatch so that the stripes do not cross the text.
void ReservationCard::paintStandard(QPainter &painter, const QRectF &r) const {
    const auto &g = m_geometry;
    painter.fillRect(r, m_background);
    painter.fillRect(QRectF(r.left(), r.top(), 6, r.height()), g.customFill ? *g.customFill : m_in.employeeColor);
    const QRectF main(r.left() + 6, r.top(), std::max(0.0, r.width() - 6 - g.statusStripWidth), r.height());
    if (!m_block.equipmentSegments.isEmpty() || !m_block.legacyEquipmentIds.isEmpty()) {
        painter.save();
        // The equipment painter is given only a size, so the origin is moved to the area's corner
        // for it.
        painter.translate(main.topLeft());
        m_equipment.paint(painter, main.size());
        painter.restore();
    }
    if (m_block.isManualClient || m_block.isImported) paintHatch(painter, main, m_visuals.hatch);
    m_text.paint(painter, main.topLeft());

    // The same area as statusRect(), moved to the lane's origin, so a tap lands where the strip is
    // seen.
    const QRectF strip(r.right() - g.statusStripWidth, r.top(), g.statusStripWidth, r.height());
    painter.fillRect(strip, g.customFill
                                ? *g.customFill
                                : platform::ThemeTokens::withAlpha(g.statusColor, m_visuals.statusStripFillAlpha));
    painter.fillRect(QRectF(strip.left(), strip.top(), 1, strip.height()),
                     g.textOnFill ? platform::ThemeTokens::withAlpha(*g.textOnFill, 0.32)
                                  : platform::ThemeTokens::withAlpha(g.statusColor, m_visuals.statusStripLineAlpha));
    const QColor shadow = platform::ThemeTokens::withAlpha(g.statusColor, m_visuals.statusShadowAlpha);
    if (g.unreadBadge) {
        paintPill(painter, strip.center(), g.unreadText, g.statusColor, g.compact ? 18 : 20, g.compact ? 4 : 5,
                  g.compact ? 2 : 3, g.compact ? 10 : 11, 700, shadow);
    } else {
        const double d = g.compact ? 8 : 9;
        // The dot is cached for the device's own pixel ratio, which keeps it sharp on scaled
        // screens.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The extra 2 px is the pixmap's margin: for d = 9 it starts 6.5 px before the centre,
        // which puts the dot itself on it.
        painter.drawPixmap(QPointF(strip.center().x() - d / 2 - 2, strip.center().y() - d / 2 - 2),
                           statusDot(g.statusColor, shadow, d, dpr));
    }
}

// The dense look has no employee stripe or status strip, so equipment, hatch and label use the
// whole card. With equipment the plain fill is left out, as the equipment painter holds the
// background as its base colour.
void ReservationCard::paintDense(QPainter &painter, const QRectF &r) const {
    const auto &g = m_geometry;
    if (!m_block.equipmentSegments.isEmpty() || !m_block.legacyEquipmentIds.isEmpty()) {
        painter.save();
        painter.translate(r.topLeft());
        m_equipment.paint(painter, r.size());
        painter.restore();
    } else {
        painter.fillRect(r, m_background);
    }
    if (m_block.isManualClient || m_block.isImported) paintHatch(painter, r, m_visuals.hatch);
    m_text.paint(painter, r.topLeft());
    if (g.denseBadgeShown) {
        const QFont f = fontOf(6, 800);
        // Repeats paintPill()'s own width, minimum 10 and 2 px of padding a side, to place the
        // pill's right edge 1 px inside the card. A change to the arguments below must be made
        // here too.
        const double w = std::max(10.0, QFontMetricsF(f).horizontalAdvance(g.denseUnreadText) + 4);
        paintPill(painter, QPointF(r.right() - 1 - w / 2, r.top() + 1 + 5), g.denseUnreadText,
                  platform::ThemeTokens::current().negative, 10, 2, 0, 6, 800, std::nullopt);
    }
    // statusRect() is in lane coordinates, so it is moved by the distance between the card's own
    // place and where it is painted now.
    const QRectF corner = statusRect().translated(r.topLeft() - m_rect.topLeft());
    painter.save();
    painter.translate(corner.topLeft());
    // Smooths the triangle's slanted edge; the restore below puts the painter's earlier setting
    // back before the outline is drawn.
    painter.setRenderHint(QPainter::Antialiasing, true);
    detail::StatusCornerTrianglePainter{g.customFill ? *g.customFill : g.statusColor, g.cornerSide}.paint(
        painter, corner.size());
    painter.restore();
}

}  // namespace calendar
