#pragma once

// The manual reservation sheet's own palette, one set for each brightness of the theme.

#include <QtGui/QColor>

namespace calendar::detail {

struct ReserveUiTokens {
    bool dark = false;
    QColor bgTop, bgBottom, surface, surface2, accent, textPrimary, textSecondary, border, inputFill, errorFill,
        errorBorder;

    static const ReserveUiTokens &darkSet();
    static const ReserveUiTokens &lightSet();
    // The dark set under a dark theme, the light one otherwise.
    static const ReserveUiTokens &of(bool darkTheme) { return darkTheme ? darkSet() : lightSet(); }
    // The set for the theme in use.
    static const ReserveUiTokens &current();
};

}  // namespace calendar::detail
