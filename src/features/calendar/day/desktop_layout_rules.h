#pragma once

// How the desktop calendar screen shares its width between the timeline and the side panel,
// and how a drag on the handle between them changes the panel's width.

#include <optional>

namespace calendar::detail {

struct DesktopLayout {
    bool sideShown = false;
    double gap = 0;           // also the drag handle's width; 0 when there is no handle
    double defaultWidth = 0;  // the side panel's narrowest dragged width
    double maxWidth = 0;      // its widest, keeping the timeline at 680 where the default allows
    double sideWidth = 0;     // 54 when collapsed
    double timelineWidth = 0;
};

// `width`: what the screen is offered; `dragged`: the width the owner dragged the panel to.
DesktopLayout desktopLayoutFor(double width, bool focusMode, bool dense, bool sideCollapsed,
                               std::optional<double> dragged);
// The panel's width after a horizontal drag of `delta` (the panel is on the right: a drag to
// the left widens it); none when it stays as it is.
std::optional<double> resizedSidePanelWidth(std::optional<double> current, double delta, double minWidth,
                                            double maxWidth);

}  // namespace calendar::detail
