#pragma once

// The desk's two looks, on the UI kit's tokens: an orange accent over near-black (dark) or
// light grey (light) pages, filled inputs and buttons with generous rounding, flat cards.

#include "platform/ui/theme_tokens.h"

namespace core {

// The quiet panels of the home page and the pages and sheets it opens: the page behind them, a
// panel, a recessed panel and their one-pixel frame (their secondary text is the sheets' one,
// ThemeTokens::sheetMuted).
struct PanelColors {
    QColor background, surface, mutedSurface, border;
};

// The figures of a day's overview: waiting, confirmed and done reservations (both looks).
struct OverviewFigureColors {
    QColor pending, confirmed, done;
};

class AppTheme {
public:
    // The accent colour: primary and secondary colour of both looks.
    static QColor accent() { return QColor::fromRgba(0xFFFF9800); }

    static platform::ThemeTokens dark();
    static platform::ThemeTokens light();
    static platform::ThemeTokens forDark(bool isDark) { return isDark ? dark() : light(); }

    static PanelColors panels(bool isDark);
    static OverviewFigureColors overviewFigures();
};

}  // namespace core
