/*
 * Turns reservation times, lane sizes and colours into the positions, fonts, colours and texts of
 * a day timeline, with no drawing of its own. Times first become minutes of the shown day through
 * minuteOnDay, and both the lane geometry and the cards work on those minutes, so clipping and hit
 * tests agree on where a block lies. A card's label takes two steps: reservationTexts picks the
 * strings, then reservationTextLayout sizes them, reading an empty service or segment as a line
 * that needs no room. Nothing is kept between calls.
 */
#include "features/calendar/day/timeline/timeline_layout.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

namespace calendar {

namespace {

// Splits on runs of whitespace and drops empty parts, so a blank name gives an empty list, which
// callers must test before first() or last(). The static pattern is built once.
QStringList words(const QString &name) {
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    return name.trimmed().split(ws, Qt::SkipEmptyParts);
}

// Converts one sRGB channel in 0..1 to linear light, which the weights in luminance need.
double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Runs from 0 for black to 1 for white; alpha plays no part.
double luminance(const QColor &c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

}  // namespace

double calculateAdaptiveTimelineHourHeight(int rows, double availableHeight, double configuredHeight) {
    // Also keeps a zero row count out of the division. Otherwise rows stretch to fill the space
    // but never shrink: with 72 configured, 15 rows in 1200 give 80, while 15 rows in 900 stay at
    // 72 and overflow it.
    if (!std::isfinite(availableHeight) || availableHeight <= 0 || rows < 1) return configuredHeight;
    return std::max(configuredHeight, availableHeight / rows);
}

double calculateAdaptiveTimelineLaneWidth(int employeeCount, int maxVisible, double availableWidth) {
    if (!std::isfinite(availableWidth) || availableWidth <= 0) return 0;
    // Both counts are raised to at least 1, so the divisor is never zero. In a width of 900 with
    // at most 5 visible, 3 employees get 300 each, while 8 get 180 each and the last three lie
    // beyond the width.
    return availableWidth / std::min(std::max(employeeCount, 1), std::max(maxVisible, 1));
}

QString timelineEmployeeInitials(const QString &name) {
    const QStringList w = words(name);
    if (w.isEmpty()) return QStringLiteral("?");
    // One word gives its first two letters, "ana" becoming "AN"; longer names use the outer words,
    // so "Ana Marija Kos" becomes "AK".
    if (w.size() == 1) return w.first().left(2).toUpper();
    return (w.first().left(1) + w.last().left(1)).toUpper();
}

QString timelineEmployeeLabel(const QString &name, double laneWidth) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    if (laneWidth >= 96) return trimmed;
    const QStringList w = words(trimmed);
    // At 70 wide "Ana Kos" becomes "Ana K."; a single word has no second part to shorten and falls
    // through to the next case.
    if (laneWidth >= 64 && w.size() >= 2)
        return w.first() + QLatin1Char(' ') + w.last().left(1).toUpper() + QLatin1Char('.');
    if (laneWidth >= 38) return w.first();
    return timelineEmployeeInitials(trimmed);
}

namespace detail {

int minuteOnDay(const QDateTime &dateTime, const QDate &day) {
    const QDate d = dateTime.date();
    // An invalid day skips both date checks and leaves the plain clock time. Seconds are dropped.
    if (day.isValid() && d > day) return 1440;
    if (day.isValid() && d < day) return 0;
    const QTime t = dateTime.time();
    return t.hour() * 60 + t.minute();
}

// std::clamp requires the lower bound not to exceed the upper, so visibleStartHour must not be
// after visibleEndHour.
int EmployeeLaneGeometry::clampMinute(int minute) const { return std::clamp(minute, startMin(), endMin()); }

int EmployeeLaneGeometry::snapFloor(int minute, int step) const {
    // Steps count from midnight, not from the window's start: 592 (9:52) with step 15 gives 585
    // (9:45). Clamping comes last because rounding down can land before the window.
    if (step > 1) minute = (minute / step) * step;
    return clampMinute(minute);
}

int EmployeeLaneGeometry::minuteFromDy(double y) const {
    // Rounds to a whole minute before snapping down. At 72 per hour from 7:00, y = 200 is 166.67
    // minutes, so 420 + 167 = 587, which snaps to 585 (9:45). hourHeight must not be zero.
    const int raw = startMin() + int(std::round(y / pxPerMinute()));
    const int step = snapMinutes > 0 ? snapMinutes : 15;
    return snapFloor(raw, step);
}

bool EmployeeLaneGeometry::isMinuteInsideAnyReservation(int minute, const QList<ReservationBlock> &blocks) const {
    for (const ReservationBlock &b : blocks) {
        const int s = minuteOnDay(b.start, day);
        const int e = minuteOnDay(b.end, day);
        // The end is exclusive: a block from 10:00 to 10:30 covers 600 to 629 and leaves 630 free.
        // min and max accept a block whose end precedes its start.
        if (std::min(s, e) <= minute && minute < std::max(s, e)) return true;
    }
    return false;
}

QList<ReservationBlock> EmployeeLaneGeometry::visibleBlocks(const QList<ReservationBlock> &blocks) const {
    QList<ReservationBlock> out;
    for (const ReservationBlock &b : blocks) {
        // Strict on both sides, so a block that ends exactly when the window opens is left out.
        if (startMin() < minuteOnDay(b.end, day) && minuteOnDay(b.start, day) < endMin()) out.append(b);
    }
    return out;
}

ReservationCardGeometry reservationCardGeometry(const ReservationBlock &block, const QDate &day, double laneWidth,
                                                double hourHeight, int visibleStartMinute, int visibleEndMinute,
                                                const QColor &employeeColor, bool dense, bool selected, bool dark) {
    ReservationCardGeometry g;
    const int s0 = minuteOnDay(block.start, day);
    const int e0 = minuteOnDay(block.end, day);
    // Same test as visibleBlocks. The other fields are filled even when this is false, so callers
    // must check it.
    g.visible = e0 > visibleStartMinute && s0 < visibleEndMinute;
    // Cuts the block to the window: 6:30 to 8:00 in a window from 7:00 at 72 per hour gets top 0
    // and height 72.
    const int s = std::max(s0, visibleStartMinute);
    const int e = std::min(e0, visibleEndMinute);
    g.top = (s - visibleStartMinute) * hourHeight / 60.0;
    g.height = std::max(0, e - s) * hourHeight / 60.0;
    // A 15 minute block at 72 per hour is 18 high but becomes 42, so it can reach below its end
    // time. compact is decided after this, on the raised height.
    if (!dense) g.height = std::max(g.height, 42.0);
    g.compact = dense || g.height < 58;
    if (block.isBlocked() && block.blockColor) g.customFill = QColor::fromRgba(quint32(*block.blockColor));
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    // Ink on a colour the user picked: black or white by the fill alone, whatever the look.
    if (g.customFill) g.textOnFill = luminance(*g.customFill) > 0.45 ? QColor(Qt::black) : QColor(Qt::white);
    const double outlineAlpha = dark ? 0.34 : 0.22;
    // Selection wins over both other colours. textOnFill is set exactly when customFill is, so the
    // last branch always has a value to read.
    if (selected) g.outlineColor = t.selectedOutline;
    else if (!g.customFill) g.outlineColor = platform::ThemeTokens::withAlpha(employeeColor, outlineAlpha);
    else g.outlineColor = platform::ThemeTokens::withAlpha(*g.textOnFill, 0.55);
    g.outlineWidth = selected ? (dense ? 2 : 3) : 1;
    g.statusColor = statusColor(block.status);
    // Follows the lane only between the limits: a lane of 200 gives 36, one of 100 stays at 24.
    g.statusStripWidth = std::clamp(0.18 * laneWidth, 24.0, 44.0);
    g.unreadBadge = (block.status == QLatin1String("pending") || block.status == QLatin1String("confirmed")) &&
                    block.ownerUnreadCount >= 1;
    // Both count texts are filled even at zero; unreadBadge and denseBadgeShown say whether to
    // show them.
    g.unreadText = block.ownerUnreadCount >= 100 ? QStringLiteral("99+") : QString::number(block.ownerUnreadCount);
    g.denseUnreadText = block.ownerUnreadCount >= 10 ? QStringLiteral("9+") : QString::number(block.ownerUnreadCount);
    g.denseBadgeShown = g.unreadBadge && g.height >= 10 && laneWidth >= 18;
    g.cornerSide = std::clamp(0.34 * std::min(laneWidth, g.height), 1.0, 8.0);
    return g;
}

ReservationTexts reservationTexts(const ReservationBlock &block, bool english) {
    ReservationTexts t;
    t.client = block.titleLine().trimmed();
    if (t.client.isEmpty()) t.client = english ? QStringLiteral("Client") : QStringLiteral("Klijent");
    t.service = block.serviceOnlyLine().trimmed();
    const QString segment = block.segmentName.value_or(QString()).trimmed();
    // Left empty otherwise, which reservationTextLayout reads as no segment line.
    if (block.isSegment && !segment.isEmpty()) t.segment = segment;
    // "HH:mm" by hand: the locale's formatter is slow for hundreds of cards.
    auto hm = [](const QDateTime &dt) {
        const QTime time = dt.time();
        return QStringLiteral("%1:%2")
            .arg(time.hour(), 2, 10, QLatin1Char('0'))
            .arg(time.minute(), 2, 10, QLatin1Char('0'));
    };
    t.time = hm(block.start) + QChar(0x2013) + hm(block.end);
    return t;
}

ReservationTextLayout reservationTextLayout(const ReservationTexts &texts, double width, double height, bool dense) {
    ReservationTextLayout l;
    l.segmentLine = !texts.segment.isEmpty() && height >= 20;
    // Client and time always count, hence 2; service and segment add one each.
    const int lines = 2 + (texts.service.isEmpty() ? 0 : 1) + (l.segmentLine ? 1 : 0);
    const double titleLimit = dense ? 11.5 : 12;
    l.multiLine = height >= 12 && width >= 28;
    if (l.multiLine) {
        // Shares the height among the lines at 0.92 of a line each: 30 for 3 lines gives a title
        // of 10.87, then 10.0 and 8.26 for the smaller sizes.
        l.titleSize = std::clamp(height / lines / 0.92, 3.5, titleLimit);
        l.secondarySize = std::clamp(0.92 * l.titleSize, 3.5, 10.8);
        l.tertiarySize = std::clamp(0.76 * l.titleSize, 4.0, 8.5);
    } else {
        // The title is sized from the full height here, and the tertiary size stops at 6 instead
        // of 4.
        l.titleSize = std::clamp(height / 0.92, 3.5, titleLimit);
        l.secondarySize = std::clamp(0.92 * l.titleSize, 3.5, 10.8);
        l.tertiarySize = std::clamp(0.76 * l.titleSize, 6.0, 8.5);
    }
    return l;
}

}  // namespace detail

}  // namespace calendar
