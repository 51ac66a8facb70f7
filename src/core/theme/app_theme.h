#pragma once

// The desk's two looks, on the UI kit's tokens: an orange accent over near-black (dark) or
// light grey (light) pages, filled inputs and buttons with generous rounding, flat cards.

#include "platform/ui/theme_tokens.h"

namespace core {

class AppTheme {
public:
    // The accent colour: primary and secondary colour of both looks.
    static QColor accent() { return QColor::fromRgba(0xFFFF9800); }

    static platform::ThemeTokens dark();
    static platform::ThemeTokens light();
    static platform::ThemeTokens forDark(bool isDark) { return isDark ? dark() : light(); }
};

}  // namespace core
