#pragma once

#include "platform/ui/theme_tokens.h"

#include <QtGui/QColor>

namespace reports {

// The palette of the report pages (details frame, worker overview, vacation report, tables). It
// follows the brightness of the theme in use; made anew on every call, so a page that reads it
// while it refreshes follows a theme switch.
struct ReportsSimpleUi {
    bool dark = false;
    QColor pageBackground;
    QColor surface;        // cards
    QColor raisedSurface;  // chips, headers, snack bars
    QColor border;
    QColor accent;  // the theme's primary colour
    QColor text;
    QColor mutedText;

    static ReportsSimpleUi of(const platform::ThemeTokens &tokens = platform::ThemeTokens::current());
};

namespace detail {

// The warmer palette of the reports home page and its range picker.
struct ReportsUi {
    bool dark = false;
    QColor pageBackground;
    QColor surface;
    QColor raisedSurface;
    QColor border;
    QColor accent;      // orange
    QColor accentTint;  // the orange at about 15 % opacity
    QColor text;
    QColor mutedText;

    static ReportsUi of(const platform::ThemeTokens &tokens = platform::ThemeTokens::current());
};

}  // namespace detail

}  // namespace reports
