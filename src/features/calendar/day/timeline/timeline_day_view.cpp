/*
 * Shows one day as a row of employee lanes beside an hour column and below a legend, and turns
 * mouse, wheel and drag input into callbacks. New data and resizes go through relayout, which
 * works out the sizes, lays out the cards and notes the lanes to paint again. Painting brings a
 * cached pixmap of grid and cards up to date, copies the exposed part, and draws the selection,
 * drop mark and time line over it. Painting and hit testing share lanesOrigin and lanesViewport. A
 * pressed card is remembered by document id and start, not by index, because the lanes may be laid
 * out anew before the button is released.
 */
#include "features/calendar/day/timeline/timeline_day_view.h"

#include "features/calendar/day/timeline/manual_selection_painter.h"
#include "platform/desktop/clock.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QMimeData>
#include <QtCore/QUuid>
#include <QtGui/QDrag>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace calendar {

namespace {

struct TimelineColors {
    QColor chip, lanesBackground, working, offHours, frame, lines, label;

    static TimelineColors current() {
        const platform::ThemeTokens &t = platform::ThemeTokens::current();
        return {t.timelineChip,  t.timelineLanes, t.timelineWorking, t.timelineOffHours,
                t.timelineFrame, t.timelineLines, t.timelineLabel};
    }
};

bool dark() { return platform::ThemeTokens::current().isDark(); }

// The raster engine hands fills and blits taller than about a hundred lines to its thread pool;
// waking those threads costs more than the copy on a busy machine. Bands keep it on this thread.
constexpr double kBand = 90;

// Copies `source` (logical coordinates of `pm`) to `topLeft`, in bands, pixel for pixel.
void drawPixmapBanded(QPainter &p, const QPoint &topLeft, const QPixmap &pm, const QRect &source) {
    const qreal dpr = pm.devicePixelRatio();
    const int band = int(kBand);
    for (int y = 0; y < source.height(); y += band) {
        const int h = std::min(band, source.height() - y);
        // At a ratio of 1, logical and pixmap pixels are the same and whole numbers will do.
        // Otherwise the source rectangle must be given in the pixmap's own pixels: at ratio 2, a
        // strip 100 wide is read from 200 pixels, while the target stays logical.
        if (dpr == 1.0) {
            p.drawPixmap(QPoint(topLeft.x(), topLeft.y() + y), pm,
                         QRect(source.left(), source.top() + y, source.width(), h));
        } else {
            p.drawPixmap(QRectF(topLeft.x(), topLeft.y() + y, source.width(), h), pm,
                         QRectF(source.left() * dpr, (source.top() + y) * dpr, source.width() * dpr, h * dpr));
        }
    }
}

// A lane's columns of whole pixels: lanes meet where their rounded edges meet.
QRect laneColumns(int index, double laneWidth, double height) {
    // Both edges are rounded from the same products, so one lane's right edge is the next one's
    // left. Lanes 33.4 wide cover columns 0 to 33, 33 to 67 and 67 to 100; rounding the width
    // alone would leave gaps or overlaps.
    const int left = int(std::lround(index * laneWidth));
    const int right = int(std::lround((index + 1) * laneWidth));
    return QRect(left, 0, std::max(0, right - left), int(std::ceil(height)));
}

void fillBanded(QPainter &p, const QRectF &r, const QBrush &brush) {
    for (double y = 0; y < r.height(); y += kBand)
        p.fillRect(QRectF(r.left(), r.top() + y, r.width(), std::min(kBand, r.height() - y)), brush);
}

bool sameIds(const QList<EmployeeMini> &a, const QList<EmployeeMini> &b) {
    // Compares colour and display name as well as the id, and in order: a renamed, recoloured or
    // moved employee makes the lists differ.
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].color != b[i].color || a[i].displayName != b[i].displayName) return false;
    }
    return true;
}

// Everything but the reservations and the selection: a change of these repaints the whole view.
bool sameFrame(const TimelineDayData &a, const TimelineDayData &b) {
    return a.day == b.day && a.hourHeight == b.hourHeight && a.timeColumnWidth == b.timeColumnWidth &&
           a.snapMinutes == b.snapMinutes && a.visibleStartHour == b.visibleStartHour &&
           a.visibleEndHour == b.visibleEndHour && a.showCurrentTimeLine == b.showCurrentTimeLine &&
           sameIds(a.employees, b.employees) && a.maxVisibleEmployees == b.maxVisibleEmployees &&
           a.legendHeight == b.legendHeight && a.dense == b.dense && a.compactHourLabels == b.compactHourLabels &&
           a.statusTapEnabled == b.statusTapEnabled && a.compactLegend == b.compactLegend &&
           a.equipmentColors == b.equipmentColors && a.english == b.english;
}

}  // namespace

