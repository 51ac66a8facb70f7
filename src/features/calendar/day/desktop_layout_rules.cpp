/*
 * Splits the screen width between timeline and side panel by plain arithmetic, and turns a handle
 * drag into a new panel width within the bounds it is given.
 */
#include "features/calendar/day/desktop_layout_rules.h"

#include <algorithm>

namespace calendar::detail {

DesktopLayout desktopLayoutFor(double width, bool focusMode, bool dense, bool sideCollapsed,
                               std::optional<double> dragged) {
    DesktopLayout l;
    l.sideShown = !focusMode || dense;
    l.gap = l.sideShown && !sideCollapsed ? 8 : 0;
    const double scale = dense ? 0.8 : 1.0;
    l.defaultWidth = std::clamp(0.168 * width * scale, 256 * scale, 368 * scale);
    // At least the default, so the clamp below keeps a valid range: undragged at 900 wide, 900 -
    // 680 - 8 = 212 gives way to 256.
    l.maxWidth = std::max(l.defaultWidth, width - 680 - l.gap);
    l.sideWidth = sideCollapsed ? 54 : std::clamp(dragged.value_or(l.defaultWidth), l.defaultWidth, l.maxWidth);
    l.timelineWidth = l.sideShown ? std::max(0.0, width - l.sideWidth - l.gap) : width;
    return l;
}

std::optional<double> resizedSidePanelWidth(std::optional<double> current, double delta, double minWidth,
                                            double maxWidth) {
    const double from = std::clamp(current.value_or(minWidth), minWidth, maxWidth);
    const double next = std::clamp(from - delta, minWidth, maxWidth);
    // With no current width even an unmoved panel returns its width.
    if (current && *current == next) return std::nullopt;
    return next;
}

}  // namespace calendar::detail
