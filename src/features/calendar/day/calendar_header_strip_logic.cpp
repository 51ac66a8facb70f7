/*
 * Works out the header strip's dates, texts and scroll offsets. The date and text helpers depend
 * on their arguments alone. ensureSelectedDayVisible is the one that touches shared state: it
 * reads the days and scroll position from the controller, lets selectedDayStripTarget decide, and
 * scrolls only when that returns an offset.
 */
#include "features/calendar/day/calendar_header_strip_logic.h"

#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "platform/desktop/clock.h"

#include <algorithm>

namespace calendar::detail {

QString weekdayShort(int weekday, bool english) {
    static const char *const en[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    static const char *const bs[] = {"PON", "UTO", "SRI", "ČET", "PET", "SUB", "NED"};
    // An invalid QDate reports weekday 0, so it ends here with an empty text instead of indexing
    // before the table.
    if (weekday < 1 || weekday > 7) return {};
    return QString::fromUtf8(english ? en[weekday - 1] : bs[weekday - 1]);
}

std::optional<double> selectedDayStripTarget(const QList<QDate> &days, const QDate &selectedDay, bool dense,
                                             double offset, double viewport, double maxExtent, bool jump) {
    const qsizetype index = days.indexOf(selectedDay);
    if (index < 0) return std::nullopt;
    // At full size the day at index 10 starts at 10 * (58 + 4) = 620; with a maxExtent of 500 the
    // target becomes 500. The inner max keeps the upper bound from falling below 0, which
    // std::clamp does not allow.
    const double target =
        std::clamp(index * (dayChipWidthEstimate(dense) + dayChipGap(dense)), 0.0, std::max(0.0, maxExtent));
    if (!jump && target >= offset && target + dayChipWidthEstimate(dense) <= offset + viewport) return std::nullopt;
    return target;
}

void ensureSelectedDayVisible(CalendarSlotsDesktopController &c, bool dense, bool jump) {
    platform::ScrollController &s = c.dayStripScrollController;
    if (!s.hasClients()) return;
    const auto target = selectedDayStripTarget(c.visibleDays(), c.selectedDay, dense, s.offset(), s.viewportDimension(),
                                               s.maxScrollExtent(), jump);
    if (!target) return;
    if (jump) s.jumpTo(*target);
    else s.animateTo(*target, 220);
}

QDate ym1(const QDate &date) { return QDate(date.year(), date.month(), 1); }

QList<QDate> monthYearItems(const QDate &today, int count) {
    QList<QDate> out;
    QDate m = ym1(today);
    // addMonths carries over the year: from 15 November, a count of 3 gives 1 November, 1 December
    // and 1 January.
    for (int i = 0; i < count; ++i, m = m.addMonths(1)) out.append(m);
    return out;
}

QDate monthYearValue(const QDate &month, const QList<QDate> &items) {
    for (const QDate &d : items) {
        if (d.year() == month.year() && d.month() == month.month()) return d;
    }
    return items.isEmpty() ? QDate() : items.first();
}

QString monthYearLabel(const QDate &month, bool dense, const QLocale &locale) {
    QString text = locale.toString(month, dense ? QStringLiteral("MMM yy") : QStringLiteral("MMMM yyyy"));
    if (text.isEmpty()) return QStringLiteral("%1/%2").arg(month.month()).arg(month.year());
    text[0] = text[0].toUpper();
    return text;
}

QString hubRedBadgeText(int count) { return count <= 9 ? QString::number(count) : QStringLiteral("9+"); }

}  // namespace calendar::detail