TimelineDayView::TimelineDayView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timelineDayView"));
    setAcceptDrops(true);
    // Move events then arrive only while a button is held, which is what the panning and dragging
    // in mouseMoveEvent work from.
    setMouseTracking(false);
    // Qt no longer clears the background before painting, so paintEvent has to cover every exposed
    // pixel itself; it does so with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(kLongPressMs);
    connect(&m_longPressTimer, &QTimer::timeout, this, &TimelineDayView::onLongPress);
    m_horizontal.attach();
    connect(&m_horizontal, &platform::ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

TimelineDayView::~TimelineDayView() {
    if (m_vertical) m_vertical->detach();
}

void TimelineDayView::setScrollController(platform::ScrollController *vertical) {
    // Setting the same controller again must not attach a second time, since detach is called once
    // for it.
    if (m_vertical == vertical) return;
    if (m_vertical) {
        disconnect(m_vertical, nullptr, this, nullptr);
        m_vertical->detach();
    }
    m_vertical = vertical;
    if (m_vertical) {
        m_vertical->attach();
        connect(m_vertical, &platform::ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
        updateScrollDimensions();
    }
}

QString TimelineDayView::dragMimeType() { return QStringLiteral("application/x-zentavo-calendar-card"); }

void TimelineDayView::setData(TimelineDayData data) {
    // This and the old selection have to be read before the new data is moved into m_data.
    const bool frameSame = sameFrame(m_data, data);
    const auto oldSelection =
        std::tuple(m_data.selectionEmployeeId, m_data.selectionStartMinute, m_data.selectionEndMinute);
    const QString oldSelectionLane = m_data.selectionEmployeeId.value_or(QString());
    if (sameIds(m_employees, data.employees)) data.employees = m_employees;  // keeps the base layer's key
    else m_employees = data.employees;
    m_data = std::move(data);
    // Leaves the region of the changed lanes in m_lastDirty, which the code below either widens to
    // the whole view or extends by the selection's lanes.
    relayout(true);
    if (!frameSame) {
        m_lastDirty = QRegion(rect());
        update();
        return;
    }
    QRegion dirty = m_lastDirty;
    const auto newSelection =
        std::tuple(m_data.selectionEmployeeId, m_data.selectionStartMinute, m_data.selectionEndMinute);
    // The selection is painted over the cached lanes, so moving it needs no new card pixels, just
    // an update of two lanes: the one it left, to clear the old mark, and the one it is on now.
    if (oldSelection != newSelection) {
        for (int i = 0; i < m_employees.size(); ++i) {
            if (m_employees.at(i).id == oldSelectionLane ||
                (m_data.selectionEmployeeId && m_employees.at(i).id == *m_data.selectionEmployeeId))
                dirty += laneRect(i);
        }
    }
    m_lastDirty = dirty;
    if (!dirty.isEmpty()) update(dirty);
}

// Returns the view to its starting state. Dropping the payloads means a drag still under way finds
// no block for its token and is refused by dropLaneFor.
void TimelineDayView::resetState() {
    m_horizontal.jumpTo(0);
    m_layerStale = true;
    m_dragPayloads.clear();
    m_draggingKey.reset();
    m_dropLane = -1;
    m_longPressTimer.stop();
    m_pressed = false;
    update();
}

void TimelineDayView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No dirty region is gathered here, because the whole view is updated anyway.
    relayout(false);
    update();
}

// The part of the widget where lanes may show: 8 pixels after the time column, and 12 short of the
// right edge, which leaves room for the vertical scrollbar. A view 800 wide with a time column of
// 60 gives lanes from x 68 to 788.
QRectF TimelineDayView::lanesViewport() const {
    const double left = m_data.timeColumnWidth + 8;
    return QRectF(left, dayTop(), std::max(0.0, width() - m_data.timeColumnWidth - 8 - 12),
                  std::max(0.0, height() - dayTop()));
}

// Where the lanes' own (0, 0) falls on the widget after scrolling, with 10 pixels of space above
// the first hour line. Subtracting it turns a mouse position into lane content coordinates.
QPointF TimelineDayView::lanesOrigin() const {
    const double v = m_vertical ? m_vertical->offset() : 0;
    // Whole pixels: the cached layer is then copied, never resampled.
    return QPointF(std::round(m_data.timeColumnWidth + 8 - m_horizontal.offset()), std::round(dayTop() + 10 - v));
}

void TimelineDayView::relayout(bool dataChanged) {
    // Out-of-range hours are pulled in and at least one row is kept, so a window from 22 to 7
    // becomes a single row and later divisions and sizes stay usable.
    m_start = std::clamp(m_data.visibleStartHour, 0, 23);
    m_end = std::clamp(m_data.visibleEndHour, 1, 24);
    m_rows = std::max(1, m_end - m_start);
    const double viewportWidth = std::max(0.0, width() - m_data.timeColumnWidth - 8 - 12);
    const double availableGrid = std::max(0.0, std::max(0.0, height() - m_data.legendHeight - 4) - 10);
    m_hourHeight = calculateAdaptiveTimelineHourHeight(m_rows, availableGrid, m_data.hourHeight);
    m_gridHeight = m_rows * m_hourHeight;
    m_laneWidth =
        calculateAdaptiveTimelineLaneWidth(int(m_employees.size()), m_data.maxVisibleEmployees, viewportWidth);
    m_lanesTotalWidth = m_laneWidth * m_employees.size();
    // The half pixel keeps tiny rounding excess from turning on sideways scrolling and its
    // scrollbar.
    m_overflow = m_lanesTotalWidth > viewportWidth + 0.5;

    LanesOverlayInputs in;
    in.day = m_data.day;
    in.hourHeight = m_hourHeight;
    in.laneWidth = m_laneWidth;
    in.visibleStartHour = m_start;
    in.visibleEndHour = m_end;
    in.snapMinutes = m_data.snapMinutes;
    in.dense = m_data.dense;
    in.statusTapEnabled = m_data.statusTapEnabled;
    in.selectedReservationDocId = m_data.selectedReservationDocId;
    in.equipmentColors = m_data.equipmentColors;
    in.dark = dark();
    in.english = m_data.english;
    const QList<LaneChange> changed = m_overlay.layout(m_employees, m_data.reservations, in);
    QRegion dirty;
    // In m_dirtyLanes an empty rectangle stands for the whole lane, and any other is a part in
    // lane coordinates. Two waiting parts, y 10 to 30 and y 40 to 60, become one from 10 to 60; a
    // part joined with a whole lane stays empty, that is, whole. Entries stay until
    // ensureLanesLayer has painted them, possibly over several layouts.
    for (const LaneChange &change : changed) {
        const int i = change.lane;
        const auto known = m_dirtyLanes.constFind(i);
        // A lane already waiting to be painted whole stays whole; parts add up.
        QRectF part = change.area ? *change.area : QRectF();
        if (known != m_dirtyLanes.cend()) part = (known->isEmpty() || part.isEmpty()) ? QRectF() : known->united(part);
        m_dirtyLanes.insert(i, part);
        if (!dataChanged) continue;
        if (change.area) {
            // The changed area is relative to its lane, so it moves by the lane's place and the
            // scroll offset before it becomes a widget region.
            const QRectF r = change.area->translated(lanesOrigin() + QPointF(i * m_laneWidth, 0));
            dirty += r.intersected(lanesViewport()).toAlignedRect().adjusted(-1, -1, 1, 1);
        } else {
            dirty += laneRect(i);
        }
    }
    m_lastDirty = dirty;
    updateScrollDimensions();
}

void TimelineDayView::updateScrollDimensions() {
    const double viewportWidth = std::max(0.0, width() - m_data.timeColumnWidth - 8 - 12);
    // The furthest offset is the content less the viewport, or zero when all fits: lanes 900 wide
    // in a viewport of 720 scroll by up to 180. The vertical extent also counts the 10 pixels
    // above the first hour.
    m_horizontal.setDimensions(std::max(0.0, m_lanesTotalWidth - viewportWidth), viewportWidth);
    if (m_vertical) {
        const double viewport = std::max(0.0, height() - dayTop());
        m_vertical->setDimensions(std::max(0.0, m_gridHeight + 10 - viewport), viewport);
    }
}

QRect TimelineDayView::laneRect(int laneIndex) const {
    const QPointF o = lanesOrigin();
    const QRectF lane(o.x() + laneIndex * m_laneWidth, o.y(), m_laneWidth, m_gridHeight);
    return lane.intersected(lanesViewport()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRectF TimelineDayView::cardRect(int laneIndex, int cardIndex) const {
    const auto &lane = m_overlay.lanes().at(laneIndex);
    return lane.cards.at(cardIndex).rect().translated(lanesOrigin() + QPointF(laneIndex * m_laneWidth, 0));
}

// The middle of a lane at a given minute of the day. With the window starting at 7 and 72 pixels
// an hour, minute 570 lies 180 pixels below the origin. The minute is not limited to the window.
QPointF TimelineDayView::pointForMinute(int laneIndex, double minute) const {
    return lanesOrigin() + QPointF((laneIndex + 0.5) * m_laneWidth, (minute - m_start * 60) * m_hourHeight / 60.0);
}

// Provides m_base, the hours, grid and lane lines without cards. The painter values built here are
// also the cache key: a kept layer is reused when its size and pixel ratio match and none of its
// painters asks for a repaint. A reused or new base marks m_layer stale, since the cards must then
// be painted over different pixels.
void TimelineDayView::ensureBaseLayer() {
    const TimelineColors c = TimelineColors::current();
    EmployeeWorkingHoursPainter hours{QDateTime(m_data.day, QTime(0, 0)),
                                      m_employees,
                                      m_laneWidth,
                                      m_hourHeight,
                                      m_start,
                                      m_end,
                                      c.working,
                                      c.offHours};
    TimeGridPainter grid{m_hourHeight, m_start, m_end, m_data.snapMinutes, c.lines};
    EmployeeLaneGridPainter lanes{m_laneWidth, int(m_employees.size()), platform::ThemeTokens::current().divider};
    const qreal dpr = devicePixelRatioF();
    const QSize size(int(std::ceil(m_lanesTotalWidth * dpr)), int(std::ceil(m_gridHeight * dpr)));
    // With no lanes the size is empty, and a QPixmap of empty size is null and cannot be painted
    // on, so one pixel stands in.
    const QSize pixmapSize = size.isEmpty() ? QSize(1, 1) : size;
    auto matches = [&](const BaseLayer &b) {
        return b.pixmap.size() == pixmapSize && b.pixmap.devicePixelRatio() == dpr && !hours.shouldRepaint(b.hours) &&
               !grid.shouldRepaint(b.grid) && !lanes.shouldRepaint(b.lanes);
    };
    for (int i = 0; i < m_baseLayers.size(); ++i) {
        if (!matches(m_baseLayers.at(i))) continue;
        // The first entry is the one m_base already holds, so the lanes layer over it stays valid.
        if (i == 0) return;
        // A day shown a moment ago: its base comes back without painting.
        m_baseLayers.move(i, 0);
        m_base = m_baseLayers.first().pixmap;
        m_layerStale = true;
        return;
    }
    QPixmap base(pixmapSize);
    base.setDevicePixelRatio(dpr);
    base.fill(c.lanesBackground);
    QPainter p(&base);
    const QSizeF area(m_lanesTotalWidth, m_gridHeight);
    // Each pass paints the full layers, but the clip lets through one band, which keeps the fills
    // below the height that would wake the raster threads.
    for (double y = 0; y < m_gridHeight; y += kBand) {
        p.setClipRect(QRectF(0, y, m_lanesTotalWidth, kBand));
        hours.paint(p, area);
        grid.paint(p, area);
        lanes.paint(p, area);
    }
    p.end();
    // Kept ones of another size or lane list will not match again.
    m_baseLayers.removeIf([&](const BaseLayer &b) {
        return b.pixmap.size() != pixmapSize || b.hours.employees.constData() != m_employees.constData();
    });
    // Newest first, so the trimming below drops the layer used longest ago. The removal above
    // compares the employee lists by storage address, which is why setData keeps the old list when
    // an equal one arrives.
    m_baseLayers.prepend({base, hours, grid, lanes});
    while (m_baseLayers.size() > kKeptBaseLayers) m_baseLayers.removeLast();
    m_base = base;
    m_layerStale = true;
}

// Brings m_layer, the base with the cards painted on it, up to date. A stale layer is copied
// afresh and has all its lanes marked; otherwise just the marked lanes, or parts of them, are
// painted again. The scroll position matters only for which lanes are left for later.
void TimelineDayView::ensureLanesLayer() {
    ensureBaseLayer();
    if (m_layer.size() != m_base.size() || m_layer.devicePixelRatio() != m_base.devicePixelRatio()) m_layerStale = true;
    const auto &lanes = m_overlay.lanes();
    if (m_layerStale) {
        m_layer = m_base.copy();
        m_layer.setDevicePixelRatio(m_base.devicePixelRatio());
        m_dirtyLanes.clear();
        m_bareLanes.clear();
        for (int i = 0; i < lanes.size(); ++i) {
            m_dirtyLanes.insert(i, QRectF());
            // A bare lane still shows the untouched base, so its first painting can skip copying
            // the strip back.
            m_bareLanes.insert(i);
        }
        m_layerStale = false;
    }
    if (m_dirtyLanes.isEmpty()) return;
    // Lanes scrolled out of sight sideways wait until they come into view.
    const double viewportWidth = std::max(0.0, width() - m_data.timeColumnWidth - 8 - 12);
    const double shownLeft = m_horizontal.offset();
    const double shownRight = shownLeft + viewportWidth;
    QPainter p(&m_layer);
    QHash<int, QRectF> later;
    for (auto it = m_dirtyLanes.cbegin(); it != m_dirtyLanes.cend(); ++it) {
        const int i = it.key();
        if (i < 0 || i >= lanes.size()) continue;
        // With lanes 100 wide, an offset of 250 and a viewport of 300, lanes 2 to 5 are painted,
        // while 0, 1 and those from 6 on keep their marks. They are painted when scrolling brings
        // them in, as a scroll updates the view and paintEvent comes here again.
        if ((i + 1) * m_laneWidth <= shownLeft || i * m_laneWidth >= shownRight) {
            later.insert(i, it.value());
            continue;
        }
        QRect laneArea = laneColumns(i, m_laneWidth, m_gridHeight);
        // A marked part narrows the work to that strip; an empty rectangle leaves the full lane.
        if (!it.value().isEmpty())
            laneArea = laneArea.intersected(it.value().translated(i * m_laneWidth, 0).toAlignedRect());
        if (laneArea.isEmpty()) continue;
        // The lane's own strip of the base layer, then its cards (the next lane's separator stays).
        // A lane not painted since the layer was copied from the base has that strip already.
        p.setClipRect(laneArea);
        // The removal comes first in the condition, so the lane loses its bare mark even when just
        // a part of it is painted.
        const bool bare = m_bareLanes.remove(i) && it.value().isEmpty();
        if (!bare) {
            // Source mode replaces the old pixels outright. Blending would let former cards show
            // through wherever the base is not opaque.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            drawPixmapBanded(p, laneArea.topLeft(), m_base, laneArea);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        const QPointF origin(i * m_laneWidth, 0);
        for (const ReservationCard &card : lanes[i].cards) {
            // A card that touches the area is painted whole and cut by the clip, so its neighbours
            // outside the area stay as they were.
            if (!card.rect().translated(origin).intersects(QRectF(laneArea))) continue;
            // The key has to be joined exactly as startCardDrag does it; otherwise the card being
            // dragged would not be found and would keep its full opacity.
            const bool dragged = m_draggingKey && *m_draggingKey == card.block().docId + QLatin1Char('|') +
                                                                        card.block().start.toString(Qt::ISODate) +
                                                                        QLatin1Char('|') + card.block().employeeId;
            card.paint(p, origin, dragged ? 0.28 : 1.0);
            ++m_paintedCards;
        }
    }
    // Lanes out of sight are all that remains to be done.
    m_dirtyLanes = later;
}

void TimelineDayView::paintEvent(QPaintEvent *event) {
    const TimelineColors c = TimelineColors::current();
    const platform::ThemeTokens &tokens = platform::ThemeTokens::current();
    const QRect exposed = event->rect();
    QPainter p(this);
    fillBanded(p, exposed, tokens.background);
    m_paintedCards = 0;

    // The top of the scrolled content. The first hour line lies 10 pixels lower, the same space
    // that lanesOrigin adds.
    const double contentTop = dayTop() - (m_vertical ? m_vertical->offset() : 0);
    const QRectF dayArea(0, dayTop(), width(), std::max(0.0, height() - dayTop()));
    p.save();
    p.setClipRect(dayArea);
    // One box per hour row, with its top line.
    p.setPen(QPen(c.lines, 1));
    for (int i = 0; i < m_rows; ++i) {
        const double y = contentTop + 10 + i * m_hourHeight;
        if (y < exposed.top() - 1 || y > exposed.bottom() + 1) continue;
        p.drawLine(QPointF(m_data.timeColumnWidth, y), QPointF(width(), y));
    }

    const QRectF viewport = lanesViewport();
    const QRectF frame(viewport.left(), contentTop + 10, viewport.width(), m_gridHeight);
    const QRectF visibleFrame = frame.intersected(dayArea);
    if (!visibleFrame.isEmpty() && visibleFrame.intersects(exposed)) {
        p.save();
        // The clip keeps scrolled lanes out of the legend and the side margins, and confines the
        // work to what was exposed.
        p.setClipRect(visibleFrame.intersected(QRectF(exposed)));

        const QPointF origin = lanesOrigin();
        ensureLanesLayer();
        // Only the exposed part of the cached layer.
        const QRectF exposedContent = QRectF(exposed).intersected(visibleFrame).translated(-origin);
        // Cut to the layer's size, so nothing outside the pixmap is read. With the origin at (68,
        // 40), an exposed corner at (168, 140) is read from (100, 100) in the layer. Rounding
        // outwards can add a column or row, hence the second cut in whole pixels.
        const QRect source =
            exposedContent.intersected(QRectF(0, 0, m_lanesTotalWidth, m_gridHeight))
                .toAlignedRect()
                .intersected(QRect(0, 0, int(std::ceil(m_lanesTotalWidth)), int(std::ceil(m_gridHeight))));
        if (!source.isEmpty()) drawPixmapBanded(p, source.topLeft() + origin.toPoint(), m_layer, source);
        // The owner's selection, when complete and on a visible lane.
        if (m_data.selectionEmployeeId && m_data.selectionStartMinute && m_data.selectionEndMinute) {
            int laneIndex = -1;
            for (int i = 0; i < m_employees.size(); ++i) {
                if (m_employees.at(i).id == *m_data.selectionEmployeeId) {
                    laneIndex = i;
                    break;
                }
            }
            if (laneIndex >= 0) {
                const bool d = dark();
                p.save();
                // From here the painter works in lane content coordinates, so the selection
                // scrolls with the cards below it.
                p.translate(origin);
                detail::ManualSelectionPainter{m_hourHeight,
                                               m_start,
                                               m_end,
                                               *m_data.selectionStartMinute,
                                               *m_data.selectionEndMinute,
                                               m_laneWidth,
                                               laneIndex,
                                               platform::ThemeTokens::withAlpha(tokens.primary, d ? 0.16 : 0.12),
                                               platform::ThemeTokens::withAlpha(tokens.primary, d ? 0.45 : 0.35)}
                    .paint(p, QSizeF(m_lanesTotalWidth, m_gridHeight));
                p.restore();
            }
        }
        if (m_dropLane >= 0) {
            const QRectF lane(origin.x() + m_dropLane * m_laneWidth, origin.y(), m_laneWidth, m_gridHeight);
            p.setRenderHint(QPainter::Antialiasing, true);
            const QColor accent = platform::ThemeTokens::current().primary;
            p.setPen(QPen(platform::ThemeTokens::withAlpha(accent, 0.35), 1.2));
            p.setBrush(platform::ThemeTokens::withAlpha(accent, 0.08));
            // Inset by 0.6, half the pen's width, so the outline stays inside the lane.
            p.drawRoundedRect(lane.adjusted(0.6, 0.6, -0.6, -0.6), platform::ThemeTokens::current().panelRadius,
                              platform::ThemeTokens::current().panelRadius);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        p.restore();
        p.setPen(QPen(c.frame, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline falls one pixel past the right and bottom of its rectangle, so the
        // rectangle is made smaller by that much.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    // Drawn while the clip to the day area still holds, so hour chips scrolled upwards cannot run
    // over the legend. The legend itself comes after the restore.
    paintHourColumn(p, contentTop, exposed);
    paintNowLine(p, contentTop);
    p.restore();
    if (exposed.top() < dayTop()) paintLegend(p, exposed);
    // Dense views show no bars, but wheel and drag still scroll them.
    if (!m_data.dense) paintScrollbars(p);
}

void TimelineDayView::paintHourColumn(QPainter &p, double contentTop, const QRect &exposed) {
    if (exposed.left() > m_data.timeColumnWidth) return;
    const TimelineColors c = TimelineColors::current();
    QFont f(platform::ThemeTokens::current().fontFamily);
    f.setPixelSize(m_data.compactHourLabels ? platform::ThemeTokens::current().tinyPixelSize
                                            : platform::ThemeTokens::current().smallPixelSize);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const double padH = m_data.compactHourLabels ? 4 : 8;
    const double padV = m_data.compactHourLabels ? 2 : 3;
    for (int i = 0; i < m_rows; ++i) {
        const int hour = m_start + i;
        const QString text = m_data.compactHourLabels ? QString::number(hour)
                                                      : QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        const double w = fm.horizontalAdvance(text) + 2 * padH;
        const double h = fm.height() + 2 * padV;
        const double top = contentTop + 10 + i * m_hourHeight - 8;
        const QRectF chip((m_data.timeColumnWidth - w) / 2, top, w, h);
        if (!chip.adjusted(-1, -1, 1, 1).intersects(QRectF(exposed))) continue;
        p.fillRect(chip, c.chip);
        p.setPen(QPen(c.frame, 1));
        p.drawRect(chip.adjusted(0, 0, -1, -1));
        p.setPen(c.label);
        p.drawText(chip, Qt::AlignCenter, text);
    }
}

void TimelineDayView::paintNowLine(QPainter &p, double contentTop) {
    const QDateTime now = platform::Clock::now();
    if (!m_data.showCurrentTimeLine || now.date() != m_data.day) return;
    const int minutes = std::clamp(now.time().hour() * 60 + now.time().minute(), 0, 1440);
    // At 10:15, with a start of 7 and 72 pixels an hour, the line lies 234 below the first hour
    // line. A time before the window, such as 6:30, would give -36 and is held at the top.
    const double top = contentTop + 10 + std::max(0.0, m_hourHeight / 60.0 * (minutes - m_start * 60));
    const QColor primary = platform::ThemeTokens::current().primary;
    const double x = m_data.timeColumnWidth + 8;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(platform::ThemeTokens::withAlpha(primary, 0.26));
    p.drawEllipse(QRectF(x - 2, top - 2 + 2, 12, 12));
    p.setBrush(primary);
    p.drawEllipse(QRectF(x, top, 8, 8));
    QLinearGradient g(QPointF(x + 14, 0), QPointF(width(), 0));
    g.setColorAt(0, primary);
    g.setColorAt(1, platform::ThemeTokens::withAlpha(primary, 0.25));
    p.fillRect(QRectF(x + 14, top + 3, std::max(0.0, width() - x - 14), 2), g);
    // Switched off again so that the legend and scrollbars painted next keep sharp edges.
    p.setRenderHint(QPainter::Antialiasing, false);
}

void TimelineDayView::paintLegend(QPainter &p, const QRect &exposed) {
    if (m_employees.isEmpty()) return;
    const TimelineColors c = TimelineColors::current();
    const QRectF strip(m_data.timeColumnWidth + 8, 0, std::max(0.0, width() - m_data.timeColumnWidth - 8 - 12),
                       m_data.legendHeight);
    p.save();
    p.fillRect(strip, c.chip);
    p.setClipRect(strip);
    QFont f(platform::ThemeTokens::current().fontFamily);
    f.setWeight(QFont::ExtraBold);
    const double cellPad = m_data.compactLegend ? 0 : 2;
    const double colourHeight = m_data.compactLegend ? 5 : 8;
    for (int i = 0; i < m_employees.size(); ++i) {
        // Cells follow the sideways scroll but not the vertical one, so names stay above their
        // lanes while the hours move.
        const double x = strip.left() + i * m_laneWidth - m_horizontal.offset();
        if (x > strip.right() || x + m_laneWidth < strip.left()) continue;
        const QRectF cell(x + cellPad, 0, std::max(0.0, m_laneWidth - 2 * cellPad), m_data.legendHeight);
        // Only the cells in the exposed part (a lane's repaint reaches a line into the legend).
        if (!cell.intersects(QRectF(exposed))) continue;
        const EmployeeMini &e = m_employees.at(i);
        const QString label = m_data.compactLegend ? timelineEmployeeLabel(e.displayName, m_laneWidth) : e.displayName;
        double size = 9;
        if (m_data.compactLegend) {
            size = !(m_laneWidth > 0) ? 6 : m_laneWidth < 22 ? 6 : m_laneWidth < 38 ? 8 : m_laneWidth < 64 ? 8.5 : 9;
        }
        // Pixel sizes are whole numbers, so 8.5 rounds to 9 and lanes from 38 wide upwards start
        // from the same size.
        f.setPixelSize(std::max(1, int(std::lround(size))));
        // Scaled down to fit the cell, never wrapped.
        QFontMetricsF fm(f);
        const double textWidth = fm.horizontalAdvance(label);
        if (textWidth > cell.width() && textWidth > 0) {
            // Text 80 wide in a cell of 60 goes from 9 to 6 pixels: 6.75 is cut down, not rounded,
            // so the label does not end up too wide. The size never falls below 1, which
            // setPixelSize needs.
            f.setPixelSize(std::max(1, int(f.pixelSize() * cell.width() / textWidth)));
            fm = QFontMetricsF(f);
        }
        p.setFont(f);
        p.setPen(c.label);
        p.drawText(QRectF(cell.left(), 2, cell.width(), m_data.legendHeight - colourHeight - 2),
                   Qt::AlignHCenter | Qt::AlignTop, label);
        const QColor colour = QColor::fromRgba(quint32(e.color));
        QLinearGradient g(cell.left(), 0, cell.right(), 0);
        g.setColorAt(0, platform::ThemeTokens::withAlpha(colour, 0.70));
        g.setColorAt(1, platform::ThemeTokens::withAlpha(colour, 0.34));
        p.fillRect(QRectF(cell.left(), m_data.legendHeight - colourHeight, cell.width(), colourHeight), g);
    }
    p.restore();
    p.setPen(QPen(c.frame, 1));
    p.drawRect(strip.adjusted(0, 0, -1, -1));
}

void TimelineDayView::paintScrollbars(QPainter &p) {
    const QColor track = platform::ThemeTokens::withAlpha(platform::ThemeTokens::current().onSurface, 0.08);
    const QColor thumb = platform::ThemeTokens::withAlpha(platform::ThemeTokens::current().onSurface, 0.35);
    if (m_vertical && m_vertical->maxScrollExtent() > 0) {
        const double viewport = m_vertical->viewportDimension();
        const double content = viewport + m_vertical->maxScrollExtent();
        const QRectF bar(width() - 8, dayTop(), 6, viewport);
        // The thumb is to the bar as the viewport is to the content, but at least 24 long so it
        // stays visible. With a viewport of 400 and an extent of 600 it is 160 long, and at offset
        // 300 it sits 120 down, halfway through its 240 of travel. The check above keeps the
        // extent from being zero in the division.
        const double h = std::max(24.0, viewport * viewport / content);
        const double y = bar.top() + (viewport - h) * m_vertical->offset() / m_vertical->maxScrollExtent();
        fillBanded(p, bar, track);
        fillBanded(p, QRectF(bar.left(), y, bar.width(), h), thumb);
    }
    if (m_overflow) {
        const QRectF viewport = lanesViewport();
        const double content = m_lanesTotalWidth;
        const QRectF bar(viewport.left(), height() - 7, viewport.width(), 6);
        const double w = std::max(24.0, viewport.width() * viewport.width() / content);
        const double max = m_horizontal.maxScrollExtent();
        const double x = bar.left() + (max > 0 ? (viewport.width() - w) * m_horizontal.offset() / max : 0);
        p.fillRect(bar, track);
        p.fillRect(QRectF(x, bar.top(), w, bar.height()), thumb);
    }
}

// Finds what lies under a widget position: the legend first, then the lane, then a card in it. An
// empty spot still reports its lane and height, which emptyMinuteAt turns into a time.
TimelineDayView::Hit TimelineDayView::hitTest(const QPointF &pos) const {
    Hit hit;
    const QRectF viewport = lanesViewport();
    if (pos.y() < m_data.legendHeight) {
        if (pos.x() >= viewport.left() && pos.x() <= viewport.right()) hit.kind = Hit::Kind::Legend;
        return hit;
    }
    if (!viewport.contains(pos) || m_laneWidth <= 0) return hit;
    const QPointF content = pos - lanesOrigin();
    if (content.y() < 0 || content.y() >= m_gridHeight || content.x() < 0 || content.x() >= m_lanesTotalWidth)
        return hit;
    // Division may round a point at the far right up to the lane count, so the index is held to
    // the last lane. With no lanes it becomes -1 and is turned away below.
    const int lane = std::min(int(content.x() / m_laneWidth), int(m_overlay.lanes().size()) - 1);
    if (lane < 0) return hit;
    hit.lane = lane;
    hit.laneY = content.y();
    const QPointF local(content.x() - lane * m_laneWidth, content.y());
    const auto &cards = m_overlay.lanes()[lane].cards;
    // Backwards, because cards are painted in list order: where two overlap, the later one is on
    // top and has to take the hit.
    for (int i = int(cards.size()) - 1; i >= 0; --i) {
        const auto part = cards[i].hitTest(local);
        if (part == ReservationCard::Part::None) continue;
        hit.card = i;
        hit.kind = part == ReservationCard::Part::Status ? Hit::Kind::CardStatus : Hit::Kind::CardBody;
        return hit;
    }
    hit.kind = Hit::Kind::LaneEmpty;
    return hit;
}

// Notes what a hit means in terms that survive a new layout. Lane and card indices may point
// elsewhere once setData has run; the document id, start and employee id do not.
TimelineDayView::PressTarget TimelineDayView::targetOf(const Hit &hit) const {
    PressTarget target;
    if (hit.lane < 0) return target;
    const auto &lane = m_overlay.lanes()[hit.lane];
    target.employeeId = lane.employee.id;
    if (hit.card >= 0) {
        const ReservationBlock &block = lane.cards[hit.card].block();
        target.docId = block.docId;
        target.start = block.start;
    }
    return target;
}

// Answers whether a position still lies on what was pressed, against the lanes as they are now.
// Body and status count as the same card here, while on empty ground it is enough to be in the
// same employee's lane. Anything else gives an empty hit, so a press on one card released on
// another does nothing.
TimelineDayView::Hit TimelineDayView::pressedTargetAt(const QPointF &pos) const {
    const Hit hit = hitTest(pos);
    const bool onCard = hit.kind == Hit::Kind::CardBody || hit.kind == Hit::Kind::CardStatus;
    const bool pressedCard = m_press.kind == Hit::Kind::CardBody || m_press.kind == Hit::Kind::CardStatus;
    if (onCard && pressedCard) {
        const PressTarget now = targetOf(hit);
        if (now.docId == m_pressTarget.docId && now.start == m_pressTarget.start) return hit;
    } else if (hit.kind == Hit::Kind::LaneEmpty && m_press.kind == Hit::Kind::LaneEmpty) {
        if (m_overlay.lanes()[hit.lane].employee.id == m_pressTarget.employeeId) return hit;
    }
    return Hit();
}

std::optional<int> TimelineDayView::emptyMinuteAt(const Hit &hit) const {
    if (hit.kind != Hit::Kind::LaneEmpty) return std::nullopt;
    const auto &lane = m_overlay.lanes()[hit.lane];
    const int minute = lane.geometry.minuteFromDy(hit.laneY);
    // A point can miss every card and still fall at a minute some reservation covers. Such a time
    // is not offered as free.
    if (lane.geometry.isMinuteInsideAnyReservation(minute, lane.reservations)) return std::nullopt;
    return minute;
}

void TimelineDayView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_moved = false;
    m_longPressed = false;
    m_pressPos = m_lastPos = event->position();
    m_press = hitTest(m_pressPos);
    m_pressTarget = targetOf(m_press);
    // Only empty ground has a long press; on a card the timer stays off, so holding still and then
    // releasing remains a tap.
    if (m_press.kind == Hit::Kind::LaneEmpty) m_longPressTimer.start();
    event->accept();
}

void TimelineDayView::onLongPress() {
    if (!m_pressed || m_moved) return;
    // Set before looking for a free minute, so the release that follows is not also taken as a
    // tap, even when nothing was found here.
    m_longPressed = true;
    const Hit hit = pressedTargetAt(m_pressPos);
    const auto minute = emptyMinuteAt(hit);
    if (minute && m_callbacks.onLongPressEmpty) m_callbacks.onLongPressEmpty(m_pressTarget.employeeId, *minute);
}

void TimelineDayView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) return;
    const QPointF pos = event->position();
    // Small movements stay part of a tap until the platform's drag distance is reached. After that
    // the gesture is a card drag or a pan and can no longer become a tap.
    if (!m_moved && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_moved = true;
        m_longPressTimer.stop();
        if (m_press.card >= 0) {
            // Looked up again instead of using the indices from the press, which may be out of
            // date. Cards that are not segments fall through and pan the view.
            const Hit hit = pressedTargetAt(m_pressPos);
            if (hit.card >= 0 && m_overlay.lanes()[hit.lane].cards[hit.card].block().isSegment) {
                // Cleared first, because the drag takes over the mouse and its release does not
                // come back to this widget.
                m_pressed = false;
                startCardDrag(hit.lane, hit.card);
                return;
            }
        }
    }
    if (m_moved && !m_longPressed) {
        const QPointF delta = pos - m_lastPos;
        // The content follows the pointer: moving up by 10 raises the offset by 10. A drag that
        // began on the legend moves the lanes sideways only.
        if (m_vertical && m_press.kind != Hit::Kind::Legend) m_vertical->jumpTo(m_vertical->offset() - delta.y());
        if (m_overflow) m_horizontal.jumpTo(m_horizontal.offset() - delta.x());
    }
    m_lastPos = pos;
}

void TimelineDayView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    m_longPressTimer.stop();
    if (m_moved || m_longPressed) return;
    // Read where the tap ends, against the lanes as they are now.
    const Hit hit = pressedTargetAt(event->position());
    // The kind at the press picks the callback; the position at the release only decides whether
    // it still counts.
    switch (m_press.kind) {
    case Hit::Kind::CardBody:
    case Hit::Kind::CardStatus: {
        if (hit.card < 0) break;
        // Copies: the callback may lay the lanes out anew, and set new callbacks, before it ends.
        const ReservationBlock block = m_overlay.lanes()[hit.lane].cards[hit.card].block();
        const auto callback =
            m_press.kind == Hit::Kind::CardBody ? m_callbacks.onOpenReservation : m_callbacks.onStatusTap;
        if (callback) callback(block);
        break;
    }
    case Hit::Kind::LaneEmpty: {
        const auto minute = emptyMinuteAt(hit);
        if (minute && m_callbacks.onTapEmpty) m_callbacks.onTapEmpty(m_pressTarget.employeeId, *minute);
        break;
    }
    default: break;
    }
}

void TimelineDayView::wheelEvent(QWheelEvent *event) {
    // Devices without pixel steps report 120 units a notch, which become 48 pixels. Shift swaps
    // the axes, so a plain wheel can scroll the lanes sideways.
    QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 * 48.0 : QPointF(event->pixelDelta());
    if (event->modifiers() & Qt::ShiftModifier) delta = QPointF(delta.y(), delta.x());
    if (m_vertical && delta.y() != 0) m_vertical->jumpTo(m_vertical->offset() - delta.y());
    if (m_overflow && delta.x() != 0) m_horizontal.jumpTo(m_horizontal.offset() - delta.x());
    event->accept();
}

bool TimelineDayView::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitTest(help->pos());
        if (hit.kind == Hit::Kind::CardBody) {
            const QString text = m_overlay.lanes()[hit.lane].cards[hit.card].tooltipText();
            if (!text.isEmpty()) {
                // The owner's data is shown as text: escaped, so a name is never read as markup.
                QStringList lines;
                for (const QString &line : text.split(QLatin1Char('\n'))) lines << line.toHtmlEscaped();
                // The rectangle handed over last makes Qt hide the text as soon as the pointer
                // leaves this card.
                QToolTip::showText(
                    help->globalPos(),
                    QStringLiteral("<qt>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</qt>"), this,
                    cardRect(hit.lane, hit.card).toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// The mime data carries just a random token, while the block stays in m_dragPayloads. A drag that
// starts elsewhere has no matching token, so dragPayload returns null for it.
QMimeData *TimelineDayView::dragMimeData(const ReservationBlock &block) {
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    m_dragPayloads.insert(token, block);
    auto *mime = new QMimeData;
    mime->setData(dragMimeType(), token);
    return mime;
}

// The result points into m_dragPayloads and holds only until that entry is removed, so a caller
// that needs the block for longer must copy it.
const ReservationBlock *TimelineDayView::dragPayload(const QMimeData *mime) const {
    if (!mime || !mime->hasFormat(dragMimeType())) return nullptr;
    const auto it = m_dragPayloads.constFind(mime->data(dragMimeType()));
    return it == m_dragPayloads.cend() ? nullptr : &it.value();
}

// The lane a drop would move the card to, or -1 when there is none: an unknown token, a card that
// is not a segment, a point off the grid, or the lane of the employee who already has it. Hover
// and drop both ask here, so the lane marked is the lane used.
int TimelineDayView::dropLaneFor(const QMimeData *mime, const QPointF &pos) const {
    const ReservationBlock *block = dragPayload(mime);
    if (!block || !block->isSegment) return -1;
    const QRectF viewport = lanesViewport();
    if (!viewport.contains(pos) || m_laneWidth <= 0) return -1;
    const QPointF content = pos - lanesOrigin();
    if (content.y() < 0 || content.y() >= m_gridHeight || content.x() < 0 || content.x() >= m_lanesTotalWidth)
        return -1;
    const int lane = int(content.x() / m_laneWidth);
    if (lane < 0 || lane >= m_overlay.lanes().size()) return -1;
    if (m_overlay.lanes()[lane].employee.id == block->employeeId) return -1;
    return lane;
}

void TimelineDayView::dragEnterEvent(QDragEnterEvent *event) {
    // Only this view's own cards, whatever lane they enter on.
    if (!dragPayload(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dragMoveEvent(event);
}

void TimelineDayView::dragMoveEvent(QDragMoveEvent *event) {
    const int lane = dropLaneFor(event->mimeData(), event->position());
    if (lane != m_dropLane) {
        // Both lanes are updated, the old one to lose its mark and the new one to gain it; moving
        // within a lane repaints nothing.
        if (m_dropLane >= 0) update(laneRect(m_dropLane));
        m_dropLane = lane;
        if (lane >= 0) update(laneRect(lane));
    }
    if (lane >= 0) event->acceptProposedAction();
    else event->ignore();
}

void TimelineDayView::dragLeaveEvent(QDragLeaveEvent *) {
    if (m_dropLane >= 0) update(laneRect(m_dropLane));
    m_dropLane = -1;
}

void TimelineDayView::dropEvent(QDropEvent *event) {
    const int lane = dropLaneFor(event->mimeData(), event->position());
    if (m_dropLane >= 0) update(laneRect(m_dropLane));
    m_dropLane = -1;
    const ReservationBlock *payload = dragPayload(event->mimeData());
    if (lane < 0 || !payload) {
        event->ignore();
        return;
    }
    // Copied before the entry is removed, as the payload points into it. Removing the token also
    // means that it works for one drop only.
    const ReservationBlock block = *payload;
    m_dragPayloads.remove(event->mimeData()->data(dragMimeType()));
    event->acceptProposedAction();
    // Copied because the callback may bring new data, which lays the lanes out anew while the
    // employee is still in use.
    const EmployeeMini employee = m_overlay.lanes()[lane].employee;
    if (m_callbacks.onMoveToEmployee) m_callbacks.onMoveToEmployee(block, employee, false);
}

void TimelineDayView::startCardDrag(int laneIndex, int cardIndex) {
    // Copies, since exec below runs its own event loop, in which new data may replace the lanes.
    const ReservationCard card = m_overlay.lanes()[laneIndex].cards[cardIndex];
    const ReservationBlock block = card.block();
    QPointer<TimelineDayView> self(this);
    auto *drag = new QDrag(this);
    QMimeData *mime = dragMimeData(block);
    // Read now, because the mime data belongs to the drag after the next line and may be gone when
    // exec returns.
    const QByteArray token = mime->data(dragMimeType());
    drag->setMimeData(mime);
    const qreal dpr = devicePixelRatioF();
    QPixmap image(QSize(int(std::ceil(card.rect().width() * dpr)), int(std::ceil(card.rect().height() * dpr))));
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Shifted up by the card's own top, so the card lands at the top of an image that is just
        // its size.
        card.paint(p, QPointF(0, -card.rect().top()), 0.92);
    }
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(0, 0));
    // Set before the lane is marked, so that the repaint during the drag shows the card faint in
    // its old place.
    m_draggingKey =
        block.docId + QLatin1Char('|') + block.start.toString(Qt::ISODate) + QLatin1Char('|') + block.employeeId;
    markLaneDirty(laneIndex);
    update(laneRect(laneIndex));
    drag->exec(Qt::MoveAction);
    // The view may have been deleted while exec ran, and then no member can be touched.
    // mouseMoveEvent returns right after this call for the same reason.
    if (!self) return;
    // Needed for a cancelled drag; after a drop the entry is already gone and this does nothing.
    m_dragPayloads.remove(token);
    m_draggingKey.reset();
    // The whole layer is rebuilt, as the faint card may by now be in another lane or at another
    // index.
    m_layerStale = true;
    update();
}

}  // namespace calendar
