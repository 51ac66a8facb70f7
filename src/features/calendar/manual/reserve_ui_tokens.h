#pragma once

// The manual reservation sheet's palette and text styles: the theme's sheet roles under the
// names the sheet's views use.

#include <QtGui/QColor>

namespace calendar::detail {

struct ReserveUiTokens {
    // The sheet's four text styles (pixel size, weight on the 100..900 scale, line height as a
    // factor of the size, 0 for the font's own).
    struct TextStyle {
        int px;
        int weight;
        double lineHeight;
    };
    static constexpr TextStyle pageTitle{24, 900, 1.05};
    static constexpr TextStyle cardTitle{15, 800, 0};
    static constexpr TextStyle bodySecondary{13, 500, 1.3};
    static constexpr TextStyle inputText{14, 500, 0};

    bool dark = false;
    QColor bgTop, bgBottom, surface, surface2, accent, textPrimary, textSecondary, border, inputFill, errorFill,
        errorBorder;

    // The set for the theme in use. Views keep the reference: it stays valid, one set per
    // brightness, refreshed from the theme on every call.
    static const ReserveUiTokens &current();
};

}  // namespace calendar::detail
